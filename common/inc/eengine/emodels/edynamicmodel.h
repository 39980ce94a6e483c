#pragma once
// An animated, skinned model placed in the world, made from an eDynamicModelTemplate that names its
// dynamic mesh. Each update evaluates a stack of up to four full-body animations and the template's
// partial-body channels into one pose per node, applies game overrides and look-ats, and turns the
// poses into node-to-world matrices that skinning, the collider bodies, attached geoms and the
// entity controllers read. The model also owns one collider body per collider shape of the mesh
// and the physics controllers made from its template, chooses skins, material and surface sets
// (cross-fading material sets), samples its ambient light, fades with distance, culls itself into
// the camera's bins and extrudes its shadow volume. Primary thread only.
//
// Type "eDynamicModel", "Dynamic Model", id 45, parent eDynamicGeom. Record, version 3 (2 and 3
// read): the eDynamicGeom record, m_nLightId (i32, from 3), then the drawing half's own block.
//
// A mesh without nodes, with more than MAX_NODES nodes or bind matrices, more than MAX_SURFACES material
// slots, or skin nodes past its node count is refused (with a warning naming it): the model then behaves as
// one without a mesh.
//
// Dynamic-geom flags: DGF_SUBTRANSFORMSDIRTY (0x10) is "animation pending", DGF_LIGHTNOTSHARED
// (0x20, the same bit as DGF_NOHIERARCHYCULL) keeps the light colour from attached models,
// DGF_SAMPLESLIGHT (0x40) samples ambient light and DGF_SNAPLIGHT (0x80) applies the next sample
// without smoothing.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cbasearray.h"
#include "ccore/chandle.h"
#include "ccore/cname.h"
#include "ccore/ctime.h"
#include "eengine/emodels/eanimation.h"
#include "eengine/erender/eprimbuilder_pc.h"
#include "eengine/eworld/edynamicgeom.h"
#include "mmath/mmatrix4.h"
#include "mmath/mquat.h"
#include "mmath/mvector3.h"

class eDynamicMesh;
class eDynamicModelTemplate;
class eGeomMtl;
class eModelMtl;
class eMaterialSet;
class ePhysicsController;
class eRigidBodyState;
class eSkin;
class eSurface;
class cReadBlock;
class eShape;
class eSurfaceSet;
struct eDynamicMeshPCData;
struct eDynamicModelPCData;
struct eMeshShadowData;
class eDrawInfo;

// One slot of an animation stack; a null animation marks an empty slot.
struct eAnimationEntry {
    cHandleT<eAnimation> m_hAnimation;
    float m_fWeight = 0.0f;
    // Multiplies the weight in partial channels.
    float m_fScale = 1.0f;
    // Playback time in ticks; the top bit is set once a non-looping animation reached its end.
    uint32_t m_nTime : 31;
    uint32_t m_bFinished : 1;

    eAnimationEntry() : m_nTime(0), m_bFinished(0) {}
    cTime GetTime() const { return cTime(int32_t(m_nTime)); }
    // Negative times store 0.
    void SetTime(cTime time) { m_nTime = uint32_t(time.GetTicks() > 0 ? time.GetTicks() : 0) & 0x7FFFFFFFu; }
    void Reset() { *this = eAnimationEntry(); }
};

// A partial-body channel: its own stack of four (entry 0 the newest), fading in while active.
struct ePartialChannel {
    eAnimationEntry m_entries[4];
    bool m_bActive = false;

    void Reset() { *this = ePartialChannel(); }
};

// A node turned toward a target by the game.
struct eLookAtState {
    // m_nFlags.
    static constexpr uint16_t LF_ON = 0x1;
    static constexpr uint16_t LF_ACTIVE = 0x2;
    static constexpr uint16_t LF_POINT = 0x4;
    // Ticks to full effect.
    static constexpr int16_t BLEND_TICKS = 150;

    // A world point with LF_POINT; otherwise the wanted heading in x and pitch in y (degrees).
    mVector3 m_target = mVector3::Zero();
    float m_fHeading = 0.0f;
    float m_fPitch = 0.0f;
    uint16_t m_nFlags = 0;
    int16_t m_nBlend = 0;

