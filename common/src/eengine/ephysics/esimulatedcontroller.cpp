/*
 * Runs the bodies of a dynamic model as a simulation. Initialize matches template configs to the
 * model's collider bodies, one state per config, then creates the constraints and motors that
 * refer to those states by index. In a step, forces are gathered in the states by ApplyForces and
 * the Add methods, then used by IntegrateVelocity and IntegratePosition, and ClearForces must come
 * after both. Linear velocities and forces are in world space, while spin and torque are kept in
 * the body's frame. Sleeping states are skipped until something wakes them.
 */
#include "eengine/ephysics/esimulatedcontroller.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/clog.h"
#include "ccore/cmempool.h"
#include "ccore/crecord.h"
#include "eengine/ephysics/ephysics.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "eengine/ephysics/eshape.h"
#include "eengine/ephysics/esimplemotorconfig.h"
#include "eengine/ephysics/esimulatedconstraint.h"
#include "eengine/ephysics/esimulatedcontrollerconfig.h"
#include "eengine/ephysics/esimulatedcontrollertemplate.h"
#include "eengine/ephysics/esimulatedmotor.h"
#include "eengine/ephysics/esubmergedsurface.h"
#include "eengine/ephysics/eworldshapequery.h"
#include "eengine/eworld/ebsptree.h"
#include "eengine/eworld/efluidvolume.h"
#include "eengine/eworld/egeom.h"
#include "eengine/eworld/eroom.h"
#include "eengine/eworld/eroomgeomlink.h"
#include "eengine/eworld/eworld.h"
#include "mmath/mbox.h"
#include "mmath/mmatrix4.h"
#include "mmath/mplane.h"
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

// The hooks start out null, and each use tests its hook first, so a controller works without them
// but finds no bodies and no moving fluids.
eSimulatedController::ModelHooks eSimulatedController::s_modelHooks = {};

eSimulatedController::~eSimulatedController() {
    // Physics holds pointers to the motors, so they are taken off its list before the array lets
    // go of them.
    UnlistMotors();
    m_motor.RemoveAll();
    m_constraint.RemoveAll();
    m_state.Free();
}

void eSimulatedController::AddToPhysics(eDynamicModel*) {
    ePhysics* physics = ePhysics::Get();
    if (!physics) return;
    physics->AddSimulatedController(this);
    // Slots can be empty, because a motor whose config is missing or whose class cannot be made
    // keeps its place as null.
    for (int i = 0; i < m_motor.GetSize(); ++i)
        if (eSimulatedMotor* motor = m_motor.GetAt(i)) physics->AddMotor(motor);
}

void eSimulatedController::RemoveFromPhysics(eDynamicModel*) {
    ClearCollisionReports();
    if (ePhysics* physics = ePhysics::Get()) physics->RemoveSimulatedController(this);
    UnlistMotors();
}

void eSimulatedController::UnlistMotors() {
    ePhysics* physics = ePhysics::Get();
    if (!physics) return;
    for (int i = 0; i < m_motor.GetSize(); ++i)
        if (eSimulatedMotor* motor = m_motor.GetAt(i)) physics->RemoveMotor(motor);
}

// Null when there is no template or it is of another kind; callers must allow for that.
eSimulatedControllerTemplate* eSimulatedController::GetSimulatedTemplate() const {
    return DynamicCast<eSimulatedControllerTemplate>(m_pTemplate);
}

