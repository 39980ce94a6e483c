// The movement routines of the controller base: root motion, orientation smoothing, finishing a
// move, path following and the navigation position.
#include <cmath>

#include "ccore/clog.h"
#include "eengine/eworld/enavmesh.h"
#include "eengine/eworld/epath.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentityanimationconfig.h"
#include "gcgamecore/gcentity/gcentitycontroller.h"
#include "gcgamecore/gcentity/gcentitycontrollertemplate.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "mmath/mquat.h"
#include "mmath/mscalar.h"

namespace {

// Used for lengths, scales and degrees alike; FinishMove squares it to compare with a squared
// distance.
constexpr float EPSILON = 0.00001f;
// The root motion comes from the model's first node.
constexpr int ROOT_NODE = 0;
// How much of a position's height the path's height replaces per smoothing.
constexpr float PATH_HEIGHT_PULL = 0.15f;

// The path's height at the follower's nearest point.
float PathHeight(const gcEntityMotion& motion, const ePath& path, gcEntity& entity) {
    // Uses the closest parameter the follower last stored, so the height is only as recent as the
    // last path update.
    mVector3 point;
    path.GetPositionAt(motion.m_pathFollower.m_fClosestParam, point);
    return point.z +
           (motion.HasFlags(gcEntityMotion::MF_PATH_BASE_OFFSET) ? entity.GetModel().GetBaseOffset() : 0.0f);
}

}  // namespace

// -- Root motion and orientation ------------------------------------------------------------------------

void gcEntityController::MoveByAnimation(cTime dt, mMatrix4& matrix, mVector3* angles) {
    MoveByRootMotion(dt, matrix, angles, nullptr);
}

void gcEntityController::MoveByRootMotion(cTime dt, mMatrix4& matrix, mVector3* angles,
                                          const float* verticalScale) {
    gcEntity* entity = GetEntity();
    if (!entity) return;
    // The matrix receives the current transform before the motion is tested, so without a motion
    // the caller gets the entity's place unchanged, while angles is not written.
    entity->GetLocalToWorld(matrix);
    gcEntityMotion* motion = entity->GetMotion();
    if (!motion) return;
    // Root motion and orientation use the scaled time, whereas FinishMove works out the velocity
    // from the unscaled step.
    const cTime step = motion->Scale(dt);
    eDynamicModel& model = entity->GetModel();
    mVector3 translation;
    mQuat rotation;
    model.GetRootMotion(step, ROOT_NODE, translation, rotation);

    const gcEntityAnimationConfig* config = m_pCurrentConfig;
    // Without a config, or without this flag, the animation supplies only the distance, and the
    // move heading supplies the direction.
    if (!(config && config->HasFlags(gcEntityAnimationConfig::EACF_KEEP_HEADING))) {
        // The horizontal part keeps its length and heads for the move heading.
        const float length = std::sqrt(translation.x * translation.x + translation.y * translation.y);
        // The angle is relative to the entity's heading because the translation is still in its
        // local space, where y points ahead. A length of 2 gives (0, 2) for a difference of 0 and
        // (-2, 0) for 90 degrees.
        const float h =
            mHeadingDelta(matrix.GetHeading(), mWrapHeading(motion->m_moveDirection.x)) * mDEG_TO_RAD;
        translation.x = -std::sin(h) * length;
        translation.y = std::cos(h) * length;
    }
    if (!verticalScale) {
        // Without a vertical scale the speed scales the height as well as the stride.
        if (std::fabs(m_fSpeedScale - 1.0f) > EPSILON) translation.Scale(m_fSpeedScale);
    } else {
        // A walker's speed scales its stride; its climb has a scale of its own.
        if (std::fabs(m_fSpeedScale - 1.0f) > EPSILON) {
            translation.x *= m_fSpeedScale;
            translation.y *= m_fSpeedScale;
        }
        if (std::fabs(*verticalScale - 1.0f) > EPSILON) translation.z *= *verticalScale;
    }
    mVector3 world;
    // Rotated by the facing before this move; the new orientation is set further down.
    world.Rotate(translation, matrix);

    const bool local = entity->IsLocallyControlled();
    if (!local && motion->m_nInterpolationSteps > 0) {
        // A remote entity runs on to where the last state will be, then closes the gap in steps.
        if (motion->m_nInterpolationSteps == INTERPOLATION_FRAMES)
            motion->m_netTargetPosition.AddScaled(world, static_cast<float>(INTERPOLATION_FRAMES));
        // The remaining gap is divided by the steps left: a gap of 6 with 3 steps left moves 2,
        // then 4 / 2 = 2, then 2 / 1 = 2. The last step lands on the target. This replaces the
        // root motion for the move.
        world.Sub(motion->m_netTargetPosition, matrix[3]);
        world.Scale(1.0f / static_cast<float>(motion->m_nInterpolationSteps));
        --motion->m_nInterpolationSteps;
    }
    matrix[3].Add(matrix[3], world);

    mVector3 result;
    // Only the controlling machine turns by the animation; a remote one smooths towards the angles
    // it received.
    if (local && config && config->HasFlags(gcEntityAnimationConfig::EACF_ROTATE_BY_ANIMATION)) {
        matrix.GetAngles(result);
        if (verticalScale || rotation != mQuat::Identity()) {
            mVector3 turn;
            rotation.GetHeadingPitchRoll(turn);
            result.x = mWrapHeading(result.x + turn.x);
            // Pitch is added without wrapping, in line with UpdateOrientation, which wraps heading
            // and roll only.
            result.y += turn.y;
            result.z = mWrapHeading(result.z + turn.z);
            matrix.SetHeadingPitchRoll(result.x, result.y, result.z);
            // The goal follows the animated turn; otherwise later smoothing would turn the entity
            // back.
            motion->m_targetAngles = result;
        }
    } else {
        UpdateOrientation(result, step);
        matrix.SetHeadingPitchRoll(result.x, result.y, result.z);
    }
    if (angles) *angles = result;
}

