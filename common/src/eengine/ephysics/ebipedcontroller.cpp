/*
 * Moves a character by sweeping its round collision shape through the world instead of simulating
 * it as a rigid body. Initialize ties the template's colliders to bodies of the model, and
 * AddToPhysics takes over the selected one. Each step, PhysicsBipedUpdate gathers the surroundings
 * once, RunMoves applies platform, walk and fall moves, and Commit writes the result to the body.
 * The sweeps report contacts to static callbacks, which set the ground, slope and surface state on
 * the controller. Much of that state is read in the next step, so the points where it is cleared
 * matter.
 */
#include "eengine/ephysics/ebipedcontroller.h"

#include <cmath>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/clog.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilescope.h"
#include "ccore/crecord.h"
#include "eengine/ephysics/ebipedcontrollerconfig.h"
#include "eengine/ephysics/ebipedcontrollertemplate.h"
#include "eengine/ephysics/ecapsuleshape.h"
#include "eengine/ephysics/ecollisionbins.h"
#include "eengine/ephysics/econtactcollector.h"
#include "eengine/ephysics/eembedvolumecollisionhandler.h"
#include "eengine/ephysics/emultisphereshape.h"
#include "eengine/ephysics/ephysics.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "eengine/ephysics/eshape.h"
#include "eengine/ephysics/esimulatedcontroller.h"
#include "eengine/ephysics/esimulatedstate.h"
#include "eengine/ephysics/esphereshape.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/ephysics/esweptvolumecollisionhandler.h"
#include "eengine/ephysics/etrianglecontact.h"
#include "eengine/eworld/edynamicgeom.h"
#include "mmath/mbox.h"
#include "mmath/msegment.h"
#include "mmath/msphere.h"

cCLASS_NOCOPY(
    eBipedController, "BipedController", 568,
    cRecord<eBipedController, ePhysicsController, eBipedController::VERSION, eBipedController::VERSION>);

// Working data of one step, kept on the stack of PhysicsBipedUpdate. The moves advance vPosition
// while the body keeps its old transform until Commit, which needs the old position to measure the
// movement.
struct eBipedController::Frame {
    eRigidBodyState* pBody;
    const eShape* pShape;
    eGeom* pModel;
    eCollisionBins* pBins;
    float fDt;
    // Where the character is (Q), its fall move (F), the platform's turn (W) and, while aligning,
    // the ground normals of the walk and fall moves (A).
    mVector3 vPosition;
    mVector3 vFall;
    mMatrix4 turn;
    mVector3 vNormals;
};

namespace {

// No surface counts as no flags, so a set flag also proves that the contact has a surface; the
// callbacks dereference it on that ground.
uint32_t SurfaceFlags(const eSurface* surface) { return surface ? surface->GetFlags() : 0; }

bool IsRound(const eShape& shape) {
    return shape.IsA(eSphereShape::Type()) || shape.IsA(eCapsuleShape::Type()) ||
           shape.IsA(eMultiSphereShape::Type());
}

void WarnIfNotRound(const eShape& shape) {
    if (IsRound(shape)) return;
    cLogWarning("Warning: biped controller is trying to use a shape [%s] that is not a multisphere or sphere",
                shape.GetShapeName().c_str());
}

// The rotation about world z by h degrees; the identity for 0.
mMatrix3 HeadingRotation(float h) {
    mMatrix4 m = mMatrix4::Identity();
    if (h == 0.0f) return m;
    float s, c;
    mSinCos(h, s, c);
    // For 90 degrees the rows become (0, 1, 0) and (-1, 0, 0). Commit reads the heading back from
    // the second row, so both must keep the same sign convention.
    m.m_rows[0].Set(c, s, 0.0f);
    m.m_rows[1].Set(-s, c, 0.0f);
    return m;
}

// The radius of the shape's spheres: a multisphere's own, else the round kind's.
float SphereRadius(const eShape& shape) {
    if (shape.IsA(eMultiSphereShape::Type()))
        return static_cast<const eMultiSphereShape&>(shape).GetSphereRadius();
    float radius = 0.0f;
    // 0 stands for a shape without a radius, and ProbeGround then does nothing.
    return shape.GetRadius(radius) ? radius : 0.0f;
}

mMatrix4 Orthonormalized(const mMatrix4& m) {
    mMatrix4 out = m;
    out.Orthonormalize();
    return out;
}

// A handed-over body's box is emptied; the tree must not keep an empty box.
void Refit(eRigidBodyState& body) {
    body.ClearBounds();
    if (body.pTreeNode) body.UpdateTreeNode();
}

mMatrix4 RotationOf(const mMatrix3& m) {
    mMatrix4 out(mVector3::Zero(), m);
    return out;
}

}  // namespace

eBipedController::eBipedController(cBase* owner) : ePhysicsController(owner) {}