// Rebuilds everything from the template and can be called again: old motors, constraints and
// states go first. Without a simulated template or a model the controller is left empty.
void eSimulatedController::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) ePhysicsController::Initialize(pool, true);
    if (m_pTemplate) m_nCollisionMask = m_pTemplate->GetCollisionMask();
    UnlistMotors();
    m_motor.RemoveAll();
    m_constraint.RemoveAll();
    m_state.Free();
    eSimulatedControllerTemplate* source = GetSimulatedTemplate();
    if (!source || !m_pModel) return;
    if (!pool) pool = cMemPool::GetPool(this);
    const int count = source->config.GetSize();
    // There is one state per config even if its body is not found, so indices stay equal to
    // template indices. If the second of three configs has no collider, sub-object 2 still means
    // the third.
    m_state.SetSize(count, eSimulatedState());
    for (int i = 0; i < count; ++i) {
        eSimulatedControllerConfig* config = source->GetSimulatedConfig(i);
        if (!config) continue;
        eRigidBodyState* body = s_modelHooks.pFindColliderBody
                                    ? s_modelHooks.pFindColliderBody(m_pModel, config->m_name)
                                    : nullptr;
        if (!body) {
            const char* mesh = s_modelHooks.pMeshName ? s_modelHooks.pMeshName(m_pModel) : nullptr;
            cLogWarning("Cannot find collider name [%s] on dynamic model using mesh [%s]",
                        config->m_name.c_str(), mesh ? mesh : "<none>");
            continue;
        }
        // The body belongs to the model and is only borrowed here; it takes the controller's mask,
        // which was read from the template above.
        body->collisionMask = m_nCollisionMask;
        m_state[i].pBody = body;
        m_state[i].pConfig = config;
    }
    // The states must be filled before this point, since Init of a motor checks its sub-object
    // index against their number.
    CreateConstraints(pool, *source);
    CreateMotors(pool, *source);
}

namespace {

// An object of the config's instance class made in the pool for the controller; null, with the
// assertion, when the class cannot be made or is not the one expected.
cBase* MakeInstance(cMemPool* pool, cBase* owner, cType* type, const cType* expected,
                    [[maybe_unused]] const char* check) {
    cBase* made = type && pool && type->IsDerivedFrom(expected) ? type->New(pool, owner) : nullptr;
    cASSERTEXPR(made != nullptr, check, nullptr);
    return made;
}

}  // namespace

void eSimulatedController::CreateConstraints(cMemPool* pool, const eSimulatedControllerTemplate& source) {
    // The array keeps the template's size and order, and a config that yields no object leaves a
    // null slot that the loops over constraints skip.
    m_constraint.SetSize(source.constraint.GetSize());
    for (int i = 0; i < m_constraint.GetSize(); ++i) {
        ePhysicsConstraintConfig* config = source.constraint.GetAt(i);
        if (!config) continue;
        cBase* made = MakeInstance(pool, this, config->GetInstanceType(), eSimulatedConstraint::Type(),
                                   "m_constraint[i] != NULL");
        if (!made) continue;
        // The cast relies on MakeInstance having checked that the class derives from the expected
        // one.
        m_constraint.SetAt(i, static_cast<eSimulatedConstraint*>(made));
        m_constraint.GetAt(i)->Init(config, this);
    }
}

void eSimulatedController::CreateMotors(cMemPool* pool, const eSimulatedControllerTemplate& source) {
    m_motor.SetSize(source.motor.GetSize());
    for (int i = 0; i < m_motor.GetSize(); ++i) {
        ePhysicsMotorConfig* config = source.motor.GetAt(i);
        if (!config) continue;
        cBase* made = MakeInstance(pool, this, config->GetInstanceType(), eSimulatedMotor::Type(),
                                   "m_motor[i] != NULL");
        if (!made) continue;
        m_motor.SetAt(i, static_cast<eSimulatedMotor*>(made));
        // Init runs after the motor is in its slot and receives this controller, to which it
        // binds.
        m_motor.GetAt(i)->Init(config, this);
    }
}

// Turns a configured index into a usable one, or -1 with a warning. As the index is unsigned, a
// stored -1 arrives as 4294967295 and is rejected too. Only the range is checked: a state inside
// it may still have no body.
int32_t eSimulatedController::CheckSubObject(uint32_t index, const char* user) const {
    if (index < uint32_t(m_state.GetSize())) return int32_t(index);
    cLogWarning("%s sub-object %u is past the %d states of its controller: it does nothing", user, index,
                m_state.GetSize());
    return -1;
}

// Looks the name up in the configs. With duplicate names the lowest index wins, and states without
// a config are passed over.
int eSimulatedController::FindSubObject(const cName& name) const {
    for (int i = 0; i < m_state.GetSize(); ++i)
        if (m_state[i].pConfig && m_state[i].pConfig->m_name == name) return i;
    return -1;
}

