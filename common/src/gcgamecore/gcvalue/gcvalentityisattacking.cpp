#include "gcgamecore/gcvalue/gcvalentityisattacking.h"

#include "gcgamecore/gcentity/gcentityattackstate.h"
#include "gcgamecore/gcentity/gcentitycontroller.h"
#include "gcgamecore/gcvalue/gcvalentityhelper.h"

cCLASS_STARTUP(gcValEntityIsAttacking);

float gcValEntityIsAttacking::Execute() {
    const gcEntity* entity = gcValEntityHelper::Resolve(m_Entity, false);
    if (!entity) return 0.0f;
    if (m_nFlags & FLAG_PARTIAL_BODY) {
        gcEnumerationEntryRef entry;
        m_Entry.Resolve(entry);
        // TODO(partial controllers): the lookup narrows to partial-body controllers and asks their
        // attack state once that controller exists; until then a found controller is not attacking.
        entity->GetPartialController(entry, nullptr, nullptr, true);
        return 0.0f;
    }
    const gcEntityController* controller = entity->GetPrimaryController();
    const gcEntityAttackState* attack = controller ? controller->GetAttackState() : nullptr;
    return attack && attack->IsAttacking() ? 1.0f : 0.0f;
}

#if !defined(KG_FINAL)
void gcValEntityIsAttacking::Describe(cTextWriter& text) const {
    m_Entity.Describe(text);
    text.Append(m_nFlags & FLAG_PARTIAL_BODY ? ".IsPartialBodyAttackActive( )" : ".IsAttackActive( )");
}
#endif
