#pragma once
// One constraint row of the substep's solver table: a direction along which the relative velocity
// (or pseudo-velocity, or angular velocity) of two bodies is driven to a target by an accumulated
// impulse, kept non-negative or bounded by the impulses of other rows. The row's kind chooses its
// measure and apply routines, called directly so that a sweep is one flat loop.

#include <cstdint>

#include "mmath/mvector3.h"

class eRigidBodyState;

struct alignas(16) eSolverRow {
    enum Kind : uint8_t {
        KIND_CONTACT = 0,      // contact normal: point velocity
        KIND_PENETRATION = 1,  // penetration: pseudo-velocity
        KIND_FRICTION = 2,     // tangential friction: point velocity
        KIND_ANGULAR = 3,      // torsional friction, rolling resistance: angular velocity
    };
    // A row whose impulse moves less than this changes nothing.
    static constexpr float MIN_CHANGE = 0.0001f;

    // (vA + R_A (wA x rA)) - (vB + R_B (wB x rB)); B's term absent without B.
    static mVector3 MeasurePointVelocity(const eSolverRow& row);
    // R_A wA - R_B wB.
    static mVector3 MeasureAngularVelocity(const eSolverRow& row);
    // The pseudo-velocity of each simulated side, B's subtracted.
    static mVector3 MeasurePseudoVelocity(const eSolverRow& row);
    // A's controller adds the linear and angular changes times the change, B's times minus it.
    static void ApplyVelocity(const eSolverRow& row, float change);
    // Each simulated side's controller adds its linear change times the change (B's negated) as
    // position-only velocity.
    static void ApplyPseudoVelocity(const eSolverRow& row, float change);

    // The stored impulse moves by (target - measure . axis) x effective mass, kept at least 0, or
    // within friction x the bounding rows' impulses; true when it moved by more than MIN_CHANGE,
    // which is then applied.
    bool Solve();
    float GetImpulse() const { return *pImpulse; }
    // The kind's measure: pseudo-velocity for penetration, angular velocity for torsion and rolling,
    // point velocity otherwise.
    void Measure(mVector3& out) const;
    // The kind's apply: pseudo-velocity for penetration, velocity otherwise.
    void Apply(float change) const;

    mVector3 vLinearA;   // A's linear velocity change per unit impulse
    mVector3 vLinearB;   // B's, applied with the opposite sign
    mVector3 vAngularA;  // A's angular velocity change (body frame) per unit impulse
    mVector3 vAngularB;  // B's, applied with the opposite sign
    mVector3 vArmA;      // the row point relative to A, in A's frame
    mVector3 vArmB;      // the row point relative to B, in B's frame
    mVector3 vAxis;      // world direction along which the row acts
    float fTarget;
    float fEffectiveMass;
    float fFriction;
    float fImpulse;             // the row's own accumulator
    float* pImpulse;            // the own accumulator or an outside store
    const eSolverRow* pBounds;  // first bounding row; null for a one-sided row
    uint16_t nBounds;
    uint8_t nKind;
    eRigidBodyState* pA;
    eRigidBodyState* pB;  // null against static geometry
};
