// The six modes of the game camera: how each starts on a new state and what its routine computes
// every frame.
#include <algorithm>
#include <cmath>

#include "eengine/eworld/edynamicgeom.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcgame/gcentitylayer.h"
#include "mmath/mmatrix4.h"

namespace {

constexpr float MIN_DIRECTION = 0.00001f;

// Works on a copy, so the caller's direction keeps its length. Callers check for a zero length
// first, since such a direction has no heading.
void HeadingPitchOf(const mVector3& direction, float& heading, float& pitch) {
    mVector3 unit = direction;
    unit.Normalize();
    unit.GetHeadingPitch(heading, pitch);
}

mVector3 Difference(const mVector3& a, const mVector3& b) {
    mVector3 d;
    d.Sub(a, b);
    return d;
}

// Where the segment from a to b crosses the plane through point with normal; false when it does
// not cross it.
bool CrossPlane(const mVector3& a, const mVector3& b, const mVector3& point, const mVector3& normal,
                mVector3& out) {
    const float da = Difference(a, point).Dot(normal);
    const float db = Difference(b, point).Dot(normal);
    // da and db are signed distances from the plane, scaled by the normal's length. Equal signs
    // mean both ends lie on one side; an end exactly on the plane counts with the negative side.
    if ((da > 0.0f) == (db > 0.0f) || da == db) return false;
    // With da = 3 and db = -1 the crossing lies at 3 / 4 = 0.75 of the way from a to b.
    out.Lerp(a, b, da / (da - db));
    return true;
}

}  // namespace

struct gcCameraModes {
    static void None(gcCamera&, gcCameraState&, cTime) {}

    static void PointAtEntity(gcCamera& camera, gcCameraState& state, cTime step) {
        gcCameraTarget& target = state.m_target;
        if (!target.GetEntity()) return;
        const mVector3 point = target.Track(camera, step);
        const mVector3 direction = Difference(point, state.m_vBasePosition);
        // When the entity stands exactly on the camera's point there is no direction, so the orbit
        // filter keeps its last target angles.
        if (direction.Length() > 0.0f)
            HeadingPitchOf(direction, target.m_orbit.m_vTarget.x, target.m_orbit.m_vTarget.y);
        target.m_orbit.Update(step.GetSeconds());
        state.m_vBaseAngles = target.m_orbit.m_vValue;
    }

    static void EntityNode(gcCamera&, gcCameraState& state, cTime) {
        gcEntity* entity = state.m_target.GetEntity();
        eDynamicGeom* geom = entity ? gcEntityLayer::Get()->GetGeom(entity) : nullptr;
        // Without geometry the base pose of the previous frame stays in force.
        if (!geom) return;
        mMatrix4 node;
        geom->GetSubToWorld(state.m_target.m_nNode, node);
        state.m_vBasePosition = node.m_pos;
        node.GetAngles(state.m_vBaseAngles);
        state.m_vBaseAngles.w = 0.0f;
    }

    static void TargetBlend(gcCamera& camera, gcCameraState& state, cTime step) {
        gcCameraTarget& target = state.m_target;
        // A step of zero ticks or a missing entity leaves the pose alone.
        if (step.GetTicks() < 1 || !target.GetEntity()) return;
        // The returned point is not needed here; the call is made for what it updates in the
        // target.
        target.Track(camera, step);
        target.m_distance.Update(step.GetSeconds());
        target.ComputePlacement(mVector3::Zero(), state.m_vBasePosition, state.m_vBaseAngles);
    }

    static void Orbit(gcCamera& camera, gcCameraState& state, cTime step) {
        gcCameraTarget& target = state.m_target;
        gcEntity* entity = target.GetEntity();
        if (step.GetTicks() < 1 || !entity) return;
        const float dt = step.GetSeconds();
        const mVector3 point = target.Track(camera, step);
        // Set again every frame, so a distance shortened by an obstacle below always has the full
        // one to return to.
        target.m_distance.m_fTarget = target.m_fDesiredDistance;
        target.m_distance.Update(dt);
        target.m_orbit.Update(dt);
        target.m_lookOffset.Update(dt);
        target.ComputePlacement(target.m_lookOffset.m_vValue, state.m_vBasePosition, state.m_vBaseAngles);
        mVector3 stop = state.m_vBasePosition;
        if (camera.Sweep(entity, camera.GetSweepMask(), point, stop,
                         camera.GetClipRadius(target.m_fMinRadius), 0, nullptr)) {
            // Pulled in to the obstacle; the distance eases back out from there.
            state.m_vBasePosition = stop;
            // With a desired distance of 5 and a hit at 2, the value becomes 2 and the next frame
            // eases from 2 toward 5.
            target.m_distance.m_fValue = mVector3::Distance(point, stop);
        }
    }

