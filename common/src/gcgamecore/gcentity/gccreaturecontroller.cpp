#include "gcgamecore/gcentity/gccreaturecontroller.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

// clang-format off
cCLASS(gcCreatureController, "Creature Controller", 185,
       cRecord<gcCreatureController, gcEntityController, gcCreatureController::VERSION, 1,
               cOnCopy<&gcCreatureController::CopyControllerFields>>);
// clang-format on
