/*
 * Works out the heading an entity should take to follow the navigation mesh towards a target
 * entity, a point or a stored destination. Execute settles the source position first, then the
 * destination, and asks the mesh for a direction between them. On the way it can store the
 * distance in a script temp and save the destination in the entity's motion record for later
 * calls. When no route is found, the entity is sent a message and its present target heading is
 * returned.
 */
#include "gcgamecore/gcvalue/gcvalnavmeshdirection.h"

#include <algorithm>
#include <cstdio>

#include "eengine/eworld/enavmesh.h"
#include "eengine/eworld/enavposition.h"
#include "eengine/eworld/epoint.h"
#include "gcgamecore/gcentity/gcentitycontroller.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "gcgamecore/gcentity/gcstationarycontroller.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcvalue/gcvalentityhelper.h"

cCLASS_STARTUP(gcValNavMeshDirection);

namespace {

// Height from which a target is dropped onto the mesh.
constexpr float ABOVE = 10000.0f;

// The entity's current navigation position: its primary controller's while the motion record marks
// it current; null otherwise.
const eNavPosition* CurrentNavPosition(const gcEntity& entity) {
    const gcEntityController* controller = entity.GetPrimaryController();
    return controller ? controller->GetNavPosition() : nullptr;
}

}  // namespace

// Keeps the radius between MIN_RADIUS and MAX_RADIUS, whatever the entity's size.
float gcValNavMeshDirection::RouteRadius(float scaledRadius) {
    // Written so that NaN fails the first test.
    return scaledRadius > MIN_RADIUS ? std::min(scaledRadius, MAX_RADIUS) : MIN_RADIUS;
}

