// Decals and debug shapes. A frame of 500 live decals in 16 lists (one update of 20 ticks, the
// cull, and the 16 list draws as quads into the primitive builder; the few that die each frame are
// spawned again) beside a flat array of 500 decal records aged and written in index order into the
// same builder (floor). 1,000 wireframe box helpers submitted and drawn (DrawAll, null backend)
// beside Bullet's btIDebugDraw::drawBox for the same boxes, its drawLine writing the same two
// 24-byte vertices into the same builder. And, for the record, sphere and capsule helpers per
// vertex emitted.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <type_traits>

#include "benchvideo.h"
#include "ccore/ccore.h"
#include "ccore/cmanager.h"
#include "ccore/crandom.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "d3d9/d3d9plat.h"
#include "eengine/ebase/estartup.h"
#include "eengine/emodels/eboxhelper.h"
#include "eengine/emodels/ecapsulehelper.h"
#include "eengine/emodels/edecalsystem.h"
#include "eengine/emodels/espherehelper.h"
#include "eengine/erender/eparticlesystemmtl.h"
#include "eengine/erender/epassthroughshader_pc.h"
#include "eengine/erender/eprimbuilder_pc.h"
#include "eengine/erender/evertexbuffer_pc.h"
#include "eengine/erender/evertexshader_pc.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"

#if defined(KG_BENCH_BULLET)
#include <LinearMath/btIDebugDraw.h>
#endif

namespace {

// Both counts come from the decal system's own limits, so the scene, the vertex budgets and the
// item counts of the two decal benchmarks follow if those limits change.
constexpr int DECALS = eDecalSystem::MAX_DECALS;
constexpr int LISTS = eDecalSystem::MAX_LISTS;
constexpr int STEP_TICKS = 20;
constexpr int BOXES = 1000;

void StartVideo() { StartBenchVideo("/windowed /width 64 /height 48", true); }

// A scene for the draws, with the 24-byte vertex's declaration; the stream is renewed (untimed) when
// the next iteration's vertices would not fit.
class BenchScene {
public:
    // The vertices argument is what one iteration may write, and Refresh trusts it: a benchmark
    // that emits more must raise it. The scene opened here stays open across iterations until the
    // destructor or Refresh closes it.
    BenchScene(benchmark::State& state, int32_t vertices) : m_state(state), m_nVertices(vertices) {
        StartVideo();
        eVideoPlatform::GetDevice()->BeginScene();
        eVertexShader::Set(&m_camera, ePassThroughShader::GetVertexShader());
    }
    ~BenchScene() { eVideoPlatform::GetDevice()->EndScene(); }
    void Refresh() {
        const eVertexBuffer::Stream& stream = eVertexBuffer::GetStream(0);
        // The comparison is strict, so an iteration that would fill the stream exactly also renews
        // it.
        if (stream.nPosition + m_nVertices < stream.nCapacity) return;
        m_state.PauseTiming();
        IDirect3DDevice9* device = eVideoPlatform::GetDevice();
        // EndScene and BeginScene bracket the frame change so that the pairs stay matched and the
        // destructor still finds an open scene to close.
        device->EndScene();
        eVideo::EndFrame(cTime());
        device->BeginScene();
        m_state.ResumeTiming();
    }

private:
    benchmark::State& m_state;
    int32_t m_nVertices;
    eCamera m_camera;
};

cStaticMemPool& Pool() {
    static cStaticMemPool s_pool("BenchDecals", 0x400000, 0);
    return s_pool;
}

// The empty overrides keep material setup out of the decal timing, leaving the system's own
// update, cull and quad writing.
class BenchParticleMtl : public eParticleSystemMtl {
public:
    void Begin(eCamera*, eWorld*) override {}
    void End() override {}
    void SetupDraw(eCamera*, const mMatrix4&, float, float) override {}
    void CopyFrom(const cBase* source) override { eParticleSystemMtl::CopyFrom(source); }
};

// Builds a T in the static pool's memory by placement new, so an object must not be passed to
// plain delete; nothing here destroys it.
template <class T>
T* Make() {
    T* object = new (Pool().GetAllocator()->Alloc(sizeof(T), alignof(T), "bench", __LINE__)) T();
    // The branch is compiled only for types derived from cObject, so a T without SetGUID can be
    // made too.
    if constexpr (std::is_base_of_v<cObject, T>) {
        static uint32_t s_nNext = 0;
        object->SetGUID(cGUID(0x42444300, ++s_nNext));
        cManager::Add(object);
    }
    return object;
}

// Rows 1 and 2 of the identity are swapped, so row 1 points up along z and row 2 along y.
// Positions fill rows of 25 along x: i = 60 lands at (10, 2, 0).
mMatrix4 FloorAt(int i) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_rows[1].Set(0, 0, 1);
    m.m_rows[2].Set(0, 1, 0);
    m.m_pos.Set(float(i % 25), float(i / 25), 0.0f);
    return m;
}

