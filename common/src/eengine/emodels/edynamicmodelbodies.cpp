// Dynamic models: the record, initialisation and teardown, the collider bodies and their
// controllers, skins, material and surface sets, and the template check.
#include <algorithm>
#include <cmath>
#include <new>

#include "ccore/cdynamiccast.h"
#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/crecord.h"
#include "eengine/emodels/edynamicmesh.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/emodels/edynamicmodeltemplate.h"
#include "eengine/emodels/eskin.h"
#include "eengine/emodels/estaticshapequery.h"
#include "eengine/ephysics/ebroadphase.h"
#include "eengine/ephysics/ecollisioninfo.h"
#include "eengine/ephysics/econtactcollector.h"
#include "eengine/ephysics/ekeyframedcontroller.h"
#include "eengine/ephysics/ephysics.h"
#include "eengine/ephysics/ephysicscontroller.h"
#include "eengine/ephysics/ephysicscontrollertemplate.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "eengine/ephysics/eshape.h"
#include "eengine/ephysics/esurfaceset.h"
#include "eengine/erender/egeommtl.h"
#include "eengine/erender/ematerial.h"
#include "mmath/msegment.h"
#include "mmath/msphere.h"

namespace {

// A body carrying these flags is left where it is by UpdateColliders; AttachBody takes both off
// when a body goes back to the state controller, so the model drives it again.
constexpr uint16_t HELD_FLAGS = RBSF_SIMULATED | RBSF_BIPED;
constexpr float SCALE_TOLERANCE = 0.001f;

// Compares the length of each of the three axis rows with 1, so rotation and translation don't
// count. A row of length 1.0005 passes, while one of 1.01 makes the matrix scaled.
bool IsScaled(const mMatrix4& m) {
    for (int row = 0; row < 3; ++row)
        if (std::fabs(m[row].Length() - 1.0f) > SCALE_TOLERANCE) return true;
    return false;
}

// The 16-bit transition counters hold no more.
int16_t ClampTransition(cTime time) {
    // Only the upper end is limited. The one caller has already handled times below one tick, so
    // the result is at least 1 there.
    const int32_t ticks = time.GetTicks();
    return int16_t(ticks > eDynamicModel::MAX_TRANSITION_TICKS ? eDynamicModel::MAX_TRANSITION_TICKS : ticks);
}

// The first i below count whose entry is the object; -1 for none or a null object.
template <class T, class Entry>
int IndexOf(const T* object, int count, Entry entry) {
    if (!object) return -1;
    for (int i = 0; i < count; ++i)
        if (entry(i) == object) return i;
    return -1;
}

// ORs together the flags of the set's materials and of their multipass materials, one level deep.
// Entries that are empty or not eGeomMtl add nothing, and a null set gives 0, so callers can
// combine two sets without testing them.
uint32_t MaterialSetFlags(const eMaterialSet* set) {
    uint32_t flags = 0;
    if (!set) return flags;
    for (int i = 0; i < set->m_materials.GetSize(); ++i) {
        const eGeomMtl* material = DynamicCast<eGeomMtl>(set->m_materials[i].Get());
        if (!material) continue;
        flags |= material->m_nFlags;
        for (int k = 0; k < material->m_hMultipass.GetSize(); ++k)
            if (const eGeomMtl* pass = DynamicCast<eGeomMtl>(material->m_hMultipass[k].Get()))
                flags |= pass->m_nFlags;
    }
    return flags;
}

}  // namespace

#if defined(KG_FINAL)
using eModelPlatformWrite = cRecordStep;
#else
using eModelPlatformWrite = cOnWrite<&eDynamicModel::PlatformWrite>;
#endif

// The record holds the light id followed by the platform block, read through ReadPlatformBlock and
// written through PlatformWrite. In KG_FINAL builds a plain cRecordStep takes the place of the
// write step, as those builds have no Write.
struct eDynamicModel::Record : cRecord<eDynamicModel, eDynamicGeom, eDynamicModel::VERSION,
                                       eDynamicModel::OLDEST_VERSION, cField<&eDynamicModel::m_nLightId, 3>,
                                       cOnRead<&eDynamicModel::ReadPlatformBlock>, eModelPlatformWrite> {};