    bool IsActive() const { return (m_nFlags & LF_ACTIVE) != 0; }
    void Reset() { *this = eLookAtState(); }
};

// A game-driven replacement of parts of a node's pose, blended in by weight.
struct eNodeOverride {
    // m_nFlags; 0 turns the override off.
    static constexpr uint8_t NOF_ROTATION = 0x1;
    static constexpr uint8_t NOF_TRANSLATION = 0x2;
    static constexpr uint8_t NOF_SCALE = 0x4;

    mQuat m_rotation = mQuat::Identity();
    mVector3 m_translation = mVector3::Zero();
    mVector3 m_scale = mVector3(1.0f, 1.0f, 1.0f);
    float m_fWeight = 0.0f;
    uint8_t m_nFlags = 0;

    void Reset() { *this = eNodeOverride(); }
};

class eDynamicModel : public eDynamicGeom {
public:
    static constexpr uint32_t VERSION = 3;
    static constexpr uint32_t OLDEST_VERSION = 2;
    // The drawing half's block inside the record.
    static constexpr uint32_t PLATFORM_VERSION = 1;
    // The pose buffer and the skinning palette are fixed arrays of this many entries.
    static constexpr int MAX_NODES = 255;
    // The drawn-surface list of one cull and the drawing half's buckets.
    static constexpr int MAX_SURFACES = 32;
    static constexpr int MAX_ANIMATIONS = 4;
    // Partial-body channels a model keeps at most, whatever its template asks.
    static constexpr uint32_t MAX_CHANNELS = 64;
    // A full blend takes this many ticks.
    static constexpr int BLEND_TICKS = 100;
    // The 16-bit transition counters hold at most this.
    static constexpr int32_t MAX_TRANSITION_TICKS = 32767;

    // Dynamic-geom flags of models.
    static constexpr uint32_t DGF_ANIMATIONPENDING = DGF_SUBTRANSFORMSDIRTY;
    static constexpr uint32_t DGF_LIGHTNOTSHARED = DGF_NOHIERARCHYCULL;
    static constexpr uint32_t DGF_SAMPLESLIGHT = 0x40;
    static constexpr uint32_t DGF_SNAPLIGHT = 0x80;

    static cType* Type();
    // The models' start-up: lets keyframed controllers find a model's collider bodies.
    static void InstallPhysicsHooks();

    explicit eDynamicModel(cBase* owner = nullptr);
    eDynamicModel(const eDynamicModel&) = delete;
    // Takes the bodies out of the world, then deletes the state controller, the drawing half's data
    // and the controllers.
    ~eDynamicModel() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    // Warns "Mesh [%s] is not lit." when the lit mesh's light id differs; written anyway.
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Sizes everything from the template's mesh (or empties it for none, a placeholder or a refused
    // mesh), creates the controllers and bodies, and marks the animation pending.
    void Initialize(cMemPool* pool, bool callBase) override;
    // The eDynamicGeom copy, then every field (arrays by value, handles as they are).
    void CopyFrom(const cBase* source) override;

    // ---- Animation (edynamicmodelanimation.cpp)

    // The template's mesh when it is loaded and fits the model's limits; null otherwise.
    eDynamicMesh* GetMesh() const;
    eDynamicModelTemplate* GetModelTemplate() const;
    // True when the model can animate the mesh: at most MAX_NODES nodes and bind matrices, at most
    // MAX_SURFACES material slots, and the skin nodes inside the node list.
    static bool FitsMesh(const eDynamicMesh& mesh);
    // Sizes the node, stack, channel, look-at, override and morph arrays for the template's mesh,
    // evaluates the bind pose and resets every animation, channel, look-at and override; a missing,
    // placeholder or refused mesh (warned "Mesh [%s] does not fit a dynamic model.") empties them.
    // The mesh used; null for none.
    eDynamicMesh* InitializeAnimation();