// The collider entries are taken over with the source's model, so the copy refers to the same
// bodies. The list link m_pNext is not copied.
void eBipedController::CopyFrom(const cBase* source) {
    const auto* other = DynamicCast<eBipedController>(source);
    if (!other || other == this) return;
    m_pTemplate = other->m_pTemplate;
    m_pModel = other->m_pModel;
    m_nCollider = other->m_nCollider;
    m_bNoGravity = other->m_bNoGravity;
    m_bFreeMove = other->m_bFreeMove;
    m_vGravityDir = other->m_vGravityDir;
    m_colliders = other->m_colliders;
    m_bOnSteepSlope = other->m_bOnSteepSlope;
    m_bOnSpecialSurface = other->m_bOnSpecialSurface;
    m_pSpecialSurface = other->m_pSpecialSurface;
    m_bGroundGapValid = other->m_bGroundGapValid;
    m_fGroundGap = other->m_fGroundGap;
    m_pGround = other->m_pGround;
    m_nGroundSub = other->m_nGroundSub;
    m_mGroundTransform = other->m_mGroundTransform;
    m_fFallSpeed = other->m_fFallSpeed;
    m_vVelocity = other->m_vVelocity;
    m_mOrientation = other->m_mOrientation;
    m_bAlignToGround = other->m_bAlignToGround;
    m_vSurfaceVelocity = other->m_vSurfaceVelocity;
    m_vGroundNormal = other->m_vGroundNormal;
    m_fMaxSlope = other->m_fMaxSlope;
    m_collisionMask = other->m_collisionMask;
    m_touched = other->m_touched;
}

void eBipedController::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) ePhysicsController::Initialize(pool, true);
    // Emptied before the tests below, so without a template or a model GetEntry finds no collider
    // and the other methods fall back to their defaults.
    m_colliders.Free();
    if (!m_pTemplate) return;
    m_collisionMask = m_pTemplate->GetCollisionMask();
    const auto* bipedTemplate = DynamicCast<eBipedControllerTemplate>(m_pTemplate);
    cASSERTEXPR(bipedTemplate != nullptr, "m_pTemplate->IsA( eBipedControllerTemplate::Type( ) )", nullptr);
    m_fMaxSlope = bipedTemplate ? bipedTemplate->m_fMaxSlope : eBipedControllerTemplate::DEFAULT_MAX_SLOPE;
    if (!m_pModel) return;
    const eSimulatedController::ModelHooks& hooks = eSimulatedController::GetModelHooks();
    const int count = m_pTemplate->config.GetSize();
    // One entry per template config, at the same index. An entry whose config or body is not found
    // stays in place unfinished, so that m_nCollider and SetCollider indices keep their meaning.
    m_colliders.SetSize(count, Collider());
    for (int i = 0; i < count; ++i) {
        auto* config = DynamicCast<eBipedControllerConfig>(m_pTemplate->config.GetAt(i));
        if (!config) continue;
        m_colliders[i].pConfig = config;
        eRigidBodyState* body =
            hooks.pFindColliderBody ? hooks.pFindColliderBody(m_pModel, config->m_name) : nullptr;
        if (!body) {
            const char* mesh = hooks.pMeshName ? hooks.pMeshName(m_pModel) : nullptr;
            cLogWarning("Cannot find collider name [%s] on dynamic model using mesh [%s]",
                        config->m_name.c_str(), mesh ? mesh : "<none>");
            continue;
        }
        body->collisionMask = m_collisionMask;
        m_colliders[i].pBody = body;
    }
}

// The common gate to the selected collider. A result that is not null has a body with a shape,
// which is why callers use both without further tests. Null covers a bad index, an unfinished
// entry and a body without a shape.
eBipedController::Collider* eBipedController::GetEntry(bool logIndex) {
    if (m_nCollider < 0 || m_nCollider >= m_colliders.GetSize()) {
        if (logIndex) cLogWarning("Invalid index for biped collider");
        return nullptr;
    }
    Collider& entry = m_colliders[m_nCollider];
    return entry.IsValid() && entry.pBody->pShape ? &entry : nullptr;
}

const eBipedController::Collider* eBipedController::GetMovementCollider() const {
    return const_cast<eBipedController*>(this)->GetEntry(false);
}

// As GetEntry, but the shape must also hang on node 0, because the model's transform is derived
// from this body. The warning must be a format that takes the shape's name as its one string.
eBipedController::Collider* eBipedController::GetRootEntry(const char* warning) {
    Collider* entry = GetEntry(true);
    if (!entry) return nullptr;
    const eShape& shape = *entry->pBody->pShape;
    if (shape.GetNodeIndex() == 0) return entry;
    cLogWarning(warning, shape.GetShapeName().c_str());
    return nullptr;
}

static constexpr const char* NOT_AT_ROOT =
    "Warning: biped controller is trying to use a shape [%s] not attached to the mesh root";

void eBipedController::TakeBody(eRigidBodyState& body) {
    WarnIfNotRound(*body.pShape);
    const eSimulatedController::ModelHooks& hooks = eSimulatedController::GetModelHooks();
    if (hooks.pAttachBody) hooks.pAttachBody(m_pModel, &body, this, RBSF_BIPED);
    // The biped is moved by its controller, so its body must not stay marked as sleeping. The mask
    // is set again because the body may have had another one, and Refit comes last so that the
    // tree sees the finished body.
    body.SetFlags(0, RBSF_SLEEPING);
    body.collisionMask = m_collisionMask;
    Refit(body);
}

