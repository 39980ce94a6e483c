/*
 * Solves one constraint row between two bodies, or between one body and the fixed world when pB is
 * null. Solve measures the relative velocity along the row's axis through pMeasure, turns the
 * shortfall into an impulse, limits the running total and applies the difference through pApply.
 * The Measure and Apply functions fit those two pointers, for real and for pseudo velocity.
 */
#include "eengine/esolverrow.h"

#include "eengine/ephysicscontroller.h"
#include "eengine/erigidbodystate.h"
#include "mmath/mmatrix4.h"

namespace {

// v + R (w x r) of one body.
mVector3 PointVelocity(const eRigidBodyState& body, const mVector3& arm) {
    mVector3 turn, world;
    // Spin and arm are both in the body's frame, so one rotation of their product is enough.
    turn.Cross(body.vAngularVelocity, arm);
    world.Rotate(turn, body.transform);
    world += body.vLinearVelocity;
    return world;
}

mVector3 WorldSpin(const eRigidBodyState& body) {
    mVector3 world;
    world.Rotate(body.vAngularVelocity, body.transform);
    return world;
}

void AddVelocity(eRigidBodyState* body, const mVector3& linear, const mVector3& angular, float scale) {
    // A body without a controller takes no change and so acts as immovable.
    if (!body || !body->pController) return;
    mVector3 dv, dw;
    dv.SetScaled(linear, scale);
    dw.SetScaled(angular, scale);
    body->pController->AddVelocity(body->nSubObject, dv, dw);
}

void AddPseudoVelocity(eRigidBodyState* body, const mVector3& linear, float scale) {
    if (!body || !body->pController || !body->HasFlags(RBSF_SIMULATED)) return;
    mVector3 dv;
    dv.SetScaled(linear, scale);
    body->pController->AddPseudoVelocity(body->nSubObject, dv);
}

}  // namespace

mVector3 eSolverRow::MeasurePointVelocity(const eSolverRow& row) {
    mVector3 v = PointVelocity(*row.pA, row.vArmA);
    if (row.pB) v -= PointVelocity(*row.pB, row.vArmB);
    return v;
}

mVector3 eSolverRow::MeasureAngularVelocity(const eSolverRow& row) {
    mVector3 w = WorldSpin(*row.pA);
    if (row.pB) w -= WorldSpin(*row.pB);
    return w;
}

mVector3 eSolverRow::MeasurePseudoVelocity(const eSolverRow& row) {
    mVector3 v = row.pA->HasFlags(RBSF_SIMULATED) ? row.pA->vPseudoVelocity : mVector3::Zero();
    if (row.pB && row.pB->HasFlags(RBSF_SIMULATED)) v -= row.pB->vPseudoVelocity;
    return v;
}

void eSolverRow::ApplyVelocity(const eSolverRow& row, float change) {
    AddVelocity(row.pA, row.vLinearA, row.vAngularA, change);
    // The opposite sign gives B the equal and opposite reaction.
    AddVelocity(row.pB, row.vLinearB, row.vAngularB, -change);
}

void eSolverRow::ApplyPseudoVelocity(const eSolverRow& row, float change) {
    AddPseudoVelocity(row.pA, row.vLinearA, change);
    AddPseudoVelocity(row.pB, row.vLinearB, -change);
}

// The limits apply to the total, not to this step, so a later pass can take back an earlier push.
// With a total of 3 and a delta of -5 the total stops at 0 and only -3 is applied.
bool eSolverRow::Solve() {
    const float delta = (fTarget - pMeasure(*this).Dot(vAxis)) * fEffectiveMass;
    const float old = *pImpulse;
    float next = old + delta;
    if (!pBounds) {
        if (next < 0.0f) next = 0.0f;
    } else {
        // Friction is limited by the current impulses of the rows it leans on: a sum of 10 with
        // friction 0.5 allows -5 to 5.
        float sum = 0.0f;
        for (int i = 0; i < nBounds; ++i) sum += *pBounds[i].pImpulse;
        const float limit = fFriction * sum;
        next = next > limit ? limit : (next < -limit ? -limit : next);
    }
    *pImpulse = next;
    const float change = next - old;
    // False tells the caller that no velocity was changed.
    if (change <= MIN_CHANGE && change >= -MIN_CHANGE) return false;
    pApply(*this, change);
    return true;
}
