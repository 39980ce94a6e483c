/*
 * Makes an entity's motion head for a node of another entity, or cancels that. Execute returns 1
 * once the entity has a motion, whatever the operation then did.
 */
#include "gcgamecore/gcaction/gcdoentitysetattractor.h"

#include "gcgamecore/gcaction/gcentityaction.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitymotion.h"

cCLASS_STARTUP(gcDoEntitySetAttractor);

float gcDoEntitySetAttractor::Execute() {
    gcEntity* entity = m_entity.ResolveLocal(true);
    if (!entity) return 0.0f;
    gcEntityMotion* motion = entity->GetMotion();
    if (!motion) return 0.0f;
    switch (m_nOperation) {
        case OP_ATTRACT:
            // An attractor that does not resolve leaves the present attraction running; only
            // OP_CANCEL ends it.
            if (gcEntity* attractor = m_attractor.ResolveAs(true))
                motion->AttractTo(attractor, gcEntityAction::BuildNodeName(m_node, m_nodeIndex).c_str());
            break;
        case OP_CANCEL:
            // A null attractor is how the motion is told to stop attracting.
            motion->AttractTo(nullptr, "");
            break;
        default:
            break;
    }
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoEntitySetAttractor::Describe(cTextWriter& text) const {
    // An unknown operation does nothing in Execute, so it gets no text at all.
    if (m_nOperation != OP_ATTRACT && m_nOperation != OP_CANCEL) return;
    m_entity.Describe(text);
    if (m_nOperation == OP_CANCEL) {
        text.Append(".CancelAttract( )");
        return;
    }
    text.Append(".AttractTo( ");
    m_attractor.Describe(text);
    gcEntityAction::DescribeNode(text, m_node, m_nodeIndex);
    text.Append(" )");
}
#endif