void eBipedController::ReleaseBody(eRigidBodyState& body) {
    const eSimulatedController::ModelHooks& hooks = eSimulatedController::GetModelHooks();
    // Attaching a null controller with no flags undoes what TakeBody set up.
    if (hooks.pAttachBody) hooks.pAttachBody(m_pModel, &body, nullptr, 0);
    Refit(body);
}

void eBipedController::AddToPhysics(eDynamicModel*) {
    if (!m_pTemplate) return;
    Collider* entry = GetRootEntry(NOT_AT_ROOT);
    if (!entry) return;
    TakeBody(*entry->pBody);
    if (ePhysics* physics = ePhysics::Get()) physics->AddBiped(this);
}

void eBipedController::RemoveFromPhysics(eDynamicModel*) {
    // Uses GetEntry, not GetRootEntry, so the body is released even if its shape is not at the
    // root.
    Collider* entry = GetEntry(true);
    if (!entry) return;
    m_pGround = nullptr;
    m_nGroundSub = 0;
    ReleaseBody(*entry->pBody);
    ePhysics* physics = ePhysics::Get();
    // A null m_pNext means that the biped is not in the physics list, so there is nothing to take
    // out.
    if (physics && m_pNext) physics->RemoveBiped(this);
}

bool eBipedController::SetCollider(int index, const mVector3& offset) {
    if (index < 0 || index >= m_colliders.GetSize()) {
        cLogWarning("Invalid index for biped collider");
        return false;
    }
    Collider* current = GetRootEntry(NOT_AT_ROOT);
    Collider& next = m_colliders[index];
    // Both ends of the switch are checked before anything changes, so on false the old collider is
    // still in use.
    if (!current || !next.IsValid() || !next.pBody->pShape) return false;
    ReleaseBody(*current->pBody);
    m_nCollider = index;
    TakeBody(*next.pBody);
    mVector3 position = next.pBody->GetPosition();
    // The offset is added to the new body's own position, not to that of the collider being left.
    position += offset;
    next.pBody->SetPosition(position);
    return true;
}

void eBipedController::GetModelTransform(mMatrix4& out, eDynamicModel*) {
    Collider* entry = GetRootEntry(
        "Warning: rigid body controller is trying to use a shape [%s] not attached to the mesh root");
    // Without a usable collider out is left untouched.
    if (!entry) return;
    const eRigidBodyState& body = *entry->pBody;
    if (body.HasFlags(RBSF_FOLLOWSMODEL) && body.pGeom) {
        out = body.pGeom->GetLocalToWorld();
        return;
    }
    mMatrix4 upright = body.transform;
    // The shape's offset is undone along world up, so that a tilted body does not shift the model
    // sideways. With the shape 1 unit above the root, the model lands 1 unit straight below the
    // body's position. The rotation is still the body's own.
    upright.m_rows[2].Set(0.0f, 0.0f, 1.0f);
    mMatrix4 offset;
    offset.SetInverse(body.pShape->GetLocalTransform());
    mMatrix4 placed;
    placed.Multiply(offset, upright);
    out = body.transform;
    out.m_pos = placed.m_pos;
}

float eBipedController::GetBaseOffset() {
    const Collider* entry = GetEntry(false);
    if (!entry) return 0.0f;
    const eShape& shape = *entry->pBody->pShape;
    float lowest = 0.0f;
    float highest = 0.0f;
    shape.GetProjectionInterval(mVector3(0.0f, 0.0f, 1.0f), shape.GetLocalTransform(), lowest, highest);
    // The height of the shape's origin above its lowest point: a lowest projection of -0.9 gives
    // 0.9.
    return -lowest;
}

void eBipedController::GetVelocity(int, mVector3& linear, mVector3& angular) {
    const Collider* entry = GetEntry(false);
    linear = entry ? entry->pBody->vLinearVelocity : mVector3::Zero();
    // The controller sets the body's orientation directly, so it reports no spin.
    angular = mVector3::Zero();
}

void eBipedController::GetPointVelocity(int, const mVector3&, mVector3& out) {
    const Collider* entry = GetEntry(false);
    out = entry ? entry->pBody->vLinearVelocity : mVector3::Zero();
}

void eBipedController::GetInverseMass(int, float& inverseMass, mVector3& inverseInertia) {
    const Collider* entry = GetEntry(false);
    inverseMass = entry ? entry->pConfig->GetInverseMass() : 0.0f;
    // Zero inverse inertia means that no contact can turn the biped.
    inverseInertia = mVector3::Zero();
}

void eBipedController::GetTransform(int, mMatrix4& out) {
    const Collider* entry = GetEntry(false);
    out = entry ? entry->pBody->transform : mMatrix4::Identity();
}

void eBipedController::GetPosition(int, mVector3& out) {
    const Collider* entry = GetEntry(false);
    out = entry ? entry->pBody->GetPosition() : mVector3::Zero();
}

void eBipedController::SetPosition(int, const mVector3& position) {
    // Places the body directly, without a sweep, so the caller must choose a free spot.
    if (Collider* entry = GetEntry(false)) entry->pBody->SetPosition(position);
}