int eSimulatedController::FindMotor(const cName& name) const {
    for (int i = 0; i < m_motor.GetSize(); ++i) {
        const eSimulatedMotor* motor = m_motor.GetAt(i);
        if (motor && motor->GetConfig() && motor->GetConfig()->m_name == name) return i;
    }
    return -1;
}

void eSimulatedController::ApplyConstraints(float dt) {
    for (int i = 0; i < m_constraint.GetSize(); ++i)
        if (eSimulatedConstraint* constraint = m_constraint.GetAt(i)) constraint->Apply(dt);
}

void eSimulatedController::ResetConstraints() {
    for (int i = 0; i < m_constraint.GetSize(); ++i)
        if (eSimulatedConstraint* constraint = m_constraint.GetAt(i)) constraint->Rebase();
}

// Gives how far the lowest point of the shapes lies below their origin along Z. Minima of -0.5 and
// -0.9 give 0.9. The identity transform means that the bodies' current poses play no part. At
// least one valid state with a shape is needed, or the huge starting value comes back negated.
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

// The single gate for access by index. An index out of range asserts, while a state that is merely
// not valid quietly gives null. The getters answer null with zeros or identity, and the setters
// ignore the call.
eSimulatedState* eSimulatedController::FindState(int sub) {
    const bool inside = sub >= 0 && sub < m_state.GetSize();
    cASSERTEXPR(inside, "nSubObject >= 0 && nSubObject < m_state.GetSize( )", nullptr);
    if (!inside || !m_state[sub].IsValid()) return nullptr;
    return &m_state[sub];
}

const eSimulatedState* eSimulatedController::FindState(int sub) const {
    return const_cast<eSimulatedController*>(this)->FindState(sub);
}

// The two results are in different frames: linear is in world space, angular in the body's own
// frame.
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
    // The spin is turned into world space first, because the arm to the point is in world space.
    spin.Rotate(body.vAngularVelocity, body.transform);
    arm.Sub(point, body.GetPosition());
    // Adds the speed due to turning, spin cross arm: a spin of (0, 0, 2) with an arm of (1, 0, 0)
    // adds (0, 2, 0).
    turn.Cross(spin, arm);
    out.Add(body.vLinearVelocity, turn);
}

// An inverse mass of 0 stands for a body that forces cannot move, so a missing state answers as
// immovable.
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
    // Goes through the body's own setter, so its broadphase node is refitted if needed. The body
    // is not woken.
    if (eSimulatedState* state = FindState(sub)) state->pBody->SetPosition(position);
}

// The angular part must be given in the body's frame. Adding nothing returns early, so a motor
// that already has its target spin does not keep waking a sleeping body.
void eSimulatedController::AddVelocity(int sub, const mVector3& linear, const mVector3& angular) {
    eSimulatedState* state = FindState(sub);
    if (!state || (linear.LengthSq() == 0.0f && angular.LengthSq() == 0.0f)) return;
    state->pBody->vLinearVelocity += linear;
    state->pBody->vAngularVelocity += angular;
    if (state->pBody->HasFlags(RBSF_SLEEPING)) state->Wake();
}

void eSimulatedController::AddForceAndTorque(int sub, const mVector3& force, const mVector3& torque) {
    eSimulatedState* state = FindState(sub);
    if (!state) return;
    state->vForce += force;
    // The torque comes in world space and is stored in the body's frame, where the inverse inertia
    // is a plain vector with one factor per axis.
    state->vTorque += ToBody(*state->pBody, torque);
    if (state->pBody->HasFlags(RBSF_SLEEPING)) state->Wake();
}

void eSimulatedController::AddPseudoVelocity(int sub, const mVector3& velocity) {
    eSimulatedState* state = FindState(sub);
    if (!state || velocity.LengthSq() == 0.0f) return;
    // Moves the body without giving it momentum: IntegrateState adds this to one position step and
    // then clears it, leaving the linear velocity as it was.
    state->pBody->vPseudoVelocity += velocity;
    if (state->pBody->HasFlags(RBSF_SLEEPING)) state->Wake();
}