    // Pushes a full-body animation (a looping one over a looping one keeps its phase unless start
    // is negative); its length, or -1 ticks when nothing was started.
    cTime PlayAnimation(cHandleT<eAnimation> animation, cTime start);
    // Empties the stack and marks the animation pending; nothing without a stack.
    void StopAllAnimations();
    // Entry 0 while the stack holds an animation; null otherwise.
    eAnimationEntry* GetTopAnimation();
    // Starts a partial-body animation in the channel; its length, or -1 ticks.
    cTime PlayPartialAnimation(cHandleT<eAnimation> animation, int channel, cTime start);
    // Empties the channel at once; ignored outside the channels.
    void StopPartialAnimation(int channel);
    // Lets the channel's entries fade out; ignored outside the channels.
    void ReleasePartialAnimation(int channel);
    // The channel while its entry 0 holds an animation; null otherwise.
    ePartialChannel* GetAnimationChannel(int channel);
    // The node's motion over the coming elapsed time, blended over the full-body stack.
    void GetRootMotion(cTime elapsed, int node, mVector3& translation, mQuat& rotation) const;

    // The per-frame update; the step is the elapsed time in ticks. Ends a material-set transition,
    // then, with the animation pending, evaluates the nodes, moves the colliders and marks the
    // children.
    void Update(float timeStep) override;
    // The mesh's first node of the name at or after start; -1 without a mesh.
    int FindSubIndex(const char* name, int start) const override;
    // Node n's world matrix; the model's local-to-world for n < 0, and (asserting) beyond the nodes.
    void GetSubToWorld(int subIndex, mMatrix4& out) override;
    // The mesh's nodes.
    int GetNumSubIndices() const override { return m_nodeToWorld.GetSize(); }

    int GetNumNodes() const { return m_nodeToWorld.GetSize(); }
    const mMatrix4& GetNodeToWorld(int node) const { return m_nodeToWorld[node]; }
    int GetAnimationDepth() const { return m_nAnimations; }
    // Stack slot i (0 the newest) of the four; the stack is empty without a valid mesh.
    eAnimationEntry& GetAnimationEntry(int i) { return m_animations[i]; }
    int GetNumPartialChannels() const { return m_partialChannels.GetSize(); }
    int GetNumLookAts() const { return m_lookAts.GetSize(); }
    eLookAtState& GetLookAt(int i) { return m_lookAts[i]; }
    int GetNumNodeOverrides() const { return m_nodeOverrides.GetSize(); }
    eNodeOverride& GetNodeOverride(int i) { return m_nodeOverrides[i]; }
    const eMorphWeights& GetMorphWeights() const { return m_morphWeights; }
    // Until the next animation update writes them.
    void SetMorphWeights(const eMorphWeights& weights) { m_morphWeights = weights; }

    // ---- Bodies, controllers and skins (edynamicmodelbodies.cpp)

    // Takes the bodies into or out of the broadphase as GF_COLLIDABLE turns on or off, then the
    // eDynamicGeom update.
    void SetGeomFlags(uint32_t flagsOn, uint32_t flagsOff) override;
    // Each hands the query, in the collider's frame, to the shape of the entry's collider.
    bool RayTest(const eCollisionInfo& info, const mSegment& segment, mVector3& point, mVector3& normal,
                 float& distance) override;
    bool SweepTest(const eCollisionInfo& info, const mSegment& segment, float radius, mVector3& point,
                   mVector3& normal, float& distance) override;
    bool SweepTriangles(const eCollisionInfo& info, int count, const mSphere* spheres, const mSegment* sweeps,
                        eContactCollector& collector) override;
    bool CollideTriangles(const eCollisionInfo& info, int count, const mSphere* spheres,
                          eContactCollector& collector) override;
    // Surface n of the surface set; null without one or beyond it.
    eSurface* GetSurface(uint32_t surfaceIndex) const override;
    // Takes every body out of the broadphase, tells physics and removes the active controller.
    void OnRemovedFromWorld() override;
    // Puts the bodies back into the broadphase when the model is collidable.
    void OnAddedToWorld() override;

