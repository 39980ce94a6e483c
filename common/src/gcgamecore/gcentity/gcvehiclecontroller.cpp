#include "gcgamecore/gcentity/gcvehiclecontroller.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

// clang-format off
cCLASS(gcVehicleController, "Vehicle Controller", 572,
       cRecord<gcVehicleController, gcCreatureController, gcVehicleController::VERSION, 1>);
// clang-format on
