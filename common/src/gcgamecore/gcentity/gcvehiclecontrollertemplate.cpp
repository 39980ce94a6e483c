#include "gcgamecore/gcentity/gcvehiclecontrollertemplate.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

// clang-format off
cCLASS(gcVehicleControllerTemplate, "Vehicle Controller Template", 571,
       cRecord<gcVehicleControllerTemplate, gcCreatureControllerTemplate, gcVehicleControllerTemplate::VERSION, 1>);
// clang-format on
