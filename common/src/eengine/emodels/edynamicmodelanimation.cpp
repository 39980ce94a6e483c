// The dynamic model's type, animation stack and channels, overrides, look-ats and node matrices.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cfixedstring.h"
#include "ccore/clog.h"
#include "ccore/cnumeric.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilescope.h"
#include "eengine/emodels/edynamicfluid.h"
#include "eengine/emodels/edynamicmesh.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/emodels/edynamicmodeltemplate.h"
#include "eengine/ephysics/ekeyframedcontroller.h"
#include "eengine/ephysics/esimulatedcontroller.h"
#include "mmath/mmatrix3.h"
#include "mmath/mscalar.h"

cCLASS_TYPE(eDynamicModel, "Dynamic Model", 45, eDynamicGeom);

namespace {

// Weight gained per tick, so a blend from 0 to 1 takes BLEND_TICKS.
constexpr float BLEND_RATE = 1.0f / float(eDynamicModel::BLEND_TICKS);
// Blends that end within this of 0 or 1 end there: summed steps would otherwise miss by a rounding.
constexpr float BLEND_SNAP = 0.00001f;

// The weight after elapsed ticks at rate (+-BLEND_RATE or 0), at most 1.
float BlendWeight(float weight, cTime elapsed, float rate) {
    const float next = std::min(1.0f, float(elapsed.GetTicks()) * rate + weight);
    if (next > 1.0f - BLEND_SNAP) return 1.0f;
    // A falling weight near zero becomes exactly 0, and one already below zero stays negative, so
    // callers test for a finished fade with <= 0.
    if (rate < 0.0f && next < BLEND_SNAP) return std::min(next, 0.0f);
    return next;
}

eRigidBodyState* ModelBodies(eDynamicModel* model, int32_t& count) {
    count = model ? model->GetNumBodies() : 0;
    return model ? model->GetBodies() : nullptr;
}

// The name for messages: the handle's object name, "NULL" for none.
const char* AnimationName(const cHandleT<eAnimation>& animation) {
    return animation.Get() ? animation.GetName() : "NULL";
}

// The elapsed ticks of an update step; negative and non-finite steps count as 0.
cTime StepTicks(float timeStep) {
    // Written as a negated test so that NaN, which fails each comparison, also gives 0.
    if (!(timeStep > 0.0f)) return cTime(0);
    // The cap keeps the cast within int32 range, infinity included. Fractions of a tick are
    // dropped.
    return cTime(timeStep >= 2.0e9f ? int32_t(2000000000) : int32_t(timeStep));
}

// start clamped to [0, length].
cTime ClampTime(cTime start, cTime length) {
    // The upper bound is raised to at least 0, because std::clamp needs its bounds in order.
    return cTime(std::clamp(start.GetTicks(), 0, std::max(length.GetTicks(), 0)));
}

// Moves entries [0, last) one place down; entry last is overwritten.
void ShiftDown(eAnimationEntry* entries, int last) {
    // Runs from the end so that each entry is copied before it is overwritten. Entry 0 is left as
    // a duplicate, which the callers reset and fill.
    for (int i = last; i > 0; --i) entries[i] = entries[i - 1];
}

// The time of a looping cycle that continues the phase of entry over a new length.
cTime MatchPhase(const eAnimationEntry& entry, cTime length) {
    const eAnimation* previous = entry.m_hAnimation.Get();
    const int64_t previousLength = previous ? previous->GetLength().GetTicks() : 0;
    if (previousLength <= 0) return cTime(0);
    // At 50 of 200 ticks, a new length of 400 starts at 100. The product is taken in 64 bits
    // because two tick counts can overflow 32.
    return cTime(int32_t(int64_t(length.GetTicks()) * int64_t(entry.m_nTime) / previousLength));
}

// One update of an entry's playback time: a non-looping animation at its end is marked finished.
void AdvanceTime(eAnimationEntry& entry, const eAnimation& animation, cTime elapsed) {
    // The test looks at the time before this step, so the update that first reaches the end does
    // not mark the animation finished; the following one does.
    if (!animation.m_bLooping && entry.GetTime().GetTicks() == animation.GetLength().GetTicks())
        entry.m_bFinished = 1;
    const int64_t next = int64_t(entry.m_nTime) + elapsed.GetTicks();
    const bool finished = entry.m_bFinished;
    // The sum is capped to the 32-bit range before wrapping. The finished flag is saved before
    // SetTime and put back after it, so changing the time cannot lose it.
    entry.SetTime(animation.WrapTime(cTime(int32_t(std::min<int64_t>(next, 0x7FFFFFFF)))));
    entry.m_bFinished = finished;
}

// Parts of the pose whose flag is not set keep their animated value.
void BlendPose(eNodePose& pose, const eNodeOverride& over, float weight) {
    if (over.m_nFlags & eNodeOverride::NOF_ROTATION) {
        mQuat blended;
        blended.Slerp(pose.rotation, over.m_rotation, weight);
        pose.rotation = blended;
    }
    if (over.m_nFlags & eNodeOverride::NOF_TRANSLATION) pose.translation.Lerp(over.m_translation, weight);
    if (over.m_nFlags & eNodeOverride::NOF_SCALE) pose.scale.Lerp(over.m_scale, weight);
}

void ReplacePose(eNodePose& pose, const eNodeOverride& over) {
    if (over.m_nFlags & eNodeOverride::NOF_ROTATION) pose.rotation = over.m_rotation;
    if (over.m_nFlags & eNodeOverride::NOF_TRANSLATION) pose.translation = over.m_translation;
    if (over.m_nFlags & eNodeOverride::NOF_SCALE) pose.scale = over.m_scale;
}

mMatrix4 PoseMatrix(const eNodePose& pose) {
    // Scale is left out on purpose: ComposeNodes applies it separately, after any look-at has
    // replaced the rotation.
    mMatrix4 local;
    local.SetFromQuat(pose.rotation);
    local.m_pos = pose.translation;
    return local;
}

// Into [-180, 180] whatever the angle.
float WrapDegrees(float a) {
    if (!(a == a)) return 0.0f;
    // fmod leaves a value between -360 and 360, so one correction is enough: 270 becomes -90, and
    // -190 becomes 170.
    a = std::fmod(a, 360.0f);
    if (a > 180.0f) a -= 360.0f;
    if (a < -180.0f) a += 360.0f;
    return a;
}

// The next active look-at from index i on; count when none.
int NextActiveLookAt(const cArray<eLookAtState>& lookAts, int i) {
    while (i < lookAts.GetSize() && !lookAts[i].IsActive()) ++i;
    return i;
}

}  // namespace