// ---- Record, initialisation, copy and teardown

eDynamicModel::~eDynamicModel() {
    // Nothing of the model may stay in the broadphase, its pairs or the simulation.
    LeavePhysics();
    // Deleted only after LeavePhysics, which still needs the bodies and the active controller. The
    // bodies may point at this controller until FreeBodies destroys them below.
    delete m_pStateController;
    m_pStateController = nullptr;
    FreeColorStream();
    FreeBodies();
}

#if !defined(KG_FINAL)
// A lit mesh whose light id differs from the model's only causes a warning; the record is written
// either way.
void eDynamicModel::Write(cFile& file) const {
    const eDynamicModelTemplate* modelTemplate = GetModelTemplate();
    const eDynamicMesh* mesh = modelTemplate ? modelTemplate->GetMesh() : nullptr;
    if (mesh && mesh->IsLit() && mesh->GetLightId() != m_nLightId)
        cLogWarning("Mesh [%s] is not lit.", mesh->GetName());
    Record::Write(*this, file);
}
#endif

bool eDynamicModel::Read(cFile& file, cMemPool* pool) { return Record::Read(*this, file, pool); }

void eDynamicModel::ReadPlatformBlock(cReadBlock& block) { PlatformRead(block.GetFile(), nullptr); }

// Can run again on a live model. The order matters: the model leaves physics first, then bodies
// and controllers are rebuilt for the current mesh, and only then does a controller go back into
// the simulation.
void eDynamicModel::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) eDynamicGeom::Initialize(pool, true);
    UpdateColorStream();
    // A controller in the simulation keeps its place across the re-initialisation.
    const ePhysicsController* active = GetPhysicsController();
    // The type is kept rather than the pointer or index, because InitializeBodies may replace the
    // controllers or change their number.
    const cType* activeType = active ? active->GetType() : nullptr;
    LeavePhysics();
    const eDynamicMesh* mesh = InitializeAnimation();
    // A model without a mesh gets radius -1. The world transform is only marked for an update when
    // the radius really changes.
    const float radius = mesh ? mesh->GetRadius() : -1.0f;
    if (radius != GetRadius()) {
        SetRadius(radius);
        SetGeomFlags(GF_NEEDSLOCALTOWORLDUPDATE, 0);
    }
    if (mesh) {
        InitializeBodies(pool, mesh);
    } else {
        SetMaterialFlags(0);
        ClearBodies();
    }
    const eDynamicModelTemplate* modelTemplate = GetModelTemplate();
    if (modelTemplate && modelTemplate->IsLightNotShared()) SetDynamicFlags(DGF_LIGHTNOTSHARED, 0);
    // This has to follow InitializeBodies, which attaches the bodies to the state controller. If
    // the template no longer offers a controller of that type, the model stays without an active
    // one.
    if (activeType && mesh) SetActiveController(activeType);
    SetDynamicFlags(DGF_ANIMATIONPENDING, 0);
}

// Builds all that depends on the mesh and template: one skin handle per material for skinned
// meshes, one body per collider, and the controllers. Bodies come first so that they exist when
// the controllers are created.
void eDynamicModel::InitializeBodies(cMemPool* pool, const eDynamicMesh* mesh) {
    const eDynamicModelTemplate* modelTemplate = GetModelTemplate();
    m_skinHandles.SetSize(mesh->HasSkinVerts() ? int(mesh->GetNumMaterials()) : 0, 0);
    const int colliders = mesh->GetNumColliders();
    AllocateBodies(colliders);
    m_controllers.SetSize(modelTemplate->GetNumControllers());
    for (int i = 0; i < m_controllers.GetSize(); ++i)
        ePhysicsControllerTemplate::CreateController(pool, this, this, modelTemplate->GetController(i),
                                                     m_controllers[i]);
    // Must be made before the loop below, since AttachBody with a null controller stores
    // m_pStateController in each body.
    ePhysicsControllerTemplate::CreateController(pool, this, this, modelTemplate->GetStateController(),
                                                 m_pStateController);
    // Runs to m_nBodies and not to the collider count, because a failed allocation leaves no
    // bodies at all.
    for (int i = 0; i < m_nBodies; ++i) {
        eRigidBodyState& body = m_pBodies[i];
        AttachBody(&body, nullptr, 0);
        // Makes the next UpdateColliders put the body straight onto its animated node instead of
        // moving it there from its starting transform.
        body.SetFlags(RBSF_FOLLOWSMODEL, 0);
        body.SetShape(mesh->GetCollider(i));
        body.pGeom = this;
        // Body i belongs to collider i of the mesh, and the index is stored in 8 bits.
        // UpdateColliders and FindColliderBody rely on the same pairing.
        body.nSubObject = uint8_t(i);
    }
    // Needs the shapes set above, as the surface index is read from the shape. It also clears the
    // bounds before the bodies enter the broadphase.
    ApplySurfaces();
    if (GetGeomFlags() & GF_COLLIDABLE) AddBodiesToBroadphase();
}

