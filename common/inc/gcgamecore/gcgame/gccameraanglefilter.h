#pragma once
// Damped heading, pitch and roll (degrees, in x, y and z) for the game camera: each angle steps as
// gcCameraFilter does over its shortest turn to the target, each new angle is wrapped into
// -180..180 and the pitch is kept within -89.9..89.9. Targets are written directly.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "gcgamecore/gcgame/gccamerafilter.h"
#include "mmath/mvector3.h"

class gcCameraAngleFilter {
public:
    static constexpr float MAX_PITCH = 89.9f;

    // The shortest turn from a to b, in -180..180, for any finite angles.
    static float Turn(float from, float to) { return Wrap(to - from); }
    // a moved into -180..180, for any finite angle. Inline: the camera wraps every angle it steps.
    static float Wrap(float a) {
        // Angles are almost always within one turn of the range; the rest take WrapFar.
        if (a > 180.0f) a -= 360.0f;
        if (a < -180.0f) a += 360.0f;
        if (a >= -180.0f && a <= 180.0f) return a;
        return WrapFar(a);
    }
    static float ClampPitch(float pitch) { return std::clamp(pitch, -MAX_PITCH, MAX_PITCH); }

    // One step of dt seconds; non-finite targets are dropped (they become the values). Angles at
    // rest (each on its target with no velocity, heading and roll wrapped, pitch within its clamp)
    // stay as they are.
    void Update(float dt) {
        if (!AtRest()) StepMoving(dt);
    }
    void Snap(const mVector3& angles);
    // The value snaps to the target.
    void SnapToTarget() { Snap(m_vTarget); }

    bool Transfer(cBitStreamWriter& stream) const;
    bool ReadBits(cBitStreamReader& stream);

    mVector3 m_vValue = mVector3::Zero();
    mVector3 m_vTarget = mVector3::Zero();
    mVector3 m_vVelocity = mVector3::Zero();
    gcCameraGains m_gains;

private:
    // gcCameraFilter::AtRest for the three angles together, without a branch per lane.
    bool AtRest() const {
        uint32_t value[3], target[3], velocity[3];
        std::memcpy(value, &m_vValue.x, sizeof(value));
        std::memcpy(target, &m_vTarget.x, sizeof(target));
        std::memcpy(velocity, &m_vVelocity.x, sizeof(velocity));
        uint32_t moving = 0;
        for (int i = 0; i < 3; ++i)
            moving |= (value[i] ^ target[i]) | velocity[i] | uint32_t(value[i] == 0x80000000u);
        const bool inRange = (m_vValue.x >= -180.0f) & (m_vValue.x <= 180.0f) & (m_vValue.z >= -180.0f) &
                             (m_vValue.z <= 180.0f) & (m_vValue.y >= -MAX_PITCH) & (m_vValue.y <= MAX_PITCH);
        return moving == 0 && inRange;
    }
    void StepMoving(float dt);
    // Wrap's tail for an angle more than a turn outside the range (or not finite).
    static float WrapFar(float a);
};