// Moves each angle part of the way to its target and returns the result in angles without placing
// the entity. Without a motion angles stays unwritten.
void gcEntityController::UpdateOrientation(mVector3& angles, cTime dt) {
    gcEntity* entity = GetEntity();
    gcEntityMotion* motion = entity ? entity->GetMotion() : nullptr;
    if (!motion) return;
    mMatrix4 transform;
    entity->GetLocalToWorld(transform);
    mVector3 current;
    transform.GetAngles(current);
    // Comes before the targets are read, since a completed path runs handlers that can change
    // them.
    if (motion->IsFollowingPath()) UpdatePath(dt);
    const mVector3& target = motion->m_targetAngles;
    // With no primary controller there is no smoothing, and the target is taken over at once.
    if (!entity->GetPrimaryController<gcEntityController>()) {
        angles = target;
        return;
    }
    for (int axis = 0; axis < 3; ++axis) {
        const bool wraps = axis != 1;
        const float difference = wraps
                                     ? mHeadingDelta(mWrapHeading(current[axis]), mWrapHeading(target[axis]))
                                     : target[axis] - current[axis];
        // Close enough counts as arrived, so the blend comes to an end on the exact target.
        if (std::fabs(difference) <= EPSILON) {
            angles[axis] = target[axis];
            continue;
        }
        // With a smoothing of 0.75, going from 10 to 50 gives 10 + 0.25 * 40 = 20. Smoothing 0
        // turns at once and 1 not at all. The share applies to each call, and dt plays no part in
        // it.
        const float value = current[axis] + (1.0f - motion->m_turnSmoothing[axis]) * difference;
        angles[axis] = wraps ? mWrapHeading(value) : value;
    }
}

// -- Finishing a move ------------------------------------------------------------------------------------