    static void Chase(gcCamera& camera, gcCameraState& state, cTime step);
    // The chase's swing round an obstacle between the target and the ideal place: the distance the
    // camera may keep, and whether it takes the facing side.
    static void ChaseObstacle(gcCamera& camera, gcCameraTarget& target, const mVector3& point, mVector3& view,
                              float radius);
    static void ChaseAdvance(gcCamera& camera, gcCameraTarget& target, const mVector3& point,
                             const mVector3& view, const mVector3& previous, float radius, mVector3& base);

    // A zero blend starts the orbit afresh with its filters snapped; without an entity nothing is
    // pushed.
    static void RestartOrbit(gcCamera& camera, gcEntity* entity) {
        if (entity) camera.OrbitEntity(cTime(0), entity);
    }
    // The zero blend also makes ChaseEntity take its heading from the orbit's target instead of
    // from where the camera stands now.
    static void RestartChase(gcCamera& camera, gcEntity* entity) {
        if (entity) camera.ChaseEntity(cTime(0), entity);
    }
};

// Sweeps from the target back to the ideal place and, on a hit, chooses the distance to keep. It
// may overwrite the orbit angles with the facing ones, and it then rebuilds view to match, so the
// caller must use view and orbit only afterwards.
void gcCameraModes::ChaseObstacle(gcCamera& camera, gcCameraTarget& target, const mVector3& point,
                                  mVector3& view, float radius) {
    mVector3 ideal;
    ideal.SetAddScaled(point, view, -target.m_fDesiredDistance);
    mVector3 normal = mVector3::Zero();
    // The sweep moves ideal to where it stopped, so from here on ideal is the hit place and normal
    // belongs to the obstacle's surface.
    if (!camera.Sweep(target.GetEntity(), camera.GetObstacleMask(), point, ideal, radius, 0, &normal)) {
        target.m_distance.m_fTarget = target.m_fDesiredDistance;
        return;
    }
    float keep = mVector3::Distance(point, ideal);
    mVector3 facingSide;
    facingSide.SetAddScaled(point, gcCamera::Forward(target.m_facing.m_vValue.x, target.m_facing.m_vValue.y),
                            -target.m_distance.m_fValue);
    // The obstacle is closer to the target than the camera may come, so the minimum distance wins
    // and the orbit falls back to the facing angles.
    if (keep < target.m_fMinDistance) {
        keep = target.m_fMinDistance;
        target.m_orbit.m_vValue = target.m_facing.m_vValue;
    } else {
        mVector3 along = Difference(facingSide, point);
        // Half a radius is taken off the reach: a distance of 6 with a radius of 0.5 tests 5.75
        // along the facing side.
        const float length = along.Normalize() - radius * 0.5f;
        mVector3 end, cross;
        end.SetAddScaled(point, along, length);
        // If the facing side also runs through the obstacle's plane, the camera takes that side
        // and keeps the distance to the crossing, though never less than the minimum.
        if (length > 0.0f && CrossPlane(point, end, ideal, normal, cross)) {
            keep = std::max(target.m_fMinDistance, mVector3::Distance(point, cross));
            target.m_orbit.m_vValue = target.m_facing.m_vValue;
        }
    }
    // Without input the target distance can only rise to keep: 2 becomes 3 for a keep of 3, but 5
    // stays 5. While input turns the camera, 5 drops to 3 as well.
    const mVector3& input = target.m_inputOffset.m_vValue;
    if (std::fabs(input.x) > MIN_DIRECTION || std::fabs(input.y) > MIN_DIRECTION ||
        target.m_distance.m_fTarget < keep)
        target.m_distance.m_fTarget = keep;
    view = gcCamera::Forward(target.m_orbit.m_vValue.x, target.m_orbit.m_vValue.y);
}

