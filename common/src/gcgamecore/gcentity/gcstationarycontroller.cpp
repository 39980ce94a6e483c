#include "gcgamecore/gcentity/gcstationarycontroller.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

// clang-format off
cCLASS(gcStationaryController, "Stationary Controller Template", 259,
       cRecord<gcStationaryController, gcEntityController, gcStationaryController::VERSION, 1,
               cOnCopy<&gcStationaryController::CopyControllerFields>>);
// clang-format on
