/*
 * Tells whether an entity is attacking, looking at either its primary controller or a partial body
 * controller chosen by entry. A flag selects the one source; the other isn't consulted as a
 * fallback. A missing entity, controller or attack state counts as not attacking.
 */
#include "gcgamecore/gcvalue/gcvalentityisattacking.h"

#include "gcgamecore/gcentity/gcentityattackstate.h"
#include "gcgamecore/gcentity/gcentitycontroller.h"
#include "gcgamecore/gcentity/gcpartialbodycontroller.h"
#include "gcgamecore/gcvalue/gcvalentityhelper.h"

cCLASS_STARTUP(gcValEntityIsAttacking);

float gcValEntityIsAttacking::Execute() {
    const gcEntity* entity = gcValEntityHelper::Resolve(m_Entity, false);
    if (!entity) return 0.0f;
    if (m_nFlags & FLAG_PARTIAL_BODY) {
        gcEnumerationEntryRef entry;
        m_Entry.Resolve(entry);
        // The cast relies on the type passed to GetPartialController, so the two must be changed
        // together.
        const auto* body = static_cast<const gcPartialBodyController*>(
            entity->GetPartialController(entry, nullptr, gcPartialBodyController::Type(), true));
        const gcEntityAttackState* attack = body ? body->GetAttackState() : nullptr;
        return attack && attack->IsAttacking() ? 1.0f : 0.0f;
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