void eBipedController::AddVelocity(int, const mVector3& linear, const mVector3&) {
    // This changes the body's velocity, not m_vVelocity, from which the next move is computed.
    // Commit overwrites it in a step that moves the body.
    if (Collider* entry = GetEntry(false)) entry->pBody->vLinearVelocity += linear;
}

// Forces and impulses are ignored: the biped moves by m_vVelocity, its surface velocity and its
// fall speed.
void eBipedController::AddForceAndTorque(int, const mVector3&, const mVector3&) {}

void eBipedController::AddImpulseAtPoint(int, const mVector3&, const mVector3&) {}

void eBipedController::AddForceAtPoint(int, const mVector3&, const mVector3&) {}

void eBipedController::OnReset() {
    m_pGround = nullptr;
    m_nGroundSub = 0;
    m_fFallSpeed = 0.0f;
    m_touched.Clear();
}

void eBipedController::SetCollisionMask(uint32_t mask) {
    m_collisionMask = mask;
    for (int i = 0; i < m_colliders.GetSize(); ++i) {
        if (!m_colliders[i].IsValid()) continue;
        eRigidBodyState& body = *m_colliders[i].pBody;
        body.collisionMask = mask;
        // The bounds are rebuilt and the tree node updated after the mask has changed, for bodies
        // that have a node.
        body.ClearBounds();
        if (body.pTreeNode) body.UpdateTreeNode();
    }
}

void eBipedController::OnGeomRemoved(eGeom* geom) { ForgetGround(geom); }

void eBipedController::SetAlignToGround(bool align) {
    m_bAlignToGround = align;
    // Alignment tilts the fall direction towards the ground's normal, so switching it off has to
    // restore straight down.
    if (!align) m_vGravityDir.Set(0.0f, 0.0f, -1.0f);
}

// Without the hooks the answer is false.
bool eBipedController::IsGroundABiped() const {
    if (!m_pGround || !s_worldHooks.pIsDynamicModel || !s_worldHooks.pIsDynamicModel(m_pGround)) return false;
    const ePhysicsController* controller =
        s_worldHooks.pPhysicsController ? s_worldHooks.pPhysicsController(m_pGround) : nullptr;
    return controller && controller->IsA(eBipedController::Type());
}

bool eBipedController::IsOnGround() const {
    // Another biped underneath does not count as ground. A ground touched by the walk or fall
    // sweep has a gap of 0; a gap above 0 comes from ProbeGround.
    return m_pGround && m_fGroundGap < GROUND_GAP && !IsGroundABiped();
}

bool eBipedController::IsFalling() const {
    // Uses its own limit, FALL_GAP, so not being on the ground does not by itself mean falling.
    // Sliding down a steep slope is left to IsFallingInContact.
    const bool nearGround = m_pGround && m_fGroundGap < FALL_GAP;
    return !nearGround && m_fFallSpeed > 0.0f && !m_bOnSteepSlope;
}

bool eBipedController::IsFallingInContact() const {
    return !IsOnGround() && m_fFallSpeed > 0.0f && (m_bOnSteepSlope || m_bOnSpecialSurface);
}

void eBipedController::ForgetGround(eGeom* geom) {
    // Called when a geom leaves, so that m_pGround does not point to a geom that is gone.
    if (!geom || geom != m_pGround) return;
    m_pGround = nullptr;
    m_nGroundSub = 0;
}

void eBipedController::GetWorldBounds(mBox& box, mVector3& position) {
    box.SetEmpty();
    position = mVector3::Zero();
    const Collider* entry = m_pTemplate ? GetEntry(false) : nullptr;
    if (!entry) return;
    entry->pBody->pShape->ComputeAABB(box, entry->pBody->transform);
    position = entry->pBody->GetPosition();
}

// ---- The frame's movement