// Changes the velocities at once instead of waiting for the integration. Impulses shorter than
// MIN_IMPULSE are dropped, so tiny pushes do not keep a body awake.
void eSimulatedController::AddImpulseAtPoint(int sub, const mVector3& point, const mVector3& impulse) {
    eSimulatedState* state = FindState(sub);
    if (!state || impulse.Length() < MIN_IMPULSE) return;
    eRigidBodyState& body = *state->pBody;
    // Linear change is impulse times inverse mass: (0, 0, 4) at an inverse mass of 0.5 adds 2
    // along Z.
    body.vLinearVelocity.AddScaled(impulse, state->pConfig->m_fInverseMass);
    mVector3 arm, moment, spin;
    arm.Sub(point, body.GetPosition());
    moment.Cross(arm, impulse);
    // The moment is built in world space, then turned into the body's frame before the inverse
    // inertia scales each axis.
    spin.Mul(state->pConfig->m_vInverseInertia, ToBody(body, moment));
    body.vAngularVelocity += spin;
    if (body.HasFlags(RBSF_SLEEPING)) state->Wake();
}

// The counterpart of AddImpulseAtPoint for a lasting push: it only adds to the stored force and
// torque, which act when the step is integrated. A force through the body's position has no arm
// and gives no torque.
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

// Expects the torque in the body's frame and stores it unturned; world torques go through
// AddForceAndTorque.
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
        // Existing pairs were listed under the old mask, so they are listed again once the new one
        // is in place.
        m_state[i].pBody->RelistPairs();
    }
}

// Appends a state outside the template's own list. With a template set, ApplyForces asserts that
// states and configs are equal in number.
void eSimulatedController::AddState(eRigidBodyState* body, eSimulatedControllerConfig* config) {
    eSimulatedState state;
    state.pBody = body;
    state.pConfig = config;
    m_state.Add(state);
}

float eSimulatedController::GetGravityFactor() const {
    const eSimulatedControllerTemplate* simulated = GetSimulatedTemplate();
    return simulated ? simulated->GetGravityFactor() : 1.0f;
}

// Starts the forces of a step: adds weight to each awake body that can move, then looks for fluid
// around it.
void eSimulatedController::ApplyForces(float, float gravity) {
    if (m_pTemplate)
        cASSERTEXPR(m_state.GetSize() == m_pTemplate->config.GetSize(),
                    "m_state.GetSize( ) == pT->config.GetSize( )", nullptr);
    mVector3 g;
    g.SetScaled(m_vGravityDir, gravity * m_fGravityScale);
    const float factor = GetGravityFactor();
    for (int i = 0; i < m_state.GetSize(); ++i) {
        eSimulatedState& state = m_state[i];
        // Besides having nothing to gain, a body with an inverse mass of 0 would cause a division
        // by zero here and in ApplyBuoyancy.
        if (!state.IsAwake() || state.pConfig->m_fInverseMass == 0.0f) continue;
        // Weight is gravity divided by inverse mass, so that integration cancels the mass again.
        // With gravity 10, factor 1 and inverse mass 0.25 the force is 40, and 40 * 0.25 gives
        // back 10.
        if (!m_bNoGravity) state.vForce.AddScaled(g, factor / state.pConfig->m_fInverseMass);
        // The flag is cleared each time and set again only if fluid is found, so a body that has
        // left the water loses its fluid damping.
        state.pBody->SetFlags(0, RBSF_INFLUID);
        ApplyFluids(state, i, g);
    }
}

