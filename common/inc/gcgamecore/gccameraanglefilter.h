#pragma once
// Damped heading, pitch and roll (degrees, in x, y and z) for the game camera: each angle steps as
// gcCameraFilter does over its shortest turn to the target, each new angle is wrapped into
// -180..180 and the pitch is kept within -89.9..89.9. Targets are written directly.

#include <algorithm>

#include "gcgamecore/gccamerafilter.h"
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

    // One step of dt seconds; non-finite targets are dropped (they become the values).
    void Update(float dt);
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
    // Wrap's tail for an angle more than a turn outside the range (or not finite).
    static float WrapFar(float a);
};
