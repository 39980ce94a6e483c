#include "gcgamecore/gcentity/gcflyingcontrollertemplate.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

// clang-format off
cCLASS(gcFlyingControllerTemplate, "Flying Controller Template", 428,
       cRecord<gcFlyingControllerTemplate, gcCreatureControllerTemplate, gcFlyingControllerTemplate::VERSION, 1>);
// clang-format on
