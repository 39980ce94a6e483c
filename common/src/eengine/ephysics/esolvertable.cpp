#include "eengine/ephysics/esolvertable.h"

#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/csourcepath.h"
#include "eengine/ephysics/ephysics.h"
#include "eengine/ephysics/ephysicscontroller.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "mmath/mmatrix4.h"

namespace {

mVector3 ToBody(const eRigidBodyState* body, const mVector3& v) {
    mVector3 local;
    local.InverseRotate(v, body->transform);
    return local;
}

// 1 / sum, or 0 when nothing moves.
float Reciprocal(float sum) { return sum != 0.0f ? 1.0f / sum : 0.0f; }

// A body's turning share n . ((I (r x n)) x r) of an effective mass, from its angular part.
float TurnShare(const eRigidBodyState* body, const mVector3& n, const mVector3& arm,
                const mVector3& angular) {
    mVector3 back;
    back.Cross(angular, arm);
    return ToBody(body, n).Dot(back);
}

}  // namespace

struct eSolverTable::Parts {
    mVector3 linearA = mVector3::Zero();
    mVector3 linearB = mVector3::Zero();
    mVector3 angularA = mVector3::Zero();
    mVector3 angularB = mVector3::Zero();
    float effectiveMass = 0.0f;
};

struct eSolverTable::Bodies {
    // The points relative to each body in its frame; the masses from the controllers.
    Bodies(eRigidBodyState* bodyA, eRigidBodyState* bodyB, const mVector3& pointA, const mVector3& pointB)
        : a(bodyA), b(bodyB) {
        Prepare(a, pointA, armA, massA, inertiaA);
        Prepare(b, pointB, armB, massB, inertiaB);
    }
    static void Prepare(eRigidBodyState* body, const mVector3& point, mVector3& arm, float& mass,
                        mVector3& inertia) {
        arm = mVector3::Zero();
        mass = 0.0f;
        inertia = mVector3::Zero();
        if (!body) return;
        mVector3 offset;
        offset.Sub(point, body->GetPosition());
        arm = ToBody(body, offset);
        if (body->pController) body->pController->GetInverseMass(body->nSubObject, mass, inertia);
    }
    // The velocity changes of a push along the axis at the points, and its effective mass.
    Parts Linear(const mVector3& axis) const {
        Parts p;
        p.linearA.SetScaled(axis, massA);
        p.linearB.SetScaled(axis, massB);
        const float k = Turn(a, axis, armA, inertiaA, p.angularA) + Turn(b, axis, armB, inertiaB, p.angularB);
        p.effectiveMass = Reciprocal(massA + massB + k);
        return p;
    }
    // The angular velocity changes of a twist about the axis, and its effective mass.
    Parts Angular(const mVector3& axis) const {
        Parts p;
        float k = 0.0f;
        if (a) k += Twist(ToBody(a, axis), inertiaA, p.angularA);
        if (b) k += Twist(ToBody(b, axis), inertiaB, p.angularB);
        p.effectiveMass = Reciprocal(k);
        return p;
    }
    // I (r x n) into angular; the body's share n . ((I (r x n)) x r) of the effective mass.
    static float Turn(const eRigidBodyState* body, const mVector3& axis, const mVector3& arm,
                      const mVector3& inertia, mVector3& angular) {
        if (!body) return 0.0f;
        const mVector3 local = ToBody(body, axis);
        mVector3 moment, back;
        moment.Cross(arm, local);
        angular.Mul(inertia, moment);
        back.Cross(angular, arm);
        return local.Dot(back);
    }
    static float Twist(const mVector3& local, const mVector3& inertia, mVector3& angular) {
        angular.Mul(inertia, local);
        return mAbs(local.Dot(angular));
    }
    // The relative velocity of the two points.
    mVector3 PointVelocity() const {
        eSolverRow probe;
        probe.pA = a;
        probe.pB = b;
        probe.vArmA = armA;
        probe.vArmB = armB;
        return eSolverRow::MeasurePointVelocity(probe);
    }

    eRigidBodyState* a;
    eRigidBodyState* b;
    mVector3 armA, armB, inertiaA, inertiaB;
    float massA, massB;
};

eSolverTable::eSolverTable(int capacity, cMemPool* pool) : m_pRows(nullptr), m_nRows(0), m_nCapacity(0) {
    if (capacity <= 0) return;
    if (!pool) pool = cMemPool::GetGlobal();
    m_pRows = static_cast<eSolverRow*>(
        pool->GetAllocator()->Alloc(GetMemorySize(capacity), alignof(eSolverRow), cSOURCE_FILE, __LINE__));
    if (m_pRows) m_nCapacity = capacity;
}

