// Static model culling and heightmap rays.
//
// Cull: 10,000 random frusta against one 4,000-node level of a static model's box tree, through the
// model's own cull (the drawing half's submissions counted), beside Bullet's btDbvt::collideKDOP
// with the same six planes over a btDbvt of the same leaf boxes, and a brute-force test of every
// leaf box (floor). All three find the same leaves at the first frustum.
//
// Rays: 100,000 downward and oblique rays against a 64 x 64-tile heightmap shape (257 x 257
// samples); the tiles a ray crosses come from a 2D walk over the tile grid, the first tile that is
// hit holding the nearest hit. Beside Bullet's btHeightfieldTerrainShape over the same samples
// (performRaycast after buildAccelerator), back faces filtered so that it is one-sided like ours.
// The counters give the share of rays on which the two disagree (agreeing: both miss, or both hit
// within 1e-4 of the same distance).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cstaticmempool.h"
#include "eengine/emodels/eheightmaptemplate.h"
#include "eengine/emodels/emodelhooks.h"
#include "eengine/emodels/estaticmesh.h"
#include "eengine/emodels/estaticmodel.h"
#include "eengine/emodels/estaticmodeltemplate.h"
#include "eengine/ephysics/ecollisioninfo.h"
#include "eengine/ephysics/eheightmapshape.h"
#include "eengine/erender/emodelmtl.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "emeshbuilder.h"
#include "mmath/mfrustum.h"
#include "mmath/msegment.h"
#include "terrainscene.h"

#if defined(KG_BENCH_BULLET)
// btDbvtAabbMm::Classify picks its two corners in a switch over an 8-case sign mask, which GCC
// cannot see is complete once collideKDOP inlines it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#pragma GCC diagnostic pop
#endif

namespace {

// Both counts also divide the per-frustum and per-ray counters, so changing one rescales the
// workload and its averages together.
constexpr int FRUSTA = 10000;
constexpr int RAYS = 100000;
constexpr int TILES = BenchTerrain::TILES;

// Built on first use. Both scene constructors call this while they run, so the pool is finished
// before either static scene is and, as statics die in reverse order, is destroyed after them. A
// scene that first touched the pool after its own construction would lose that guarantee.
cStaticMemPool& Pool() {
    static cStaticMemPool s_pool("BenchStaticModels", 0x4000000, 0);
    return s_pool;
}

// The second GUID word counts 1, 2, 3 and so on across both scenes, so no two registered objects
// share an identity. Objects are registered before a handle to them is made.
void Register(cObject* object) {
    static uint32_t s_nNext = 0;
    object->SetGUID(cGUID(0xBE5C0000, ++s_nNext));
    cManager::Add(object);
}

mMatrix4 At(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos.Set(x, y, z, 1.0f);
    return m;
}

// ---- cull -------------------------------------------------------------------------------------

class TestModelMtl : public eModelMtl {
public:
    // The overrides are empty so that nothing done through the material adds rendering work to the
    // measured cull.
    void CopyFrom(const cBase*) override {}
    void DrawMesh(const eDrawInfo&, const mMatrix4&, float, uint32_t, mColor) override {}
    void Begin(eCamera*, eWorld*) override {}
    void End() override {}
};

// The position of a box in leaves is its identity throughout: the submission hook, the brute-force
// test and the Bullet tree all report that index, which is what lets their results be compared as
// sets.
struct CullScene {
    std::vector<mBox> leaves;
    std::vector<mFrustum> frusta;
    eStaticMesh* mesh = nullptr;
    eModelMtlSet* set = nullptr;
    TestModelMtl* material = nullptr;
    eStaticModelTemplate* modelTemplate = nullptr;
    eStaticModel* model = nullptr;
    eCamera camera;
    std::unique_ptr<eCameraBins> bins = std::make_unique<eCameraBins>(0x7F, nullptr);

