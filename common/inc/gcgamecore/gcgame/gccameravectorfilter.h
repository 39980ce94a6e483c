#pragma once
// A damped point or colour (x, y, z used) for the game camera: it moves toward its target along
// the straight line, the acceleration limited in length as gcCameraFilter limits it in size.

#include <cstdint>
#include <cstring>

#include "ccore/ctime.h"
#include "gcgamecore/gcgame/gccamerafilter.h"
#include "mmath/mvector3.h"

class gcCameraVectorFilter {
public:
    // One step of dt seconds; a non-finite target is dropped (it becomes the value). A filter at
    // rest (every lane of the value finite and on its target, no velocity) stays as it is.
    void Update(float dt) {
        if (!AtRest()) StepMoving(dt);
    }
    // As gcCameraFilter::SetTarget with the distance between value and target.
    bool SetTarget(const mVector3& target, cTime time);
    void Snap(const mVector3& value);

    // Value, target and velocity as three floats each, then the gains, in the short form.
    bool Transfer(cBitStreamWriter& stream) const;
    bool ReadBits(cBitStreamReader& stream);

    mVector3 m_vValue = mVector3::Zero();
    mVector3 m_vTarget = mVector3::Zero();
    mVector3 m_vVelocity = mVector3::Zero();
    gcCameraGains m_gains;

private:
    // gcCameraFilter::AtRest for all four lanes, each value also finite, without a branch per lane.
    bool AtRest() const {
        uint32_t value[4], target[4], velocity[4];
        std::memcpy(value, &m_vValue.x, sizeof(value));
        std::memcpy(target, &m_vTarget.x, sizeof(target));
        std::memcpy(velocity, &m_vVelocity.x, sizeof(velocity));
        uint32_t moving = 0;
        for (int i = 0; i < 4; ++i)
            moving |= (value[i] ^ target[i]) | velocity[i] | uint32_t(value[i] == 0x80000000u) |
                      uint32_t((value[i] & 0x7F800000u) == 0x7F800000u);
        return moving == 0;
    }
    void StepMoving(float dt);
};