namespace {

eRigidBodyState* FindModelColliderBody(eDynamicModel* model, const cName& name) {
    return model ? model->FindColliderBody(name) : nullptr;
}

const char* MeshName(const eDynamicModel* model) {
    const eDynamicModelTemplate* modelTemplate = model ? model->GetModelTemplate() : nullptr;
    return modelTemplate && modelTemplate->m_hMesh.Get() ? modelTemplate->m_hMesh.GetName() : nullptr;
}

void AttachModelBody(eDynamicModel* model, eRigidBodyState* body, ePhysicsController* controller,
                     uint16_t flags) {
    if (model) model->AttachBody(body, controller, flags);
}

eFluidVolume* DynamicFluidVolume(eGeom* geom) {
    const eDynamicFluid* fluid = eDynamicFluid::FromGeom(geom);
    return fluid ? fluid->GetFluidVolume() : nullptr;
}

bool IsDynamicMesh(const cObject* mesh) { return mesh && mesh->IsA(eDynamicMesh::Type()); }

const eShape* FindMeshCollider(const cObject* mesh, const cName& name) {
    const eDynamicMesh* dynamic = IsDynamicMesh(mesh) ? static_cast<const eDynamicMesh*>(mesh) : nullptr;
    const int index = dynamic ? dynamic->FindCollider(name) : -1;
    return index >= 0 ? dynamic->GetCollider(index) : nullptr;
}

}  // namespace

// Hands the physics controllers the free functions above, through which they reach models, meshes
// and fluids. These must cope with null, since they stand between the two sides.
void eDynamicModel::InstallPhysicsHooks() {
    eKeyframedController::SetModelBodiesHook(&ModelBodies);
    eSimulatedController::SetModelHooks({&FindModelColliderBody, &MeshName, &AttachModelBody,
                                         &DynamicFluidVolume, &IsDynamicMesh, &FindMeshCollider});
}

eDynamicModel::eDynamicModel(cBase* owner) : eDynamicGeom(owner), m_controllers(this) {}

eDynamicModelTemplate* eDynamicModel::GetModelTemplate() const {
    return DynamicCast<eDynamicModelTemplate>(GetTemplate());
}

