/*
 * Moves rigid bodies by the forces and torques gathered on their states. ApplyForces adds gravity,
 * IntegrateVelocity turns the sums into velocity, and IntegratePosition uses the same sums again
 * for the second-order part of the motion, so ClearForces must come after both. Linear velocity
 * and force are in world space, while angular velocity and summed torque are in the body's frame.
 * Calls that take a sub-object index go through FindState and do nothing, or give neutral values,
 * when it returns null.
 */
#include "eengine/esimulatedcontroller.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/crecord.h"
#include "eengine/egeom.h"
#include "eengine/ephysics.h"
#include "eengine/erigidbodystate.h"
#include "eengine/eshape.h"
#include "eengine/esimulatedcontrollerconfig.h"
#include "eengine/esimulatedcontrollertemplate.h"
#include "mmath/mbox.h"
#include "mmath/mmatrix4.h"
#include "mmath/mquat.h"

cCLASS_NOCOPY(eSimulatedController, "Simulated Controller", 563,
              cRecord<eSimulatedController, ePhysicsController, eSimulatedController::VERSION,
                      eSimulatedController::VERSION>);

namespace {

// A body placed in the world but outside every room stops.
bool IsInRoom(const eRigidBodyState& body) { return body.pGeom && body.pGeom->GetRoom(); }

// v turned from the world into the body's frame.
mVector3 ToBody(const eRigidBodyState& body, const mVector3& v) {
    mVector3 local;
    local.InverseRotate(v, body.transform);
    return local;
}

}  // namespace

eSimulatedController::eSimulatedController(cBase* owner)
    : ePhysicsController(owner), m_vGravityDir(0.0f, 0.0f, -1.0f) {}

eSimulatedController::~eSimulatedController() { m_state.Free(); }

void eSimulatedController::AddToPhysics(eDynamicModel*) {
    if (ePhysics* physics = ePhysics::Get()) physics->AddSimulatedController(this);
}

void eSimulatedController::RemoveFromPhysics(eDynamicModel*) {
    // Reports hold plain pointers to their owners, so they are cleared even when there is no
    // physics world.
    ClearCollisionReports();
    if (ePhysics* physics = ePhysics::Get()) physics->RemoveSimulatedController(this);
}

// Finds how far the shapes reach below their origin: a shape spanning -0.5 to 1.5 along z gives
// 0.5. The identity matrix leaves the bodies' current placement out of it. With no valid body that
// has a shape, the result is -3.4028235e38.
float eSimulatedController::GetBaseOffset() {
    float lowest = 3.4028235e38f;
    const mMatrix4& identity = mMatrix4::Identity();
    for (int i = 0; i < m_state.GetSize(); ++i) {
        const eSimulatedState& state = m_state[i];
        if (!state.IsValid() || !state.pBody->pShape) continue;
        float minimum = 0.0f, maximum = 0.0f;
        state.pBody->pShape->GetProjectionInterval(mVector3::UnitZ(), identity, minimum, maximum);
        if (minimum < lowest) lowest = minimum;
    }
    return -lowest;
}

// An index out of range asserts and gives null, while a state that isn't valid gives null
// silently. Callers may use pBody and pConfig without further checks once they have a state.
eSimulatedState* eSimulatedController::FindState(int sub) {
    const bool inside = sub >= 0 && sub < m_state.GetSize();
    cASSERTEXPR(inside, "nSubObject >= 0 && nSubObject < m_state.GetSize( )", nullptr);
    if (!inside || !m_state[sub].IsValid()) return nullptr;
    return &m_state[sub];
}

const eSimulatedState* eSimulatedController::FindState(int sub) const {
    // The other overload changes nothing, so the cast only avoids a second copy of the checks.
    return const_cast<eSimulatedController*>(this)->FindState(sub);
}

// The angular part comes back in the body's frame; GetPointVelocity shows the rotation needed to
// use it in world space.
void eSimulatedController::GetVelocity(int sub, mVector3& linear, mVector3& angular) {
    const eSimulatedState* state = FindState(sub);
    linear = state ? state->pBody->vLinearVelocity : mVector3::Zero();
    angular = state ? state->pBody->vAngularVelocity : mVector3::Zero();
}

void eSimulatedController::GetPointVelocity(int sub, const mVector3& point, mVector3& out) {
    const eSimulatedState* state = FindState(sub);
    if (!state) {
        out = mVector3::Zero();
        return;
    }
    const eRigidBodyState& body = *state->pBody;
    mVector3 spin, arm, turn;
    // The spin must be in world space before the cross product, since the arm is. A spin of (0, 0,
    // 2) with an arm of (1, 0, 0) adds (0, 2, 0) to the linear velocity.
    spin.Rotate(body.vAngularVelocity, body.transform);
    arm.Sub(point, body.GetPosition());
    turn.Cross(spin, arm);
    out.Add(body.vLinearVelocity, turn);
}