// The full pool, its decals' ages spread over the lifetime so that a few die each frame.
struct DecalScene {
    // StartVideo runs here as well because the static scene is constructed before the BenchScene
    // that would otherwise start it.
    DecalScene() {
        StartVideo();
        for (auto& material : materials) material = Make<BenchParticleMtl>();
        system = Make<eDecalSystem>();
        system->Initialize(&Pool(), false);
        for (int i = 0; i < DECALS; ++i) {
            Spawn(i);
            // Updating after each spawn staggers the ages: the last decal has aged one step of
            // LIFE_TICKS / DECALS, the one before it two, and so on back to the first.
            system->Update(cTime(eDecalSystem::LIFE_TICKS / DECALS));
        }
    }
    void Spawn(int i) {
        // The material is picked by i % LISTS, so any 16 consecutive indices use all 16 materials
        // and the decals spread evenly: 500 over 16 gives 31 or 32 each.
        system->SpawnDecal(FloorAt(i), 0.5f, false, float(i), cHandleT<eMaterial>(materials[i % LISTS]));
    }

    BenchParticleMtl* materials[LISTS] = {};
    eDecalSystem* system = nullptr;
    eCamera camera;
    int stamp = 0;
    // Index of the next replacement decal. It counts from 0 apart from the constructor's loop and
    // is not reset, so later replacements land on ever higher rows of FloorAt.
    int spawned = 0;
};

eCameraBins& Bins() {
    static eCameraBins* s_pBins = new eCameraBins(eCameraBins::ALL_BINS, nullptr);
    return *s_pBins;
}

void BM_DecalFrame(benchmark::State& state) {
    // Static, because the library may call this function several times while it settles the
    // iteration count; the pool is then filled once and its ages carry on from call to call.
    static DecalScene s_scene;
    DecalScene& scene = s_scene;
    BenchScene frame(state, DECALS * 4);
    for (auto _ : state) {
        frame.Refresh();
        // Ageing comes first, so that the decals dying in this step are replaced before the cull
        // and each frame draws a full pool.
        scene.system->Update(cTime(STEP_TICKS));
        while (scene.system->GetLiveCount() < DECALS) scene.Spawn(scene.spawned++);
        eCameraBins& bins = Bins();
        // The bins are constructed again in the same storage, so the count checked below is of
        // this frame's entries alone. The previous object's destructor does not run.
        new (&bins) eCameraBins(eCameraBins::ALL_BINS, nullptr);
        scene.system->Cull(++scene.stamp, &scene.camera, nullptr, &bins, mFrustum::CLIP_INSIDE, 0, nullptr,
                           1.0f);
        // One bin entry per list is expected; fewer would mean that part of the pool went undrawn
        // and the time was not for all the decals.
        if (bins.GetCount() != LISTS) state.SkipWithError("not every list was culled");
        for (int i = 0; i < bins.GetCount(); ++i) scene.system->Draw(bins.GetEntry(i));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * DECALS);
}
BENCHMARK(BM_DecalFrame)->Unit(benchmark::kMicrosecond);