void gcEntityController::FinishMove(cTime dt, const mMatrix4& matrix) {
    gcEntity* entity = GetEntity();
    // A snapped entity has already been placed, and the matrix was worked out from its earlier
    // position, so applying it would undo the snap.
    if (!entity || (entity->GetEntityFlags() & gcEntity::EF_SNAPPED)) return;
    gcEntityMotion* motion = entity->GetMotion();
    mMatrix4 old;
    // The old transform must be taken before the model is moved; volumes, velocity and the
    // distance test need both ends of the move.
    entity->GetLocalToWorld(old);
    mMatrix4 moved = matrix;
    if (motion && motion->IsLerping()) {
        motion->UpdateLerp(dt, moved);
        // The model is placed first because OnSnapTo reads the facing back from the entity.
        entity->GetModel().SetLocalToWorld(moved);
        // OnSnapTo replaces the target angles with the present facing, so the turn in progress is
        // saved and put back.
        const mVector3 kept = motion->m_targetAngles;
        OnSnapTo(moved, true);
        motion->m_targetAngles = kept;
    } else {
        entity->GetModel().SetLocalToWorld(moved);
    }
    if (m_pTemplate && (m_pTemplate->GetTemplateFlags() & gcEntityControllerTemplate::CTF_VOLUME_EVENTS))
        entity->TestVolumes(old[3], moved[3], gcEntity::VOLUME_MOVE, nullptr);
    if (!motion) return;
    // An entity that has not moved keeps its navigation position, so no mesh work is done for it.
    if (mVector3::DistanceSq(old[3], moved[3]) <= EPSILON * EPSILON) {
        motion->m_velocity = mVector3::Zero();
        return;
    }
    // A zero step leaves the velocity as it was rather than make it infinite.
    if (dt.GetTicks() > 0) {
        motion->m_velocity.Sub(moved[3], old[3]);
        // Moving 3 units in 0.1 seconds gives a velocity of 30 units a second.
        motion->m_velocity.Scale(1.0f / dt.GetSeconds());
    }
    // The stored position belongs to the old place. If it cannot be renewed, navigation is
    // switched off and the handlers are told.
    motion->ClearNavPositionCurrent();
    if (motion->IsNavigating() && !RefreshNavPosition()) {
        motion->SetNavigationMode(false);
        SendHookMessage(SM_NO_NAV_ROUTE, true, gcEntity::ROUTE_HIGH);
    }
}

void gcEntityController::SmoothPathHeight(mVector3& position) const {
    gcEntity* entity = GetEntity();
    const gcEntityMotion* motion = entity ? entity->GetMotion() : nullptr;
    if (!motion || !motion->IsFollowingPath()) return;
    const ePath* path = motion->m_pathFollower.m_hPath.Get();
    if (!path) return;
    // Pulls the height in gently: at 10 with the path at 20 the result is 8.5 + 3 = 11.5. x and y
    // are left alone.
    position.z =
        (1.0f - PATH_HEIGHT_PULL) * position.z + PATH_HEIGHT_PULL * PathHeight(*motion, *path, *entity);
}

// -- Paths ----------------------------------------------------------------------------------------------