// MAX_NODES is also the size of the pose buffer in Animate, so a mesh with more nodes must be
// refused. The skinned nodes have to be a run inside the node list.
bool eDynamicModel::FitsMesh(const eDynamicMesh& mesh) {
    const int nodes = mesh.GetNumNodes();
    const int binds = mesh.GetNumBindMatrices();
    return nodes >= 1 && nodes <= MAX_NODES && binds <= MAX_NODES &&
           mesh.GetNumMaterials() <= uint32_t(MAX_SURFACES) && mesh.GetFirstSkinNode() >= 0 &&
           mesh.GetFirstSkinNode() + binds <= nodes;
}

eDynamicMesh* eDynamicModel::GetMesh() const {
    const eDynamicModelTemplate* modelTemplate = GetModelTemplate();
    eDynamicMesh* mesh = modelTemplate ? modelTemplate->GetMesh() : nullptr;
    if (!mesh || mesh->IsPlaceholder() || !FitsMesh(*mesh)) return nullptr;
    // The arrays were sized for another mesh (the template changed since Initialize).
    if (m_nodeToWorld.GetSize() != mesh->GetNumNodes()) return nullptr;
    return mesh;
}

// Without an owner it returns none and leaves buffer untouched. With KG_FINAL defined, an owned
// model gives an empty string, so messages show no name.
const char* eDynamicModel::GetOwnerName(char* buffer, int size, const char* none) const {
    if (!GetOwner()) return none;
#if !defined(KG_FINAL)
    GetOwner()->GetName(buffer, size);
#else
    if (size > 0) buffer[0] = '\0';
#endif
    return buffer;
}

// Sizes the per-model arrays to the template's mesh and resets their state. With no usable mesh
// the arrays become empty, which the play functions take as the sign to refuse.
eDynamicMesh* eDynamicModel::InitializeAnimation() {
    const eDynamicModelTemplate* modelTemplate = GetModelTemplate();
    eDynamicMesh* mesh = modelTemplate ? modelTemplate->GetMesh() : nullptr;
    if (mesh && mesh->IsPlaceholder()) mesh = nullptr;
    if (mesh && !FitsMesh(*mesh)) {
        cLogWarning("Mesh [%s] does not fit a dynamic model.", modelTemplate->m_hMesh.GetName());
        mesh = nullptr;
    }
    const int nodes = mesh ? mesh->GetNumNodes() : 0;
    // Must be sized before BindPose, which takes its node count from this array.
    m_nodeToWorld.SetSize(nodes, mMatrix4::Identity());
    m_animations.SetSize(mesh ? MAX_ANIMATIONS : 0, eAnimationEntry());
    m_partialChannels.SetSize(
        mesh ? int(std::min<uint32_t>(modelTemplate->GetNumPartialChannels(), 0xFFFF)) : 0,
        ePartialChannel());
    m_lookAts.SetSize(mesh ? mesh->GetNumLookAts() : 0, eLookAtState());
    m_nodeOverrides.SetSize(mesh ? modelTemplate->GetNumOverrideNodes() : 0, eNodeOverride());
    m_morphWeights = eMorphWeights();
    m_morphWeights.m_nSize =
        mesh ? std::clamp(int(mesh->GetMorphChannels()), 0, eMorphWeights::MAX_CHANNELS) : 0;
    m_nAnimations = 0;
    if (!mesh) return nullptr;
    BindPose();
    // Comes after BindPose, which clears the pending flag; this call sets it again so that the
    // first Update does its work.
    StopAllAnimations();
    for (int i = 0; i < m_partialChannels.GetSize(); ++i) m_partialChannels[i].Reset();
    for (int i = 0; i < m_lookAts.GetSize(); ++i) m_lookAts[i].Reset();
    for (int i = 0; i < m_nodeOverrides.GetSize(); ++i) m_nodeOverrides[i].Reset();
    return mesh;
}