void eBipedController::PhysicsBipedUpdate(const cTime& step, float gravity) {
    static cProfileGroup s_profile("PhysicsBipedUpdate");
    cProfileScope scope(&s_profile);
    // The fall speed is re-measured per second of the step: a zero step has nothing to divide by.
    if (step.GetTicks() <= 0) return;
    Collider* entry = GetEntry(false);
    if (!entry || !entry->pBody->pShape->IsSphereBased()) return;
    eRigidBodyState& body = *entry->pBody;
    const eShape& shape = *body.pShape;
    if (shape.GetType() == eCapsuleShape::Type()) {
        char owner[256];
        const char* name = "<none>";
#if !defined(KG_FINAL)
        if (body.pGeom && body.pGeom->GetOwner()) {
            body.pGeom->GetOwner()->GetName(owner, sizeof(owner));
            name = owner;
        }
#else
        (void)owner;
#endif
        cLogWarning(
            "Object [%s] is using a capsule [%s] as its movement shape. Please change this shape to a "
            "multisphere.",
            name, shape.GetShapeName().c_str());
    }
    // One list gathers the contacts of all sweeps in this step, so it is cleared here and not in
    // SweepMove.
    m_touched.Clear();
    // A body that follows its model is placed by the model, so the controller must not move it.
    if (!body.HasFlags(RBSF_INWORLD) || body.HasFlags(RBSF_FOLLOWSMODEL)) return;
    const float dt = step.GetSeconds();
    mVector3 target = body.GetPosition();
    target.AddScaled(m_vVelocity, dt);
    // The conveyor velocity was found by the previous step's fall or probe and is used up here;
    // RunMoves clears it before it looks for a new one.
    target.AddScaled(m_vSurfaceVelocity, dt);
    // Free movement skips collision and gravity: the body goes straight to its target and has no
    // ground.
    if (m_bFreeMove) {
        m_fFallSpeed = 0.0f;
        mMatrix4 placed(target, m_mOrientation);
        body.SetTransform(placed, true);
        m_pGround = nullptr;
        return;
    }
    Frame frame{&body,
                &shape,
                body.pGeom,
                nullptr,
                dt,
                body.GetPosition(),
                mVector3::Zero(),
                mMatrix4::Identity(),
                mVector3::Zero()};
    mVector3 platform;
    GetGroundMotion(body, platform, frame.turn);
    mVector3 walk;
    walk.Sub(target, body.GetPosition());
    // Done before the reach is computed, because it may shorten the walk.
    ClampToGroundGap(platform, walk);
    // One cull around everything this frame may reach feeds every sweep.
    mVector3 reach = walk;
    // Gravity is added in full here, while UpdateFallSpeed adds only its share for the step, so
    // for short steps the reach exceeds the fall.
    reach.AddScaled(m_vGravityDir, dt * (m_fFallSpeed + gravity));
    mVector3 centre = body.GetPosition();
    centre += reach;
    eCollisionBins bins;
    frame.pBins = &bins;
    // The sphere sits at the far end of the reach. With a reach of 0.5 and a bounding radius of
    // 0.4 its radius is 1.4, while 0.9 would cover the start, which leaves room for sliding.
    // Without the hook the bins stay empty.
    if (s_worldHooks.pCullSphere && body.pGeom)
        s_worldHooks.pCullSphere(body.pGeom, m_collisionMask,
                                 mSphere(centre, 2.0f * reach.Length() + shape.GetBoundingRadius()), bins);
    RunMoves(frame, platform, walk, gravity);
    Commit(body, frame.vPosition, frame.vFall, frame.turn, dt);
}

// The order is fixed: ride the platform, get out of overlaps, walk, fall, then probe for ground.
// Each move starts where the one before ended, and the state left by the previous step is read
// before it is cleared.
void eBipedController::RunMoves(Frame& frame, const mVector3& platform, const mVector3& walk, float gravity) {
    mVector3& q = frame.vPosition;
    const bool groundIsModel =
        m_pGround && s_worldHooks.pIsDynamicModel && s_worldHooks.pIsDynamicModel(m_pGround);
    if (platform.LengthSq() > 0.0f) {
        // The platform is ignored while it carries the biped, or the biped would collide with the
        // very thing that moves it.
        eGeom* ground = groundIsModel ? static_cast<eDynamicGeom*>(m_pGround)->GetRoot() : nullptr;
        SweepMove(frame, ground, m_nGroundSub, q, platform, q, eCollisionHandler::CHF_ITERATIVE,
                  &OnSlideContacts);
    }
    ResolveEmbedding(frame, q, q);
    // Cleared after the platform move, which still needs it, and before the walk, so that the
    // ground comes from the walk, the fall or the probe.
    m_pGround = nullptr;
    if (m_bAlignToGround) m_vGroundNormal = mVector3::Zero();
    // On a special surface the walk is left out and the fall move alone carries the biped.
    if (!m_bOnSpecialSurface) {
        SweepMove(frame, nullptr, -1, q, walk, q, eCollisionHandler::CHF_ITERATIVE, &OnSlideContacts);
        if (m_bAlignToGround) frame.vNormals += m_vGroundNormal;
    }
    // Must come before the resets below, because it reads the special surface that they clear.
    UpdateFallSpeed(frame.fDt, gravity);
    m_bOnSteepSlope = false;
    m_pSpecialSurface = nullptr;
    m_bOnSpecialSurface = false;
    // From here on the contacts of the fall describe the slope, the special surface and the
    // conveyor anew. Contacts of the walk no longer count for these.
    m_vSurfaceVelocity = mVector3::Zero();
    const mVector3 before = q;
    frame.vFall.SetScaled(m_vGravityDir, frame.fDt * m_fFallSpeed);
    if (m_bAlignToGround) m_vGroundNormal = mVector3::Zero();
    SweepMove(frame, nullptr, -1, q, frame.vFall, q, eCollisionHandler::CHF_ITERATIVE, &OnSlideContacts);
    if (m_bAlignToGround) {
        frame.vNormals += m_vGroundNormal;
        mVector3 down = frame.vNormals;
        // Down becomes the opposite of the summed normals. With no normals in this step the last
        // direction stays.
        if (down.Normalize() > 0.0f) m_vGravityDir.Negate(down);
    }
    if (!m_bNoGravity) {
        mVector3 fallen;
        fallen.Sub(q, before);
        // Measured from the distance really fallen: blocked after 0.05 in a step of 0.02 seconds,
        // the speed is 2.5, and on solid floor it drops to 0. Without this the speed would build
        // up while standing.
        m_fFallSpeed = std::fabs(fallen.Dot(m_vGravityDir)) / frame.fDt;
    }
    m_bGroundGapValid = false;
    m_fGroundGap = 0.0f;
    // A ground found by a sweep is touched, so its gap stays 0. The probe is needed only when
    // neither the walk nor the fall found one.
    if (!m_pGround) ProbeGround(frame, q);
}

