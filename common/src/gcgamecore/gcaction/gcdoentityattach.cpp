/*
 * Attaches an entity to a node of a parent, or detaches it with an optional launch along its own
 * axis. Execute does one or the other by m_nOperation and returns 1 whenever the entity itself
 * resolves, even for an unknown operation.
 */
#include "gcgamecore/gcaction/gcdoentityattach.h"

#include "gcgamecore/gcaction/gcentityaction.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "mmath/mmatrix4.h"

cCLASS_STARTUP(gcDoEntityAttach);

float gcDoEntityAttach::Execute() {
    gcEntity* entity = m_entity.ResolveLocal(true);
    if (!entity) return 0.0f;
    if (m_nOperation == OP_ATTACH) {
        // A parent that does not resolve leaves the present attachment alone, and the action still
        // returns 1.
        if (gcEntity* parent = m_parent.ResolveAs(true))
            entity->AttachToNode(parent, gcEntityAction::BuildNodeName(m_node, m_nodeIndex).GetString(), false);
    } else if (m_nOperation == OP_DETACH) {
        // A NaN or infinite speed would carry into the physics and the replication.
        const float speed = gcEntityAction::Number(m_detachSpeed);
        // Zero, which an empty value also gives, skips the launch and leaves the entity's velocity
        // untouched.
        if (speed != 0.0f) {
            mMatrix4 transform;
            entity->GetLocalToWorld(transform);
            mVector3 velocity;
            // Row 1 of the transform is the forward axis, so a negative speed launches backwards.
            velocity.SetScaled(transform[1], speed);
            entity->SetVelocity(velocity);
        }
        entity->Detach(false);
    }
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoEntityAttach::Describe(cTextWriter& text) const {
    if (m_nOperation == OP_ATTACH) {
        m_entity.Describe(text);
        text.Append(".AttachTo( ");
        m_parent.Describe(text);
        gcEntityAction::DescribeNode(text, m_node, m_nodeIndex);
        text.Append(" )");
    } else if (m_nOperation == OP_DETACH) {
        m_entity.Describe(text);
        text.Append(".Detach(");
        if (m_detachSpeed.Get()) {
            char speed[64];
            // The speed is described into a buffer of its own first, so that the label is left out
            // when the description turns out empty.
            cTextWriter speedText(speed, sizeof(speed));
            m_detachSpeed.Describe(speedText);
            if (speed[0] != '\0') {
                text.Append(" speed=");
                text.Append(speed);
            }
        }
        text.Append(" )");
    }
}
#endif