// The state for a model without a mesh. Bodies go before the controllers they may point to.
void eDynamicModel::ClearBodies() {
    FreeBodies();
    m_skinHandles.SetSize(0, 0);
    m_controllers.RemoveAll();
    delete m_pStateController;
    m_pStateController = nullptr;
}

// Copies handles, animation state and the light id, but no body or controller pointers, so the two
// models never share ownership. A source of another type, a null one or the model itself changes
// nothing.
void eDynamicModel::CopyFrom(const cBase* source) {
    const eDynamicModel* other = DynamicCast<eDynamicModel>(source);
    if (!other || other == this) return;
    eDynamicGeom::operator=(*other);
    m_nLightId = other->m_nLightId;
    m_nodeToWorld = other->m_nodeToWorld;
    m_hSkin = other->m_hSkin;
    m_hMaterialSet = other->m_hMaterialSet;
    m_hTransistionMaterialSet = other->m_hTransistionMaterialSet;
    m_nSkinTransitionTime = other->m_nSkinTransitionTime;
    m_nSkinTransitionLeft = other->m_nSkinTransitionLeft;
    m_hSurfaceSet = other->m_hSurfaceSet;
    m_animations = other->m_animations;
    m_partialChannels = other->m_partialChannels;
    m_lookAts = other->m_lookAts;
    m_nodeOverrides = other->m_nodeOverrides;
    m_morphWeights = other->m_morphWeights;
    m_nAnimations = other->m_nAnimations;
    // Bodies and controllers are the model's own, made by its initialisation; the bodies take the
    // source's placement where they match.
    for (int i = 0; i < m_nBodies && i < other->m_nBodies; ++i) {
        m_pBodies[i].SetTransform(other->m_pBodies[i].GetTransform(), false);
        m_pBodies[i].vLinearVelocity = other->m_pBodies[i].vLinearVelocity;
        m_pBodies[i].vAngularVelocity = other->m_pBodies[i].vAngularVelocity;
    }
}

// ---- Bodies

void eDynamicModel::AllocateBodies(int count) {
    // The old array goes first, so after a count of zero or a failed allocation m_pBodies is null
    // and m_nBodies is 0, and loops over the bodies do nothing.
    FreeBodies();
    if (count <= 0) return;
    cMemPool* pool = cMemPool::GetPool(this);
    void* memory = pool ? pool->GetAllocator()->Alloc(sizeof(eRigidBodyState) * size_t(count),
                                                      alignof(eRigidBodyState), __FILE__, __LINE__)
                        : nullptr;
    if (!memory) return;
    m_pBodies = static_cast<eRigidBodyState*>(memory);
    // The pool returns raw memory, so each body is constructed in place; FreeBodies has to call
    // the destructors by hand to match.
    for (int i = 0; i < count; ++i) new (&m_pBodies[i]) eRigidBodyState();
    m_nBodies = count;
}

void eDynamicModel::FreeBodies() {
    if (!m_pBodies) return;
    // The broadphase holds pointers to these bodies, so they must be out of it before they are
    // destroyed.
    RemoveBodiesFromBroadphase();
    for (int i = 0; i < m_nBodies; ++i) m_pBodies[i].~eRigidBodyState();
    // The pool is looked up from the block itself, so the memory returns to the allocator it came
    // from.
    cMemPool::GetPool(m_pBodies)->GetAllocator()->Free(m_pBodies);
    m_pBodies = nullptr;
    m_nBodies = 0;
}