eSolverTable::~eSolverTable() {
    if (m_pRows) cMemFree(m_pRows);
}

uint32_t eSolverTable::GetMemorySize(int capacity) {
    return capacity > 0 ? uint32_t(sizeof(eSolverRow) * size_t(capacity)) : 0u;
}

float eSolverTable::GetRestitutionThreshold() {
    return -4.0f * ePhysics::GetCurrentGravity() / (30.0f * float(ePhysics::GetCurrentSubsteps()));
}

eSolverRow* eSolverTable::AddRow(const mVector3& axis, float target, float effectiveMass, float friction,
                                 float* impulse, const eSolverRow* bounds, int count, eSolverRow::Kind kind,
                                 eRigidBodyState* a, eRigidBodyState* b, const mVector3& linearA,
                                 const mVector3& linearB, const mVector3& angularA, const mVector3& angularB,
                                 const mVector3& armA, const mVector3& armB) {
    if (m_nRows >= m_nCapacity) {
        ++m_nDropped;
        cLogWarning("Out of physics solver constraints");
        return nullptr;
    }
    eSolverRow& row = m_pRows[m_nRows++];
    row.vLinearA = linearA;
    row.vLinearB = linearB;
    row.vAngularA = angularA;
    row.vAngularB = angularB;
    row.vArmA = armA;
    row.vArmB = armB;
    row.vAxis = axis;
    row.fTarget = target;
    row.fEffectiveMass = effectiveMass;
    row.fFriction = friction;
    row.fImpulse = 0.0f;
    row.pImpulse = impulse ? impulse : &row.fImpulse;
    row.pBounds = count > 0 ? bounds : nullptr;
    row.nBounds = uint16_t(row.pBounds ? count : 0);
    row.nKind = kind;
    row.pA = a;
    row.pB = b;
    return &row;
}

eSolverRow* eSolverTable::AddRow(const Bodies& bodies, const Parts& parts, const mVector3& axis, float target,
                                 float effectiveMass, float friction, float* impulse,
                                 const eSolverRow* bounds, int count, eSolverRow::Kind kind) {
    return AddRow(axis, target, effectiveMass, friction, impulse, bounds, count, kind, bodies.a, bodies.b,
                  parts.linearA, parts.linearB, parts.angularA, parts.angularB, bodies.armA, bodies.armB);
}

eSolverRow* eSolverTable::AddContactRow(eRigidBodyState* a, eRigidBodyState* b, float restitution,
                                        const mVector3& n, const mVector3& pointA, const mVector3& pointB,
                                        float* impulse) {
    const Bodies bodies(a, b, pointA, pointB);
    const Parts parts = bodies.Linear(n);
    const float vn = n.Dot(bodies.PointVelocity());
    // Slow contacts do not bounce.
    const float target = vn <= GetRestitutionThreshold() ? -vn * restitution : 0.0f;
    return AddRow(bodies, parts, n, target, parts.effectiveMass, 0.0f, impulse, nullptr, 0,
                  eSolverRow::KIND_CONTACT);
}

eSolverRow* eSolverTable::AddAheadRow(eRigidBodyState* a, eRigidBodyState* b, const mVector3& n,
                                      const mVector3& pointA, const mVector3& pointB, float gap,
                                      float* impulse) {
    const Bodies bodies(a, b, pointA, pointB);
    const Parts parts = bodies.Linear(n);
    const float target = -(gap > 0.0f ? gap : 0.0f) * 30.0f * float(ePhysics::GetCurrentSubsteps());
    return AddRow(bodies, parts, n, target, parts.effectiveMass, 0.0f, impulse, nullptr, 0,
                  eSolverRow::KIND_CONTACT);
}

