#include "gcgamecore/gcentity/gcbipedcontrollertemplate.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

// clang-format off
cCLASS(gcBipedControllerTemplate, "Biped Controller Template", 186,
       cRecord<gcBipedControllerTemplate, gcCreatureControllerTemplate, gcBipedControllerTemplate::VERSION, 1,
               cField<&gcBipedControllerTemplate::m_bFreeOrientation, 2>,
               cOnRead<&gcBipedControllerTemplate::ClearFreeOrientation, 1, 1>>);
// clang-format on
