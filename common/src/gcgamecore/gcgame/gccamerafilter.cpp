/*
 * Eases one float toward a target, with its gains and rate limit kept beside it. A new target
 * derives the rate from the time allowed, and a time of zero jumps there at once. Reads go through
 * locals, so a failed one changes nothing.
 */
#include "gcgamecore/gcgame/gccamerafilter.h"

#include <algorithm>
#include <cmath>

#include "ccore/cbitstream.h"

namespace {

// Reads count floats in the short form; false when one is not finite.
bool ReadFinite(cBitStreamReader& stream, float* out, int count) {
    bool finite = true;
    for (int i = 0; i < count; ++i) {
        // Reading goes on after a non-finite value, so the stream still advances past all count
        // floats.
        out[i] = stream.ReadFloat(true);
        finite = finite && std::isfinite(out[i]);
    }
    return finite;
}

}  // namespace

bool gcCameraGains::Transfer(cBitStreamWriter& stream) const {
    bool ok = stream.TransferFloat(m_fAccelGain, true);
    // The transfer stands before ok, so later fields are written even when an earlier one failed.
    ok = stream.TransferFloat(m_fVelocityGain, true) && ok;
    return stream.TransferFloat(m_fMaxRate, true) && ok;
}

bool gcCameraGains::ReadBits(cBitStreamReader& stream) {
    float gains[3];
    if (!ReadFinite(stream, gains, 3)) return false;
    // A peer's gains above 1 would make the step overshoot; a negative rate would turn it round.
    Set(std::clamp(gains[0], 0.0f, 1.0f), std::clamp(gains[1], 0.0f, 1.0f), std::max(gains[2], 0.0f));
    return true;
}

void gcCameraFilter::StepMoving(float dt) {
    if (!std::isfinite(m_fTarget)) m_fTarget = m_fValue;
    Step(m_fTarget - m_fValue, m_fValue, m_fVelocity, m_gains, dt);
}

bool gcCameraFilter::SetTarget(float target, cTime time) {
    if (!std::isfinite(target)) return false;
    if (time.GetTicks() == 0) {
        Snap(target);
        return true;
    }
    m_fTarget = target;
    // The rate covers the remaining gap in the given time: from 10 to 30 in 2 seconds gives 20 / 2
    // = 10 per second.
    m_gains.m_fMaxRate = std::fabs(target - m_fValue) / time.GetSeconds();
    return true;
}

void gcCameraFilter::Snap(float value) {
    m_fValue = value;
    m_fTarget = value;
    m_fVelocity = 0.0f;
}

bool gcCameraFilter::Transfer(cBitStreamWriter& stream) const {
    bool ok = stream.TransferFloat(m_fValue, true);
    ok = stream.TransferFloat(m_fTarget, true) && ok;
    ok = stream.TransferFloat(m_fVelocity, true) && ok;
    return m_gains.Transfer(stream) && ok;
}

bool gcCameraFilter::ReadBits(cBitStreamReader& stream) {
    float fields[3];
    gcCameraGains gains;
    const bool finite = ReadFinite(stream, fields, 3);
    if (!gains.ReadBits(stream) || !finite) return false;
    m_fValue = fields[0];
    m_fTarget = fields[1];
    m_fVelocity = fields[2];
    m_gains = gains;
    return true;
}