void eBipedController::UpdateFallSpeed(float dt, float gravity) {
    if (m_bNoGravity) {
        m_fFallSpeed = 0.0f;
        return;
    }
    const bool special = m_bOnSpecialSurface && m_pSpecialSurface;
    const float g = special ? gravity * m_pSpecialSurface->GetGravityMultiplier() : gravity;
    const auto* bipedTemplate = DynamicCast<eBipedControllerTemplate>(m_pTemplate);
    const float scale = bipedTemplate ? bipedTemplate->m_fGravityScale : 1.0f;
    // From 3, a step of 0.02 with a scale of 1 and a gravity of 10 gives 3.2. A special surface
    // scales gravity and also sets a lowest speed, so that the biped keeps sliding on it.
    m_fFallSpeed += dt * scale * g;
    if (special) m_fFallSpeed = std::fmax(dt * m_pSpecialSurface->GetMinFallSpeedFactor(), m_fFallSpeed);
}

// Finds how far the ground has carried the biped since its transform was stored, and how it
// turned. Both results stay neutral unless the ground is a dynamic model.
void eBipedController::GetGroundMotion(const eRigidBodyState& body, mVector3& displacement,
                                       mMatrix4& turn) const {
    displacement = mVector3::Zero();
    turn = mMatrix4::Identity();
    if (!m_pGround || m_vGravityDir.z > 0.0f || !s_worldHooks.pIsDynamicModel ||
        !s_worldHooks.pIsDynamicModel(m_pGround) || !s_worldHooks.pColliderTransform)
        return;
    const ePhysicsController* controller =
        s_worldHooks.pPhysicsController ? s_worldHooks.pPhysicsController(m_pGround) : nullptr;
    // Grounds that are simulated or are bipeds themselves do not carry the character; other
    // dynamic models do.
    if (controller &&
        (controller->IsA(eSimulatedController::Type()) || controller->IsA(eBipedController::Type())))
        return;
    // Preset with the stored transform, because the hook may leave it untouched; the ground then
    // counts as unmoved.
    mMatrix4 now = m_mGroundTransform;
    s_worldHooks.pColliderTransform(m_pGround, m_nGroundSub, now);
    const mMatrix4 was = Orthonormalized(m_mGroundTransform);
    now.Orthonormalize();
    mVector3 local;
    // The position is taken into the ground's old frame and brought back out through the new one,
    // so a turning platform swings the biped round its origin. A plain shift by (1, 0, 0) moves it
    // by just that.
    local.InverseTransform(body.GetPosition(), was);
    mVector3 carried;
    carried.Transform(local, now);
    displacement.Sub(carried, body.GetPosition());
    // W = R O^T N R^T: the ground's turn, seen in the body's frame.
    mMatrix4 rotation = RotationOf(body.transform);
    mMatrix4 inverseRotation;
    inverseRotation.SetInverse(rotation);
    mMatrix4 inverseWas;
    inverseWas.SetInverse(RotationOf(was));
    turn.Multiply(rotation, inverseWas);
    turn.Multiply(turn, RotationOf(now));
    turn.Multiply(turn, inverseRotation);
    turn.m_pos = mVector3::Zero();
    turn.Orthonormalize();
}

// Applies when the last probe found ground below without contact. If both moves rise, the platform
// must first close the gap: with a gap of 0.3, a platform rise of 0.5 and a walk rise of 0.4, the
// excess of 0.2 leaves a walk rise of 0.2 and the platform's own rise becomes 0. Otherwise the
// platform does not carry the biped at all.
void eBipedController::ClampToGroundGap(mVector3& platform, mVector3& walk) {
    if (!m_bGroundGapValid) return;
    if (platform.z > 0.0f && walk.z > 0.0f) {
        walk.z = std::fmax(0.0f, walk.z - std::fmax(0.0f, platform.z - m_fGroundGap));
        m_bGroundGapValid = false;
        platform.z = 0.0f;
    } else {
        platform = mVector3::Zero();
    }
}