// Puts the animation on top of the stack, at index 0, and returns its length, or -1 when refused.
// Older animations stay beneath and keep playing until the new one has blended in.
cTime eDynamicModel::PlayAnimation(cHandleT<eAnimation> animation, cTime start) {
    const eAnimation* anim = animation.Get();
    if (!anim) return cTime(-1);
    char owner[64];
    if (anim->m_bPartialBody) {
        cFixedString message;
        message.Format("[%s] attempting to play partial body animation[%s] as full body animation.",
                       GetOwnerName(owner, sizeof(owner), "NULL"), AnimationName(animation));
        cREPORT(message.c_str());
        return cTime(-1);
    }
    if (m_animations.GetSize() == 0) {
        cFixedString message;
        message.Format("Attempting to play animation[%s]  on [%s].  Invalid model template.",
                       AnimationName(animation), GetOwnerName(owner, sizeof(owner), "NULL"));
        cREPORT(message.c_str());
        return cTime(-1);
    }
    SetDynamicFlags(DGF_ANIMATIONPENDING, 0);
    // The count stops at MAX_ANIMATIONS, so on a full stack the shift overwrites the oldest entry.
    m_nAnimations = int8_t(std::min(m_nAnimations + 1, MAX_ANIMATIONS));
    eAnimationEntry* entries = &m_animations[0];
    ShiftDown(entries, m_nAnimations - 1);
    entries[0].Reset();
    entries[0].m_hAnimation = animation;
    entries[0].SetTime(ClampTime(start, anim->GetLength()));
    const eAnimation* previous = m_nAnimations >= 2 ? entries[1].m_hAnimation.Get() : nullptr;
    // Between two looping animations the phase carries over and replaces the requested start, so a
    // walk cycle, say, does not jump. A negative start skips this and begins at 0 through
    // ClampTime.
    if (start.GetTicks() >= 0 && previous && anim->m_bLooping && previous->m_bLooping)
        entries[0].SetTime(MatchPhase(entries[1], anim->GetLength()));
    return anim->GetLength();
}

void eDynamicModel::StopAllAnimations() {
    if (m_animations.GetSize() == 0) return;
    for (int i = 0; i < m_animations.GetSize(); ++i) m_animations[i].Reset();
    m_nAnimations = 0;
    // The pending flag makes the next Update run, and with an empty stack that leads to the bind
    // pose.
    SetDynamicFlags(DGF_ANIMATIONPENDING, 0);
}

eAnimationEntry* eDynamicModel::GetTopAnimation() {
    return m_animations.GetSize() && m_nAnimations > 0 ? &m_animations[0] : nullptr;
}

cTime eDynamicModel::PlayPartialAnimation(cHandleT<eAnimation> animation, int channel, cTime start) {
    const eAnimation* anim = animation.Get();
    if (!anim || channel < 0 || channel >= m_partialChannels.GetSize()) return cTime(-1);
    if (!anim->m_bPartialBody) {
        char owner[64];
        cFixedString message;
        message.Format("[%s] attempting to play full body animation[%s] as partial body animation.",
                       GetOwnerName(owner, sizeof(owner), "NULL"), AnimationName(animation));
        cREPORT(message.c_str());
        return cTime(-1);
    }
    SetDynamicFlags(DGF_ANIMATIONPENDING, 0);
    ePartialChannel& slot = m_partialChannels[channel];
    slot.m_bActive = true;
    eAnimationEntry* entries = slot.m_entries;
    // An entry still at weight 0 has not been seen, so it is simply replaced. Otherwise the
    // entries move down and the oldest slot is raised to full weight as the base for the others.
    if (entries[0].m_fWeight > 0.0f) {
        ShiftDown(entries, 3);
        entries[3].m_fWeight = 1.0f;
    }
    entries[0].Reset();
    entries[0].m_hAnimation = animation;
    entries[0].SetTime(ClampTime(start, anim->GetLength()));
    if (start.GetTicks() >= 0 && entries[1].m_hAnimation.Get() && anim->m_bLooping)
        entries[0].SetTime(MatchPhase(entries[1], anim->GetLength()));
    return anim->GetLength();
}

// Ends the channel at once, without a fade.
void eDynamicModel::StopPartialAnimation(int channel) {
    if (channel >= 0 && channel < m_partialChannels.GetSize()) m_partialChannels[channel].Reset();
}

// Leaves the entries in place; SampleChannel then lowers their weights and resets them once they
// reach zero.
void eDynamicModel::ReleasePartialAnimation(int channel) {
    if (channel >= 0 && channel < m_partialChannels.GetSize()) m_partialChannels[channel].m_bActive = false;
}

// Gives null unless the channel's newest slot has a loaded animation, so callers need not test the
// handle.
ePartialChannel* eDynamicModel::GetAnimationChannel(int channel) {
    if (channel < 0 || channel >= m_partialChannels.GetSize()) return nullptr;
    ePartialChannel& slot = m_partialChannels[channel];
    return slot.m_entries[0].m_hAnimation.Get() ? &slot : nullptr;
}