    // Gives the body to the controller with the state flags, or back to the state controller.
    void AttachBody(eRigidBodyState* body, ePhysicsController* controller, uint16_t flags);
    // Places flagged bodies on their nodes and moves the others through the state controller.
    void UpdateColliders(cTime elapsed);
    // Every body is placed on its node at the next update; velocities zeroed when asked.
    void ResetBodies(bool zeroVelocities);
    // The body of the first collider of the name; null without mesh or match.
    eRigidBodyState* FindColliderBody(const cName& name);
    // Body i's transform.
    void GetColliderTransform(int i, mMatrix4& out) const;
    // Distance from the model's origin down to its lowest point; 0 without a mesh.
    float GetBaseOffset();
    // The active controller; null for none.
    ePhysicsController* GetPhysicsController();
    const ePhysicsController* GetPhysicsController() const;
    // Makes the first controller of the type active (null for none); false when none has it.
    bool SetActiveController(const cType* type);
    int GetNumBodies() const { return m_nBodies; }
    eRigidBodyState* GetBodies() const { return m_pBodies; }
    ePhysicsController* GetStateController() const { return m_pStateController; }
    int GetNumControllers() const { return m_controllers.GetSize(); }
    ePhysicsController* GetController(int i) const { return m_controllers.GetAt(i); }

    // Index of the skin in the template's list; -1 for none.
    int GetSkinIndex() const;
    // Skin n with the material and surface sets; all three cleared for a skin the template lacks.
    void SetSkinIndex(int skin, int materialSet, int surfaceSet, cTime transition);
    void SetSkin(eSkin* skin, int materialSet, int surfaceSet, cTime transition);
    // Material set i of the skin, cross-faded in over the transition time.
    void SetMaterialSetIndex(int materialSet, cTime transition);
    // Surface set i of the skin; every body's surface follows it.
    void SetSurfaceSetIndex(int surfaceSet);
    // The set being faded in while a transition runs, else the material set; -1 for none.
    int GetMaterialSetIndex() const;
    int GetSurfaceSetIndex() const;
    // The union of the flag bytes of every material and pass of the material and transition sets.
    uint32_t GetMaterialFlags() const;
    // The template is usable for drawing and animating; otherwise warns and answers false.
    bool CheckTemplate() const;
    // Ends a running material-set transition once its ticks are used up.
    void UpdateSkinTransition(cTime elapsed);
    eSkin* GetSkin() const;
    eMaterialSet* GetMaterialSet() const;
    eMaterialSet* GetTransitionMaterialSet() const;
    eSurfaceSet* GetSurfaceSet() const;
    int GetSkinTransitionTime() const { return m_nSkinTransitionTime; }
    int GetSkinTransitionLeft() const { return m_nSkinTransitionLeft; }
    int32_t GetLightId() const { return m_nLightId; }
    void SetLightId(int32_t id) { m_nLightId = id; }

    // ---- Light, fade, culling and shadow (edynamicmodelcull.cpp)

    // The eDynamicGeom update, then the ambient light step.
    void UpdateLocalToWorld() override;
    // The distance fade for the camera times fade: 0 means not drawn.
    float ComputeFade(const eCamera* camera, float fade) override;
    // The model's draw entries for the pass, with material sets, transitions, extra passes and
    // camera overrides; then the palette, skinning and the shadow volume.
    void Cull(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins, uint32_t clipFlags,
              int redrawCount, eMaterial* const* redrawMaterials, float fade) override;
    // The skinning palette in model space: bind matrix l x node-to-world of skin node l x the inverse
    // local-to-world, for each bind matrix (at most MAX_NODES).
    void BuildPalette(const eDynamicMesh& mesh, mMatrix4* palette);
    // Builds the shadow volume of the mesh's shadow data into the model's shadow batch; shadow data
    // over the extrusion's limits is reported and builds nothing.
    void ShadowExtrude(const mMatrix4* palette, const eDynamicMesh& mesh);
    const ePrimBatch& GetShadowBatch() const { return m_shadowBatch; }
    // The shadow batch was built in this frame.
    bool HasCurrentShadowBatch() const;
    // The colour stream; null without one.
    const eDynamicModelPCData* GetColorData() const { return m_pColorData; }