void eBipedController::SweepMove(Frame& frame, eGeom* ignore2, int ignore2Sub, const mVector3& start,
                                 const mVector3& delta, mVector3& out, uint32_t flags, ContactFunc callback) {
    // Callers pass the same vector as start and out, so the start is copied before out is written.
    // Setting out at once also means that each early return leaves the position unchanged.
    const mVector3 from = start;
    out = from;
    mVector3 end = from;
    end += delta;
    const mSegment segment(from, end);
    [[maybe_unused]] const bool dynamic =
        !ignore2 || (s_worldHooks.pIsDynamicModel && s_worldHooks.pIsDynamicModel(ignore2));
    cASSERTEXPR(dynamic, "ignore2->IsA( eDynamicModel::Type( ) )", nullptr);
    if (segment.m_fLength <= MIN_SWEEP) return;
    eSweptVolumeCollisionHandler* handler = frame.pShape->GetSweptHandler(from);
    if (!handler) return;
    handler->Init(flags, frame.pBins, segment, callback, this);
    handler->Clear();
    // The own model is ignored, or the shape would hit itself. Keep the order: the ignored geoms
    // go in after Clear and before Process.
    if (frame.pModel) handler->Add(frame.pModel, true, -1);
    if (ignore2) handler->Add(ignore2, true, ignore2Sub);
    handler->Process();
    out = handler->GetPosition();
}

void eBipedController::ResolveEmbedding(Frame& frame, const mVector3& position, mVector3& out) {
    const mVector3 from = position;
    out = from;
    eEmbedVolumeCollisionHandler* handler = frame.pShape->GetEmbedHandler(from);
    if (!handler) return;
    // Contacts go to OnTouchContacts here, so an overlap pushes other bodies but does not set
    // ground or slope.
    handler->Init(eCollisionHandler::CHF_SKIPSTATIC, frame.pBins, &OnTouchContacts, this);
    handler->Clear();
    if (frame.pModel) handler->Add(frame.pModel, true, -1);
    if (!handler->Process()) return;
    mVector3 push;
    handler->GetCorrection(push);
    // The correction is itself swept, so getting out of one object cannot carry the biped through
    // another.
    if (push.LengthSq() > MIN_MOVE_SQ)
        SweepMove(frame, nullptr, -1, from, push, out, eCollisionHandler::CHF_ITERATIVE, &OnSlideContacts);
}

void eBipedController::ProbeGround(Frame& frame, const mVector3& position) {
    const float radius = SphereRadius(*frame.pShape);
    if (!(radius > 0.0f)) return;
    mVector3 end;
    // Looks one radius straight down without moving the biped, since the end point is kept apart
    // from position.
    SweepMove(frame, nullptr, -1, position, mVector3(0.0f, 0.0f, -radius), end, 0, &OnGroundProbeContacts);
    if (!m_pGround) return;
    // A sweep from 5 that stops at 4.8 gives a gap of 0.2. The gap counts only if the contact was
    // accepted as ground, so a slope that is too steep leaves it invalid.
    m_fGroundGap = position.z - end.z;
    m_bGroundGapValid = true;
}

void eBipedController::Commit(eRigidBodyState& body, const mVector3& position, const mVector3& fall,
                              const mMatrix4& turn, float dt) {
    mVector3 moved;
    moved.Sub(position, body.GetPosition());
    // For a negligible move the old position is kept, so that a standing biped does not creep, but
    // a new orientation still takes effect. The body's velocity is left as it was.
    if (moved.LengthSq() <= MIN_MOVE_SQ) {
        mMatrix4 placed(body.GetPosition(), m_mOrientation);
        body.SetTransform(placed, false);
        return;
    }
    body.vLinearVelocity = m_vVelocity;
    // The velocity is the intended one, walk plus fall, not the distance covered: a biped that
    // pushes against a wall still reports its walking speed.
    body.vLinearVelocity.AddScaled(fall, 1.0f / dt);
    mMatrix4 orientation;
    orientation.Multiply(turn, RotationOf(m_mOrientation));
    if (!m_bAlignToGround) {
        // Without alignment only the heading survives: a second row of (-1, 0, 0) gives atan2(1,
        // 0) = 90. This drops any tilt picked up from the platform's turn, and -180 is turned into
        // 180 so that one direction has one value.
        float h = mAtan2(-orientation.m_rows[1].x, orientation.m_rows[1].y);
        if (h <= -180.0f) h += 360.0f;
        orientation = RotationOf(HeadingRotation(h));
    }
    orientation.m_pos = position;
    body.SetTransform(orientation, true);
}

// ---- The handlers' callbacks

void eBipedController::OnTouchContacts(eContactCollector*, void* userData, const eTriangleContact* contacts,
                                       int count) {
    // The user data is the controller that SweepMove or ResolveEmbedding passed to Init.
    auto* biped = static_cast<eBipedController*>(userData);
    const Collider* entry = biped->GetEntry(false);
    ePhysics* physics = ePhysics::Get();
    for (int i = 0; i < count; ++i) {
        const eTriangleContact& contact = contacts[i];
        // Trigger surfaces are recorded too, although the slide and probe callbacks pass over
        // them.
        biped->m_touched.Add(contact);
        if (!entry || !physics || !contact.pGeom || !s_worldHooks.pIsDynamicModel ||
            !s_worldHooks.pIsDynamicModel(contact.pGeom) || !s_worldHooks.pColliderBody)
            continue;
        eRigidBodyState* other = s_worldHooks.pColliderBody(contact.pGeom, contact.nSubIndex);
        if (!other || !other->pController || !other->pController->IsA(eSimulatedController::Type())) continue;
        // A resting body would ignore the push.
        if (other->HasFlags(RBSF_SLEEPING))
            if (eSimulatedState* state = ePhysics::GetSimulatedState(other)) state->Wake();
        // The biped does not push directly: the contact is handed to the physics world together
        // with the simulated body it touched.
        physics->AddExternalContact(entry->pBody, other, contact.vPoint, contact.vNormal);
    }
}

