#include "gcgamecore/gcentity/gcnpcbipedcontrollertemplate.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

// clang-format off
cCLASS(gcNPCBipedControllerTemplate, "NPC Biped Controller Template", 256,
       cRecord<gcNPCBipedControllerTemplate, gcBipedControllerTemplate, gcNPCBipedControllerTemplate::VERSION, 2,
               cField<&gcNPCBipedControllerTemplate::m_nSetting>>);
// clang-format on
