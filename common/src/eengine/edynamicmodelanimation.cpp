// The dynamic model's type, animation stack and channels, overrides, look-ats and node matrices.
#include "ccore/cclass.h"
#include "eengine/edynamicmesh.h"
#include "eengine/edynamicmodel.h"
#include "eengine/edynamicmodeltemplate.h"
#include "eengine/ekeyframedcontroller.h"

cCLASS_TYPE(eDynamicModel, "Dynamic Model", 45, eDynamicGeom);

namespace {

// Matches the hook's signature. A null model yields a null array and a count of 0, so a caller
// that loops over the count does nothing.
eRigidBodyState* ModelBodies(eDynamicModel* model, int32_t& count) {
    count = model ? model->GetNumBodies() : 0;
    return model ? model->GetBodies() : nullptr;
}

}  // namespace

// Hands over a plain function pointer, so nothing is owned and a repeated call just installs the
// same function again.
void eDynamicModel::InstallPhysicsHooks() { eKeyframedController::SetModelBodiesHook(&ModelBodies); }

eDynamicModel::eDynamicModel(cBase* owner) : eDynamicGeom(owner), m_controllers(this) {}

eDynamicModelTemplate* eDynamicModel::GetModelTemplate() const {
    // The cast is unchecked: a template attached to this model must really be an
    // eDynamicModelTemplate. A null template stays null.
    return static_cast<eDynamicModelTemplate*>(GetTemplate());
}

eDynamicMesh* eDynamicModel::GetMesh() const { return nullptr; }

bool eDynamicModel::FitsMesh(const eDynamicMesh&) { return true; }

eDynamicMesh* eDynamicModel::InitializeAnimation() { return nullptr; }

cTime eDynamicModel::PlayAnimation(cHandleT<eAnimation>, cTime) { return cTime(-1); }

void eDynamicModel::StopAllAnimations() {}

eAnimationEntry* eDynamicModel::GetTopAnimation() { return nullptr; }

cTime eDynamicModel::PlayPartialAnimation(cHandleT<eAnimation>, int, cTime) { return cTime(-1); }

void eDynamicModel::StopPartialAnimation(int) {}

void eDynamicModel::ReleasePartialAnimation(int) {}

ePartialChannel* eDynamicModel::GetAnimationChannel(int) { return nullptr; }

// Both outputs are always written, so a caller can apply them without initialising them first;
// zero and identity together mean no movement.
void eDynamicModel::GetRootMotion(cTime, int, mVector3& translation, mQuat& rotation) const {
    translation = mVector3::Zero();
    rotation = mQuat::Identity();
}

void eDynamicModel::Update(float) {}

int eDynamicModel::FindSubIndex(const char*, int) const { return -1; }

// The index is ignored, so each sub-object gets the model's own transform, including the -1 that
// FindSubIndex returns.
void eDynamicModel::GetSubToWorld(int, mMatrix4& out) { out = GetLocalToWorld(); }

void eDynamicModel::BindPose() {}

void eDynamicModel::Animate(cTime) {}