// Works out how a node would move over the elapsed time, without advancing anything. It follows
// SampleStack's order and weights from the oldest entry to the newest, keeping the depth in a
// local because the stack itself must not change here.
void eDynamicModel::GetRootMotion(cTime elapsed, int node, mVector3& translation, mQuat& rotation) const {
    translation = mVector3::Zero();
    rotation = mQuat::Identity();
    int depth = m_animations.GetSize() ? m_nAnimations : 0;
    for (int e = depth - 1; e >= 0; --e) {
        const eAnimationEntry& entry = m_animations[e];
        const eAnimation* anim = entry.m_hAnimation.Get();
        if (!anim) {
            // An unloaded entry ends the stack at this point, and the next newer one becomes the
            // base at weight 1.
            depth = e;
            continue;
        }
        if (node < 0 || node >= anim->GetNumNodes()) continue;
        const float rate = e == 0 ? BLEND_RATE : 0.0f;
        const float weight = e == depth - 1 ? 1.0f : BlendWeight(entry.m_fWeight, elapsed, rate);
        cTime end = entry.GetTime();
        end += elapsed.GetTicks();
        anim->GetNodeDelta(node, entry.GetTime(), end, weight, translation, rotation);
    }
}

void eDynamicModel::Update(float timeStep) {
    static cProfileGroup s_profile("DynamicModel_Update");
    cProfileScope scope(&s_profile);
    const cTime elapsed = StepTicks(timeStep);
    // Placed before the pending test, so a skin transition goes on while the model's animation
    // rests.
    UpdateSkinTransition(elapsed);
    if (!(GetDynamicFlags() & DGF_ANIMATIONPENDING)) return;
    eDynamicMesh* mesh = GetMesh();
    // A model with children continues even without a usable mesh, because the children must still
    // be marked dirty below.
    if ((!mesh || !CheckTemplate()) && !GetFirstChild()) {
        SetDynamicFlags(0, DGF_ANIMATIONPENDING);
        return;
    }
    if (mesh) {
        // Partial channels, overrides and look-ats are handled inside Animate, so with an empty
        // stack they have no effect and the bind pose shows.
        if (m_nAnimations > 0)
            Animate(elapsed);
        else
            BindPose();
        // Has to follow the pose work, which brings the node matrices up to date.
        UpdateColliders(elapsed);
    } else {
        SetDynamicFlags(0, DGF_ANIMATIONPENDING);
    }
    if (GetFirstChild()) MarkChildrenDirty();
}

int eDynamicModel::FindSubIndex(const char* name, int start) const {
    const eDynamicModelTemplate* modelTemplate = GetModelTemplate();
    const eDynamicMesh* mesh = modelTemplate ? modelTemplate->GetMesh() : nullptr;
    return mesh && name ? mesh->FindNode(cName(name), start) : -1;
}

// A negative index means the model itself. An index beyond the nodes asserts and falls back to the
// same matrix.
void eDynamicModel::GetSubToWorld(int subIndex, mMatrix4& out) {
    if (subIndex < 0) {
        out = GetLocalToWorld();
        return;
    }
    const bool inside = subIndex < m_nodeToWorld.GetSize();
    cASSERTMSG(inside, "node index beyond the model's nodes");
    out = inside ? m_nodeToWorld[subIndex] : GetLocalToWorld();
}

// Places the nodes from the mesh's own local matrices. One ascending pass is enough because
// parents precede their children, so a parent's world matrix is ready when it is needed.
void eDynamicModel::BindPose() {
    m_morphWeights.m_nMask = 0;
    const eDynamicModelTemplate* modelTemplate = GetModelTemplate();
    const eDynamicMesh* mesh = modelTemplate ? modelTemplate->GetMesh() : nullptr;
    const int nodes = m_nodeToWorld.GetSize();
    // Node 0 takes the model's world matrix; its local matrix in the mesh is not used.
    if (nodes > 0) m_nodeToWorld[0] = GetLocalToWorld();
    for (int i = 1; mesh && i < nodes && i < mesh->GetNumNodes(); ++i) {
        const eMeshNode& node = mesh->GetNode(i);
        m_nodeToWorld[i].Multiply(node.m_local, m_nodeToWorld[node.m_nParent]);
    }
    // The bind pose does not change by itself, so the model can rest until something sets the flag
    // again.
    SetDynamicFlags(0, DGF_ANIMATIONPENDING);
}

bool eDynamicModel::MatchesNodes(const eAnimation& animation) const {
    if (animation.GetNumNodes() == m_nodeToWorld.GetSize()) return true;
    const eDynamicModelTemplate* modelTemplate = GetModelTemplate();
    cLogWarning("Model/Mesh [%s] and animation [%s] have different number of nodes!",
                modelTemplate ? modelTemplate->m_hMesh.GetName() : "<none>", animation.GetName());
    return false;
}

