/*
 * Solves one row of the constraint solver: Measure finds the velocity of body A relative to B,
 * Solve turns its distance from the target along the axis into an impulse, and Apply gives both
 * bodies the change. Penetration rows measure and change a separate position-only velocity
 * instead. eSolverTable calls Solve in repeated sweeps, so each row reacts to what the others did.
 */
#include "eengine/ephysics/esolverrow.h"

#include "eengine/ephysics/ephysicscontroller.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "mmath/mmatrix4.h"

namespace {

// v + R (w x r) of one body.
void PointVelocity(const eRigidBodyState& body, const mVector3& arm, mVector3& world) {
    mVector3 turn;
    // Angular velocity and arm are in the body's frame, so the cross product is taken there and
    // then turned into world space, where the linear velocity already is.
    turn.Cross(body.vAngularVelocity, arm);
    world.Rotate(turn, body.transform);
    world += body.vLinearVelocity;
}

// The measures write their vectors out rather than return them: a vector returned from a call
// that is not inlined comes back in two halves, and reading it whole stalls the sweep.
void MeasurePoint(const eSolverRow& row, mVector3& v) {
    PointVelocity(*row.pA, row.vArmA, v);
    // Without a second body the velocity is taken against a world at rest.
    if (!row.pB) return;
    mVector3 b;
    PointVelocity(*row.pB, row.vArmB, b);
    v -= b;
}

void MeasureAngular(const eSolverRow& row, mVector3& w) {
    w.Rotate(row.pA->vAngularVelocity, row.pA->transform);
    if (!row.pB) return;
    mVector3 b;
    b.Rotate(row.pB->vAngularVelocity, row.pB->transform);
    w -= b;
}

// The position-only velocity of a simulated body's point; zero for any other body.
void PseudoPointVelocity(const eRigidBodyState& body, const mVector3& arm, mVector3& world) {
    if (!body.HasFlags(RBSF_SIMULATED)) {
        world = mVector3::Zero();
        return;
    }
    mVector3 turn;
    turn.Cross(body.vPseudoAngularVelocity, arm);
    world.Rotate(turn, body.transform);
    world += body.vPseudoVelocity;
}

void MeasurePseudo(const eSolverRow& row, mVector3& v) {
    PseudoPointVelocity(*row.pA, row.vArmA, v);
    if (!row.pB) return;
    mVector3 b;
    PseudoPointVelocity(*row.pB, row.vArmB, b);
    v -= b;
}

void AddVelocity(eRigidBodyState* body, const mVector3& linear, const mVector3& angular, float scale) {
    if (!body || !body->pController) return;
    mVector3 dv, dw;
    dv.SetScaled(linear, scale);
    dw.SetScaled(angular, scale);
    body->pController->AddVelocity(body->nSubObject, dv, dw);
}

void AddPseudoVelocity(eRigidBodyState* body, const mVector3& linear, const mVector3& angular, float scale) {
    // A body that is not simulated takes nothing, just as PseudoPointVelocity measures zero for
    // it.
    if (!body || !body->pController || !body->HasFlags(RBSF_SIMULATED)) return;
    mVector3 dv;
    dv.SetScaled(linear, scale);
    body->pController->AddPseudoVelocity(body->nSubObject, dv);
    body->vPseudoAngularVelocity.AddScaled(angular, scale);
}

}  // namespace

mVector3 eSolverRow::MeasurePointVelocity(const eSolverRow& row) {
    mVector3 v;
    MeasurePoint(row, v);
    return v;
}

mVector3 eSolverRow::MeasureAngularVelocity(const eSolverRow& row) {
    mVector3 w;
    MeasureAngular(row, w);
    return w;
}

mVector3 eSolverRow::MeasurePseudoVelocity(const eSolverRow& row) {
    mVector3 v;
    MeasurePseudo(row, v);
    return v;
}

void eSolverRow::ApplyVelocity(const eSolverRow& row, float change) {
    AddVelocity(row.pA, row.vLinearA, row.vAngularA, change);
    // The parts of B are stored for a push along the axis, so the minus sign gives it the opposite
    // one.
    AddVelocity(row.pB, row.vLinearB, row.vAngularB, -change);
}

void eSolverRow::ApplyPseudoVelocity(const eSolverRow& row, float change) {
    AddPseudoVelocity(row.pA, row.vLinearA, row.vAngularA, change);
    AddPseudoVelocity(row.pB, row.vLinearB, row.vAngularB, -change);
}

void eSolverRow::Measure(mVector3& out) const {
    switch (nKind) {
        case KIND_PENETRATION:
            MeasurePseudo(*this, out);
            break;
        case KIND_ANGULAR:
            MeasureAngular(*this, out);
            break;
        default:
            MeasurePoint(*this, out);
            break;
    }
}

void eSolverRow::Apply(float change) const {
    if (nKind == KIND_PENETRATION)
        ApplyPseudoVelocity(*this, change);
    else
        ApplyVelocity(*this, change);
}

bool eSolverRow::Solve() {
    mVector3 measure;
    Measure(measure);
    // With target 0, a measured -2 and an effective mass of 0.5, delta is 1.
    const float delta = (fTarget - measure.Dot(vAxis)) * fEffectiveMass;
    const float old = *pImpulse;
    float next = old + delta;
    if (!pBounds) {
        // The total is clamped, not delta, so a later pass can take back an earlier push but never
        // pull: from 1, a delta of -1.5 gives 0 and a change of -1.
        if (next < 0.0f) next = 0.0f;
    } else {
        float sum = 0.0f;
        for (int i = 0; i < nBounds; ++i) sum += *pBounds[i].pImpulse;
        // The limit follows the bounding rows' impulses as they are now: friction 0.5 over 3 and 1
        // allows -2 to 2.
        const float limit = fFriction * sum;
        next = next > limit ? limit : (next < -limit ? -limit : next);
    }
    const float change = next - old;
    // Only what the bodies receive is stored, or warm starting would hand them the rest later.
    if (change <= MIN_CHANGE && change >= -MIN_CHANGE) return false;
    *pImpulse = next;
    Apply(change);
    // True keeps SolveGroup and the table's sweeps going.
    return true;
}
