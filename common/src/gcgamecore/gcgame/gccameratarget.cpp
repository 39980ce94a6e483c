/*
 * Follows a node of an entity with a smoothed height and works out where an orbiting camera stands
 * around it. Track advances the two height filters by one step. ComputePlacement then reads the
 * filtered height, orbit and distance without changing them, so its result is only as current as
 * the last Track. Transfer and ReadBits carry this state between peers, with the entity sent as a
 * handle that is resolved again at each use.
 */
#include "gcgamecore/gcgame/gccameratarget.h"

#include <algorithm>
#include <cmath>

#include "ccore/cassert.h"
#include "ccore/cbitstream.h"
#include "ccore/cobject.h"
#include "eengine/eworld/edynamicgeom.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcgame/gcentitylayer.h"
#include "mmath/mmatrix4.h"
#include "mmath/mscalar.h"

gcEntity* gcCameraTarget::GetEntity() const { return gcEntityLayer::Resolve(m_hEntity); }

mVector3 gcCameraTarget::GetTargetPosition() const {
    gcEntity* entity = GetEntity();
    cASSERTMSG(entity != nullptr, "hEntity != NULL");
    eDynamicGeom* geom = entity ? gcEntityLayer::Get()->GetGeom(entity) : nullptr;
    // Without an entity or its geometry the result is the world origin, and the height offset is
    // not added.
    if (!geom) return mVector3::Zero();
    mMatrix4 node;
    geom->GetSubToWorld(m_nNode, node);
    mVector3 position = node.m_pos;
    position.z += m_heightOffset.m_fValue;
    return position;
}

mVector3 gcCameraTarget::Track(gcCamera& camera, cTime step, bool* riseHit) {
    const float dt = step.GetSeconds();
    if (riseHit) *riseHit = false;
    // Must come before GetTargetPosition, which adds this filter's current value to the node's z.
    m_heightOffset.Update(dt);
    mVector3 target = GetTargetPosition();
    // A target at or above the filter's goal goes to the probe; a lower one is followed directly.
    // When the probe finds nothing, the goal keeps its old value and the height stays behind.
    if (m_bRiseCheck && !(m_height.m_fTarget > target.z)) {
        // The height follows a rising target only onto a floor found between it and the camera.
        mVector3 probe = target;
        probe.z = m_height.m_fValue;
        const float radius = camera.GetClipRadius(m_fMinRadius);
        // Small rises cost no sweep: with a clip radius of 0.4 the target must be more than 0.2
        // above the filtered height.
        if (target.z - m_height.m_fValue > radius * 0.5f &&
            camera.Sweep(GetEntity(), camera.GetSweepMask(), target, probe, radius, 0, nullptr)) {
            m_height.m_fTarget = (target.z + probe.z) * 0.5f;
            if (riseHit) *riseHit = true;
        }
    } else {
        m_height.m_fTarget = target.z;
    }
    // The rate limit follows the remaining gap, so the height slows as it arrives: a gap of 2
    // allows 13 per second, and a gap of 15 or more allows 97.5.
    m_height.m_gains.m_fMaxRate = std::min(std::fabs(m_height.m_fTarget - m_height.m_fValue), 15.0f) * 6.5f;
    m_height.Update(dt);
    target.z = m_height.m_fValue;
    return target;
}

void gcCameraTarget::ComputePlacement(const mVector3& lookOffset, mVector3& position, mVector3& angles,
                                      mVector3* targetOut) const {
    mVector3 target = GetTargetPosition();
    // The filtered height replaces the node's own z, so a sudden step of the entity does not jolt
    // the camera.
    target.z = m_height.m_fValue;
    angles = m_orbit.m_vValue;
    angles.y = gcCameraAngleFilter::ClampPitch(angles.y);
    float sh, ch, sp, cp, so, co;
    mSinCos(angles.x, sh, ch);
    mSinCos(angles.y - lookOffset.y, sp, cp);
    mSinCos(lookOffset.x, so, co);
    // Points from the camera to the target. With zero heading, pitch and look offset it is (0, 1,
    // 0), so a distance of 5 puts the camera at the target's y minus 5. The look offset moves the
    // position but is not added to the returned angles.
    const mVector3 direction(-so * ch - cp * co * sh, cp * co * ch - so * sh, sp);
    position.SetAddScaled(target, direction, -m_distance.m_fValue);
    if (targetOut) *targetOut = target;
}

bool gcCameraTarget::Transfer(cBitStreamWriter& stream) const {
    bool ok = m_hEntity.Transfer(stream);
    ok = stream.TransferS(m_nNode, 32, true) && ok;
    ok = stream.TransferBool(m_bHeadingLock) && ok;
    ok = m_heightOffset.Transfer(stream) && ok;
    ok = m_height.Transfer(stream) && ok;
    ok = stream.TransferFloat(m_fDesiredDistance, true) && ok;
    ok = m_distance.Transfer(stream) && ok;
    ok = stream.TransferFloat(m_fMinRadius, true) && ok;
    ok = m_orbit.Transfer(stream) && ok;
    ok = m_facing.Transfer(stream) && ok;
    ok = m_inputOffset.Transfer(stream) && ok;
    ok = m_lookOffset.Transfer(stream) && ok;
    ok = m_vLastTarget.Transfer(stream) && ok;
    ok = stream.TransferBool(m_bFreeOrbit) && ok;
    ok = stream.TransferBool(m_bRiseCheck) && ok;
    return stream.TransferBool(m_bHeadingLock) && ok;
}

bool gcCameraTarget::ReadBits(cBitStreamReader& stream) {
    // Fields go straight into the members, so after a false result the target is partly
    // overwritten and should be discarded.
    m_hEntity.ReadBits(stream);
    m_nNode = stream.ReadS(32, true);
    m_bHeadingLock = stream.ReadBool();
    bool ok = m_heightOffset.ReadBits(stream);
    ok = m_height.ReadBits(stream) && ok;
    m_fDesiredDistance = stream.ReadFloat(true);
    ok = m_distance.ReadBits(stream) && ok;
    m_fMinRadius = stream.ReadFloat(true);
    ok = m_orbit.ReadBits(stream) && ok;
    ok = m_facing.ReadBits(stream) && ok;
    ok = m_inputOffset.ReadBits(stream) && ok;
    ok = m_lookOffset.ReadBits(stream) && ok;
    m_vLastTarget = mVector3::Zero();
    m_vLastTarget.ReadBits(stream);
    m_bFreeOrbit = stream.ReadBool();
    m_bRiseCheck = stream.ReadBool();
    m_bHeadingLock = stream.ReadBool();
    // A node the entity's geometry does not have is the geometry itself.
    const gcEntity* entity = GetEntity();
    const eDynamicGeom* geom = entity ? gcEntityLayer::Get()->GetGeom(entity) : nullptr;
    // With 20 sub-indices, nodes 0 to 19 are kept and 20 becomes -1. The handle has to be read
    // before this, since the geometry is found through it.
    if (m_nNode < -1 || !geom || m_nNode >= geom->GetNumSubIndices()) m_nNode = -1;
    return ok && std::isfinite(m_fDesiredDistance) && std::isfinite(m_fMinRadius) &&
           std::isfinite(m_vLastTarget.x) && std::isfinite(m_vLastTarget.y) && std::isfinite(m_vLastTarget.z);
}