bool eBipedController::TakeGround(const eTriangleContact& contact) {
    const float pitch = mAsin(contact.vNormal.z);
    // The pitch is 90 for a flat floor and 0 for a wall. With a maximum slope of 45, a normal with
    // z = 0.9 has a pitch of about 64 and is ground, while z = 0.5 has 30 and is refused. When
    // several contacts qualify, the last one wins.
    if (pitch < 90.0f - m_fMaxSlope) return false;
    m_pGround = contact.pGeom;
    if (contact.pGeom && s_worldHooks.pIsDynamicModel && s_worldHooks.pIsDynamicModel(contact.pGeom)) {
        m_nGroundSub = contact.nSubIndex;
        if (s_worldHooks.pColliderTransform)
            s_worldHooks.pColliderTransform(contact.pGeom, contact.nSubIndex, m_mGroundTransform);
    } else {
        // Static ground has no collider index.
        m_nGroundSub = -1;
    }
    return true;
}

void eBipedController::TakeConveyor(const eTriangleContact& contact, const eSurface& surface) {
    mVector3 push;
    push.SetHeading(surface.GetConveyorHeading());
    push.Scale(surface.GetConveyorSpeed());
    // A local conveyor turns with its geom, so its direction is rotated into the world; others use
    // the heading as a world direction.
    if ((surface.GetFlags() & eSurface::SF_LOCALCONVEYOR) && contact.pGeom)
        push.Rotate(mVector3(push), contact.pGeom->GetLocalToWorld());
    m_vSurfaceVelocity = push;
}

void eBipedController::SlideContact(const eTriangleContact& contact) {
    const uint32_t flags = SurfaceFlags(contact.pSurface);
    // Normals are summed here and normalized once the batch is done.
    if (m_bAlignToGround && !(flags & eSurface::SF_NOGROUNDNORMAL)) m_vGroundNormal += contact.vNormal;
    if (flags & eSurface::SF_CONVEYOR) TakeConveyor(contact, *contact.pSurface);
    if (TakeGround(contact)) {
        // Remembered only on walkable ground. The flag then stops the flattening in
        // OnSlideContacts, and in the next step it replaces the walk with a fall under the
        // surface's own gravity.
        if (flags & eSurface::SF_NOPITCH) {
            m_bOnSpecialSurface = true;
            m_pSpecialSurface = contact.pSurface;
        }
    } else if (std::fabs(mAsin(contact.vNormal.z)) >= STEEP_SLOPE_PITCH) {
        // Too steep to stand on but not close to vertical. Plain walls fall below the limit and do
        // not count; the absolute value lets surfaces that face downwards count too.
        m_bOnSteepSlope = true;
    }
}

void eBipedController::OnSlideContacts(eContactCollector* collector, void* userData,
                                       const eTriangleContact* contacts, int count) {
    // Runs for the whole batch first, so triggers are noted and bodies pushed whatever is filtered
    // out below.
    OnTouchContacts(collector, userData, contacts, count);
    auto* biped = static_cast<eBipedController*>(userData);
    for (int i = 0; i < count; ++i)
        if (!(SurfaceFlags(contacts[i].pSurface) & eSurface::SF_TRIGGER)) biped->SlideContact(contacts[i]);
    if (biped->m_bAlignToGround) {
        biped->m_vGroundNormal.Normalize();
        return;
    }
    // A special surface keeps its real normals, so the biped can slide along its slope.
    if (!collector || biped->m_bOnSpecialSurface) return;
    // Walkable slopes answer as flat floor, steeper ones as vertical wall.
    const float lowestGround = 90.0f - biped->m_fMaxSlope;
    // With a maximum slope of 45, a floor tilted by 30 has a pitch of 60 and is copied as 90, so
    // gravity does not drag the biped down it. A slope of 60 has a pitch of 30 and is copied as 0,
    // so walking into it does not lift the biped.
    collector->AddPitchedCopies(lowestGround, 90.0f, 90.0f, true);
    collector->AddPitchedCopies(0.0f, lowestGround, 0.0f, true);
}

void eBipedController::OnGroundProbeContacts(eContactCollector*, void* userData,
                                             const eTriangleContact* contacts, int count) {
    auto* biped = static_cast<eBipedController*>(userData);
    for (int i = 0; i < count; ++i) {
        const eTriangleContact& contact = contacts[i];
        const uint32_t flags = SurfaceFlags(contact.pSurface);
        if (flags & eSurface::SF_TRIGGER) continue;
        // The probe may set the ground and the conveyor, but it records no touches, pushes no
        // bodies and leaves the slope flags alone, since the biped is only near this surface.
        biped->TakeGround(contact);
        if (flags & eSurface::SF_CONVEYOR) biped->TakeConveyor(contact, *contact.pSurface);
    }
}