// Bodies that already have a tree node are skipped, so repeated calls don't insert a body twice.
// Without a physics instance nothing happens.
void eDynamicModel::AddBodiesToBroadphase() {
    ePhysics* physics = ePhysics::Get();
    if (!physics) return;
    for (int i = 0; i < m_nBodies; ++i)
        if (!m_pBodies[i].pTreeNode) physics->GetBroadphase().AddBody(&m_pBodies[i]);
}

void eDynamicModel::RemoveBodiesFromBroadphase() {
    ePhysics* physics = ePhysics::Get();
    if (!physics) return;
    for (int i = 0; i < m_nBodies; ++i) {
        eRigidBodyState& body = m_pBodies[i];
        if (body.pTreeNode) physics->GetBroadphase().RemoveBody(&body);
        physics->OnGeomRemoved(this);
    }
}

// Takes the model out of the broadphase and the simulation, and forgets the active controller.
// Calling it again is harmless, as bodies without a tree node are skipped and the index is then
// -1.
void eDynamicModel::LeavePhysics() {
    RemoveBodiesFromBroadphase();
    if (ePhysicsController* active = GetPhysicsController()) active->RemoveFromPhysics(this);
    // Reset last, because GetPhysicsController finds the controller through this index.
    m_nActiveController = -1;
}

void eDynamicModel::OnRemovedFromWorld() { LeavePhysics(); }

// Leaving took the bodies out whatever the flag: a collidable model brings them back.
void eDynamicModel::OnAddedToWorld() {
    if (GetGeomFlags() & GF_COLLIDABLE) AddBodiesToBroadphase();
}

// Hands a body to a controller together with the given flags. With a null controller the body
// returns to the state controller, the flags argument is ignored and the held flags are cleared.
void eDynamicModel::AttachBody(eRigidBodyState* body, ePhysicsController* controller, uint16_t flags) {
    if (!body) return;
    if (controller) {
        body->SetFlags(flags, 0);
        body->pController = controller;
    } else {
        body->pController = m_pStateController;
        body->SetFlags(0, HELD_FLAGS);
    }
    if (GetGeomFlags() & GF_COLLIDABLE) body->ClearBounds();
}

// Gives the world transform a collider should have: its transform relative to its node, carried
// into the world by that node's current pose. With no rotation, an offset of (0, 0, 1) on a node
// at (5, 0, 2) gives (5, 0, 3).
void eDynamicModel::ComputeColliderTarget(const eShape& shape, mMatrix4& out) {
    mMatrix4 node;
    GetSubToWorld(int(shape.GetNodeIndex()), node);
    out.Multiply(shape.GetLocalTransform(), node);
}

// Brings the bodies in line with the animated nodes. A body marked RBSF_FOLLOWSMODEL is placed
// directly, once; after that, bodies not held by the simulation are moved towards their node by
// the keyframed controller over the elapsed time.
void eDynamicModel::UpdateColliders(cTime elapsed) {
    const eDynamicMesh* mesh = GetMesh();
    if (!mesh) return;
    eKeyframedController* keyframed = DynamicCast<eKeyframedController>(m_pStateController);
    bool placed = false;
    // The mesh may now have a different number of colliders than there are bodies, so only the
    // pairs that exist on both sides are visited.
    const int count = std::min(m_nBodies, mesh->GetNumColliders());
    for (int i = 0; i < count; ++i) {
        eRigidBodyState& body = m_pBodies[i];
        const eShape* shape = mesh->GetCollider(i);
        if (!shape) continue;
        mMatrix4 target;
        if (body.HasFlags(RBSF_FOLLOWSMODEL)) {
            ComputeColliderTarget(*shape, target);
            if (target != body.GetTransform()) body.SetTransform(target, true);
            // The mark is used up here. Only InitializeBodies and ResetBodies set it again.
            body.SetFlags(0, RBSF_FOLLOWSMODEL);
            placed = true;
        }
        // Set ahead of the held test, so simulated bodies get it as well.
        body.SetFlags(RBSF_INWORLD, 0);
        if (body.HasFlags(HELD_FLAGS)) continue;
        ComputeColliderTarget(*shape, target);
        // The warning doesn't stop the body: it is still moved to the scaled target.
        if (IsScaled(target)) ReportScaledCollider(*shape);
        if (keyframed) keyframed->MoveTo(i, target, elapsed);
    }
    ePhysicsController* active = GetPhysicsController();
    // Done once after the loop, when all marked bodies have their new transforms. Resetting
    // earlier would work from a mix of old and new placements.
    if (placed && active) active->ResetConstraints();
}

