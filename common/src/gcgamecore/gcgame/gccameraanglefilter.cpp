/*
 * Eases three angles toward their targets, one axis at a time through the scalar filter's step,
 * and wraps each result again. Writing and reading use the same order: value, target, velocity,
 * gains. A read fills locals first, so one that fails leaves the filter as it was.
 */
#include "gcgamecore/gcgame/gccameraanglefilter.h"

#include <cmath>

#include "ccore/cbitstream.h"

namespace {

bool IsFinite(const mVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

float gcCameraAngleFilter::WrapFar(float a) {
    if (!std::isfinite(a)) return a;
    // fmod keeps the sign: 540 becomes 180 and stays, while -190 stays -190 here and becomes 170
    // below.
    a = std::fmod(a, 360.0f);
    if (a > 180.0f) a -= 360.0f;
    if (a < -180.0f) a += 360.0f;
    return a;
}

void gcCameraAngleFilter::StepMoving(float dt) {
    // A non-finite target gives way to the current value, so it cannot spread into the angles.
    if (!IsFinite(m_vTarget)) m_vTarget = m_vValue;
    for (int i = 0; i < 3; ++i) {
        gcCameraFilter::Step(Turn(m_vValue[i], m_vTarget[i]), m_vValue[i], m_vVelocity[i], m_gains, dt);
        m_vValue[i] = Wrap(m_vValue[i]);
    }
    m_vValue.y = ClampPitch(m_vValue.y);
}

void gcCameraAngleFilter::Snap(const mVector3& angles) {
    m_vValue = angles;
    m_vTarget = angles;
    m_vVelocity = mVector3::Zero();
}

bool gcCameraAngleFilter::Transfer(cBitStreamWriter& stream) const {
    bool ok = m_vValue.Transfer(stream);
    ok = m_vTarget.Transfer(stream) && ok;
    ok = m_vVelocity.Transfer(stream) && ok;
    return m_gains.Transfer(stream) && ok;
}

bool gcCameraAngleFilter::ReadBits(cBitStreamReader& stream) {
    mVector3 fields[3];
    bool finite = true;
    for (mVector3& field : fields) {
        field = mVector3::Zero();
        field.ReadBits(stream);
        finite = finite && IsFinite(field);
    }
    gcCameraGains gains;
    if (!gains.ReadBits(stream) || !finite) return false;
    m_vValue = fields[0];
    m_vTarget = fields[1];
    m_vVelocity = fields[2];
    m_gains = gains;
    return true;
}