// Blends the stack into poses from the oldest entry to the newest, each laid over the result so
// far. On the way it advances times and weights and shortens the stack. Returns false when no
// entry could be sampled.
bool eDynamicModel::SampleStack(cTime elapsed, eNodePose* poses, bool& keepAnimating, bool& scaleUsed) {
    const int nodes = m_nodeToWorld.GetSize();
    bool anyValid = false;
    for (int e = m_nAnimations - 1; e >= 0; --e) {
        eAnimationEntry& entry = m_animations[e];
        const eAnimation* anim = entry.m_hAnimation.Get();
        if (!anim) {
            // Cuts the stack at the unloaded entry. With three entries and index 1 missing the
            // count becomes 1, so entry 0 is the base when the loop reaches it.
            m_nAnimations = int8_t(e);
            continue;
        }
        if (m_nAnimations > 1) keepAnimating = true;
        if (!MatchesNodes(*anim)) continue;
        if (e == m_nAnimations - 1) {
            // The oldest entry has nothing beneath it to blend with, so it counts in full.
            entry.m_fWeight = 1.0f;
        } else {
            // The newest entry alone gains weight; those between keep the weight they had when
            // they were covered.
            const float rate = e == 0 ? BLEND_RATE : 0.0f;
            entry.m_fWeight = BlendWeight(entry.m_fWeight, elapsed, rate);
        }
        // A full weight hides what lies beneath, so older entries are dropped: when entry 0 of
        // three reaches 1 the count becomes 1. Below full weight the blend needs further updates.
        if (entry.m_fWeight >= 1.0f)
            m_nAnimations = int8_t(e + 1);
        else
            keepAnimating = true;
        anyValid = true;
        // A looping animation with a single frame does not change, so it alone does not keep the
        // model updating once its time has reached the end.
        if ((anim->m_bLooping && anim->GetNumFrames() > 1) ||
            entry.GetTime().GetTicks() < anim->GetLength().GetTicks())
            keepAnimating = true;
        AdvanceTime(entry, *anim, elapsed);
        anim->Sample(entry.GetTime(), entry.m_fWeight, poses, nodes, &m_morphWeights, false);
        scaleUsed = scaleUsed || anim->m_bScale;
    }
    return anyValid;
}

// Lays one partial channel over the poses the stack produced, from its oldest slot to its newest.
// An active channel's entries gain weight and a released channel's lose it at the same rate.
void eDynamicModel::SampleChannel(ePartialChannel& channel, cTime elapsed, eNodePose* poses,
                                  bool& scaleUsed) {
    const int nodes = m_nodeToWorld.GetSize();
    const float rate = channel.m_bActive ? BLEND_RATE : -BLEND_RATE;
    for (int i = 3; i >= 0; --i) {
        eAnimationEntry& entry = channel.m_entries[i];
        const eAnimation* anim = entry.m_hAnimation.Get();
        if (!anim || !MatchesNodes(*anim)) continue;
        entry.m_fWeight = BlendWeight(entry.m_fWeight, elapsed, rate);
        // A step of zero ticks must not count as a fade, or an animation just started at weight 0
        // would be thrown away before it was seen.
        const bool faded = elapsed.GetTicks() != 0 && entry.m_fWeight <= 0.0f;
        // An entry is also dropped once the next newer one has full weight. Slots run downwards,
        // so that weight is the one left by the previous update.
        if (faded || (i != 0 && channel.m_entries[i - 1].m_fWeight == 1.0f)) {
            entry.Reset();
            continue;
        }
        AdvanceTime(entry, *anim, elapsed);
        anim->Sample(entry.GetTime(), entry.m_fWeight * entry.m_fScale, poses, nodes, &m_morphWeights, true);
        scaleUsed = scaleUsed || anim->m_bScale;
    }
}

void eDynamicModel::ApplyOverrides(eNodePose* poses) const {
    const eDynamicModelTemplate* modelTemplate = GetModelTemplate();
    // The override array was sized at initialization, so the smaller of the two counts keeps both
    // index ranges valid.
    const int count = std::min(m_nodeOverrides.GetSize(), modelTemplate->GetNumOverrideNodes());
    for (int j = 0; j < count; ++j) {
        const eNodeOverride& over = m_nodeOverrides[j];
        const int node = modelTemplate->GetOverrideNode(j);
        // Node 0 is left out because ComposeNodes places it from the model's own matrix.
        if (node <= 0 || node >= m_nodeToWorld.GetSize() || over.m_nFlags == 0) continue;
        if (over.m_fWeight < 1.0f)
            BlendPose(poses[node], over, over.m_fWeight);
        else
            ReplacePose(poses[node], over);
    }
}

