#pragma once
// A damped value for the game camera: it follows its target with a velocity limited by a largest
// rate and an acceleration limited by the rate's share per step, so a lens, fog or tracking value
// eases in without overshooting. Filters step in seconds; targets are set over a time in ticks.
//
// The three kinds share the step: gcCameraFilter moves one float, gcCameraVectorFilter a point as
// a whole, gcCameraAngleFilter heading, pitch and roll each by its shortest turn.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ccore/ctime.h"

class cBitStreamReader;
class cBitStreamWriter;

// The three gains every filter carries after its value, target and velocity.
struct gcCameraGains {
    float m_fAccelGain = 1.0f;
    float m_fVelocityGain = 1.0f;
    float m_fMaxRate = 100000.0f;

    void Set(float accelGain, float velocityGain, float maxRate) {
        m_fAccelGain = accelGain;
        m_fVelocityGain = velocityGain;
        m_fMaxRate = maxRate;
    }
    // The three gains as floats in the short form.
    bool Transfer(cBitStreamWriter& stream) const;
    // False for a non-finite gain; accepted gains are kept within 0..1 and rates at 0 or more.
    bool ReadBits(cBitStreamReader& stream);
};

class gcCameraFilter {
public:
    // A float resting on its target: value and target the same bits, neither -0, and a velocity of
    // +0. A step from rest gives back exactly what it starts from (a zero difference asks for no
    // speed and no acceleration), so the filters skip it: most of a camera's filters rest most of
    // the time.
    static bool AtRest(float value, float target, float velocity) {
        uint32_t v, t, s;
        std::memcpy(&v, &value, 4);
        std::memcpy(&t, &target, 4);
        std::memcpy(&s, &velocity, 4);
        return v == t && v != 0x80000000u && s == 0;
    }

    // One scalar step of dt seconds with the difference target - value; false for dt <= 0 or a
    // non-finite difference, which changes nothing. Inline: every camera filter steps through it.
    static bool Step(float difference, float& value, float& velocity, const gcCameraGains& gains, float dt) {
        if (!(dt > 0.0f) || !std::isfinite(difference)) return false;
        const float rate = gains.m_fMaxRate;
        const float desired = std::clamp(difference / dt * gains.m_fVelocityGain, -rate, rate);
        float accel = (desired - velocity) / dt;
        const float limit = rate * gains.m_fAccelGain / dt;
        // A filter already faster than it wants brakes at once.
        const bool slowing =
            (desired >= 0.0f) == (velocity >= 0.0f) && std::fabs(velocity) >= std::fabs(desired);
        if (std::fabs(accel) > limit && !slowing) accel = std::clamp(accel, -limit, limit);
        velocity += accel * dt;
        value += velocity * dt;
        return true;
    }

    // One step of dt seconds; a non-finite target is dropped (it becomes the value).
    void Update(float dt) {
        if (!AtRest(m_fValue, m_fTarget, m_fVelocity)) StepMoving(dt);
    }
    // With 0 ticks value and target become the target and the velocity 0; otherwise the target is
    // kept and the largest rate becomes |target - value| per second of time. False (and nothing
    // changes) for a non-finite target.
    bool SetTarget(float target, cTime time);
    // Value and target become value, the velocity 0.
    void Snap(float value);

    // Value, target, velocity and the gains: six floats in the short form.
    bool Transfer(cBitStreamWriter& stream) const;
    // False for a non-finite float; the filter is written only when all six are good.
    bool ReadBits(cBitStreamReader& stream);

    float m_fValue = 0.0f;
    float m_fTarget = 0.0f;
    float m_fVelocity = 0.0f;
    gcCameraGains m_gains;

private:
    void StepMoving(float dt);
};