eSolverRow* eSolverTable::AddPenetrationRow(eRigidBodyState* a, eRigidBodyState* b, const mVector3& n,
                                            const mVector3& pointA, const mVector3& pointB, float depth) {
    const Bodies bodies(a, b, pointA, pointB);
    Parts parts = bodies.Linear(n);
    const float excess = depth - PENETRATION_SLOP;
    const float target = (excess > 0.0f ? excess : 0.0f) * 30.0f * float(ePhysics::GetCurrentSubsteps());
    // Only simulated bodies take position-only velocity, so only they count in the effective mass
    // (1 / the sum of their inverse masses and turning terms): one impulse closes the excess
    // whatever the masses.
    const bool movesA = a && a->HasFlags(RBSF_SIMULATED);
    const bool movesB = b && b->HasFlags(RBSF_SIMULATED);
    if (!movesA) parts.angularA = mVector3::Zero();
    if (!movesB) parts.angularB = mVector3::Zero();
    float sum = (movesA ? bodies.massA : 0.0f) + (movesB ? bodies.massB : 0.0f);
    if (movesA) sum += TurnShare(a, n, bodies.armA, parts.angularA);
    if (movesB) sum += TurnShare(b, n, bodies.armB, parts.angularB);
    return AddRow(bodies, parts, n, target, Reciprocal(sum), 0.0f, nullptr, nullptr, 0,
                  eSolverRow::KIND_PENETRATION);
}

void eSolverTable::AddFrictionRows(eRigidBodyState* a, eRigidBodyState* b, float friction, const mVector3& n,
                                   const mVector3& pointA, const mVector3& pointB, float* store,
                                   float torsionalArm, const eSolverRow* bounds, int count) {
    const Bodies bodies(a, b, pointA, pointB);
    // A basis fixed by the normal, not turned with the sliding: at rest the sliding direction is
    // noise, and friction found along one substep's noise pushes the next substep's bodies aside.
    mMatrix4 basis;
    basis.SetLookDirection(n);
    const mVector3 t1 = basis[0];
    const mVector3 t2 = basis[2];
    const Parts twist = bodies.Angular(n);
    AddRow(bodies, twist, n, 0.0f, twist.effectiveMass, friction * torsionalArm, store ? &store[2] : nullptr,
           bounds, count, eSolverRow::KIND_ANGULAR);
    const Parts first = bodies.Linear(t1);
    AddRow(bodies, first, t1, 0.0f, first.effectiveMass, friction, store ? &store[0] : nullptr, bounds, count,
           eSolverRow::KIND_FRICTION);
    const Parts second = bodies.Linear(t2);
    AddRow(bodies, second, t2, 0.0f, second.effectiveMass, friction, store ? &store[1] : nullptr, bounds,
           count, eSolverRow::KIND_FRICTION);
}

eSolverRow* eSolverTable::AddRollingRow(eRigidBodyState* a, eRigidBodyState* b, float rollingFriction,
                                        const mVector3& j, const mVector3& pointA, const mVector3& pointB,
                                        float* impulse, float arm, const eSolverRow* bounds, int count) {
    const Bodies bodies(a, b, pointA, pointB);
    const Parts twist = bodies.Angular(j);
    return AddRow(bodies, twist, j, 0.0f, twist.effectiveMass, rollingFriction * arm, impulse, bounds, count,
                  eSolverRow::KIND_ANGULAR);
}

void eSolverTable::WarmStart() {
    for (int i = 0; i < m_nRows; ++i) {
        const eSolverRow& row = m_pRows[i];
        if (row.nKind != eSolverRow::KIND_PENETRATION) eSolverRow::ApplyVelocity(row, *row.pImpulse);
    }
}

void eSolverTable::Solve(int iterations) {
    for (int sweep = 0; sweep < iterations; ++sweep) {
        bool changed = false;
        // Rows added by a wake-up during the sweep are solved from it on.
        for (int i = 0; i < m_nRows;) {
            const int end = GroupEnd(i);
            changed |= SolveGroup(i, end);
            i = end;
        }
        if (!changed) break;
    }
}

int eSolverTable::GroupEnd(int first) const {
    const eSolverRow& head = m_pRows[first];
    int end = first + 1;
    while (end < m_nRows && m_pRows[end].nKind == head.nKind && m_pRows[end].pA == head.pA &&
           m_pRows[end].pB == head.pB)
        ++end;
    return end;
}

bool eSolverTable::SolveGroup(int first, int end) {
    // The contacts of one pair pull on each other through the bodies' turning: solved once each, the
    // first corner takes more than its share and the box tilts. A few passes over the group settle
    // it between them before the sweep moves on.
    bool changed = false;
    for (int pass = 0; pass < GROUP_PASSES; ++pass) {
        bool any = false;
        for (int i = first; i < end; ++i) any |= m_pRows[i].Solve();
        changed |= any;
        if (!any || end - first == 1) break;
    }
    return changed;
}