// The floor: the same records in a flat array, aged and written in index order.
void BM_DecalFrameFloor(benchmark::State& state) {
    StartVideo();
    struct Record {
        mVector3 corners[4];
        int32_t life;
    };
    static Record s_records[DECALS];
    for (int i = 0; i < DECALS; ++i) {
        const mVector3 p = FloorAt(i).m_pos;
        // Bit 0 of k steps along x and bit 1 along y, so corners 0 to 3 are (0, 0), (0.5, 0), (0,
        // 0.5) and (0.5, 0.5) from p.
        for (int k = 0; k < 4; ++k)
            s_records[i].corners[k].Set(p.x + (k & 1) * 0.5f, p.y + (k >> 1) * 0.5f, 0.02f);
        // Lives start at 1 and rise in equal steps, the counterpart of the staggered ages in
        // DecalScene. They are set again on each call, so each run starts alike.
        s_records[i].life = 1 + i * (eDecalSystem::LIFE_TICKS / DECALS);
    }
    BenchScene frame(state, DECALS * 4);
    for (auto _ : state) {
        frame.Refresh();
        ePrimBuilder builder;
        if (!builder.BeginQuads(DECALS)) state.SkipWithError("no batch");
        for (Record& r : s_records) {
            r.life -= STEP_TICKS;
            // Adding the whole lifetime keeps the record's phase: a life of 5 falls to -15 and
            // becomes LIFE_TICKS - 15. The spread therefore lasts and the record count stays
            // fixed, with no respawning.
            if (r.life < 1) r.life += eDecalSystem::LIFE_TICKS;
            // The shift binds tighter than the or, so the alpha lands in the top byte above a
            // white colour.
            const mColor color(0x00FFFFFFu | eDecalSystem::GetAlpha(r.life) << 24);
            // Corners go in as 0, 2, 1, 3, which makes the first texture coordinate run along y
            // and the second along x.
            builder.AddQuadVertex0(r.corners[0], color, mVector2(0.0f, 0.0f));
            builder.AddQuadVertex1(r.corners[2], color, mVector2(1.0f, 0.0f));
            builder.AddQuadVertex2(r.corners[1], color, mVector2(0.0f, 1.0f));
            builder.AddQuadVertex3(r.corners[3], color, mVector2(1.0f, 1.0f));
        }
        builder.End();
        builder.Draw();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * DECALS);
}
BENCHMARK(BM_DecalFrameFloor)->Unit(benchmark::kMicrosecond);

// Half-unit boxes on a 10 by 10 by 10 grid of unit spacing, so neighbours do not touch: i = 345
// has its low corner at (5, 4, 3).
mBox BoxOf(int i) {
    const mVector3 low(float(i % 10), float((i / 10) % 10), float(i / 100));
    return mBox(low, mVector3(low.x + 0.5f, low.y + 0.5f, low.z + 0.5f));
}

void BM_HelperBoxes(benchmark::State& state) {
    // A wireframe box has 12 edges of two vertices each, hence 24 per box.
    BenchScene frame(state, BOXES * 24);
    for (auto _ : state) {
        frame.Refresh();
        for (int i = 0; i < BOXES; ++i)
            eBoxHelper(mMatrix4::Identity(), 0xFF00FF00u, eGeomHelper::HF_WIREFRAME, BoxOf(i)).Submit();
        eGeomHelper::DrawAll(nullptr);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * BOXES);
}
BENCHMARK(BM_HelperBoxes)->Unit(benchmark::kMicrosecond);