// Moves the camera from its previous place to the one behind the target, stopping at whatever lies
// between. When stopped, it rebuilds the distance and orbit angles from the place reached, so that
// the next frame starts from where the camera really is.
void gcCameraModes::ChaseAdvance(gcCamera& camera, gcCameraTarget& target, const mVector3& point,
                                 const mVector3& view, const mVector3& previous, float radius,
                                 mVector3& base) {
    base.SetAddScaled(point, view, -target.m_distance.m_fValue);
    mVector3 move = Difference(base, previous);
    const float length = move.Length();
    // Too short a move is dropped, which also keeps the division by length below away from zero.
    if (length < 0.001f) {
        base = previous;
        return;
    }
    mVector3 stop = base;
    // A clear path leaves base at the computed place, and the distance and orbit need no
    // correction.
    if (!camera.Sweep(target.GetEntity(), camera.GetSweepMask(), previous, stop, radius, 3, nullptr)) return;
    base = stop;
    if (mVector3::Distance(base, previous) <= 0.001f) base = previous;
    move.Scale(1.0f / length);
    // Far behind and barely moving: jump past the obstacle rather than stick to it.
    if (target.m_distance.m_fValue > 1.5f * target.m_fDesiredDistance &&
        Difference(base, previous).Dot(move) < length * 0.25f)
        base.SetAddScaled(point, view, -target.m_distance.m_fValue);
    // For a desired distance of 4, the jump above needs a current distance over 6 and, on a move
    // of 2, progress under 0.5. Either way the values below are taken from the base that resulted.
    const mVector3 toTarget = Difference(point, base);
    target.m_distance.m_fValue = toTarget.Length();
    // The target distance may shrink to the real one but does not grow here, so a blocked camera
    // is not pushed outward at once.
    target.m_distance.m_fTarget = std::min(target.m_distance.m_fTarget, target.m_distance.m_fValue);
    if (target.m_distance.m_fValue > 0.0f)
        HeadingPitchOf(toTarget, target.m_orbit.m_vValue.x, target.m_orbit.m_vValue.y);
}

// Runs one frame of the chase. It finds the direction from the camera's old place to the target,
// eases the facing toward it, lets the orbit filter and the input turn the result, then settles
// distance and position against obstacles. The steps hand their result on through the orbit's
// value, so their order matters.
void gcCameraModes::Chase(gcCamera& camera, gcCameraState& state, cTime step) {
    gcCameraTarget& target = state.m_target;
    gcEntity* entity = target.GetEntity();
    if (step.GetTicks() < 1 || !entity) return;
    const float dt = step.GetSeconds();
    const float radius = camera.GetClipRadius(target.m_fMinRadius);
    // Copied before anything changes the state, because the final move is swept from this place.
    const mVector3 previous = state.m_vBasePosition;
    bool riseHit = false;
    const mVector3 point = target.Track(camera, step, &riseHit);

    // Where the camera would stand after an obstacle between the target and it.
    mVector3 place = previous;
    // The check is skipped when Track reported a hit on its rise, or when the camera is no farther
    // from the target than its current distance.
    if (!riseHit && mVector3::Distance(place, point) > target.m_distance.m_fValue + MIN_DIRECTION) {
        mVector3 stop = place;
        mVector3 normal = mVector3::Zero();
        if (camera.Sweep(entity, camera.GetObstacleMask(), point, stop, radius, 0, &normal)) {
            place = stop;
            mVector3 cross;
            // The obstacle's plane is also cut with the line from the last target point to the old
            // camera place; that crossing, when there is one, replaces the plain hit place.
            if (CrossPlane(target.m_vLastTarget, previous, place, normal, cross)) place = cross;
        }
    }
    const mVector3 toTarget = Difference(point, place);
    // This sets only the goal of the facing filter; the facing itself turns when it is updated
    // below.
    if (toTarget.Length() > 0.0f)
        HeadingPitchOf(toTarget, target.m_facing.m_vTarget.x, target.m_facing.m_vTarget.y);
    target.m_distance.Update(dt);

    // The camera tilts toward the target only as far as the target moves up or down.
    const float horizontal =
        10.0f * std::hypot(point.x - target.m_vLastTarget.x, point.y - target.m_vLastTarget.y);
    const float vertical = std::fabs(point.z - target.m_vLastTarget.z);
    // Horizontal movement counts tenfold. The threshold avoids dividing by zero when the target
    // stands still, and the pitch goal then stays as computed above.
    if (horizontal + vertical > MIN_DIRECTION) {
        const float orbitPitch = target.m_orbit.m_vValue.y;
        // Moving 0.1 sideways and 0.5 up gives 1.0 and 0.5, a share of one third: from an orbit
        // pitch of 0 toward 30, the goal becomes 10.
        target.m_facing.m_vTarget.y =
            orbitPitch + (target.m_facing.m_vTarget.y - orbitPitch) * vertical / (horizontal + vertical);
    }
    // Replaced only now, since the plane crossing and the movement above both need the previous
    // frame's point.
    target.m_vLastTarget = point;

    // The facing filter continues from the orbit's angles and hands its result back, so both
    // filters work in turn on one shared angle.
    target.m_facing.m_vValue = target.m_orbit.m_vValue;
    target.m_facing.Update(dt);
    target.m_inputOffset.Update(dt);
    target.m_orbit.m_vValue = target.m_facing.m_vValue;

    // In free orbit the pitch goal is set to the current pitch, so this update does not pull it
    // back. The saved goal returns afterwards and applies again once free orbit ends.
    const float savedPitch = target.m_orbit.m_vTarget.y;
    // The heading is pulled toward its own goal only under a heading lock without free orbit;
    // otherwise the goal follows the current heading.
    if (!target.m_bHeadingLock || target.m_bFreeOrbit) target.m_orbit.m_vTarget.x = target.m_orbit.m_vValue.x;
    if (target.m_bFreeOrbit) target.m_orbit.m_vTarget.y = target.m_orbit.m_vValue.y;
    target.m_orbit.Update(dt);
    if (target.m_bFreeOrbit) target.m_orbit.m_vTarget.y = savedPitch;

    // The input offset turns the orbit, its pitch kept so that the view stays within -85..60.
    mVector3& orbit = target.m_orbit.m_vValue;
    orbit.x = gcCameraAngleFilter::Wrap(orbit.x + target.m_inputOffset.m_vValue.x);
    float inputPitch = target.m_inputOffset.m_vValue.y;
    // At a pitch of 50 an input of 20 is cut to 10. At 70, already past the limit, upward input
    // becomes 0 while downward input still passes.
    inputPitch = std::min(std::max(60.0f - orbit.y, 0.0f), inputPitch);
    // The same at the lower end: at -80 an input of -20 is cut to -5.
    inputPitch = std::max(std::min(-85.0f - orbit.y, 0.0f), inputPitch);
    orbit.y = gcCameraAngleFilter::ClampPitch(orbit.y + inputPitch);

    mVector3 view = gcCamera::Forward(orbit.x, orbit.y);
    ChaseObstacle(camera, target, point, view, radius);
    mVector3 base;
    ChaseAdvance(camera, target, point, view, previous, radius, base);
    state.m_vBasePosition = base;
    // Read last, because both calls above may have changed the orbit.
    state.m_vBaseAngles = target.m_orbit.m_vValue;
}