// Works out the heading and pitch the look-at wants, applies the template's limits and moves the
// stored angles towards the result. ApplyLookAt then reads those angles.
void eDynamicModel::AimLookAt(int index, const mMatrix4& parent, bool scaleUsed) {
    const eDynamicModelTemplate* modelTemplate = GetModelTemplate();
    const eMeshLookAt& definition = modelTemplate->GetMesh()->GetLookAt(index);
    const eDynamicModelLookAtTemplate* limits =
        index < modelTemplate->GetNumLookAts() ? modelTemplate->GetLookAt(index) : nullptr;
    eLookAtState& state = m_lookAts[index];
    // The target holds the angles directly unless LF_POINT is set, in which case it is a point to
    // be turned into angles.
    float heading = state.m_target.x;
    float pitch = state.m_target.y;
    if (state.m_nFlags & eLookAtState::LF_POINT) {
        mMatrix4 frame;
        // The look-at's reference frame is taken into the world through the parent node, and its
        // inverse brings the target point into that frame.
        frame.Multiply(definition.m_reference, parent);
        mMatrix4 inverse;
        // With scale in the parent chain the matrix is no longer a pure rotation and translation,
        // so the affine inverse is needed.
        if (scaleUsed)
            inverse.SetInverseAffine(frame);
        else
            inverse.SetInverse(frame);
        mVector3 direction;
        direction.Transform(state.m_target, inverse);
        if (direction.Normalize() > 0.0f) direction.GetHeadingPitch(heading, pitch);
    }
    // An empty template entry sets no limits and no smoothing.
    float keep = 0.0f;
    if (limits) {
        heading = limits->m_bLimitHeading ? ClampAngle(heading, limits->m_fMinHeading, limits->m_fMaxHeading)
                                          : WrapDegrees(heading);
        // The minimum is applied last, so it wins if the two limits cross.
        pitch = std::max(std::min(pitch, limits->m_fMaxPitch), limits->m_fMinPitch);
        keep = limits->m_fSmoothing;
    } else {
        heading = WrapDegrees(heading);
    }
    // The stored heading is wrapped before and after the step, so it stays within [-180, 180]
    // however long the look-at runs.
    state.m_fHeading = WrapDegrees(WrapDegrees(state.m_fHeading) +
                                   (1.0f - keep) * mHeadingDelta(WrapDegrees(state.m_fHeading), heading));
    // keep is the share of the old angle retained per update: with 0.75, a pitch of 10 moving
    // towards 50 becomes 20.
    state.m_fPitch = keep * state.m_fPitch + (1.0f - keep) * pitch;
}

// Replaces the node's animated rotation with the aimed one, or mixes the two while the look-at
// fades in or out. Expects AimLookAt to have set the angles for this update.
void eDynamicModel::ApplyLookAt(int index, cTime elapsed, const mQuat& animated, mMatrix4& local) {
    const eMeshLookAt& definition = GetModelTemplate()->GetMesh()->GetLookAt(index);
    eLookAtState& state = m_lookAts[index];
    // Switching a look-at off runs the same blend backwards, so a half-finished fade turns round
    // where it stands.
    const int32_t step = (state.m_nFlags & eLookAtState::LF_ON) ? elapsed.GetTicks() : -elapsed.GetTicks();
    // Added in 32 bits and capped before it goes back into the 16-bit field.
    const int32_t blend = std::min<int32_t>(int32_t(state.m_nBlend) + step, eLookAtState::BLEND_TICKS);
    local.m_pos = definition.m_reference.m_pos;
    // The fade-out is over: the look-at turns inactive, local keeps its animated rotation, and
    // NextActiveLookAt passes it by from the next update on.
    if (blend < 0) {
        state.m_nFlags = uint16_t(state.m_nFlags & ~eLookAtState::LF_ACTIVE);
        state.m_nBlend = 0;
        return;
    }
    state.m_nBlend = int16_t(blend);
    mMatrix4 basis(mVector3::Zero(),
                   mMatrix3(definition.m_basis[0], definition.m_basis[1], definition.m_basis[2]));
    mMatrix4 turn(mVector3::Zero(), mMatrix3());
    turn.SetHeadingPitch(state.m_fHeading, state.m_fPitch);
    mMatrix4 reference = definition.m_reference;
    // The positions are zeroed so that the products below hold rotation alone; the node's position
    // was already set above.
    reference.m_pos = mVector3::Zero();
    mMatrix4 rotation;
    rotation.Multiply(basis, turn);
    rotation.Multiply(rotation, reference);
    // At full blend the animated rotation has no share, so the matrix is copied without going
    // through quaternions.
    if (blend >= eLookAtState::BLEND_TICKS) {
        static_cast<mMatrix3&>(local) = rotation;
        return;
    }
    mQuat target;
    rotation.GetQuat(target);
    mQuat blended;
    // The share grows linearly with the blend: at half of BLEND_TICKS the two rotations count
    // equally.
    blended.Slerp(animated, target, float(blend) / float(eLookAtState::BLEND_TICKS));
    local.SetFromQuat(blended);
}

