/*
 * Computes single steps of turning, spring motion, travel and braking without keeping any state.
 * The movement functions return a change of velocity for the caller to add, and true means that
 * the goal is near enough for no further change. Speeds and rates are per tick of cTime, so each
 * result is scaled by the ticks in dt. The 1D versions follow the same rules as the vector ones,
 * with signs in place of directions.
 */
#include "eengine/eworld/emovement.h"

#include <cstddef>

#include "ccore/cassert.h"
#include "ccore/cnumeric.h"
#include "mmath/mlimits.h"
#include "mmath/mmatrix4.h"
#include "mmath/mquat.h"

namespace {

// Highest and lowest pitch that a clamped blend gives.
constexpr float eMAX_PITCH = 80.0f;
// A target this close to the position gives no direction to turn to.
constexpr float eTARGET_NEAR = 0.01f;

// The limit checks read a time against the zero of their messages.
[[maybe_unused]] bool operator>(cTime time, float value) {
    return static_cast<float>(time.GetTicks()) > value;
}

float Ticks(cTime time) { return static_cast<float>(time.GetTicks()); }

// A positive maximum velocity and time: the steps divide by both.
bool LimitsValid(float fMaxVel, cTime time) { return fMaxVel > 0.0f && time.GetTicks() > 0; }

// Deceleration per tick.
float Decel(float fMaxVel, cTime maxDecelTime) { return fMaxVel / Ticks(maxDecelTime); }

// Within one step of the target and slow enough to stop in one step.
bool Arrived(float dist, float speed, float ticks, float fMaxVel, float decel) {
    return dist <= ticks * fMaxVel && speed <= ticks * decel;
}

// The speed to aim for at dist from the target: fMaxVel, cut back in proportion once the
// braking distance (with one step of travel) reaches the target.
float DesiredSpeed(float dist, float speed, float ticks, float fMaxVel, float decel) {
    // The distance needed to brake from speed at a constant rate, v * v / (2 * a).
    float stop = speed * speed / (2.0f * decel);
    if (speed > 0.0f) stop += ticks * speed;
    // At rest there is no braking distance, and the division below would be by zero.
    if (mApproxZero(stop, mEPSILON)) return fMaxVel;
    // With speed 10, decel 0.5 and 2 ticks, stop is 100 + 20 = 120. A target 60 away gives 60 /
    // 120 * 10 = 5.
    return Min(dist / stop * speed, fMaxVel);
}

}  // namespace

bool eMovement::TurnToward(float t, const mMatrix4& matrix, const mVector3* target, float roll, mVector3* hpr,
                           bool keepAngles, bool clampPitch, float tolerance) {
    cASSERT(hpr != NULL);
    if (!hpr) return false;
    // Filled in before the target test, so a return for a target too near still hands back the
    // current angles.
    matrix.GetAngles(*hpr);
    mVector3 dir;
    if (target) {
        dir.Sub(*target, matrix.m_pos);
        if (dir.Normalize() <= eTARGET_NEAR) return false;
    } else {
        dir = matrix[1];
        dir.Normalize();
    }
    // With keepAngles the goal stays equal to the current angles, and the blend has nothing to
    // turn.
    mVector3 goal = *hpr;
    if (!keepAngles) {
        dir.GetHeadingPitch(goal.x, goal.y);
        goal.z = roll;
    }
    return BlendAngles(t, *hpr, goal, *hpr, clampPitch, tolerance);
}

bool eMovement::BlendAngles(float t, const mVector3& from, const mVector3& to, mVector3& out, bool clampPitch,
                            float tolerance) {
    mQuat qf, qt, q;
    qf.SetHeadingPitchRoll(from);
    qt.SetHeadingPitchRoll(to);
    // q and -q are the same turn: a heading crossing +-180 still matches.
    const bool matched = 1.0f - mAbs(qf.Dot(qt)) <= tolerance;
    q.Slerp(qt, qf, t);
    q.Normalize();
    // TurnToward passes the same vector as from and out, so out may be written only after both
    // quaternions are built. The match compares the two inputs, not this result.
    q.GetHeadingPitchRoll(out.x, out.y, out.z);
    if (clampPitch) out.y = Clamp(out.y, -eMAX_PITCH, eMAX_PITCH);
    return matched;
}

bool eMovement::Spring(cTime dt, float k, float c, const mVector3& pointA, const mVector3& pointB,
                       const mVector3& pointC, float restLength, mVector3& out) {
    mVector3 n, w;
    n.Sub(pointB, pointA);
    const float length = n.Normalize();
    // Coinciding ends give no direction to push along, and the damping term would divide by zero.
    if (length <= mEPSILON) {
        out = mVector3::Zero();
        return true;
    }
    const float ticks = Ticks(dt);
    w.Sub(pointC, pointB);
    w.Scale(ticks);
    // With rest length 10, length 12, k 0.5 and C equal to B, s is -1. Over 2 ticks out becomes 2
    // units from B towards A.
    const float s = (restLength - length) * k + (n.Dot(w) / length) * c;
    out.SetScaled(n, ticks * s);
    return out.LengthSq() <= mEPSILON;
}

