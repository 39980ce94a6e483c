// The dynamic model's record, initialisation, collider bodies, physics controllers, skins and
// material sets.
#include "ccore/cdynamiccast.h"
#include "eengine/edynamicmodel.h"
#include "eengine/edynamicmodeltemplate.h"
#include "eengine/ematerial.h"
#include "eengine/ephysicscontroller.h"
#include "eengine/erigidbodystate.h"
#include "eengine/eskin.h"
#include "eengine/esurfaceset.h"

// The model owns its state controller. It is deleted before FreeBodies, so the controller's
// destructor still runs with m_pBodies and m_nBodies unchanged; deleting a null controller does
// nothing.
eDynamicModel::~eDynamicModel() {
    delete m_pStateController;
    m_pStateController = nullptr;
    FreeBodies();
}

#if !defined(KG_FINAL)
void eDynamicModel::Write(cFile& file) const { eDynamicGeom::Write(file); }
#endif

bool eDynamicModel::Read(cFile& file, cMemPool* pool) { return eDynamicGeom::Read(file, pool); }

// With callBase false only the base step is skipped; the animation set-up and the pending flag
// follow in either case.
void eDynamicModel::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) eDynamicGeom::Initialize(pool, true);
    InitializeAnimation();
    SetDynamicFlags(DGF_ANIMATIONPENDING, 0);
}

void eDynamicModel::CopyFrom(const cBase* source) {
    const eDynamicModel* other = DynamicCast<eDynamicModel>(source);
    // The cast gives null when the source is of another type, and then nothing is copied; copying
    // from itself is skipped too. The assignment is qualified with the base class, so it covers
    // only the eDynamicGeom part.
    if (other && other != this) eDynamicGeom::operator=(*other);
}

void eDynamicModel::SetGeomFlags(uint32_t flagsOn, uint32_t flagsOff) {
    eDynamicGeom::SetGeomFlags(flagsOn, flagsOff);
}

bool eDynamicModel::RayTest(const eCollisionInfo&, const mSegment&, eContactCollector&) { return false; }

bool eDynamicModel::SweepTest(const eCollisionInfo&, const mSphere&, const mSegment&, eContactCollector&) {
    return false;
}

bool eDynamicModel::SweepTriangles(const eCollisionInfo&, int, const mTriangle*, const mSegment&,
                                   eContactCollector&) {
    return false;
}

bool eDynamicModel::CollideTriangles(const eCollisionInfo&, int, const mTriangle*, eContactCollector&) {
    return false;
}

eSurface* eDynamicModel::GetSurface(uint32_t) const { return nullptr; }

void eDynamicModel::OnRemovedFromWorld() {}

void eDynamicModel::AttachBody(eRigidBodyState*, ePhysicsController*, uint16_t) {}

void eDynamicModel::UpdateColliders(cTime) {}

// Raises the same pending flag as Initialize, whatever the argument.
void eDynamicModel::ResetBodies(bool) { SetDynamicFlags(DGF_ANIMATIONPENDING, 0); }

eRigidBodyState* eDynamicModel::FindColliderBody(const cName&) { return nullptr; }

// The matrix is written for any index, so the caller never reads an uninitialised one.
void eDynamicModel::GetColliderTransform(int, mMatrix4& out) const { out = mMatrix4::Identity(); }

float eDynamicModel::GetBaseOffset() { return 0.0f; }

ePhysicsController* eDynamicModel::GetPhysicsController() { return nullptr; }

const ePhysicsController* eDynamicModel::GetPhysicsController() const { return nullptr; }

// Only a request for no controller succeeds, which agrees with GetPhysicsController returning
// null.
bool eDynamicModel::SetActiveController(const cType* type) { return type == nullptr; }

// Gives -1 whatever m_hSkin holds, so use GetSkin to find out whether a skin is set.
int eDynamicModel::GetSkinIndex() const { return -1; }

void eDynamicModel::SetSkinIndex(int, int, int, cTime) {}

void eDynamicModel::SetSkin(eSkin*, int, int, cTime) {}

void eDynamicModel::SetMaterialSetIndex(int, cTime) {}

void eDynamicModel::SetSurfaceSetIndex(int) {}

int eDynamicModel::GetMaterialSetIndex() const { return -1; }

int eDynamicModel::GetSurfaceSetIndex() const { return -1; }

uint32_t eDynamicModel::GetMaterialFlags() const { return 0; }

// Follows GetMesh, which returns null in this class and so makes the check false.
bool eDynamicModel::CheckTemplate() const { return GetMesh() != nullptr; }

void eDynamicModel::UpdateSkinTransition(cTime) {}

// This getter and the three after it resolve their handle on each call and cache nothing.
eSkin* eDynamicModel::GetSkin() const { return m_hSkin.Get(); }

eMaterialSet* eDynamicModel::GetMaterialSet() const { return m_hMaterialSet.Get(); }

eMaterialSet* eDynamicModel::GetTransitionMaterialSet() const { return m_hTransistionMaterialSet.Get(); }

eSurfaceSet* eDynamicModel::GetSurfaceSet() const { return m_hSurfaceSet.Get(); }

void eDynamicModel::AllocateBodies(int) {}

// Pointer and count are cleared together, because ModelBodies hands both out as a pair and a count
// left above 0 would send callers into a null array. Nothing is deleted, since AllocateBodies
// allocates nothing.
void eDynamicModel::FreeBodies() {
    m_pBodies = nullptr;
    m_nBodies = 0;
}
