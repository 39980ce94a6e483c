#pragma once
// A model that never moves once placed, most often a room's own geometry: a static geom that draws
// the static mesh of its template with the template's material set. Its cull picks a level of
// detail by the camera's distance (fading out over 10 units past the last one, and in over 2 units
// past the template's near distance) and walks the level's box tree against the frustum, so that
// only the batches of visible nodes become draw entries; per node a visit word (pass number x 4
// and a 2-bit count of drawn children) keeps one pass through several portals from drawing a run
// twice. Collision goes through the mesh's collision object.
//
// Type "eStaticModel", "Static Model", id 29, parent eStaticGeom. Record, block version 2 (1 and 2
// read): the eStaticGeom record, the local-to-world transform (12 floats), from version 2 the
// light id (i32), then the drawing half's colour chunk.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/chandle.h"
#include "eengine/eworld/egeom.h"

class cReadBlock;
class cWriteBlock;
class eModelMtl;
class eStaticModelTemplate;
struct eStaticModelPCData;

class alignas(16) eStaticModel : public eStaticGeom {
public:
    static constexpr uint32_t VERSION = 2;
    static constexpr uint32_t OLDEST_VERSION = 1;
    // The colour chunk of the drawing half.
    static constexpr uint32_t PLATFORM_VERSION = 1;
    // Render switches: static models, camera-centred ones, debug drawing.
    static constexpr uint32_t RENDER_STATIC_MODELS = 0x1;
    static constexpr uint32_t RENDER_CAMERA_CENTERED = 0x200;
    static constexpr uint32_t RENDER_DEBUG = 0x2000;
    // Levels with more nodes than this draw as large trees.
    static constexpr int LARGE_TREE_NODES = 15;
    static constexpr float FAR_FADE = 10.0f;
    static constexpr float NEAR_FADE = 2.0f;

    // What the drawing half is handed: a whole level (node -1; first batch and count) or one node's
    // run (first batch the node's; count 0).
    struct Submission {
        int nLevel;
        int nNode;
        uint32_t nFirstBatch;
        uint32_t nCount;
        float fOpacity;
        uint32_t nClipFlags;
        const eModelMtl* pOverride;
    };

    // True when the handle names a static model template.
    static bool IsTemplate(cHandle hTemplate);
    // A model of the template for the owner, in its pool, initialised; null when the handle names
    // none.
    static eStaticModel* Create(cHandle hTemplate, cBase* owner);

    static cType* Type();

    explicit eStaticModel(cBase* owner = nullptr) : eStaticGeom(owner) {}
    eStaticModel(const eStaticModel&) = delete;
    eStaticModel& operator=(const eStaticModel&) = delete;
    // Releases the colour stream.
    ~eStaticModel() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    // Warns "Mesh [%s] is not lit." for a lit mesh baked for another light id.
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The material flags of the set, the bins of its materials (none without a set), the radius of
    // the mesh (-1 without one), the colour stream, the surface-count check and one cleared visit
    // word per node of every level.
    void Initialize(cMemPool* pool, bool callBase) override;
    // The eStaticGeom part (template included) and the light id; visit words and the drawing's
    // data stay with this model.
    void CopyFrom(const cBase* source) override;

    // The queries against the mesh's collision object (or the info's shape), in the model's frame.
    bool RayTest(const eCollisionInfo& info, const mSegment& segment, mVector3& point, mVector3& normal,
                 float& distance) override;
    bool SweepTest(const eCollisionInfo& info, const mSegment& segment, float radius, mVector3& point,
                   mVector3& normal, float& distance) override;
    bool SweepTriangles(const eCollisionInfo& info, int count, const mSphere* spheres, const mSegment* sweeps,
                        eContactCollector& collector) override;
    bool CollideTriangles(const eCollisionInfo& info, int count, const mSphere* spheres,
                          eContactCollector& collector) override;
    // The level of detail by distance, and its visible batches as draw entries (see above).
    void Cull(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins, uint32_t clipFlags,
              int redrawCount, eMaterial* const* redrawMaterials, float fade) override;
    void Draw(const eDrawInfo& entry) override;
    // Surface n of the template's surface set; null without one or past it.
    eSurface* GetSurface(uint32_t n) const override;
    // Its static pairs leave the physics world.
    void OnRemovedFromWorld() override;