bool eMovement::MoveTo(cTime dt, const mVector3& velocity, const mVector3& position, const mVector3& target,
                       mVector3* pdeltaVel, float fMaxVel, cTime maxAccelTime, cTime maxDecelTime) {
    cASSERT(pdeltaVel);
    cASSERT(fMaxVel > 0.0f);
    cASSERT(maxAccelTime > 0.0f);
    cASSERT(maxDecelTime > 0.0f);
    if (!pdeltaVel) return false;
    *pdeltaVel = mVector3::Zero();
    if (!LimitsValid(fMaxVel, maxAccelTime) || !LimitsValid(fMaxVel, maxDecelTime)) return false;
    mVector3 dir, change;
    dir.Sub(target, position);
    const float dist = dir.Normalize();  // a target at the position leaves a zero direction
    const float speed = velocity.Length(), decel = Decel(fMaxVel, maxDecelTime), ticks = Ticks(dt);
    if (Arrived(dist, speed, ticks, fMaxVel, decel)) return true;
    change.SetScaled(dir, DesiredSpeed(dist, speed, ticks, fMaxVel, decel));
    // The change is the wanted velocity less the current one, so it also cancels sideways drift.
    change -= velocity;
    const float m = change.Normalize();
    // A change pointing against the motion counts as braking and uses the deceleration rate.
    const bool braking = change.Dot(velocity) < 0.0f;
    change.Scale(braking ? decel : Min(m, fMaxVel / Ticks(maxAccelTime)));
    pdeltaVel->SetScaled(change, ticks);
    return false;
}

bool eMovement::MoveTo1D(cTime dt, float velocity, float position, float target, float* pfDeltaVel,
                         float fMaxVel, cTime maxAccelTime, cTime maxDecelTime) {
    cASSERT(pfDeltaVel);
    cASSERT(fMaxVel > 0.0f);
    cASSERT(maxAccelTime > 0.0f);
    cASSERT(maxDecelTime > 0.0f);
    if (!pfDeltaVel) return false;
    *pfDeltaVel = 0.0f;
    if (!LimitsValid(fMaxVel, maxAccelTime) || !LimitsValid(fMaxVel, maxDecelTime)) return false;
    const float d = target - position, dist = mAbs(d), speed = mAbs(velocity);
    const float decel = Decel(fMaxVel, maxDecelTime), ticks = Ticks(dt);
    if (Arrived(dist, speed, ticks, fMaxVel, decel)) return true;
    const float change = mSign(d) * DesiredSpeed(dist, speed, ticks, fMaxVel, decel) - velocity;
    // With velocity 4, a target 100 behind, maximum 10, 20 ticks to stop and dt 2, change is -10 -
    // 4 = -14. It opposes the velocity, so the rate is 0.5 and the result -1.
    const float rate = change * velocity < 0.0f ? decel : Min(mAbs(change), fMaxVel / Ticks(maxAccelTime));
    *pfDeltaVel = ticks * mSign(change) * rate;
    return false;
}

bool eMovement::Stop(cTime dt, const mVector3& velocity, mVector3* pdeltaVel, float fMaxVel,
                     cTime maxDecelTime) {
    cASSERT(pdeltaVel);
    cASSERT(fMaxVel > 0.0f);
    cASSERT(maxDecelTime > 0.0f);
    if (!pdeltaVel) return false;
    *pdeltaVel = mVector3::Zero();
    if (!LimitsValid(fMaxVel, maxDecelTime)) return false;
    const float decel = Decel(fMaxVel, maxDecelTime), ticks = Ticks(dt);
    // One step of braking would use up the remaining speed. The change stays zero here, so that
    // remainder is left to the caller.
    if (!(velocity.Length() > ticks * decel)) return true;
    mVector3 brake;
    brake.Negate(velocity);
    brake.Normalize();
    pdeltaVel->SetScaled(brake, decel * ticks);
    return false;
}

bool eMovement::Stop1D(cTime dt, float velocity, float* pfDeltaVel, float fMaxVel, cTime maxDecelTime) {
    cASSERT(pfDeltaVel);
    cASSERT(fMaxVel > 0.0f);
    cASSERT(maxDecelTime > 0.0f);
    if (!pfDeltaVel) return false;
    *pfDeltaVel = 0.0f;
    if (!LimitsValid(fMaxVel, maxDecelTime)) return false;
    const float step = Decel(fMaxVel, maxDecelTime) * Ticks(dt);
    if (!(mAbs(velocity) > step)) return true;
    *pfDeltaVel = velocity >= 0.0f ? -step : step;
    return false;
}
