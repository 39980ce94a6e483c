/*
 * Moves a vector towards a target with limited speed and limited acceleration. SetTarget picks the
 * speed limit from the time allowed, or snaps when that time is zero, and StepMoving then advances
 * velocity and value together. Non-finite input is turned away in SetTarget and ReadBits, since
 * one NaN would stay in the value from then on.
 */
#include "gcgamecore/gcgame/gccameravectorfilter.h"

#include <algorithm>
#include <cmath>

#include "ccore/cbitstream.h"

namespace {

bool IsFiniteVector(const mVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool ReadVector(cBitStreamReader& stream, mVector3& out) {
    out = mVector3::Zero();
    out.ReadBits(stream);
    return IsFiniteVector(out);
}

}  // namespace

void gcCameraVectorFilter::StepMoving(float dt) {
    // A non-finite target becomes the current value, so the filter aims at where it already is.
    if (!IsFiniteVector(m_vTarget)) m_vTarget = m_vValue;
    if (!(dt > 0.0f)) return;
    mVector3 offset;
    offset.Sub(m_vTarget, m_vValue);
    const float distance = offset.Normalize();
    const float rate = m_gains.m_fMaxRate;
    const float unclamped = distance / dt * m_gains.m_fVelocityGain;
    mVector3 desired;
    // The maximum rate must not be negative, because std::clamp needs its lower bound at or below
    // the upper.
    desired.SetScaled(offset, std::clamp(unclamped, -rate, rate));
    mVector3 accel;
    accel.Sub(desired, m_vVelocity);
    accel.Scale(1.0f / dt);
    const float limit = rate * m_gains.m_fAccelGain / dt;
    // A filter already faster than it wants, and heading the same way, brakes at once.
    const bool slowing = desired.Dot(m_vVelocity) >= 0.0f && m_vVelocity.Length() >= unclamped;
    const float length = accel.Length();
    // Example from rest: distance 1, dt 0.1, velocity gain 1, maximum rate 2 and acceleration gain
    // 0.5. The desired speed is 10 clamped to 2, the acceleration of 20 is cut to 10, the velocity
    // becomes 1 and the value moves by 0.1.
    if (length > limit && !slowing) accel.Scale(limit / length);
    m_vVelocity.AddScaled(accel, dt);
    m_vValue.AddScaled(m_vVelocity, dt);
}

bool gcCameraVectorFilter::SetTarget(const mVector3& target, cTime time) {
    if (!IsFiniteVector(target)) return false;
    if (time.GetTicks() == 0) {
        Snap(target);
        return true;
    }
    m_vTarget = target;
    // A distance of 6 with 2 seconds allowed gives a maximum rate of 3.
    m_gains.m_fMaxRate = mVector3::Distance(m_vValue, target) / time.GetSeconds();
    return true;
}

void gcCameraVectorFilter::Snap(const mVector3& value) {
    m_vValue = value;
    m_vTarget = value;
    m_vVelocity = mVector3::Zero();
}

bool gcCameraVectorFilter::Transfer(cBitStreamWriter& stream) const {
    bool ok = m_vValue.Transfer(stream);
    ok = m_vTarget.Transfer(stream) && ok;
    ok = m_vVelocity.Transfer(stream) && ok;
    return m_gains.Transfer(stream) && ok;
}

bool gcCameraVectorFilter::ReadBits(cBitStreamReader& stream) {
    mVector3 fields[3];
    bool finite = true;
    for (mVector3& field : fields) finite = ReadVector(stream, field) && finite;
    gcCameraGains gains;
    // The gains are read first in this test, so they leave the stream even when a vector was not
    // finite. The members change only after everything has passed.
    if (!gains.ReadBits(stream) || !finite) return false;
    m_vValue = fields[0];
    m_vTarget = fields[1];
    m_vVelocity = fields[2];
    m_gains = gains;
    return true;
}
