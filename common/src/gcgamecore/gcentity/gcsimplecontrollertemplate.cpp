#include "gcgamecore/gcentity/gcsimplecontrollertemplate.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

// clang-format off
cCLASS(gcSimpleControllerTemplate, "Simple Controller Template", 243,
       cRecord<gcSimpleControllerTemplate, gcEntityControllerTemplate, gcSimpleControllerTemplate::VERSION, 1>);
// clang-format on
