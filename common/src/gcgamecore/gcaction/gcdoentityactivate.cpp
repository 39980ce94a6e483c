/*
 * Activates, deactivates, destroys, revives, wakes or puts to sleep either one entity or the map's
 * entities that match a collision mask. Execute finds the targets and passes each to Apply, which
 * skips those not controlled locally and then carries out the operation. SetSleeping does the
 * physics side of waking and sleeping.
 */
#include "gcgamecore/gcaction/gcdoentityactivate.h"

#include "eengine/emodels/edynamicmodel.h"
#include "eengine/ephysics/esimulatedcontroller.h"
#include "gcgamecore/gcaction/gcentityaction.h"
#include "gcgamecore/gcentity/gcentity.h"

cCLASS_STARTUP(gcDoEntityActivate);

namespace {

// Wakes or sleeps the simulated bodies of the entity's model; other physics only reports.
void SetSleeping(gcEntity& entity, bool sleeping) {
    ePhysicsController* physics = entity.GetModel().GetPhysicsController();
    if (!physics) return;
    // The type check is what makes the cast below valid.
    if (physics->IsA(eSimulatedController::Type())) {
        static_cast<eSimulatedController*>(physics)->SetSleeping(sleeping);
        return;
    }
    // "sleep up" is the text editors and logs have always shown.
    gcEntity::Report(sleeping ? "Trying to sleep up entity [%s] but it is not a rigid body"
                              : "Trying to wake up entity [%s] but it is not a rigid body",
                     entity.GetName());
}

}  // namespace

float gcDoEntityActivate::Execute() {
    if (m_nTargetKind == TARGET_MAP_BY_MASK) {
        const uint32_t mask = m_mask.Get();
        // The callback returns nothing, so the action's result does not tell whether any entity
        // matched the mask.
        if (!gcEntityAction::ForEachMapEntity([&](gcEntity& entity) {
                if (entity.GetCollisionMask().Overlaps(mask)) Apply(entity);
            }))
            return 0.0f;
        return 1.0f;
    }
    gcEntity* entity = m_entity.ResolveLocal(true);
    if (!entity) return 0.0f;
    Apply(*entity);
    return 1.0f;
}

void gcDoEntityActivate::Apply(gcEntity& entity) const {
    // A skipped entity is not reported, and Execute still returns 1 for it.
    if (!entity.IsLocallyControlled()) return;
    // Read anew for each entity, even for operations that do not use a time.
    const cTime ticks = gcEntityAction::Ticks(m_time);
    switch (m_nOperation) {
        case OP_ACTIVATE:
            entity.Activate(true);
            entity.StartFadeIn(ticks, true);
            break;
        case OP_DEACTIVATE:
            // Below one tick the entity is deactivated at once; from one tick on, a fade-out
            // starts instead and Activate is not called here.
            if (ticks.GetTicks() < 1)
                entity.Activate(false);
            else
                entity.StartFadeOut(ticks, true);
            break;
        case OP_DESTROY:
            entity.Destroy(ticks);
            break;
        case OP_REVIVE:
            entity.Revive(true);
            break;
        case OP_WAKE:
            SetSleeping(entity, false);
            break;
        case OP_SLEEP:
            SetSleeping(entity, true);
            break;
        default:
            break;
    }
}

#if !defined(KG_FINAL)
void gcDoEntityActivate::Describe(cTextWriter& text) const {
    if (m_nTargetKind != 0) {
        // The backslashes prevent a trigraph, so the text shows three question marks before the
        // bracket.
        text.Append("Entity?\?\?( ");
        m_mask.GetText(text);
    } else {
        m_entity.Describe(text);
        text.Append(".?\?\?(");
    }
    // Activate, deactivate and destroy are the operations that use the time. The range test needs
    // their constants to stay consecutive.
    if (m_time.Get() && m_nOperation >= OP_ACTIVATE && m_nOperation <= OP_DESTROY) {
        if (m_mask.Get() != 0) text.Append(",");
        text.Append(" over ");
        m_time.Describe(text);
        text.Append(" seconds");
    }
    text.Append(" )");
}
#endif
