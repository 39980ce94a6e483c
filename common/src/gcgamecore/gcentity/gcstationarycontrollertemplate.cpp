#include "gcgamecore/gcentity/gcstationarycontrollertemplate.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

// clang-format off
cCLASS(gcStationaryControllerTemplate, "Stationary Controller Template", 258,
       cRecord<gcStationaryControllerTemplate, gcEntityControllerTemplate, gcStationaryControllerTemplate::VERSION, 1>);
// clang-format on