void eDynamicModel::ReportScaledCollider(const eShape& shape) const {
    char owner[256];
    cLogWarning(
        "Collider [%s] on [%s] has a scaled collider. This is NOT allowed. Please remove all scale on "
        "nodes with colliders attached to them.",
        shape.GetShapeName().GetString(), GetOwnerName(owner, sizeof(owner), "<none>"));
}

// Marks the bodies to be placed on their nodes by the next UpdateColliders; nothing moves here.
// Velocities are kept unless the caller asks for zero.
void eDynamicModel::ResetBodies(bool zeroVelocities) {
    SetDynamicFlags(DGF_ANIMATIONPENDING, 0);
    for (int i = 0; i < m_nBodies; ++i) {
        eRigidBodyState& body = m_pBodies[i];
        body.SetFlags(RBSF_FOLLOWSMODEL, 0);
        if (!zeroVelocities) continue;
        body.vLinearVelocity = mVector3::Zero();
        body.vAngularVelocity = mVector3::Zero();
    }
    if (ePhysicsController* active = GetPhysicsController()) active->OnReset();
}

// The result points into the body array, so it is valid only until the bodies are next allocated
// or freed. Null means no mesh, no such collider or no body for it.
eRigidBodyState* eDynamicModel::FindColliderBody(const cName& name) {
    const eDynamicMesh* mesh = GetMesh();
    if (!mesh) return nullptr;
    const int i = mesh->FindCollider(name);
    return i >= 0 && i < m_nBodies ? &m_pBodies[i] : nullptr;
}

void eDynamicModel::GetColliderTransform(int i, mMatrix4& out) const {
    cASSERT(i >= 0 && i < m_nBodies);
    // The range is tested again because the assertion may be compiled out; a bad index then yields
    // the identity.
    out = i >= 0 && i < m_nBodies ? m_pBodies[i].GetTransform() : mMatrix4::Identity();
}

// Gives the height of the model's origin above its base. The active controller answers first, then
// the state controller if its offset isn't zero; otherwise the offset is measured from the shapes.
float eDynamicModel::GetBaseOffset() {
    if (!GetMesh()) return 0.0f;
    if (ePhysicsController* active = GetPhysicsController()) return active->GetBaseOffset();
    const float offset = m_pStateController ? m_pStateController->GetBaseOffset() : 0.0f;
    if (offset != 0.0f || m_nBodies == 0) return offset;
    float lowest = 0.0f;
    bool any = false;
    for (int i = 0; i < m_nBodies; ++i) {
        const eRigidBodyState& body = m_pBodies[i];
        if (!body.pShape) continue;
        float minimum = 0.0f, maximum = 0.0f;
        body.pShape->GetProjectionInterval(mVector3::UnitZ(), body.GetTransform(), minimum, maximum);
        // The first shape sets the value outright, since starting from 0 would be wrong for a
        // model whose shapes all lie above world height 0.
        lowest = any ? std::min(lowest, minimum) : minimum;
        any = true;
    }
    // With the origin at z 10 and the lowest shape point at 9.2 the offset is 0.8. If no body has
    // a shape it is 0.
    return any ? GetLocalToWorld().m_pos.z - lowest : 0.0f;
}

ePhysicsController* eDynamicModel::GetPhysicsController() {
    // An index of -1 means no active controller. The upper test covers a controller array that has
    // shrunk since the index was set.
    return m_nActiveController >= 0 && m_nActiveController < m_controllers.GetSize()
               ? m_controllers.GetAt(m_nActiveController)
               : nullptr;
}