// A missing body reports zero inverse mass and inertia, which makes it count as immovable.
void eSimulatedController::GetInverseMass(int sub, float& inverseMass, mVector3& inverseInertia) {
    const eSimulatedState* state = FindState(sub);
    inverseMass = state ? state->pConfig->m_fInverseMass : 0.0f;
    inverseInertia = state ? state->pConfig->m_vInverseInertia : mVector3::Zero();
}

void eSimulatedController::GetTransform(int sub, mMatrix4& out) {
    const eSimulatedState* state = FindState(sub);
    out = state ? state->pBody->GetTransform() : mMatrix4::Identity();
}

void eSimulatedController::GetPosition(int sub, mVector3& out) {
    const eSimulatedState* state = FindState(sub);
    out = state ? state->pBody->GetPosition() : mVector3::Zero();
}

void eSimulatedController::SetPosition(int sub, const mVector3& position) {
    if (eSimulatedState* state = FindState(sub)) state->pBody->SetPosition(position);
}

// The angular change must already be in the body's frame, because it is added as it stands.
void eSimulatedController::AddVelocity(int sub, const mVector3& linear, const mVector3& angular) {
    eSimulatedState* state = FindState(sub);
    // A change of zero returns early so that it doesn't wake a sleeping body.
    if (!state || (linear.LengthSq() == 0.0f && angular.LengthSq() == 0.0f)) return;
    state->pBody->vLinearVelocity += linear;
    state->pBody->vAngularVelocity += angular;
    if (state->pBody->HasFlags(RBSF_SLEEPING)) state->Wake();
}

// Takes the torque in world space, unlike AddLocalTorque. There is no test for zero here, so even
// an empty force wakes a sleeping body.
void eSimulatedController::AddForceAndTorque(int sub, const mVector3& force, const mVector3& torque) {
    eSimulatedState* state = FindState(sub);
    if (!state) return;
    state->vForce += force;
    state->vTorque += ToBody(*state->pBody, torque);
    if (state->pBody->HasFlags(RBSF_SLEEPING)) state->Wake();
}

// Pseudo velocity shifts the body in the next IntegrateState and is then zeroed. It never enters
// vLinearVelocity, so a position can be corrected without leaving the body with extra speed.
void eSimulatedController::AddPseudoVelocity(int sub, const mVector3& velocity) {
    eSimulatedState* state = FindState(sub);
    if (!state || velocity.LengthSq() == 0.0f) return;
    state->pBody->vPseudoVelocity += velocity;
    if (state->pBody->HasFlags(RBSF_SLEEPING)) state->Wake();
}

// Changes the velocity at once, without waiting for an integration: an impulse of 10 on an inverse
// mass of 0.5 adds 5. Impulses shorter than MIN_IMPULSE are dropped and wake nothing.
void eSimulatedController::AddImpulseAtPoint(int sub, const mVector3& point, const mVector3& impulse) {
    eSimulatedState* state = FindState(sub);
    if (!state || impulse.Length() < MIN_IMPULSE) return;
    eRigidBodyState& body = *state->pBody;
    body.vLinearVelocity.AddScaled(impulse, state->pConfig->m_fInverseMass);
    mVector3 arm, moment, spin;
    arm.Sub(point, body.GetPosition());
    moment.Cross(arm, impulse);
    // The inverse inertia is a vector of one factor per body axis, so the moment is turned into
    // the body's frame before the two are multiplied.
    spin.Mul(state->pConfig->m_vInverseInertia, ToBody(body, moment));
    body.vAngularVelocity += spin;
    if (body.HasFlags(RBSF_SLEEPING)) state->Wake();
}

// Uses the same lever arm as AddImpulseAtPoint, but adds to the sums, so the effect depends on the
// time step.
void eSimulatedController::AddForceAtPoint(int sub, const mVector3& point, const mVector3& force) {
    eSimulatedState* state = FindState(sub);
    if (!state || force.Length() < MIN_IMPULSE) return;
    mVector3 arm, moment;
    arm.Sub(point, state->pBody->GetPosition());
    moment.Cross(arm, force);
    state->vForce += force;
    state->vTorque += ToBody(*state->pBody, moment);
    if (state->pBody->HasFlags(RBSF_SLEEPING)) state->Wake();
}

// The torque is already in the body's frame and is summed without a rotation.
void eSimulatedController::AddLocalTorque(int sub, const mVector3& torque) {
    eSimulatedState* state = FindState(sub);
    if (!state) return;
    state->vTorque += torque;
    if (state->pBody->HasFlags(RBSF_SLEEPING)) state->Wake();
}