void eSimulatedController::ApplyFluids(eSimulatedState& state, int sub, const mVector3& gravity) {
    eGeom* geom = state.pBody->pGeom;
    if (!geom) return;
    const mMatrix4& identity = mMatrix4::Identity();
    // Tries a geom as a moving fluid. Its volume is in the geom's local space, hence the geom's
    // transform, where a room's own volumes use identity.
    auto tryGeom = [&](eGeom* other) {
        eFluidVolume* fluid =
            s_modelHooks.pDynamicFluidVolume ? s_modelHooks.pDynamicFluidVolume(other) : nullptr;
        return fluid && ApplyBuoyancy(other->GetLocalToWorld(), *fluid, gravity, state, sub);
    };
    bool found = false;
    // The link lists are circular: each walk ends when the next link is the first again, and a
    // null first link skips the loop. A body can be linked to several rooms, and the search
    // through them stops at the first fluid that takes hold.
    eRoomGeomLink* first = geom->GetFirstRoomLink();
    for (eRoomGeomLink* link = first; link && !found;) {
        eRoom* room = link->pRoom;
        for (int i = 0; room && i < room->GetNumFluidVolumes() && !found; ++i) {
            const eFluidVolume* fluid = room->GetFluidVolume(i);
            found = fluid && ApplyBuoyancy(identity, *fluid, gravity, state, sub);
        }
        eRoomGeomLink* roomFirst = room && !found ? room->GetFirstGeomLink() : nullptr;
        for (eRoomGeomLink* other = roomFirst; other && !found;) {
            cASSERTEXPR(other->pRoom == room, "pGeomLink->pRoom == this", nullptr);
            // The body's own geom is left out, so a body never floats in a fluid it carries
            // itself.
            found = other->pGeom != geom && tryGeom(other->pGeom);
            other = other->pRoomNext == roomFirst ? nullptr : other->pRoomNext;
        }
        link = link->pObjectNext == first ? nullptr : link->pObjectNext;
    }
    if (found) state.pBody->SetFlags(RBSF_INFLUID, 0);
    eWorld* world = geom->GetWorld();
    eGeom* ring = world ? world->GetFirstGeom() : nullptr;
    for (eGeom* other = ring; other;) {
        if (other != geom && tryGeom(other)) {
            state.pBody->SetFlags(RBSF_INFLUID, 0);
            break;
        }
        other = other->GetWorldNext() == ring ? nullptr : other->GetWorldNext();
    }
}

