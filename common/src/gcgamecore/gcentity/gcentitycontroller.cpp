#include "gcgamecore/gcentity/gcentitycontroller.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "gcgamecore/gcentity/gcentity.h"

cCLASS_TYPE(gcEntityController, "Entity Controller", 153, cNamed);

gcEntity* gcEntityController::GetEntity() const { return DynamicCast<gcEntity>(GetOwner()); }

bool gcEntityController::IsInStateHandler() const {
    return m_aStateInfo[0].GetNesting() > 0 || m_aStateInfo[1].GetNesting() > 0;
}