// Turns the local poses into world matrices in ascending node order, putting in the look-ats on
// the way. Because a parent comes before its children, a turned node carries its whole subtree
// with it.
void eDynamicModel::ComposeNodes(cTime elapsed, const eNodePose* poses, bool scaleUsed) {
    const eDynamicMesh* mesh = GetModelTemplate()->GetMesh();
    const int nodes = m_nodeToWorld.GetSize();
    m_nodeToWorld[0] = GetLocalToWorld();
    // Of the root's pose just the scale is used here; its place and rotation come from the model.
    if (scaleUsed) m_nodeToWorld[0].ScaleRows(poses[0].scale);
    const int lookAts = std::min(m_lookAts.GetSize(), mesh->GetNumLookAts());
    int next = NextActiveLookAt(m_lookAts, 0);
    for (int k = 1; k < nodes; ++k) {
        const int parent = mesh->GetNode(k).m_nParent;
        mMatrix4 local = PoseMatrix(poses[k]);
        // Look-ats are matched in list order against ascending nodes; one that is out of order
        // ends the look-ats of this update.
        if (next < lookAts && int(mesh->GetLookAt(next).m_nNode) < k) next = lookAts;
        if (next < lookAts && int(mesh->GetLookAt(next).m_nNode) == k) {
            // The parent's world matrix is already final for this update, so the aim follows the
            // animated and look-at turned nodes above.
            AimLookAt(next, m_nodeToWorld[parent], scaleUsed);
            ApplyLookAt(next, elapsed, poses[k].rotation, local);
            next = NextActiveLookAt(m_lookAts, next + 1);
        }
        // Must follow the look-at, which overwrites the rotation and would wipe out a scale
        // applied before it.
        if (scaleUsed) local.ScaleRows(poses[k].scale);
        m_nodeToWorld[k].Multiply(local, m_nodeToWorld[parent]);
    }
}

// Runs one animated update in a fixed order: the full-body stack, the partial channels over it,
// the node overrides over both, and last the world matrices. The pose buffer lives on the stack
// and its trivial destructor lets it go without cleanup.
void eDynamicModel::Animate(cTime elapsed) {
    // Only the model's nodes are sampled and composed: the rest of the buffer stays unmade.
    static_assert(std::is_trivially_destructible_v<eNodePose>);
    alignas(eNodePose) unsigned char storage[sizeof(eNodePose) * MAX_NODES];
    eNodePose* const poses = reinterpret_cast<eNodePose*>(storage);
    // Gives the poses in use their default values before anything blends into them.
    std::uninitialized_value_construct_n(poses, std::min(m_nodeToWorld.GetSize(), int(MAX_NODES)));
    m_morphWeights.m_nMask = 0;
    bool keepAnimating = false;
    bool scaleUsed = false;
    if (!SampleStack(elapsed, poses, keepAnimating, scaleUsed)) {
        char owner[64];
        cLogWarning("Model [%s] attempting to update without any valid animations.",
                    GetOwnerName(owner, sizeof(owner), "<none>"));
        // Emptying the stack while the pending flag stays set sends the next Update to the bind
        // pose.
        m_nAnimations = 0;
        if (GetGeomFlags() & GF_NEEDSLOCALTOWORLDUPDATE) UpdateLocalToWorld();
        return;
    }
    for (int c = 0; c < m_partialChannels.GetSize(); ++c) {
        ePartialChannel& channel = m_partialChannels[c];
        for (const eAnimationEntry& entry : channel.m_entries)
            keepAnimating = keepAnimating || entry.m_hAnimation.Get();
        SampleChannel(channel, elapsed, poses, scaleUsed);
    }
    ApplyOverrides(poses);
    ComposeNodes(elapsed, poses, scaleUsed);
    // The first argument names flags to set and the second flags to clear, so the model either
    // stays pending or comes to rest.
    SetDynamicFlags(keepAnimating ? DGF_ANIMATIONPENDING : 0, keepAnimating ? 0 : DGF_ANIMATIONPENDING);
}