    // ---- The drawing half (edynamicmodel_pc.cpp)

    // One bucket (the entry's sub-index): the shadow volume for the shadow bucket; otherwise the
    // skinned lists against the vertices skinned this frame, then the rigid lists on their nodes.
    void Draw(const eDrawInfo& entry) override;
    // The colour chunk; false for one that could not be read.
    bool PlatformRead(cFile& file, cMemPool* pool);
#if !defined(KG_FINAL)
    void PlatformWrite(cFile& file) const;
#endif
    // Drops a colour stream that no longer fits the mesh; makes a white one for a vertex-colour
    // mesh without skin vertices that has none.
    void UpdateColorStream();
    void FreeColorStream();
    // Morphs and skins the bucket's first skinned list into the main vertex cache and keeps the
    // handle; a full cache leaves the handle stale. With morphs active, asserts "nSkinVerts < 3000"
    // (and skips the morphs) for a longer list.
    void MorphSkin(const eDynamicMesh& mesh, const mMatrix4* palette, int surface);
    // For the first of the buckets that has skinned lists: its handle is not of this frame; true
    // when none has skinned lists.
    bool NeedsSkinning(const eDynamicMesh& mesh, int count, const int* buckets) const;
    // Fixed-function path: count skinned vertices from base, moved out along their normals by the
    // silhouette material's offset, into the alternate cache; the new base, or -1 for another kind
    // of material or a failed lock.
    int ExtrudeSilhouette(int base, int count, const eDrawInfo& entry, eGeomMtl* material);
    // The bucket's vertex-cache handle; 0 for none.
    int32_t GetSkinHandle(int bucket) const {
        return bucket >= 0 && bucket < m_skinHandles.GetSize() ? m_skinHandles[bucket] : 0;
    }
    // Debug drawing: a helper queued for each collider of the mesh that DrawCollider draws.
    void DrawColliders(eCamera* camera);
    // The helper of collider body: only mesh shapes (solid, culled, shaded, white) at their local
    // transform x parent x their node's matrix, naming the surface set's surfaces; nothing for a
    // node or body out of range.
    void DrawCollider(eCamera* camera, const eShape* shape, const mMatrix4& parent, int body);
    // What MorphSkin was given: the calls, the last surface and a copy of the last palette.
    int GetSkinnedSurfaceCount() const { return m_nSkinnedSurfaces; }
    int GetLastSkinnedSurface() const { return m_nLastSkinnedSurface; }
    const cArray<mMatrix4>& GetLastPalette() const { return m_lastPalette; }

protected:
    // Node matrices from the bind pose; clears the animation pending.
    void BindPose();
    // Evaluates the stack, channels, overrides and look-ats over the elapsed ticks into the nodes.
    void Animate(cTime elapsed);

private:
    struct Record;

    // Animation helpers.
    bool SampleStack(cTime elapsed, eNodePose* poses, bool& keepAnimating, bool& scaleUsed);
    void SampleChannel(ePartialChannel& channel, cTime elapsed, eNodePose* poses, bool& scaleUsed);
    void ApplyOverrides(eNodePose* poses) const;
    void ComposeNodes(cTime elapsed, const eNodePose* poses, bool scaleUsed);
    // Look-at index's wanted angles, limited and smoothed into its state.
    void AimLookAt(int index, const mMatrix4& parent, bool scaleUsed);
    // Look-at index's rotation into the node's local matrix, blended with the animated rotation.
    void ApplyLookAt(int index, cTime elapsed, const mQuat& animated, mMatrix4& local);
    // Warns and answers false when the animation's node count is not the model's.
    bool MatchesNodes(const eAnimation& animation) const;
    const char* GetOwnerName(char* buffer, int size, const char* none) const;

