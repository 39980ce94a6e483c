/*
 * Measures from a source entity, or one of its nodes, to a target and returns one float. Execute
 * resolves the source node's transform first, then either picks a target position for the shared
 * vector math below the switch, or returns at once for the navigation height and world coordinate
 * targets. Relative mode and axis choice therefore act on position targets alone, while the height
 * does its own squaring. A source, target entity, point or event location that can't be resolved
 * gives 0.
 */
#include "gcgamecore/gcvalue/gcvalentitydistance.h"

#include <cstdio>

#include "eengine/eworld/enavmesh.h"
#include "eengine/eworld/enavposition.h"
#include "gcgamecore/gcentity/gcentitycontroller.h"
#include "gcgamecore/gcvalue/gcvalentityhelper.h"

cCLASS_STARTUP(gcValEntityDistance);

namespace H = gcValEntityHelper;

// The node argument must be an empty string rather than null, because its first character is read
// unchecked. Without a node, an entity's current navigation position is used directly; otherwise a
// local one is looked up. A failed lookup gives -1, even in squared mode.
float gcValEntityDistance::HeightOverNavMesh(const gcEntity& entity, const char* node) const {
    const gcEntityController* controller = entity.GetPrimaryController();
    eNavPosition* current = controller ? controller->GetNavPosition() : nullptr;
    mVector3 reference = H::GetPosition(entity);
    eNavPosition made;
    eNavPosition* position = current;
    if (!current || node[0]) {
        if (node[0]) {
            mMatrix4 transform;
            H::GetNodeTransform(entity, node, transform);
            reference = transform.m_pos;
        }
        // The snapped position is the entity's, whatever node the height is measured from.
        made.m_position = H::GetPosition(entity);
        if (!eNavMesh::FindNavPosition(made)) return -1.0f;
        position = &made;
    }
    if (!position->GetNavMesh()) return -1.0f;
    // Settles the position onto the ground below it (the motion record's own when it is current).
    eNavMesh::MoveNavPosition(*position, position->m_position, true);
    // Ground z minus reference z: ground at 10 and a node at 12 give -2, or 4 when squared.
    const float height = position->m_position.z - reference.z;
    return m_bSquared ? height * height : height;
}

float gcValEntityDistance::Execute() {
    const gcEntity* source = H::Resolve(m_Source);
    if (!source) return 0.0f;
    cName built;
    // The returned pointer may point into built, so built has to live as long as node is used.
    const char* node = H::NodeName(m_SourceNode, m_SourceIndex, built);
    mMatrix4 from;
    H::GetNodeTransform(*source, node, from);

    mVector3 target;
    switch (m_nTarget) {
        case TARGET_ENTITY: {
            const gcEntity* other = H::Resolve(m_TargetEntity);
            if (!other) return 0.0f;
            mMatrix4 to;
            cName targetName;
            H::GetNodeTransform(*other, H::NodeName(m_TargetNode, m_TargetIndex, targetName), to);
            target = to.m_pos;
            break;
        }
        case TARGET_POINT: {
            const ePoint* point = m_TargetPoint.ResolveAs(true);
            if (!point) return 0.0f;
            target = point->m_transform.m_pos;
            break;
        }
        case TARGET_EVENT_LOCATION: {
            const mMatrix4* location = H::EventLocation();
            if (!location) return 0.0f;
            target = location->m_pos;
            break;
        }
        // The direct results go by the stored name: without one, the entity itself.
        case TARGET_NAV_HEIGHT:
            return HeightOverNavMesh(*source, m_SourceNode.IsEmpty() ? "" : node);
        case TARGET_WORLD_X:
        case TARGET_WORLD_X + 1:
        case TARGET_WORLD_X + 2:
            // An index without a stored name still builds a node name, so the node transform
            // fetched above is replaced by the entity's own.
            if (m_SourceNode.IsEmpty()) source->GetLocalToWorld(from);
            return from.m_pos[m_nTarget - TARGET_WORLD_X];
        default:
            return 0.0f;
    }
    mVector3 v;
    // The vector runs from source to target, which fixes the sign of the single-axis results.
    v.Sub(target, from.m_pos);
    if (m_bRelative) {
        // The entity's own frame, not the node's.
        mMatrix4 frame;
        source->GetLocalToWorld(frame);
        v = H::ToFrame(frame, v);
    }
    switch (m_nAxis) {
        case 0:
        case 1:
        case 2:
            return m_bSquared ? v[m_nAxis] * v[m_nAxis] : v[m_nAxis];
        case 3:
        case 4:
        case 5:
        case 6:
            // Axis 3 keeps the whole vector; 4, 5 and 6 clear component 2, 1 and 0, leaving the
            // XY, XZ and YZ distances. For (3, 4, 12), axis 3 gives 13 and axis 4 gives 5.
            if (m_nAxis > 3) v[6 - m_nAxis] = 0.0f;
            return m_bSquared ? v.LengthSq() : v.Length();
        default:
            return 0.0f;
    }
}

#if !defined(KG_FINAL)
void gcValEntityDistance::Describe(cTextWriter& text) const {
    static const char* const WORLD[] = {"WorldPositionX( )", "WorldPositionY( )", "WorldPositionZ( )"};
    static const char* const AXES[] = {"X( ", "Y( ", "Z( ", "( ", "XY( ", "XZ( ", "YZ( "};
    m_Source.Describe(text);
    H::DescribeNode(text, m_SourceNode, m_SourceIndex);
    char word[64];
    if (m_nTarget >= TARGET_WORLD_X && m_nTarget <= TARGET_WORLD_X + 2) {
        std::snprintf(word, sizeof(word), "%s", WORLD[m_nTarget - TARGET_WORLD_X]);
    } else {
        // Relative and squared together give "RelativeToDistanceSquared", and the axis text then
        // supplies the opening bracket.
        std::snprintf(word, sizeof(word), m_bSquared ? "%sDistanceSquared" : "%sDistance",
                      m_bRelative ? "RelativeTo" : "To");
    }
    if (m_nAxis >= 0 && m_nAxis <= 6) text.Append(".").Append(word).Append(AXES[m_nAxis]);
    switch (m_nTarget) {
        case TARGET_ENTITY:
            m_TargetEntity.Describe(text);
            H::DescribeNode(text, m_TargetNode, m_TargetIndex);
            break;
        case TARGET_POINT:
            m_TargetPoint.Describe(text);
            break;
        case TARGET_EVENT_LOCATION:
            text.Append("EventLocation");
            break;
        case TARGET_NAV_HEIGHT:
            text.Append("HeightOverNavMesh");
            break;
        default:
            break;
    }
    text.Append(" )");
}
#endif