// Indexed by mode number, so the order must match the mode constants. Slot 0 has no routine, while
// None is a real one that leaves the stored pose untouched.
const gcCamera::UpdateFunc gcCamera::s_Update[gcCameraState::NUM_MODES] = {
    nullptr,
    &gcCameraModes::None,
    &gcCameraModes::PointAtEntity,
    &gcCameraModes::EntityNode,
    &gcCameraModes::TargetBlend,
    &gcCameraModes::Orbit,
    &gcCameraModes::Chase,
};

// Uses the same index as the table above. Only the orbit and the chase have an entry, so a caller
// must expect null for the rest.
const gcCamera::RestartFunc gcCamera::s_Restart[gcCameraState::NUM_MODES] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, &gcCameraModes::RestartOrbit, &gcCameraModes::RestartChase,
};

void gcCamera::LookFromPoint(cTime blend, const mVector3& position, const mVector3& angles) {
    const gcCameraState* top = FindRepeat(gcCameraState::MODE_POINT, blend);
    // Asking again for the same pose keeps the current state and pushes no second one. The
    // comparison has no tolerance.
    if (top && mVector3::DistanceSq(top->m_vBasePosition, position) == 0.0f &&
        mVector3::DistanceSq(top->m_vBaseAngles, angles) == 0.0f)
        return;
    gcCameraState& state = PushState(gcCameraState::MODE_POINT, blend, nullptr);
    state.m_vBasePosition = position;
    state.m_vBaseAngles = angles;
}