void gcEntityController::FollowPath(const PathRequest& request) {
    gcEntity* entity = GetEntity();
    gcEntityMotion* motion = entity ? entity->GetMotion() : nullptr;
    if (!motion) return;
    ePath* path = request.pPath;
    // A path that is missing or has no points is reported, and whatever path is being followed
    // goes on unchanged.
    if (!path || path->GetNumPoints() == 0) {
        gcEntity::Report("Entity [%s] attempting to follow path [%s] has no points", entity->GetName(),
                         path ? path->GetName() : "<none>");
        return;
    }
    mMatrix4 transform;
    entity->GetLocalToWorld(transform);
    ePathStart start;
    start.m_hPath = path;
    start.m_follower = transform[3];
    start.m_fStart = request.fStart;
    start.m_fEnd = request.fEnd;
    start.m_bStartAtNearest = request.bStartAtNearest;
    motion->m_pathFollower.Start(start);
    // These options belong to the request, so the ones from an earlier path are cleared before the
    // new ones are set.
    motion->m_nFlags &= ~(gcEntityMotion::MF_PATH_BASE_OFFSET | gcEntityMotion::MF_PATH_NEVER_COMPLETES);
    motion->m_nFlags |= gcEntityMotion::MF_FOLLOWING_PATH |
                        (request.bUseBaseOffset ? gcEntityMotion::MF_PATH_BASE_OFFSET : 0u) |
                        (request.bNeverComplete ? gcEntityMotion::MF_PATH_NEVER_COMPLETES : 0u);
    gcEvent* event = request.pEndEvent;
    // An empty event is stored as null, so UpdatePath only needs to test the pointer.
    motion->m_pPathEndEvent = event && !event->IsEmpty() ? event : nullptr;

    mMatrix4 startTransform = transform;
    path->GetPositionAt(motion->m_pathFollower.m_fParam, startTransform[3]);
    path->GetTransformAt(motion->m_pathFollower.m_fParam, startTransform, false);
    // Raises the start by the model's base offset, as PathHeight does for the path being followed.
    if (request.bUseBaseOffset) startTransform[3].z += entity->GetModel().GetBaseOffset();
    if (request.bSnapToStart) {
        // After a snap the entity is already at the start, so no approach across the navmesh is
        // set up.
        entity->SnapTo(startTransform, true);
        return;
    }
    if (!motion->IsNavigationMode() || !request.bApproachThroughNavMesh) return;
    motion->m_pathApproachPosition = eNavPosition();
    motion->m_pathApproachPosition.m_position = startTransform[3];
    if (motion->m_pathApproachPosition.FindNavMesh()) {
        // The approach is used only when the start point lies on a mesh. Otherwise the entity
        // still follows the path, but without the approach.
        motion->m_nFlags |= gcEntityMotion::MF_PATH_APPROACH;
    } else {
        motion->m_nFlags &= ~gcEntityMotion::MF_PATH_APPROACH;
        gcEntity::Report(
            "Attempting to move entity [%s] to starting path position using NavMesh, but starting point on "
            "path [%s] not found on a NavMesh",
            entity->GetName(), path->GetName());
    }
}

namespace {

// Navigation mode is set again (forgetting the position) and the primary controller looks for it.
void RenewNavigation(gcEntity& entity, gcEntityMotion& motion, const char* warning) {
    if (!motion.IsNavigationMode()) return;
    motion.SetNavigationMode(true);
    gcEntityController* primary = entity.GetPrimaryController();
    if (!primary || !primary->RefreshNavPosition()) cLogWarning(warning, entity.GetName());
}

}  // namespace

// Unlike completion, this sends no message and raises no end event.
void gcEntityController::CancelPath() {
    gcEntity* entity = GetEntity();
    gcEntityMotion* motion = entity ? entity->GetMotion() : nullptr;
    if (!motion) return;
    motion->m_nFlags &= ~(gcEntityMotion::MF_FOLLOWING_PATH | gcEntityMotion::MF_PATH_APPROACH);
    motion->m_pathFollower.m_hPath = nullptr;
    RenewNavigation(*entity, *motion, "Entity [%s] cancelled its path and did not find a valid navmesh");
}