    // False, with its warning, for a model that cannot be drawn: no template, no mesh, no material
    // set, or a set with fewer materials than the mesh's slots (a mesh without slots passes).
    bool CheckTemplate() const;
    eStaticModelTemplate* GetStaticModelTemplate() const;
    int32_t GetLightId() const { return m_nLightId; }
    void SetLightId(int32_t id) { m_nLightId = id; }
    uint32_t GetMaterialFlags() const { return m_nMaterialFlags; }
    // Node n's visit word in level l.
    uint32_t GetVisitWord(int level, int node) const { return m_visits[m_visitStart[level] + node]; }

    // The drawing half: its colour chunk, colour stream, debug drawing and submissions.
    bool PlatformRead(cFile& file, cMemPool* pool);
#if !defined(KG_FINAL)
    void PlatformWrite(cFile& file) const;
#endif
    // Drops a colour stream that no longer fits the mesh; makes a white one for a vertex-colour
    // mesh that has none.
    void UpdateColorStream(cMemPool* pool);
    void FreeColorStream();
    const eStaticModelPCData* GetColorData() const { return m_pColorData; }
    void DrawCollision(eCamera* camera);
    // Draw entries for every list of the level; lit asks for the colour-stream shader.
    void SubmitTriLists(eCamera* camera, eCameraBins* bins, int level, const eModelMtl* override,
                        float opacity, bool largeTree, float depth, bool lit, uint32_t clipFlags);
    // Draw entries for the node's run: from its first list through the first that ends a run (or
    // the last list). Asserts "pNode->nTriListStart != 0xFFFF".
    void SubmitNode(eCamera* camera, eCameraBins* bins, int level, int node, const eModelMtl* override,
                    float opacity, float depth, bool lit, uint32_t clipFlags);
    // Entries of one list: the base pass and at most two extra passes. Nothing for a list without
    // its own material, or, in the dynamic-light bin, for an alpha-tested or blended one.
    void SubmitTriList(eCamera* camera, eCameraBins* bins, int list, const eModelMtl* override, float opacity,
                       float depth, bool lit);
    // Both submissions call it, so that tests see what is drawn.
    static inline void (*s_pSubmitHook)(const eStaticModel& model, const Submission& submission) = nullptr;

private:
    struct Record;
    struct StackEntry {
        int nNode;
        int nParent;
        int nClip;
    };
    // What one cull pass draws with.
    struct Pass {
        int nStamp;
        eCamera* pCamera;
        eCameraBins* pBins;
        const mFrustum* pFrustum;  // in the model's frame
        const eModelMtl* pOverride;
        float fDepth;
        bool bLarge;
        bool bLit;
    };
#if !defined(KG_FINAL)
    void WriteFields(cWriteBlock& block) const;
#endif
    void ReadFields(cReadBlock& block);
    void CullLevel(const Pass& pass, int level, uint32_t clipFlags, float opacity);
    void WalkLevel(const Pass& pass, int level, uint32_t clipFlags, float opacity);
    void CheckSurfaceCount() const;

    // The colour stream; null without one.
    eStaticModelPCData* m_pColorData = nullptr;
    // Every level's visit words, level after level from m_visitStart[l].
    cArray<uint32_t> m_visits;
    cArray<int> m_visitStart;
    // The walk's stack: a node is pushed at most once per walk, so the largest level bounds it.
    cArray<StackEntry> m_stack;
    int32_t m_nLightId = 0;
    uint32_t m_nMaterialFlags = 0;
};