#if defined(KG_BENCH_BULLET)
// Bullet's debug drawer writing the same vertices into the same builder.
class BuilderDebugDraw : public btIDebugDraw {
public:
    explicit BuilderDebugDraw(ePrimBuilder& builder) : m_builder(builder) {}
    // Colour components must lie in 0 to 1, since they are scaled by 255 and narrowed to a byte.
    // The builder must already have a line batch begun.
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
        const mColor c(0xFF, uint8_t(color.x() * 255.0f), uint8_t(color.y() * 255.0f),
                       uint8_t(color.z() * 255.0f));
        m_builder.AddVertex(mVector3(from.x(), from.y(), from.z()), c, mVector2(0.0f, 0.0f));
        m_builder.AddVertex(mVector3(to.x(), to.y(), to.z()), c, mVector2(0.0f, 0.0f));
    }
    // These overrides are pure virtual in btIDebugDraw, so they must exist for the class to be
    // instantiated, though drawBox needs only drawLine.
    void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int mode) override { m_nMode = mode; }
    int getDebugMode() const override { return m_nMode; }

private:
    ePrimBuilder& m_builder;
    int m_nMode = 0;
};

void BM_BulletDrawBox(benchmark::State& state) {
    BenchScene frame(state, BOXES * 24);
    for (auto _ : state) {
        frame.Refresh();
        ePrimBuilder builder;
        // BeginLines is given lines, not vertices: 12 per box here against the 24 vertices
        // reserved above.
        if (!builder.BeginLines(BOXES * 12)) state.SkipWithError("no batch");
        BuilderDebugDraw drawer(builder);
        for (int i = 0; i < BOXES; ++i) {
            const mBox box = BoxOf(i);
            // Green as (0, 1, 0) becomes 255 in drawLine, matching the helper boxes' 0xFF00FF00.
            drawer.drawBox(btVector3(box.m_min.x, box.m_min.y, box.m_min.z),
                           btVector3(box.m_max.x, box.m_max.y, box.m_max.z), btVector3(0, 1, 0));
        }
        builder.End();
        builder.Draw();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * BOXES);
}
BENCHMARK(BM_BulletDrawBox)->Unit(benchmark::kMicrosecond);
#endif

// For the record: solid shaded spheres and capsules, per vertex emitted.
void BM_HelperSpheres(benchmark::State& state) {
    // Budgets 180 triangles of three vertices for each of 100 spheres, 54,000 in all. The item
    // count below repeats the figure, so a change in the sphere's tessellation must be carried to
    // both.
    BenchScene frame(state, 100 * 180 * 3);
    for (auto _ : state) {
        frame.Refresh();
        for (int i = 0; i < 100; ++i)
            eSphereHelper(mMatrix4::Identity(), 0xFF0000FFu, eGeomHelper::HF_SHADED,
                          mSphere(BoxOf(i).m_min, 0.5f), mVector3(1, 1, 1))
                .Submit();
        eGeomHelper::DrawAll(nullptr);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 100 * 180 * 3);
}
BENCHMARK(BM_HelperSpheres)->Unit(benchmark::kMicrosecond);

void BM_HelperCapsules(benchmark::State& state) {
    // The same scheme with 256 triangles per capsule: 76,800 vertices an iteration, again repeated
    // in the item count.
    BenchScene frame(state, 100 * 256 * 3);
    for (auto _ : state) {
        frame.Refresh();
        for (int i = 0; i < 100; ++i) {
            const mBox box = BoxOf(i);
            // The axis runs along the box's diagonal, about 0.87 long, so the capsule is not
            // aligned with any coordinate axis.
            eCapsuleHelper(mMatrix4::Identity(), 0xFFFF0000u, eGeomHelper::HF_SHADED, box.m_min, box.m_max,
                           0.25f)
                .Submit();
        }
        eGeomHelper::DrawAll(nullptr);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 100 * 256 * 3);
}
BENCHMARK(BM_HelperCapsules)->Unit(benchmark::kMicrosecond);

}  // namespace