void gcEntityController::UpdatePath(cTime dt) {
    gcEntity* entity = GetEntity();
    gcEntityMotion* motion = entity ? entity->GetMotion() : nullptr;
    if (!motion) return;
    mMatrix4 transform;
    entity->GetLocalToWorld(transform);
    ePathAdvance advance;
    advance.m_step = dt;
    // The lead is the distance covered in m_fPathLead at the present speed, so a faster entity
    // aims further ahead.
    advance.m_fLead = motion->m_velocity.Length() * motion->m_fPathLead;
    advance.m_follower = transform[3];
    // The tolerance grows with the model: a base offset of 2 gives 5 units.
    advance.m_fTolerance = 2.5f * entity->GetModel().GetBaseOffset();
    bool completed = motion->m_pathFollower.Advance(advance);
    // The follower is still advanced; only its report of completion is ignored.
    if (motion->HasFlags(gcEntityMotion::MF_PATH_NEVER_COMPLETES)) completed = false;
    if (!completed) {
        if (dt.GetTicks() > 0 && motion->HasFlags(gcEntityMotion::MF_PATH_APPROACH)) {
            const mVector3& at = motion->m_pathApproachPosition.m_position;
            const float dx = at.x - transform[3].x;
            const float dy = at.y - transform[3].y;
            // The approach ends within 1 unit of the start, measured in x and y only, or when its
            // position is not valid. Clearing the current mark as well makes the navigation
            // position be looked up again.
            if (!motion->m_pathApproachPosition.IsValid() || dx * dx + dy * dy <= 1.0f) {
                motion->m_nFlags &=
                    ~(gcEntityMotion::MF_PATH_APPROACH | gcEntityMotion::MF_NAV_POSITION_CURRENT);
                motion->m_pathApproachPosition = eNavPosition();
            }
        }
        motion->m_nFlags |= gcEntityMotion::MF_FOLLOWING_PATH;
        return;
    }
    // The flags and the event are cleared before any handler runs, so a handler can call
    // FollowPath and its new path is kept.
    motion->m_nFlags &= ~(gcEntityMotion::MF_FOLLOWING_PATH | gcEntityMotion::MF_PATH_APPROACH);
    gcEvent* event = motion->m_pPathEndEvent;
    motion->m_pPathEndEvent = nullptr;
    gcEventParams params(entity);
    gcScriptFrame frame;
    entity->HandleSystemMessage(true, gcEntity::ROUTE_HIGH_LOW, SM_PATH_COMPLETED, &params, &frame);
    if (event) {
        // The event gets the same params and frame as the message, with the entity added as
        // initiator.
        params.pParticipants[gcEventParams::INITIATOR] = entity;
        event->Raise(params, frame);
    }
    RenewNavigation(*entity, *motion, "Entity [%s] completed its path and did not find a valid navmesh");
}

// -- The navigation position -----------------------------------------------------------------------------

bool gcEntityController::RefreshNavPosition() {
    gcEntity* entity = GetEntity();
    gcEntityMotion* motion = entity ? entity->GetMotion() : nullptr;
    if (!motion) return false;
    mMatrix4 transform;
    entity->GetLocalToWorld(transform);
    const mVector3& at = transform[3];
    eNavPosition& position = motion->m_navPosition;
    bool found = false;
    // A recent position is moved along the mesh, which avoids a search. The search is made again
    // when the position is not valid or when more than NAV_SEARCH_TICKS have passed since the last
    // one.
    if (position.IsValid() && m_tNavSearch.GetTicks() <= NAV_SEARCH_TICKS) {
        // The move is cut short where the entity has left the mesh.
        if (eNavMesh::MoveNavPosition(position, at, false)) return false;
        position.m_position.z = at.z;
        found = true;
    } else {
        // Restarted before the result is known, so a failed search also restarts the interval.
        m_tNavSearch = cTime();
        position.m_position = at;
        found = position.FindNavMesh();
    }
    // Set only on success; GetNavPosition hands out the position only while this mark stands.
    if (found) motion->m_nFlags |= gcEntityMotion::MF_NAV_POSITION_CURRENT;
    return found;
}

void gcEntityController::ClearNavPositionCurrent() {
    gcEntity* entity = GetEntity();
    if (gcEntityMotion* motion = entity ? entity->GetMotion() : nullptr) motion->ClearNavPositionCurrent();
}

// Points into the entity's motion, so the caller does not own it. Null means that there is no
// motion or that the position is out of date.
eNavPosition* gcEntityController::GetNavPosition() const {
    gcEntity* entity = GetEntity();
    gcEntityMotion* motion = entity ? entity->GetMotion() : nullptr;
    return motion && motion->HasFlags(gcEntityMotion::MF_NAV_POSITION_CURRENT) ? &motion->m_navPosition
                                                                               : nullptr;
}
