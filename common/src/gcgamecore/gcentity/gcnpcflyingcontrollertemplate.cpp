#include "gcgamecore/gcentity/gcnpcflyingcontrollertemplate.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

// clang-format off
cCLASS(gcNPCFlyingControllerTemplate, "NPC Flying Controller Template", 430,
       cRecord<gcNPCFlyingControllerTemplate, gcFlyingControllerTemplate, gcNPCFlyingControllerTemplate::VERSION, 2,
               cField<&gcNPCFlyingControllerTemplate::m_nSetting>>);
// clang-format on