    // Bodies helpers: the pool-held body array.
    void AllocateBodies(int count);
    void FreeBodies();
    // The bodies out of the broadphase (physics told once per body) and the active controller out of
    // physics.
    void LeavePhysics();
    void AddBodiesToBroadphase();
    void RemoveBodiesFromBroadphase();
    // The shape's node-relative transform times its node's world matrix.
    void ComputeColliderTarget(const eShape& shape, mMatrix4& out);
    void ReportScaledCollider(const eShape& shape) const;
    void ClearTransition();
    // Every body's surface from the surface set; boxes refitted.
    void ApplySurfaces();
    bool CheckMaterialSets(const char* name, const eDynamicMesh& mesh) const;
    // Initialize's body half: controllers, then bodies on the state controller.
    void InitializeBodies(cMemPool* pool, const eDynamicMesh* mesh);
    // The drawing half's block inside the record.
    void ReadPlatformBlock(cReadBlock& block);
    void ClearBodies();

    // Cull helpers.
    struct CullContext;
    void UpdateAmbientLight();
    // The extra passes' alpha: the pass fade distance's far fade times the near fade times fade.
    float ComputePassAlpha(const eCamera* camera, float fade);
    void ComputeTransitionFactors(float& oldFactor, float& newFactor) const;
    // Entries of every surface; the drawn surfaces into drawn, their count returned.
    int AddSurfaces(const CullContext& context, const eDynamicMesh& mesh, eGeomMtl* redraw, int* drawn);
    eGeomMtl* MaterialOf(const eMaterialSet* set, int surface, const eDynamicMesh& mesh) const;
    bool AddSurface(const CullContext& context, int surface, eGeomMtl* material, eGeomMtl* incoming);
    void AddExtraPasses(const CullContext& context, int surface, eGeomMtl* material, float alpha);
    void SkinAndShadow(const eDynamicMesh& mesh, const int* drawn, int count);
    // Draw helpers.
    void DrawShadowVolume(const eDrawInfo& entry, eModelMtl* material);
    void DrawSkinned(const eDrawInfo& entry, eModelMtl* material, const eDynamicMeshPCData& data, int bucket,
                     float positionScale);
    void DrawRigid(const eDrawInfo& entry, eModelMtl* material, const eDynamicMeshPCData& data, int bucket,
                   bool lit, float positionScale);
    void ComputeShadowVerts(const eMeshShadowData& data, const mMatrix4* palette, int binds, mVector3* out);
    void WriteShadowVolume(const eMeshShadowData& data, const mVector3* verts, const bool* lit,
                           const mVector3& extrude, int triangles);

    eDynamicModelPCData* m_pColorData = nullptr;
    int32_t m_nLightId = 0;
    cArray<mMatrix4> m_nodeToWorld;
    cHandleT<eSkin> m_hSkin;
    cHandleT<eMaterialSet> m_hMaterialSet;
    cHandleT<eMaterialSet> m_hTransistionMaterialSet;
    int16_t m_nSkinTransitionTime = 0;
    int16_t m_nSkinTransitionLeft = 0;
    cHandleT<eSurfaceSet> m_hSurfaceSet;
    // One body per collider shape of the mesh, in the model's pool (bodies cannot be copied).
    eRigidBodyState* m_pBodies = nullptr;
    int32_t m_nBodies = 0;
    ePhysicsController* m_pStateController = nullptr;
    cBaseArray<ePhysicsController> m_controllers;
    int32_t m_nActiveController = -1;
    cArray<eAnimationEntry> m_animations;
    cArray<ePartialChannel> m_partialChannels;
    cArray<eLookAtState> m_lookAts;
    cArray<eNodeOverride> m_nodeOverrides;
    eMorphWeights m_morphWeights;
    int8_t m_nAnimations = 0;
    ePrimBatch m_shadowBatch;
    // Per bucket: the main vertex cache's handle of the vertices skinned for it.
    cArray<int32_t> m_skinHandles;
    // MorphSkin's record.
    int32_t m_nSkinnedSurfaces = 0;
    int32_t m_nLastSkinnedSurface = -1;
    cArray<mMatrix4> m_lastPalette;
};