// Adds lift, the push of a sloping surface and drag for one fluid, and returns whether the fluid
// took hold. False means no force was added, so the caller goes on searching.
bool eSimulatedController::ApplyBuoyancy(const mMatrix4& fluidTransform, const eFluidVolume& fluid,
                                         const mVector3& gravity, eSimulatedState& state, int sub) {
    const eRigidBodyState& body = *state.pBody;
    const eShape* shape = body.pShape;
    const eBspTree* tree = fluid.GetTree();
    if (!shape || !tree) return false;
    mPlane surface;
    const int reach =
        eWorldShapeQuery::FindFluidSurface(*tree, fluidTransform, *shape, body.transform, &surface);
    if (reach == eBspTree::SHAPE_OUTSIDE) return false;
    mVector3 down = gravity;
    if (down.LengthSq() > 0.0f) down.Normalize();
    mPlane level;  // the surface, facing out of the fluid: below it is submerged
    if (reach == eBspTree::SHAPE_ACROSS) {
        mVector3 up = surface.GetNormal();
        // Negating both the normal and the distance gives the same plane facing the other way.
        up.Scale(-1.0f);
        level.Set(up, -surface.GetD());
    } else {
        // Wholly inside: any plane above the body submerges all of it.
        mVector3 up = down;
        up.Scale(-1.0f);
        float lo = 0.0f, hi = 0.0f;
        shape->GetProjectionInterval(up, body.transform, lo, hi);
        // If the body reaches from 2 to 3 along up, the plane is set at 4, so no part of it sticks
        // out.
        level.Set(up, hi + 1.0f);
    }
    eSubmergedSurface submerged;
    submerged.m_frame = body.transform;
    float volume = 0.0f;
    mVector3 centre;
    shape->GetSubmergedVolume(submerged, level, body.transform, volume, centre);
    const float whole = shape->GetVolume();
    // A shape without volume has no density to float by.
    if (!(volume > 0.0f) || !(whole > 0.0f)) return false;
    const eSimulatedControllerConfig& config = *state.pConfig;
    // Fluid density is scaled by the body's mass over its whole volume, so lift is relative to
    // weight. Mass 4, volume 2, fluid density 1 and buoyancy 1 give 2. With gravity 10 and half
    // the body submerged the lift is 1 * 2 * 10 = 20 against a weight of 40; fully submerged it is
    // 40, which balances.
    const float density = fluid.GetDensity() * (1.0f / config.m_fInverseMass) / whole * config.m_fBuoyancy;
    mVector3 flow;
    // The speed is taken at the centre of the submerged part, so a spinning body feels drag even
    // when its position stands still.
    GetPointVelocity(sub, centre, flow);
    const float speed = flow.Length();
    if (speed > 0.0f) flow.Scale(1.0f / speed);
    // Split drag treats horizontal and vertical motion separately, each with its own area and
    // coefficient.
    const bool split = (config.m_nFlags & eSimulatedControllerConfig::SCF_SPLITDRAG) != 0;
    mVector3 across(flow.x, flow.y, 0.0f), along(0.0f, 0.0f, flow.z);
    // At rest nothing flows: no areas, no drag.
    const float area1 = speed > 0.0f ? submerged.GetProjectedArea(split ? across : flow) : 0.0f;
    const float area2 = speed > 0.0f && split ? submerged.GetProjectedArea(along) : 0.0f;
    // Negative, so that scaling the gravity vector by it gives a force against gravity.
    const float lift = -volume * density * GetGravityFactor();
    mVector3 force;
    force.SetScaled(gravity, lift);
    mVector3 minusDown = down, normal = level.GetNormal();
    minusDown.Scale(-1.0f);
    // The cosine between the surface normal and up: 1 for a level surface, which needs no sideways
    // push. The small tolerance absorbs rounding.
    const float facing = down.Dot(normal) * -1.0f;
    if (std::fabs(facing - 1.0f) > 0.00001f) {
        // A tilted surface pushes the body downhill.
        mVector3 a, b;
        a.Cross(minusDown, normal);
        if (a.LengthSq() > 0.0f) a.Normalize();
        // Gives the horizontal direction in which the normal leans. For up (0, 0, 1) and normal
        // (0.6, 0, 0.8), a is (0, 1, 0) and b is (1, 0, 0). Without gravity both products are zero
        // and nothing is added.
        b.Cross(a, minusDown);
        const float m2 = lift * lift;
        force.AddScaled(b, m2 * m2 * area1 * (1.0f + down.Dot(normal)));
    }
    // Acting at the submerged centre instead of the body's position creates the torque that rights
    // or tips the body.
    AddForceAtPoint(sub, centre, force);
    const float speedSq = speed * speed;
    if (!split) {
        AddDrag(sub, centre, flow, config.m_fFluidDrag + fluid.GetDrag(), area1, speedSq, density);
        return true;
    }
    // The parts of the unit flow are shorter than 1, so they are normalised to serve as pure
    // directions. A zero part stays zero and brings no drag.
    if (across.LengthSq() > 0.0f) across.Normalize();
    if (along.LengthSq() > 0.0f) along.Normalize();
    AddDrag(sub, centre, across, config.m_fFluidDrag + fluid.GetDrag(), area1, speedSq, density);
    AddDrag(sub, centre, along, config.m_fVerticalFluidDrag + fluid.GetDrag(), area2, speedSq, density);
    return true;
}

void eSimulatedController::AddDrag(int sub, const mVector3& point, const mVector3& direction,
                                   float coefficient, float area, float speedSq, float density) {
    mVector3 drag;
    // The minus sign sets drag against the motion. Coefficient 0.5, density 2, squared speed 9 and
    // area 1 give 9.
    drag.SetScaled(direction, -coefficient * density * speedSq * area);
    AddForceAtPoint(sub, point, drag);
}