const ePhysicsController* eDynamicModel::GetPhysicsController() const {
    return const_cast<eDynamicModel*>(this)->GetPhysicsController();
}

// Switches to the first controller that matches the type, or to none for a null type. It returns
// true if the requested state holds afterwards; false means no controller matched, and the
// previous one is out of physics all the same.
bool eDynamicModel::SetActiveController(const cType* type) {
    ePhysicsController* active = GetPhysicsController();
    if (!active && !type) return true;
    if (active && type && active->IsType(type)) return true;
    if (active) active->RemoveFromPhysics(this);
    // The old controller has left physics, whatever happens next.
    m_nActiveController = -1;
    if (!type) return true;
    for (int i = 0; i < m_controllers.GetSize(); ++i) {
        ePhysicsController* controller = m_controllers.GetAt(i);
        if (!controller || !controller->IsType(type)) continue;
        // Set before AddToPhysics, so that GetPhysicsController already returns this controller if
        // it is asked during that call.
        m_nActiveController = i;
        controller->AddToPhysics(this);
        return true;
    }
    return false;
}

void eDynamicModel::SetGeomFlags(uint32_t flagsOn, uint32_t flagsOff) {
    const bool collidable = (GetGeomFlags() & GF_COLLIDABLE) != 0;
    // A flag present in both masks counts as switched on, so the bodies are not taken out. The
    // bodies follow only a change of GF_COLLIDABLE; other flags go straight to the base class.
    if (collidable && (flagsOff & GF_COLLIDABLE) && !(flagsOn & GF_COLLIDABLE)) RemoveBodiesFromBroadphase();
    if (!collidable && (flagsOn & GF_COLLIDABLE)) AddBodiesToBroadphase();
    eDynamicGeom::SetGeomFlags(flagsOn, flagsOff);
}

// ---- Collision queries: handed to the collider's shape, in its own frame

bool eDynamicModel::RayTest(const eCollisionInfo& info, const mSegment& segment, mVector3& point,
                            mVector3& normal, float& distance) {
    // The shape comes from the collision info, not from this model's bodies, and so it is in the
    // other queries below.
    return eStaticShapeQuery::RayTest(info.pShape, info, segment, point, normal, distance);
}

bool eDynamicModel::SweepTest(const eCollisionInfo& info, const mSegment& segment, float radius,
                              mVector3& point, mVector3& normal, float& distance) {
    return eStaticShapeQuery::SweepTest(info.pShape, info, segment, radius, point, normal, distance);
}

bool eDynamicModel::SweepTriangles(const eCollisionInfo& info, int count, const mSphere* spheres,
                                   const mSegment* sweeps, eContactCollector& collector) {
    return eStaticShapeQuery::SweepTriangles(info.pShape, info, count, spheres, sweeps, collector);
}

bool eDynamicModel::CollideTriangles(const eCollisionInfo& info, int count, const mSphere* spheres,
                                     eContactCollector& collector) {
    return eStaticShapeQuery::CollideTriangles(info.pShape, info, count, spheres, collector);
}

// ---- Skins, material sets and surface sets

eSkin* eDynamicModel::GetSkin() const { return m_hSkin.Get(); }
eMaterialSet* eDynamicModel::GetMaterialSet() const { return m_hMaterialSet.Get(); }
eMaterialSet* eDynamicModel::GetTransitionMaterialSet() const { return m_hTransistionMaterialSet.Get(); }
eSurfaceSet* eDynamicModel::GetSurfaceSet() const { return m_hSurfaceSet.Get(); }

void eDynamicModel::SetSkinIndex(int skin, int materialSet, int surfaceSet, cTime transition) {
    const eDynamicModelTemplate* modelTemplate = GetModelTemplate();
    // An index out of range or a missing template becomes a null skin, which makes SetSkin clear
    // the material and surface sets too.
    const bool has = modelTemplate && skin >= 0 && skin < modelTemplate->GetNumSkins();
    SetSkin(has ? modelTemplate->GetSkin(skin) : nullptr, materialSet, surfaceSet, transition);
}

