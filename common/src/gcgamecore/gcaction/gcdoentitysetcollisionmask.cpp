/*
 * Sets the collision mask of an entity's physics body, either from the action's own value or
 * copied from the body of another entity. Execute settles the mask first and touches the target
 * only afterwards, and BodyOf finds and reports on the body for both.
 */
#include "gcgamecore/gcaction/gcdoentitysetcollisionmask.h"

#include "eengine/ephysics/ephysicscontroller.h"
#include "gcgamecore/gcaction/gcentityaction.h"
#include "gcgamecore/gcentity/gcentity.h"

cCLASS_STARTUP(gcDoEntitySetCollisionMask);

// Returns null after a report when the controller or the body is missing. The two verbs word the
// two reports separately, so a caller can give them different texts.
ePhysicsController* gcDoEntitySetCollisionMask::BodyOf(const gcEntity& entity, const char* verb,
                                                       const char* physicsVerb) {
    if (!entity.GetPrimaryController()) {
        gcEntity::Report("Entity [%s] does not have a controller, cannot %s mask", entity.GetName(), verb);
        return nullptr;
    }
    ePhysicsController* body = gcEntityAction::PhysicsBody(entity);
    if (!body)
        gcEntity::Report("Entity [%s] does not have a physics controller, cannot %s mask", entity.GetName(),
                         physicsVerb);
    return body;
}

float gcDoEntitySetCollisionMask::Execute() {
    // The action's own mask is the start value and is replaced only when copying.
    uint32_t mask = m_mask.Get();
    if (m_nCopy) {
        const gcEntity* source = m_source.ResolveAs(true);
        // Without a readable source the action ends here, so the target keeps its old mask.
        if (!source) return 0.0f;
        const ePhysicsController* sourceBody = BodyOf(*source, "copy", "copy");
        if (!sourceBody) return 0.0f;
        mask = sourceBody->GetCollisionMask();
    }
    const gcEntity* entity = m_entity.ResolveAs(true);
    if (!entity) return 0.0f;
    // The set report keeps the wording that logs have always shown.
    ePhysicsController* body = BodyOf(*entity, "set", "awr");
    if (!body) return 0.0f;
    body->SetCollisionMask(mask);
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoEntitySetCollisionMask::Describe(cTextWriter& text) const {
    m_entity.Describe(text);
    text.Append(".SetCollisionMask( ");
    // Shows the source entity when copying, otherwise the mask's own text.
    if (m_nCopy)
        m_source.Describe(text);
    else
        m_mask.GetText(text);
    text.Append(" )");
}
#endif