void eSimulatedController::SetCollisionMask(uint32_t mask) {
    m_nCollisionMask = mask;
    for (int i = 0; i < m_state.GetSize(); ++i) {
        if (!m_state[i].pBody) continue;
        m_state[i].pBody->collisionMask = mask;
        // The pairs are listed again after the new mask is in place, so that they are sorted out
        // by it and not by the old one.
        m_state[i].pBody->RelistPairs();
    }
}

void eSimulatedController::AddState(eRigidBodyState* body, eSimulatedControllerConfig* config) {
    eSimulatedState state;
    state.pBody = body;
    state.pConfig = config;
    m_state.Add(state);
}

float eSimulatedController::GetGravityFactor() const {
    // TODO(simulated bodies): every simulated controller's template is a simulated template then.
    const auto* simulated = static_cast<const eSimulatedControllerTemplate*>(m_pTemplate);
    // Without a template gravity acts at its plain strength.
    return simulated ? simulated->GetGravityFactor() : 1.0f;
}

// TODO(simulated bodies): the check that there is one state per collider config of the template.
void eSimulatedController::ApplyForces(float, float gravity) {
    mVector3 g;
    g.SetScaled(m_vGravityDir, gravity * m_fGravityScale);
    const float factor = GetGravityFactor();
    for (int i = 0; i < m_state.GetSize(); ++i) {
        eSimulatedState& state = m_state[i];
        // Zero inverse mass marks an immovable body; skipping it also keeps the division below
        // from dividing by 0.
        if (!state.IsAwake() || state.pConfig->m_fInverseMass == 0.0f) continue;
        // Dividing by the inverse mass gives the weight, which IntegrateVelocity multiplies by the
        // inverse mass again, so all masses fall alike. With g = 10, a factor of 1 and an inverse
        // mass of 0.5, the force is 20 and the acceleration 10.
        if (!m_bNoGravity) state.vForce.AddScaled(g, factor / state.pConfig->m_fInverseMass);
        // TODO(simulated bodies): buoyancy from the fluids of the geom's rooms and of the world.
        state.pBody->SetFlags(0, RBSF_INFLUID);
    }
}

void eSimulatedController::IntegrateVelocity(float dt) {
    for (int i = 0; i < m_state.GetSize(); ++i) {
        eSimulatedState& state = m_state[i];
        if (!state.IsAwake() || !state.pBody->HasFlags(RBSF_INWORLD)) continue;
        eRigidBodyState& body = *state.pBody;
        // A body without a geom counts as outside too. Its gathered forces stay until ClearForces.
        if (!IsInRoom(body)) {
            body.vLinearVelocity = mVector3::Zero();
            body.vAngularVelocity = mVector3::Zero();
            continue;
        }
        const eSimulatedControllerConfig& config = *state.pConfig;
        const bool fluid = body.HasFlags(RBSF_INFLUID);
        // Damping is a plain factor for each call, not scaled by dt, and acts before the new
        // force. A speed of 10 with damping 0.9, force 20, inverse mass 0.5 and dt 0.1 becomes 9 +
        // 1 = 10.
        body.vLinearVelocity.Scale(fluid ? config.m_fFluidLinearDamping : config.m_fLinearDamping);
        body.vLinearVelocity.AddScaled(state.vForce, config.m_fInverseMass * dt);
        mVector3 spin;
        spin.Mul(config.m_vInverseInertia, state.vTorque);
        body.vAngularVelocity.Scale(fluid ? config.m_fFluidAngularDamping : config.m_fAngularDamping);
        body.vAngularVelocity.AddScaled(spin, dt);
    }
}

void eSimulatedController::ClearForces() {
    for (int i = 0; i < m_state.GetSize(); ++i) {
        m_state[i].vForce = mVector3::Zero();
        m_state[i].vTorque = mVector3::Zero();
    }
}

void eSimulatedController::IntegratePosition(float dt) {
    const int substeps = ePhysics::GetCurrentSubsteps();
    for (int i = 0; i < m_state.GetSize(); ++i) {
        eSimulatedState& state = m_state[i];
        if (!state.IsAwake() || !state.pBody->HasFlags(RBSF_INWORLD)) continue;
        if (!IsInRoom(*state.pBody)) {
            state.pBody->vLinearVelocity = mVector3::Zero();
            state.pBody->vAngularVelocity = mVector3::Zero();
            // The zeroed speeds count as resting, so a stopped body can still build up its sleep
            // count.
            state.UpdateSleepCounter();
            continue;
        }
        IntegrateState(state, dt, substeps);
    }
}