void eDynamicModel::SetSkin(eSkin* skin, int materialSet, int surfaceSet, cTime transition) {
    if (!skin) {
        m_hSkin = cHandleT<eSkin>();
        ClearTransition();
        m_hMaterialSet = cHandleT<eMaterialSet>();
        SetMaterialFlags(0);
        SetSurfaceSetIndex(-1);
        return;
    }
    // Stored first, because both calls below look up their sets through GetSkin.
    m_hSkin = skin;
    SetMaterialSetIndex(materialSet, transition);
    SetSurfaceSetIndex(surfaceSet);
}

void eDynamicModel::ClearTransition() {
    m_hTransistionMaterialSet = cHandleT<eMaterialSet>();
    m_nSkinTransitionTime = 0;
    m_nSkinTransitionLeft = 0;
}

// Chooses a material set of the current skin, at once for times under one tick and otherwise as a
// timed transition. A bad index or no skin leaves no set and no transition.
void eDynamicModel::SetMaterialSetIndex(int materialSet, cTime transition) {
    SetMaterialFlags(0);
    const eSkin* skin = GetSkin();
    if (!skin || materialSet < 0 || materialSet >= skin->GetNumMaterialSets()) {
        m_hMaterialSet = cHandleT<eMaterialSet>();
        ClearTransition();
    } else if (transition.GetTicks() < 1) {
        ClearTransition();
        m_hMaterialSet = skin->GetMaterialSet(materialSet);
    } else {
        // A running transition completes at once.
        if (m_hTransistionMaterialSet.Get()) m_hMaterialSet = m_hTransistionMaterialSet;
        ClearTransition();
        eMaterialSet* next = skin->GetMaterialSet(materialSet);
        // If the requested set is already current there is nothing to blend, and the transition
        // stays cleared.
        if (next != m_hMaterialSet.Get()) {
            m_hTransistionMaterialSet = next;
            m_nSkinTransitionTime = m_nSkinTransitionLeft = ClampTransition(transition);
        }
    }
    SetMaterialFlags(GetMaterialFlags());
    cASSERT(!m_hTransistionMaterialSet.Get() || m_nSkinTransitionTime > 0);
}

void eDynamicModel::UpdateSkinTransition(cTime elapsed) {
    if (m_nSkinTransitionLeft <= 0 || !m_hTransistionMaterialSet.Get()) return;
    // Worked out in 32 bits, so a long elapsed time can't wrap the 16-bit counter. With 100 ticks
    // left, 30 elapsed leave 70, while 100 or more finish the transition.
    const int32_t left = int32_t(m_nSkinTransitionLeft) - elapsed.GetTicks();
    if (left >= 1) {
        m_nSkinTransitionLeft = int16_t(left);
        return;
    }
    m_hMaterialSet = m_hTransistionMaterialSet;
    ClearTransition();
    // The old set is no longer in use, so the flags are gathered again without it.
    SetMaterialFlags(GetMaterialFlags());
}

// During a transition both sets count, since materials of either may be in use.
uint32_t eDynamicModel::GetMaterialFlags() const {
    return MaterialSetFlags(GetMaterialSet()) | MaterialSetFlags(GetTransitionMaterialSet());
}

void eDynamicModel::SetSurfaceSetIndex(int surfaceSet) {
    const eSkin* skin = GetSkin();
    const bool has = skin && surfaceSet >= 0 && surfaceSet < skin->GetNumSurfaceSets();
    m_hSurfaceSet = has ? skin->GetSurfaceSet(surfaceSet) : nullptr;
    ApplySurfaces();
}

