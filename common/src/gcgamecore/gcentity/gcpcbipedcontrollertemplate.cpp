#include "gcgamecore/gcentity/gcpcbipedcontrollertemplate.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

// clang-format off
cCLASS(gcPCBipedControllerTemplate, "PC Biped Controller Template", 188,
       cRecord<gcPCBipedControllerTemplate, gcBipedControllerTemplate, gcPCBipedControllerTemplate::VERSION, 1>);
// clang-format on