// Needs the fluid flag and the forces gathered by ApplyForces, and leaves the forces in place
// because IntegratePosition uses them too.
void eSimulatedController::IntegrateVelocity(float dt) {
    for (int i = 0; i < m_state.GetSize(); ++i) {
        eSimulatedState& state = m_state[i];
        if (!state.IsAwake() || !state.pBody->HasFlags(RBSF_INWORLD)) continue;
        eRigidBodyState& body = *state.pBody;
        // Outside every room the body is stopped instead of integrated, so gravity cannot build up
        // speed there.
        if (!IsInRoom(body)) {
            body.vLinearVelocity = mVector3::Zero();
            body.vAngularVelocity = mVector3::Zero();
            continue;
        }
        const eSimulatedControllerConfig& config = *state.pConfig;
        const bool fluid = body.HasFlags(RBSF_INFLUID);
        // Damping multiplies the old velocity once per call and is not scaled by dt; the new force
        // is added after it, undamped. With velocity 10, damping 0.9, force 4, inverse mass 0.5
        // and dt 0.1 the result is 9 + 0.2 = 9.2.
        body.vLinearVelocity.Scale(fluid ? config.m_fFluidLinearDamping : config.m_fLinearDamping);
        body.vLinearVelocity.AddScaled(state.vForce, config.m_fInverseMass * dt);
        mVector3 spin;
        spin.Mul(config.m_vInverseInertia, state.vTorque);
        body.vAngularVelocity.Scale(fluid ? config.m_fFluidAngularDamping : config.m_fAngularDamping);
        body.vAngularVelocity.AddScaled(spin, dt);
    }
}

// Clears every state, sleeping ones included. Calling it before IntegratePosition would take away
// the acceleration part of the move.
void eSimulatedController::ClearForces() {
    for (int i = 0; i < m_state.GetSize(); ++i) {
        m_state[i].vForce = mVector3::Zero();
        m_state[i].vTorque = mVector3::Zero();
    }
}

void eSimulatedController::IntegratePosition(float dt) {
    // The substep count only serves to scale the spin limit in IntegrateState.
    const int substeps = ePhysics::GetCurrentSubsteps();
    for (int i = 0; i < m_state.GetSize(); ++i) {
        eSimulatedState& state = m_state[i];
        if (!state.IsAwake() || !state.pBody->HasFlags(RBSF_INWORLD)) continue;
        if (!IsInRoom(*state.pBody)) {
            state.pBody->vLinearVelocity = mVector3::Zero();
            state.pBody->vAngularVelocity = mVector3::Zero();
            // A stopped body still has its sleep counter updated, although its position is not
            // integrated.
            state.UpdateSleepCounter();
            continue;
        }
        IntegrateState(state, dt, substeps);
    }
}