// Gives each body the surface its shape's index selects in the current set, or none if there is no
// set, no shape or the index is out of range. Needed after a change of surface set or shapes.
void eDynamicModel::ApplySurfaces() {
    const eSurfaceSet* set = GetSurfaceSet();
    for (int i = 0; i < m_nBodies; ++i) {
        eRigidBodyState& body = m_pBodies[i];
        // Mesh-shaped bodies keep none: their pairs take the triangle group's surface.
        if (!body.HasFlags(RBSF_MESHSHAPE)) {
            const int index = body.pShape ? int(body.pShape->GetSurfaceIndex()) : -1;
            body.hSurface =
                set && index >= 0 && index < set->GetNumSurfaces() ? set->GetSurface(index) : nullptr;
        }
        // Done for mesh-shaped bodies as well, and before the tree node is updated so that it
        // doesn't work from old bounds.
        body.ClearBounds();
        body.UpdateTreeNode();
    }
}

int eDynamicModel::GetSkinIndex() const {
    const eDynamicModelTemplate* modelTemplate = GetModelTemplate();
    if (!modelTemplate) return -1;
    return IndexOf(GetSkin(), modelTemplate->GetNumSkins(), [&](int i) { return modelTemplate->GetSkin(i); });
}

int eDynamicModel::GetMaterialSetIndex() const {
    const eSkin* skin = GetSkin();
    if (!skin) return -1;
    // During a transition the target set is reported, so the index matches the last request and
    // not the set being left.
    const eMaterialSet* set = m_nSkinTransitionLeft >= 1 ? GetTransitionMaterialSet() : GetMaterialSet();
    return IndexOf(set, skin->GetNumMaterialSets(), [&](int i) { return skin->GetMaterialSet(i); });
}

int eDynamicModel::GetSurfaceSetIndex() const {
    const eSkin* skin = GetSkin();
    if (!skin) return -1;
    return IndexOf(GetSurfaceSet(), skin->GetNumSurfaceSets(), [&](int i) { return skin->GetSurfaceSet(i); });
}

eSurface* eDynamicModel::GetSurface(uint32_t surfaceIndex) const {
    const eSurfaceSet* set = GetSurfaceSet();
    // The comparison is unsigned, so a caller's -1 arrives as a huge index and gives null.
    return set && surfaceIndex < uint32_t(set->GetNumSurfaces()) ? set->GetSurface(int(surfaceIndex))
                                                                 : nullptr;
}

// ---- Template check

bool eDynamicModel::CheckTemplate() const {
    const eDynamicModelTemplate* modelTemplate = GetModelTemplate();
    if (!modelTemplate) {
        cLogWarning("DynamicModel has no assigned template!");
        return false;
    }
    const char* name = modelTemplate->GetName();
    const eDynamicMesh* mesh = GetMesh();
    if (!mesh) {
        cLogWarning("DynamicModel template [%s] uses an invalid mesh", name);
        return false;
    }
    if (!GetSkin()) {
        cLogWarning("DynamicModel template [%s] is attempting to use an invalid skin", name);
        return false;
    }
    return CheckMaterialSets(name, *mesh);
}

bool eDynamicModel::CheckMaterialSets(const char* name, const eDynamicMesh& mesh) const {
    const eMaterialSet* set = GetMaterialSet();
    // A handle with a value that resolves to nothing is reported as invalid, while a handle that
    // was never set gets the message below.
    if (!set && m_hMaterialSet.GetValue() != 0) {
        cLogWarning("DynamicModel template [%s] is attempting to use an invalid material set", name);
        return false;
    }
    if (!set) {
        cLogWarning("DynamicModel template [%s] uses an NULL material set.", name);
        return false;
    }
    const int needed = int(mesh.GetNumMaterials());
    // Extra materials are accepted; only too few fail. A mesh needing 4 passes with a set of 5 but
    // not with 3.
    if (set->m_materials.GetSize() < needed) {
        cLogWarning(
            "DynamicModel template [%s], with Mesh[%s] uses a material set [%s] that does not have an "
            "equal number of materials",
            name, mesh.GetName(), set->GetName());
        return false;
    }
    // No transition is the normal case and passes. A running one must meet the same count, as its
    // set becomes the current one when it ends.
    const eMaterialSet* next = GetTransitionMaterialSet();
    if (next && next->m_materials.GetSize() < needed) {
        cLogWarning(
            "DynamicModel template [%s], with Mesh[%s] uses a transition material set [%s] that does not "
            "have an equal number of materials",
            name, mesh.GetName(), next->GetName());
        return false;
    }
    return true;
}