    CullScene() {
        // Both scenes install the hooks, so when both are built in one run this is called twice.
        eModelHooks::Install();
        // The fixed seed gives the same boxes and frusta on each run of one build. All later draws
        // share this generator, so adding a draw shifts everything after it.
        std::mt19937 rng(4000);
        std::uniform_real_distribution<float> u(-200.0f, 200.0f), s(0.5f, 6.0f);
        // 2,700 batches make a tree of about 4,000 nodes (three children a node).
        for (int i = 0; i < 2700; ++i) {
            // Heights are scaled to a tenth, so the corners spread over 400 units in x and y but
            // only 40 in z, a flat layout like a landscape. Each edge is 0.5 to 6 units long.
            const mVector3 lo(u(rng), u(rng), 0.1f * u(rng));
            leaves.emplace_back(lo, mVector3(lo.x + s(rng), lo.y + s(rng), lo.z + s(rng)));
        }
        mesh = eMeshBuilder::BuildStatic(&Pool(), {leaves});
        // One material, matching the single entry added to the set below.
        mesh->m_nMaterials = 1;
        Register(mesh);
        set = static_cast<eModelMtlSet*>(cNewObject<eModelMtlSet>(&Pool(), nullptr));
        Register(set);
        // This object is constructed by hand in pool memory rather than through cNewObject, so it
        // must also be taken apart by hand: an explicit destructor call, then Free, not delete.
        material = new (Pool().GetAllocator()->Alloc(sizeof(TestModelMtl), 16, "bench", 0)) TestModelMtl;
        Register(material);
        set->m_materials.Add(cHandleT<eMaterial>(material));
        modelTemplate = eMeshBuilder::BuildStaticModel(&Pool(), mesh, set, nullptr);
        // Far larger than any distance in this scene, whose positions stay within a few hundred
        // units.
        modelTemplate->m_lodDistances[0] = 1e9f;
        Register(modelTemplate);
        model = static_cast<eStaticModel*>(cNewObject<eStaticModel>(&Pool(), nullptr));
        model->SetTemplate(modelTemplate->GetHandle(), true);
        camera.SetPerspective(75.0f, 0.5f, 1000.0f);
        std::uniform_real_distribution<float> fov(30.0f, 100.0f), angle(0.0f, 360.0f), tilt(-1.0f, 1.0f);
        for (int i = 0; i < FRUSTA; ++i) {
            mFrustum local;
            local.SetPerspective(fov(rng), fov(rng), 0.5f, 150.0f);
            mMatrix4 eye = At(u(rng), u(rng), 20.0f);
            // The z part is fixed at 1 before normalizing, so the axis can never have zero length.
            // With x and y at most 1 in size, it leans at most about 55 degrees from vertical.
            mVector3 axis(tilt(rng), tilt(rng), 1.0f);
            axis.Normalize();
            eye.SetAxisAngle(axis, angle(rng));
            frusta.emplace_back();
            frusta.back().Transform(local, eye);
        }
    }
    // Every object goes back to the pool before it checks for leaks at exit.
    ~CullScene() {
        // Users go before what they use: the model, then its template, then the set, the material
        // the set refers to, and last the mesh.
        delete model;
        delete modelTemplate;
        delete set;
        material->~TestModelMtl();
        Pool().GetAllocator()->Free(material);
        delete mesh;
    }
    int NodeCount() const { return model->GetStaticModelTemplate()->GetMesh()->GetLod(0).m_nodes.GetSize(); }
};

// Each cull benchmark calls this before its timed loop, so building the scene is not measured, and
// repeated calls of a benchmark reuse the same scene.
CullScene& GetCullScene() {
    static CullScene s_scene;
    return s_scene;
}

int s_nSubmitted = 0;
std::set<int> s_submittedBoxes;
// On only for the untimed check pass, so that the timed culls pay for a counter increment and not
// for set insertions.
bool s_bRecord = false;

// The set comparison relies on a submission's first batch number being the index of its box in
// leaves. A submission spanning several batches would record only the first of them and fail the
// check.
void CountSubmission(const eStaticModel&, const eStaticModel::Submission& s) {
    ++s_nSubmitted;
    if (s_bRecord) s_submittedBoxes.insert(int(s.nFirstBatch));
}

// A box that merely straddles a plane counts as found, since only CLIP_OUTSIDE is rejected.
std::set<int> BruteForceLeaves(const CullScene& scene, const mFrustum& frustum) {
    std::set<int> out;
    for (size_t i = 0; i < scene.leaves.size(); ++i)
        if (frustum.ClipBox(scene.leaves[i], mFrustum::CLIP_START) != mFrustum::CLIP_OUTSIDE)
            out.insert(int(i));
    return out;
}

// Culls the first frustum once with recording on and compares the result with brute force, then
// times all frusta. A mismatch raises an error before the loop, which then runs no iterations.
void BM_StaticModelCull(benchmark::State& state) {
    CullScene& scene = GetCullScene();
    eStaticModel::s_pSubmitHook = &CountSubmission;
    s_bRecord = true;
    s_submittedBoxes.clear();
    scene.model->Cull(1, &scene.camera, &scene.frusta[0], scene.bins.get(), mFrustum::CLIP_START, 0, nullptr,
                      1.0f);
    s_bRecord = false;
    if (s_submittedBoxes != BruteForceLeaves(scene, scene.frusta[0]))
        state.SkipWithError("cull differs from the boxes");
    // Each cull within this call gets its own stamp: 1 for the check above, then 2 to 10,001 over
    // the first pass of the timed loop.
    int stamp = 2;
    // Drops the submissions of the check pass, which would otherwise inflate the average.
    s_nSubmitted = 0;
    for (auto _ : state)
        for (const mFrustum& frustum : scene.frusta)
            scene.model->Cull(stamp++, &scene.camera, &frustum, scene.bins.get(), mFrustum::CLIP_START, 0,
                              nullptr, 1.0f);
    state.counters["nodes"] = scene.NodeCount();
    state.counters["drawn/frustum"] = double(s_nSubmitted) / double(state.iterations() * FRUSTA);
    // The hook is a static shared by all models, so it is removed before other benchmarks run.
    eStaticModel::s_pSubmitHook = nullptr;
}
BENCHMARK(BM_StaticModelCull)->Unit(benchmark::kMillisecond);

void BM_BruteForceBoxesCull(benchmark::State& state) {
    CullScene& scene = GetCullScene();
    // Feeding the results into a reported counter also keeps the compiler from discarding the
    // tests.
    long drawn = 0;
    for (auto _ : state)
        for (const mFrustum& frustum : scene.frusta)
            for (const mBox& box : scene.leaves) drawn += frustum.ClipBox(box, mFrustum::CLIP_START) != 0;
    state.counters["drawn/frustum"] = double(drawn) / double(state.iterations() * FRUSTA);
}
BENCHMARK(BM_BruteForceBoxesCull)->Unit(benchmark::kMillisecond);

#if defined(KG_BENCH_BULLET)
struct BulletTree {
    btDbvt tree;
    BulletTree() {
        const CullScene& scene = GetCullScene();
        for (size_t i = 0; i < scene.leaves.size(); ++i) {
            const mBox& b = scene.leaves[i];
            const btDbvtVolume volume = btDbvtVolume::FromMM(btVector3(b.m_min.x, b.m_min.y, b.m_min.z),
                                                             btVector3(b.m_max.x, b.m_max.y, b.m_max.z));
            // The data pointer carries the box index itself, not an address; LeafCollector casts
            // it back. Index 0 is therefore stored as a null pointer, and data must never be
            // dereferenced or tested for null.
            tree.insert(volume, reinterpret_cast<void*>(i));
        }
    }
};

struct LeafCollector : btDbvt::ICollide {
    // Set only for the check pass. While null, a leaf costs just the increment.
    std::set<int>* found = nullptr;
    long count = 0;
    void Process(const btDbvtNode* leaf) override {
        ++count;
        if (found) found->insert(int(reinterpret_cast<size_t>(leaf->data)));
    }
};

// Our planes face inwards (n . p - d >= 0 inside); Bullet keeps n . p + o >= 0.
void Planes(const mFrustum& frustum, btVector3* normals, btScalar* offsets) {
    for (int i = 0; i < 6; ++i) {
        const mPlane& p = frustum.GetPlane(i);
        normals[i] = btVector3(p.GetNormal().x, p.GetNormal().y, p.GetNormal().z);
        // The sign flips because our d is subtracted and Bullet's offset is added. For the plane z
        // >= 2, the normal is (0, 0, 1) and d is 2, so the offset is -2, and a point at z = 5
        // gives 5 - 2 = 3, inside.
        offsets[i] = -p.GetD();
    }
}

void BM_BulletDbvtKdopCull(benchmark::State& state) {
    CullScene& scene = GetCullScene();
    static BulletTree s_tree;
    btVector3 normals[6];
    btScalar offsets[6];
    std::set<int> first;
    LeafCollector check;
    check.found = &first;
    Planes(scene.frusta[0], normals, offsets);
    s_tree.tree.collideKDOP(s_tree.tree.m_root, normals, offsets, 6, check);
    if (first != BruteForceLeaves(scene, scene.frusta[0]))
        state.SkipWithError("Bullet differs from the boxes");
    // A fresh collector, so the leaves found by the check are not counted in the average.
    LeafCollector collector;
    for (auto _ : state)
        for (const mFrustum& frustum : scene.frusta) {
            // The plane conversion is inside the timed loop and so is part of the Bullet figure.
            Planes(frustum, normals, offsets);
            s_tree.tree.collideKDOP(s_tree.tree.m_root, normals, offsets, 6, collector);
        }
    state.counters["drawn/frustum"] = double(collector.count) / double(state.iterations() * FRUSTA);
}
BENCHMARK(BM_BulletDbvtKdopCull)->Unit(benchmark::kMillisecond);
#endif

// ---- rays -------------------------------------------------------------------------------------

struct RayScene {
    BenchTerrain terrain;
    eHeightmapTemplate* heightmapTemplate = nullptr;
    std::vector<mSegment> rays;