float gcValNavMeshDirection::Execute() {
    gcEntity* entity = gcValEntityHelper::Resolve(m_Entity);
    if (!entity || !gcMap::Get()) return 0.0f;
    cBase* target = m_pTarget.Get() ? m_pTarget.Get()->Resolve(true) : nullptr;
    const bool toDestination = (m_nFlags & FLAG_TO_DESTINATION) != 0;
    // A target is optional only when the stored destination is asked for.
    if (!target && !toDestination) return 0.0f;

    // A temp index past the frame's temps names nothing to write.
    gcScriptFrame* frame = Frame();
    // The distance goes one slot past m_nTempIndex, so the bound is tested on the raised index: 2
    // writes fTemps[3]. Null here means that no distance is stored, and later writes test for it.
    float* distanceOut =
        (m_nFlags & FLAG_STORE_DISTANCE) && frame && m_nTempIndex + 1 < gcScriptFrame::MAX_TEMPS
            ? &frame->fTemps[m_nTempIndex + 1]
            : nullptr;
    gcEntityMotion* motion = entity->GetMotion();
    // Returned when there is no route, so the entity keeps the heading it already aims for instead
    // of swinging round to 0.
    const float fallback = motion ? motion->m_targetAngles.x : 0.0f;
    // Shared exit for a source or destination that cannot be placed and for a failed route. A
    // stored distance of -1 lets the script tell this from a real distance.
    auto noRoute = [&] {
        if (distanceOut) *distanceOut = -1.0f;
        gcEventParams params;
        // The message gets a fresh frame, not the calling script's own.
        gcScriptFrame empty;
        entity->HandleSystemMessage(true, gcEntity::ROUTE_HIGH_LOW, SM_NO_ROUTE, &params, &empty);
        return fallback;
    };

    const eDynamicGeom* geom = entity->GetGeom();
    // An entity without geometry is routed with the smallest radius.
    const float radius = RouteRadius(geom ? geom->GetScaledRadius() : MIN_RADIUS);

    eNavPosition made;
    const eNavPosition* source = CurrentNavPosition(*entity);
    const bool sourceMade = !source;
    // Without a current position from the controller, one is made from the entity's world
    // position. It lives in a local that source points to, so it has to last until the end of the
    // call.
    if (sourceMade) {
        made.m_position = gcValEntityHelper::GetPosition(*entity);
        if (!eNavMesh::FindNavPosition(made)) return noRoute();
        source = &made;
    }

    // Places a point on the meshes: dropped from above through the source's mesh, or snapped.
    auto place = [&](const mVector3& point, bool fromAbove, eNavPosition& out) {
        if (fromAbove) {
            // Copying the source gives the move a valid starting place on the mesh; the copy is
            // then moved to the point's x and y from a fixed height.
            out = *source;
            mVector3 above = point;
            above.z = ABOVE;
            eNavMesh::MoveNavPosition(out, above, true);
            return out.IsValid();
        }
        // Resets the output first, so that nothing from an earlier position affects the search.
        out = eNavPosition();
        out.m_position = point;
        return eNavMesh::FindNavPosition(out);
    };

    eNavPosition destination;
    bool found = false;
    const bool fromAbove = (m_nFlags & FLAG_FROM_ABOVE) != 0;
    if (toDestination) {
        if (motion) destination = motion->m_pathApproachPosition;
        // The stored destination counts only if the entity has a motion record and the position in
        // it is valid.
        found = motion && destination.IsValid();
    } else if (auto* other = DynamicCast<gcEntity>(target)) {
        // The target's own navigation position is the cheapest answer, but it stands for the
        // entity as a whole. A named node or a drop from above needs a fresh placement, so it is
        // passed over then.
        const eNavPosition* current =
            m_TargetNode.IsEmpty() && !fromAbove ? CurrentNavPosition(*other) : nullptr;
        if (current) {
            destination = *current;
            found = true;
        } else {
            mMatrix4 node;
            gcValEntityHelper::GetNodeTransform(*other, m_TargetNode.c_str(), node);
            found = place(node.m_pos, fromAbove, destination);
            // A stationary target never refreshes its own position: keep the placed one so later
            // queries find it at once.
            gcEntityMotion* targetMotion = other->GetMotion();
            // Only a plain placement of the entity itself may be kept: one for a node or from
            // above would be a different place from the entity's own position.
            if (found && !fromAbove && m_TargetNode.IsEmpty() && targetMotion &&
                targetMotion->IsNavigationMode() &&
                DynamicCast<gcStationaryController>(other->GetPrimaryController())) {
                targetMotion->m_navPosition = destination;
                // The flag must be set together with the position, as it is what marks the stored
                // position as current.
                targetMotion->m_nFlags |= gcEntityMotion::MF_NAV_POSITION_CURRENT;
            }
        }
    } else if (auto* point = DynamicCast<ePoint>(target)) {
        // A point is dropped from above only when the source position was made in this call;
        // otherwise it is snapped to the mesh.
        found = place(point->m_transform.m_pos, fromAbove && sourceMade, destination);
    } else {
        // Any other target type is reported and gives 0 with a distance of -1, without the
        // no-route message.
        gcEntity::Report("Unknown target object type in gcValNavMeshDirection");
        if (distanceOut) *distanceOut = -1.0f;
        return 0.0f;
    }

    mVector3 direction = mVector3::Zero();
    // The found test comes first, so the mesh is never asked for a route to a destination that was
    // not placed.
    if (!found || !eNavMesh::GetDirectionTo(direction, *source, destination, int(m_nSteps), radius))
        return noRoute();
    if (distanceOut) {
        mVector3 level = destination.m_position;
        // Levelling the height makes this a flat distance in a straight line, not the length of
        // the route: from (0, 0, 0) to (3, 4, 10) it stores 5.
        level.z = source->m_position.z;
        *distanceOut = mVector3::Distance(source->m_position, level);
    }
    if ((m_nFlags & FLAG_SAVE_DESTINATION) && motion) {
        // Path approach uses the same stored position. Its flag is cleared before the position is
        // replaced, so the entity does not go on approaching a path with this destination.
        if (motion->HasFlags(gcEntityMotion::MF_PATH_APPROACH)) {
            gcEntity::Report(
                "Entity [%s] setting destination NavMesh position while moving towards a path; dest position "
                "will be overwritten",
                entity->GetName());
            motion->m_nFlags &= ~gcEntityMotion::MF_PATH_APPROACH;
        }
        // A later call with FLAG_TO_DESTINATION reads the position back from here.
        motion->m_pathApproachPosition = destination;
    }
    return gcValEntityHelper::Heading(direction);
}

#if !defined(KG_FINAL)
void gcValNavMeshDirection::Describe(cTextWriter& text) const {
    m_Entity.Describe(text);
    text.Append(".NavMeshHeading");
    if (m_nFlags & FLAG_TO_DESTINATION) {
        text.Append("( To Stored NavMesh Dest )");
    } else if (!m_pTarget.Get()) {
        text.Append("[<none>]");
    } else {
        text.Append("[");
        m_pTarget.Get()->DescribeAs(text, true);
        text.Append("]");
        if (!m_TargetNode.IsEmpty()) text.Append(" ( node: ").Append(m_TargetNode.c_str()).Append(" )");
    }
    if (m_nFlags & FLAG_STORE_DISTANCE) {
        char temp[48];
        // Shows the slot that is really written, one past m_nTempIndex, to match Execute.
        std::snprintf(temp, sizeof(temp), "( store dist in Temp%u )", m_nTempIndex + 1);
        text.Append(temp);
    }
    if (m_nFlags & FLAG_SAVE_DESTINATION) text.Append("( save dest )");
}
#endif