void gcCamera::LookFromPointAtEntity(cTime blend, const mVector3& position, gcEntity* entity) {
    const gcCameraState* top = FindRepeat(gcCameraState::MODE_POINT_AT_ENTITY, blend);
    if (top && mVector3::DistanceSq(top->m_vBasePosition, position) == 0.0f &&
        top->m_target.GetEntity() == entity)
        return;
    gcCameraState& state = PushState(gcCameraState::MODE_POINT_AT_ENTITY, blend, entity);
    gcCameraTarget& target = state.m_target;
    state.m_vBasePosition = position;
    target.m_heightOffset.Snap(target.m_heightOffset.m_fTarget);
    target.m_orbit.m_gains.Set(0.5f, 0.5f, 180.0f);
    // The camera's present angles serve when there is no entity or it is too close to give a
    // direction.
    mVector3 angles = m_vAngles;
    if (entity) {
        const mVector3 point = target.GetTargetPosition();
        target.m_height.Snap(point.z);
        const mVector3 direction = Difference(point, position);
        if (direction.Length() > MIN_DIRECTION) HeadingPitchOf(direction, angles.x, angles.y);
    }
    // Value and goal start equal, so the view begins on the entity and does not swing toward it.
    target.m_orbit.Snap(angles);
}

void gcCamera::LookFromEntityNode(cTime blend, gcEntity* entity, const char* node, bool pullBack) {
    const eDynamicGeom* geom = entity ? gcEntityLayer::Get()->GetGeom(entity) : nullptr;
    // A missing geometry or node name gives -1, which is stored and compared like any other index.
    const int index = geom && node ? geom->FindSubIndex(node, 0) : -1;
    const gcCameraState* top = FindRepeat(gcCameraState::MODE_ENTITY_NODE, blend);
    if (top && top->m_target.GetEntity() == entity && top->m_target.m_nNode == index) return;
    gcCameraState& state = PushState(gcCameraState::MODE_ENTITY_NODE, blend, entity);
    state.m_bPullBack = pullBack;
    state.m_target.m_nNode = index;
}

void gcCamera::OrbitEntity(cTime blend, gcEntity* entity) {
    // There is no check for a repeat, so each call pushes a state and starts over.
    gcCameraState& state = PushState(gcCameraState::MODE_ORBIT, blend, entity);
    gcCameraTarget& target = state.m_target;
    state.m_bPullBack = true;
    state.m_bTargetSpaceBlend = false;
    target.m_distance.Snap(target.m_fDesiredDistance);
    target.m_heightOffset.Snap(target.m_heightOffset.m_fTarget);
    target.m_lookOffset.SnapToTarget();
    target.m_orbit.SnapToTarget();
    state.m_look.SnapToTarget();
    // The state has been pushed by now, but without an entity no base pose can be worked out.
    if (!entity) return;
    target.m_vLastTarget = target.GetTargetPosition();
    target.m_height.Snap(target.m_vLastTarget.z);
    target.ComputePlacement(target.m_lookOffset.m_vValue, state.m_vBasePosition, state.m_vBaseAngles);
    // The sweep shortens only the starting position. The distance filter keeps the full length,
    // and the first update with time in it sweeps again.
    Sweep(entity, m_nSweepMask, target.m_vLastTarget, state.m_vBasePosition,
          GetClipRadius(target.m_fMinRadius), 0, nullptr);
}

void gcCamera::ChaseEntity(cTime blend, gcEntity* entity) {
    gcCameraState& state = PushState(gcCameraState::MODE_CHASE, blend, entity);
    gcCameraTarget& target = state.m_target;
    state.m_bPullBack = true;
    state.m_bTargetSpaceBlend = IsSameTarget();
    target.m_distance.Snap(target.m_fDesiredDistance);
    target.m_heightOffset.Snap(target.m_heightOffset.m_fTarget);
    state.m_look.SnapToTarget();
    if (!entity) return;
    target.m_vLastTarget = target.GetTargetPosition();
    target.m_height.Snap(target.m_vLastTarget.z);
    float heading = target.m_orbit.m_vTarget.x;
    const mVector3 toTarget = Difference(target.m_vLastTarget, m_vPosition);
    // With a blend time the chase starts on the line from the present camera place to the entity,
    // which saves a swing round it. Only the heading is used; the pitch comes from the orbit's
    // goal.
    if (blend.GetTicks() > 0 && toTarget.Length() > MIN_DIRECTION) {
        float pitch;
        HeadingPitchOf(toTarget, heading, pitch);
    }
    // A heading lock overrides the line of sight found above.
    target.m_orbit.m_vValue.x = target.m_bHeadingLock ? target.m_orbit.m_vTarget.x : heading;
    target.m_orbit.m_vValue.y = target.m_orbit.m_vTarget.y;
    target.ComputePlacement(mVector3::Zero(), state.m_vBasePosition, state.m_vBaseAngles);
    Sweep(entity, m_nSweepMask, target.m_vLastTarget, state.m_vBasePosition,
          GetClipRadius(target.m_fMinRadius), 0, nullptr);
}