    RayScene() {
        eModelHooks::Install();
        heightmapTemplate = terrain.BuildTemplate(&Pool());
        Register(heightmapTemplate);
        // The shape must exist before the ray benchmark dereferences m_pShape.
        heightmapTemplate->CreateShape();
        std::mt19937 rng(64);
        // The tile grid covers -128 to 128 in x and y, so each ray starts over it, but an oblique
        // one may end up to 145 out, beyond the edge.
        std::uniform_real_distribution<float> u(-120.0f, 120.0f), slant(-25.0f, 25.0f);
        for (int i = 0; i < RAYS; ++i) {
            const float x = u(rng), y = u(rng);
            // Even rays go straight down and odd ones slant, half of each.
            const bool oblique = (i & 1) != 0;
            rays.emplace_back(mVector3(x, y, 40.0f), mVector3(x + (oblique ? slant(rng) : 0.0f),
                                                              y + (oblique ? slant(rng) : 0.0f), -40.0f));
        }
    }
    ~RayScene() { delete heightmapTemplate; }
};

RayScene& GetRayScene() {
    static RayScene s_scene;
    return s_scene;
}

// The nearest hit: the tiles under the ray's xy path in order, the first tile that is hit.
bool CastRay(const eHeightmapShape& shape, const mSegment& ray, float& distance) {
    // World positions become tile units with the grid centred on the origin: x = 10 gives 10 / 4 +
    // 32 = 34.5, which is tile 34.
    const float size = 4.0f, half = float(TILES / 2);
    const float x0 = ray.m_start.x / size + half, y0 = ray.m_start.y / size + half;
    const float dx = (ray.m_end.x - ray.m_start.x) / size, dy = (ray.m_end.y - ray.m_start.y) / size;
    // Floor, not a plain cast, so that a position just off the low edge becomes tile -1 instead of
    // being rounded up to tile 0.
    int tx = int(std::floor(x0)), ty = int(std::floor(y0));
    const int endX = int(std::floor(x0 + dx)), endY = int(std::floor(y0 + dy));
    const int stepX = dx > 0 ? 1 : -1, stepY = dy > 0 ? 1 : -1;
    const float inf = 1e30f;
    // The fraction of the ray at which it crosses its next x border. From x0 = 34.5 with dx = 5
    // that is (35 - 34.5) / 5 = 0.1, and each further border comes 0.2 later. A ray with no x
    // movement gets a huge value, so x is never stepped while y still has a border ahead.
    float tMaxX = dx != 0 ? ((stepX > 0 ? float(tx + 1) : float(tx)) - x0) / dx : inf;
    float tMaxY = dy != 0 ? ((stepY > 0 ? float(ty + 1) : float(ty)) - y0) / dy : inf;
    const float tDeltaX = dx != 0 ? std::fabs(1.0f / dx) : inf,
                tDeltaY = dy != 0 ? std::fabs(1.0f / dy) : inf;
    eCollisionInfo info{nullptr, nullptr, 0, 0, 0};
    // The walk normally ends at the end tile. The bound of 256 steps stops it if rounding makes it
    // pass that tile by; the rays here cross about 15 tiles at most.
    for (int guard = 0; guard < 4 * TILES; ++guard) {
        // Tiles off the grid are skipped without ending the walk, since a ray may still enter the
        // grid later.
        if (tx >= 0 && ty >= 0 && tx < TILES && ty < TILES) {
            // Row by row, so tile (34, 10) is 34 + 10 * 64 = 674. The largest index, 4095, fits
            // the 16-bit field; a grid above 256 x 256 tiles would not.
            info.nTriangle = uint16_t(tx + ty * TILES);
            mVector3 point, normal;
            if (shape.RayTest(ray, info, point, normal, distance)) return true;
        }
        if (tx == endX && ty == endY) break;
        // Step across whichever border comes first. On a tie, at a tile corner, y is stepped first
        // and x on the next round.
        if (tMaxX < tMaxY) {
            tMaxX += tDeltaX;
            tx += stepX;
        } else {
            tMaxY += tDeltaY;
            ty += stepY;
        }
    }
    return false;
}

// Written by BM_HeightmapShapeRays and read by the Bullet benchmark registered after it; -1 marks
// a miss.
std::vector<float> s_ourDistances;

void BM_HeightmapShapeRays(benchmark::State& state) {
    RayScene& scene = GetRayScene();
    const eHeightmapShape& shape = *scene.heightmapTemplate->m_pShape;
    if (!shape.HasData()) state.SkipWithError("the shape has no grid");
    // The loop writes only hits, so each entry must start out as a miss.
    s_ourDistances.assign(scene.rays.size(), -1.0f);
    long hits = 0;
    for (auto _ : state)
        for (size_t i = 0; i < scene.rays.size(); ++i) {
            // Left unset on purpose: it is read only after CastRay reports a hit.
            float distance;
            if (CastRay(shape, scene.rays[i], distance)) {
                ++hits;
                s_ourDistances[i] = distance;
            }
        }
    state.counters["hits/ray"] = double(hits) / double(state.iterations() * RAYS);
}
BENCHMARK(BM_HeightmapShapeRays)->Unit(benchmark::kMillisecond);

#if defined(KG_BENCH_BULLET)
struct BulletField {
    // Initializing this builds the ray scene first, so at exit the shape goes before the terrain
    // whose samples it was made from.
    std::unique_ptr<btHeightfieldTerrainShape> shape = GetRayScene().terrain.BuildBulletShape();
};

// One-sided like ours: only hits from above count.
struct FrontHit : btTriangleRaycastCallback {
    FrontHit(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to, 0) {}
    btScalar reportHit(const btVector3& normal, btScalar fraction, int, int) override {
        // Bullet takes the returned value as its new hit limit. Returning the current limit
        // ignores this triangle and keeps looking as far as before, while returning a smaller
        // fraction below shortens the search.
        if (!BulletTerrainHitFromAbove(normal)) return m_hitFraction;
        hit = true;
        best = std::min(best, fraction);
        return best;
    }
    // Kept apart from best because a fraction of 1 could also be a real hit at the very end of the
    // ray.
    bool hit = false;
    btScalar best = 1.0f;
};

void BM_BulletHeightfieldRays(benchmark::State& state) {
    RayScene& scene = GetRayScene();
    static BulletField s_field;
    long hits = 0, agree = 0, counted = 0;
    for (auto _ : state)
        for (size_t i = 0; i < scene.rays.size(); ++i) {
            const mSegment& ray = scene.rays[i];
            const btVector3 from(ray.m_start.x, ray.m_start.y, ray.m_start.z),
                to(ray.m_end.x, ray.m_end.y, ray.m_end.z);
            FrontHit callback(from, to);
            s_field.shape->performRaycast(&callback, from, to);
            hits += callback.hit;
            // False when our ray benchmark was filtered out of the run; the disagreement counter
            // is then left out.
            if (s_ourDistances.size() == scene.rays.size()) {
                ++counted;
                const float ours = s_ourDistances[i];
                // Bullet reports a fraction of the ray, ours a distance. A vertical ray is 80
                // units long, so a fraction of 0.5 becomes 40.
                const float theirs = callback.hit ? float(callback.best) * ray.m_fLength : -1.0f;
                agree +=
                    (ours < 0 && theirs < 0) ||
                    (ours >= 0 && theirs >= 0 && std::fabs(ours - theirs) <= 1e-4f * std::max(1.0f, ours));
            }
        }
    state.counters["hits/ray"] = double(hits) / double(state.iterations() * RAYS);
    // Agreement is tallied on each iteration along with counted, so the share does not depend on
    // the iteration count.
    if (counted) state.counters["disagreement"] = 1.0 - double(agree) / double(counted);
}
BENCHMARK(BM_BulletHeightfieldRays)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
