#pragma once
// A damped point or colour (x, y, z used) for the game camera: it moves toward its target along
// the straight line, the acceleration limited in length as gcCameraFilter limits it in size.

#include "ccore/ctime.h"
#include "gcgamecore/gccamerafilter.h"
#include "mmath/mvector3.h"

class gcCameraVectorFilter {
public:
    // One step of dt seconds; a non-finite target is dropped (it becomes the value).
    void Update(float dt);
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
};