// Moves one body by dt from its velocities, one-time corrections and stored forces, then refits
// its broadphase box. The caller has already checked that it is awake, in the world and in a room.
void eSimulatedController::IntegrateState(eSimulatedState& state, float dt, int substeps) {
    // The speed limit below divides by dt. A zero, negative or NaN step returns before the pending
    // corrections are cleared, so they wait for the next real step.
    if (!(dt > 0.0f)) return;
    eRigidBodyState& body = *state.pBody;
    const eSimulatedControllerConfig& config = *state.pConfig;
    mVector3 u;
    u.Add(body.vLinearVelocity, body.vPseudoVelocity);
    body.vPseudoVelocity = mVector3::Zero();
    if (body.pShape) {
        // Limits how far velocity can carry the body in one step. A step limit of 0.49 with dt
        // 0.02 allows a speed of 24.5.
        const float vmax = body.pShape->GetStepLimit() / dt;
        if (u.LengthSq() > vmax * vmax) u.Scale(vmax / u.Length());
        // The stored velocity is limited separately, because u also contains the correction, which
        // must not leak into it.
        if (body.vLinearVelocity.LengthSq() > vmax * vmax)
            body.vLinearVelocity.Scale(vmax / body.vLinearVelocity.Length());
    }
    mVector3 position = body.GetPosition();
    position.AddScaled(u, dt);
    // The half a t squared term of the move, from the force still held in the state.
    position.AddScaled(state.vForce, config.m_fInverseMass * 0.5f * dt * dt);

    // The limit on spin is per substep, so 4 substeps allow four times the spin of one.
    const float maxSpin = MAX_SPIN_PER_SUBSTEP * float(substeps);
    if (body.vAngularVelocity.LengthSq() > maxSpin * maxSpin)
        body.vAngularVelocity.Scale(maxSpin / body.vAngularVelocity.Length());
    mVector3 spin, alpha, turning;
    turning.Add(body.vAngularVelocity, body.vPseudoAngularVelocity);
    body.vPseudoAngularVelocity = mVector3::Zero();
    // The rotation step takes the spin in world space, so the sum of real and corrective spin is
    // turned out of the body's frame.
    spin.Rotate(turning, body.transform);
    alpha.Mul(config.m_vInverseInertia, state.vTorque);
    mQuat q, h, rate, accel;
    body.transform.GetQuat(q);
    h.Set(-0.5f * q.x, -0.5f * q.y, -0.5f * q.z, -0.5f * q.w);
    // A w of 0: a w of 1 adds a term along q that normalising turns into a spin 1/(1 - h/2) too fast.
    rate.Mul(mQuat(spin.x, spin.y, spin.z, 0.0f), h);
    accel.Mul(mQuat(alpha.x, alpha.y, alpha.z, -2.0f * rate.Dot(rate)), h);
    const float half = 0.5f * dt * dt;
    // A second-order step: the old rotation plus rate times dt plus acceleration times half dt
    // squared.
    q.Set(q.x + rate.x * dt + accel.x * half, q.y + rate.y * dt + accel.y * half,
          q.z + rate.z * dt + accel.z * half, q.w + rate.w * dt + accel.w * half);
    // The step leaves the quaternion slightly off unit length, and only a unit one gives a pure
    // rotation matrix.
    q.Normalize();
    mMatrix4 moved;
    moved.SetFromQuat(q);
    moved.m_pos = position;
    // Rotation and position are set together, so the tree box is tested once against the final
    // pose.
    body.SetTransform(moved, true);
    state.UpdateSleepCounter();
}

bool eSimulatedController::IsInFluid() const {
    for (int i = 0; i < m_state.GetSize(); ++i)
        if (m_state[i].IsValid() && m_state[i].pBody->HasFlags(RBSF_INFLUID)) return true;
    return false;
}

// Forces every valid state asleep or awake, setting the body's flag itself and calling Sleep or
// Wake even if nothing changes.
void eSimulatedController::SetAsleep(bool asleep) {
    for (int i = 0; i < m_state.GetSize(); ++i) {
        eSimulatedState& state = m_state[i];
        if (!state.IsValid()) continue;
        if (asleep) {
            state.pBody->SetFlags(RBSF_SLEEPING, 0);
            state.Sleep();
        } else {
            state.pBody->SetFlags(0, RBSF_SLEEPING);
            state.Wake();
        }
    }
}

void eSimulatedController::SetSleeping(bool sleeping) {
    for (int i = 0; i < m_state.GetSize(); ++i) {
        eSimulatedState& state = m_state[i];
        // Skips states already as wanted: when asked to sleep, IsAwake is false for a sleeping one
        // and differs from true. Only real changes reach Sleep or Wake.
        if (!state.IsValid() || state.IsAwake() != sleeping) continue;
        if (sleeping)
            state.Sleep();
        else
            state.Wake();
    }
}

// A controller without valid states counts as asleep.
bool eSimulatedController::AllAsleep() const {
    for (int i = 0; i < m_state.GetSize(); ++i)
        if (m_state[i].IsValid() && !m_state[i].pBody->HasFlags(RBSF_SLEEPING)) return false;
    return true;
}

void eSimulatedController::AddCollisionReport(const mVector3& point, const mVector3& normal, cBase* owner,
                                              cHandle handle, int32_t subObject, float speed,
                                              float directness) {
    // The report array has a fixed size; once it is full, further collisions are dropped until the
    // reports are cleared.
    if (m_nReports >= MAX_REPORTS) return;
    // One report is kept per pair of owner and handle, and the first wins. A second contact with
    // the same object is ignored even if it is faster or hits another sub-object.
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