// Advances one body by dt: it caps the speeds, moves the position, turns the orientation and
// writes both back as one transform. The state must be valid, since pBody and pConfig are used
// unchecked.
void eSimulatedController::IntegrateState(eSimulatedState& state, float dt, int substeps) {
    // Written as a negation so that NaN is turned away along with zero and negative steps; dt is a
    // divisor below.
    if (!(dt > 0.0f)) return;
    eRigidBodyState& body = *state.pBody;
    const eSimulatedControllerConfig& config = *state.pConfig;
    mVector3 u;
    u.Add(body.vLinearVelocity, body.vPseudoVelocity);
    body.vPseudoVelocity = mVector3::Zero();
    if (body.pShape) {
        // Holds the velocity's travel in one step to the shape's step limit: a limit of 0.5 with
        // dt 0.02 allows a speed of 25. The stored velocity is capped separately, because u also
        // contains the pseudo velocity.
        const float vmax = body.pShape->GetStepLimit() / dt;
        if (u.LengthSq() > vmax * vmax) u.Scale(vmax / u.Length());
        if (body.vLinearVelocity.LengthSq() > vmax * vmax)
            body.vLinearVelocity.Scale(vmax / body.vLinearVelocity.Length());
    }
    mVector3 position = body.GetPosition();
    position.AddScaled(u, dt);
    // This is the half a t squared term, and the reason the forces must still be present here.
    position.AddScaled(state.vForce, config.m_fInverseMass * 0.5f * dt * dt);

    // The cap grows with the substep count: four substeps allow four times the spin of one.
    const float maxSpin = MAX_SPIN_PER_SUBSTEP * float(substeps);
    if (body.vAngularVelocity.LengthSq() > maxSpin * maxSpin)
        body.vAngularVelocity.Scale(maxSpin / body.vAngularVelocity.Length());
    mVector3 spin, alpha;
    spin.Rotate(body.vAngularVelocity, body.transform);
    alpha.Mul(config.m_vInverseInertia, state.vTorque);
    mQuat q, h, rate, accel;
    body.transform.GetQuat(q);
    h.Set(-0.5f * q.x, -0.5f * q.y, -0.5f * q.z, -0.5f * q.w);
    rate.Mul(mQuat(spin.x, spin.y, spin.z, 1.0f), h);
    accel.Mul(mQuat(alpha.x, alpha.y, alpha.z, -2.0f * rate.Dot(rate)), h);
    const float half = 0.5f * dt * dt;
    // A second-order step: the old value, plus rate times dt, plus acceleration times half of dt
    // squared.
    q.Set(q.x + rate.x * dt + accel.x * half, q.y + rate.y * dt + accel.y * half,
          q.z + rate.z * dt + accel.z * half, q.w + rate.w * dt + accel.w * half);
    // The sum is no longer of unit length, which the conversion to a rotation matrix needs.
    q.Normalize();
    mMatrix4 moved;
    moved.SetFromQuat(q);
    moved.m_pos = position;
    body.SetTransform(moved, true);
    // Runs last so that the count sees the capped speeds.
    state.UpdateSleepCounter();
}

bool eSimulatedController::IsInFluid() const {
    for (int i = 0; i < m_state.GetSize(); ++i)
        if (m_state[i].IsValid() && m_state[i].pBody->HasFlags(RBSF_INFLUID)) return true;
    return false;
}

void eSimulatedController::SetAsleep(bool asleep) {
    for (int i = 0; i < m_state.GetSize(); ++i) {
        eSimulatedState& state = m_state[i];
        if (!state.IsValid()) continue;
        if (asleep) {
            // SetFlags takes the bits to set first and the bits to clear second.
            state.pBody->SetFlags(RBSF_SLEEPING, 0);
            state.Sleep();
        } else {
            state.pBody->SetFlags(0, RBSF_SLEEPING);
            state.Wake();
        }
    }
}

// States that aren't valid are passed over, so a controller without any valid body counts as
// asleep.
bool eSimulatedController::AllAsleep() const {
    for (int i = 0; i < m_state.GetSize(); ++i)
        if (m_state[i].IsValid() && !m_state[i].pBody->HasFlags(RBSF_SLEEPING)) return false;
    return true;
}

// Keeps one report for each pair of owner and handle. The first contact wins: a later one with the
// same pair is dropped even if it is faster, and so is a new pair once MAX_REPORTS is reached.
void eSimulatedController::AddCollisionReport(const mVector3& point, const mVector3& normal, cBase* owner,
                                              cHandle handle, int32_t subObject, float speed,
                                              float directness) {
    if (m_nReports >= MAX_REPORTS) return;
    for (int i = 0; i < m_nReports; ++i)
        if (m_reports[i].pOwner == owner && m_reports[i].hOther == handle) return;
    eCollisionReport& report = m_reports[m_nReports++];
    report.vPoint = point;
    report.vNormal = normal;
    report.pOwner = owner;
    report.hOther = handle;
    report.nSubObject = subObject;
    report.fSpeed = speed;
    report.fDirectness = directness;
}

void eSimulatedController::OnGeomRemoved(eGeom*) {}
