#pragma once
// Steering helpers: one step of turning, springing, moving to a target or braking. Each is
// given the elapsed time and the current state and returns the change (an orientation, or a
// velocity change to add) with a flag that says the goal is reached; none keeps state.
// Rates are per tick (1/600 s) and scale with the elapsed ticks: an acceleration is fMaxVel
// over maxAccelTime's ticks, per tick. Orientations are heading, pitch and roll in degrees
// in x, y and z. A null output or a maximum velocity or time that is not positive is
// asserted; the step then changes nothing (a zero change where there is an output) and
// answers false.

#include "ccore/ctime.h"
#include "mmath/mvector3.h"

class mMatrix4;

class eMovement {
public:
    eMovement() = delete;

    // *hpr = the placement's orientation turned towards the target point (along its forward
    // row when target is null; kept when keepAngles) with the given roll, keeping share t of
    // the current orientation. True when the two already matched within the tolerance. A
    // target within 0.01 of the position leaves the current angles and answers false.
    static bool TurnToward(float t, const mMatrix4& matrix, const mVector3* target, float roll, mVector3* hpr,
                           bool keepAngles, bool clampPitch, float tolerance);
    // out = the turn blended from `to` (t = 0) towards `from` (t = 1) along the shorter arc,
    // pitch clamped to [-80, 80] when asked; true when from and to are the same orientation
    // within the tolerance (1 - |from . to| of their quaternions). out may be from or to.
    static bool BlendAngles(float t, const mVector3& from, const mVector3& to, mVector3& out, bool clampPitch,
                            float tolerance);
    // out = the pull along a->b towards the rest length (stiffness k) plus damping c of pointC's
    // motion from b along that line, both over dt; true when out is within 0.00001 of zero
    // (squared). a and b closer than 0.00001 give zero.
    static bool Spring(cTime dt, float k, float c, const mVector3& pointA, const mVector3& pointB,
                       const mVector3& pointC, float restLength, mVector3& out);
    // *pdeltaVel = the velocity change of one step towards target: accelerate up to fMaxVel,
    // brake so as to stop there. True, with a zero change, once within one step of it and slow
    // enough to stop in one step. A target at the position brakes along the velocity.
    static bool MoveTo(cTime dt, const mVector3& velocity, const mVector3& position, const mVector3& target,
                       mVector3* pdeltaVel, float fMaxVel, cTime maxAccelTime, cTime maxDecelTime);
    // MoveTo along one axis.
    static bool MoveTo1D(cTime dt, float velocity, float position, float target, float* pfDeltaVel,
                         float fMaxVel, cTime maxAccelTime, cTime maxDecelTime);
    // *pdeltaVel = one braking step against the velocity; true, with a zero change, when the
    // speed is within one step of zero (the caller then zeroes the velocity).
    static bool Stop(cTime dt, const mVector3& velocity, mVector3* pdeltaVel, float fMaxVel,
                     cTime maxDecelTime);
    // Stop along one axis.
    static bool Stop1D(cTime dt, float velocity, float* pfDeltaVel, float fMaxVel, cTime maxDecelTime);
};
