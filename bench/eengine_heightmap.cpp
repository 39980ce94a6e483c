// Heightmap drawing: building a 1,025 x 1,025 map and culling it.
//
// Build: a raw file of 1,025 x 1,025 32-bit floats in a scratch data root, loaded by
// `eHeightmapTemplate::LoadHeightFile` (the window read, `BuildPatches`: 256 x 256 patches, 1.6 M
// vertices in both layouts, their upload and the shape's heights), beside Irrlicht's
// `ITerrainSceneNode::loadHeightMapRAW` of the same file (32-bit floats, patch size 17, null
// driver), which also computes normals and builds its patches.
//
// Cull: 100 camera poses over that map, each seeing about a tenth of it, through `eHeightmap::Cull`
// (the quad-tree walk and each kept patch's draw entry), beside a brute-force `mFrustum::ClipBox` of
// every patch adding the same entries, and beside Irrlicht's `OnRegisterSceneNode` (its per-patch
// frustum test and level of detail, with the index list of the patches kept). The counters give
// the share of the map each side keeps.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "benchobject.h"
#include "benchvideo.h"
#include "ccore/cfilesystem.h"
#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cstaticmempool.h"
#include "eengine/emodels/eheightmap.h"
#include "eengine/emodels/eheightmaptemplate.h"
#include "eengine/erender/estandardheightmapmtl.h"
#include "eengine/erender/evideo.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "mmath/mfrustum.h"

#if defined(KG_BENCH_IRRLICHT)
#include "eengine/heightmap_irrlicht.h"
#endif

namespace {

constexpr int SIDE = 1025, TILES = (SIDE - 1) / 4;
constexpr float SPACING = 1.0f, HEIGHT = 160.0f;
constexpr int POSES = 100;
constexpr float HFOV = 70.0f, VFOV = 55.0f, NEAR_DIST = 1.0f, FAR_DIST = 330.0f;

struct cPose {
    mVector3 eye, target;
    mFrustum world;
};

struct cScene {
    cStaticMemPool pool{"BenchHeightmap", 0x2000000, 0};
    cStaticMemPool videoPool{"BenchHeightmapVideo", 0xA000000, 0};
    std::string root, file;
    eHeightmapTemplate* heightmapTemplate = nullptr;
    eHeightmap* heightmap = nullptr;
    eStandardHeightmapMtl* material = nullptr;
    eCamera camera;
    std::vector<cPose> poses;
    bool bReady = false;

    template <class T>
    T* Make() {
        return MakeBenchObject<T>(pool, 0xBE5D0000);
    }

    cScene() {
        StartBenchVideo("/windowed /width 64 /height 48", true);
        pool.AddChild(cGUID(eVideo::VIDEO_POOL_ID_FIRST, eVideo::VIDEO_POOL_ID_SECOND), &videoPool);
        root = (std::filesystem::temp_directory_path() / ("kg_bench_heightmap_" + std::to_string(getpid())))
                   .string();
        std::filesystem::create_directories(root + "/Heightmaps");
        file = root + "/Heightmaps/hills.raw";
        // Rolling hills inside [0, 1], a few ridges across them.
        std::vector<float> samples(size_t(SIDE) * SIDE);
        for (int r = 0; r < SIDE; ++r)
            for (int c = 0; c < SIDE; ++c)
                samples[size_t(r) * SIDE + c] =
                    0.5f + 0.3f * std::sin(float(c) * 0.013f) * std::cos(float(r) * 0.017f) +
                    0.15f * std::sin(float(c + 2 * r) * 0.05f);
        if (FILE* f = std::fopen(file.c_str(), "wb")) {
            std::fwrite(samples.data(), 4, samples.size(), f);
            std::fclose(f);
        }
        cFileSystem::SetDataRoot(root.c_str());

        material = Make<eStandardHeightmapMtl>();
        heightmapTemplate = Make<eHeightmapTemplate>();
        heightmapTemplate->m_dataName = cName("hills");
        heightmapTemplate->m_nSamples = SIDE;
        heightmapTemplate->m_nTiles = TILES;
        heightmapTemplate->m_fSpacing = SPACING;
        heightmapTemplate->m_tiles.SetSize(TILES * TILES, eHeightmapTile());
        for (int i = 0; i < TILES * TILES; ++i) heightmapTemplate->m_tiles[i].hMaterial = material;
        heightmapTemplate->LoadHeightFile();
        heightmap =
            new (pool.GetAllocator()->Alloc(sizeof(eHeightmap), alignof(eHeightmap), "bench", __LINE__))
                eHeightmap;
        heightmap->SetTemplate(heightmapTemplate->GetHandle(), true);
        heightmap->Initialize(&pool, true);

        const eViewport viewport{0, 0, 640, 480};
        camera.SetViewport(&viewport, true);
        camera.SetPerspective(VFOV, NEAR_DIST, FAR_DIST);
        // Eyes above the hills anywhere over the inner map, looking down at the ground ahead.
        std::mt19937 rng(1025);
        const float half = float(TILES / 2) * 4.0f * SPACING;
        std::uniform_real_distribution<float> place(-0.8f * half, 0.8f * half), height(200.0f, 260.0f),
            heading(0.0f, 360.0f), pitch(-60.0f, -35.0f);
        mFrustum view;
        view.SetPerspective(HFOV, VFOV, NEAR_DIST, FAR_DIST);
        for (int i = 0; i < POSES; ++i) {
            mMatrix4 eye = mMatrix4::Identity();
            eye.SetHeadingPitch(heading(rng), pitch(rng));
            eye.m_pos = mVector3(place(rng), place(rng), height(rng));
            cPose pose;
            pose.eye = eye.m_pos;
            pose.target = mVector3(eye.m_pos.x + eye[1].x, eye.m_pos.y + eye[1].y, eye.m_pos.z + eye[1].z);
            pose.world.Transform(view, eye);
            poses.push_back(pose);
        }
        bReady = heightmap->HasDrawData();
    }
};

// The scene lives to the process's end (the engine's objects are never torn down); its scratch
// folder goes at exit.
cScene& Scene() {
    static cScene* s_pScene = [] {
        cScene* scene = new cScene;
        static std::string s_root = scene->root;
        std::atexit([] {
            std::error_code code;
            std::filesystem::remove_all(s_root, code);
        });
        return scene;
    }();
    return *s_pScene;
}

void BM_HeightmapLoadHeightFile(benchmark::State& state) {
    cScene& scene = Scene();
    if (!scene.bReady) {
        state.SkipWithError("the map did not build");
        return;
    }
    for (auto _ : state) {
        scene.heightmapTemplate->LoadHeightFile();
        benchmark::DoNotOptimize(scene.heightmapTemplate->m_pPlatformData);
    }
    if (!scene.heightmap->HasDrawData()) state.SkipWithError("the map did not build");
    state.SetItemsProcessed(int64_t(state.iterations()) * TILES * TILES * 25);
}
BENCHMARK(BM_HeightmapLoadHeightFile)->Unit(benchmark::kMillisecond);

// Entries kept over all poses, as a share of the map's patches.
void CountShare(benchmark::State& state, int64_t kept) {
    state.counters["share"] = double(kept) / (double(POSES) * TILES * TILES);
}

void BM_HeightmapCull(benchmark::State& state) {
    cScene& scene = Scene();
    int stamp = 0;
    int64_t kept = 0;
    for (auto _ : state) {
        kept = 0;
        for (const cPose& pose : scene.poses) {
            eCameraBins* bins = eCameraBins::Acquire(eCameraBins::ALL_BINS, nullptr);
            scene.heightmap->Cull(++stamp, &scene.camera, &pose.world, bins, mFrustum::CLIP_START, 0, nullptr,
                                  1.0f);
            kept += bins->GetCount();
            eCameraBins::Release();
        }
    }
    CountShare(state, kept);
}
BENCHMARK(BM_HeightmapCull)->Unit(benchmark::kMillisecond);

// Every patch's box clipped on its own, each kept patch added as the cull adds it.
void BM_HeightmapBruteForceCull(benchmark::State& state) {
    cScene& scene = Scene();
    const eHeightmapTemplate& t = *scene.heightmapTemplate;
    const float side = 4.0f * t.m_fSpacing;
    const int half = TILES / 2;
    int64_t kept = 0;
    for (auto _ : state) {
        kept = 0;
        for (const cPose& pose : scene.poses) {
            eCameraBins* bins = eCameraBins::Acquire(eCameraBins::ALL_BINS, nullptr);
            mMatrix4 worldToLocal;
            worldToLocal.SetInverseAffine(scene.heightmap->GetLocalToWorld());
            mFrustum local;
            local.Transform(pose.world, worldToLocal);
            const float depth = scene.camera.GetScaledDistance(scene.heightmap->GetLocalToWorld().m_pos);
            for (int y = 0; y < TILES; ++y)
                for (int x = 0; x < TILES; ++x) {
                    const mBox box(
                        mVector3(float(x - half) * side, float(y - half) * side, t.m_fMinHeight),
                        mVector3(float(x + 1 - half) * side, float(y + 1 - half) * side, t.m_fMaxHeight));
                    if (local.ClipBox(box, mFrustum::CLIP_START) == mFrustum::CLIP_OUTSIDE) continue;
                    const int tile = x + y * TILES;
                    eGeomMtl* material = DynamicCast<eGeomMtl>(t.m_tiles[tile].hMaterial.Get());
                    bins->AddDrawInfo(material, material->m_pVertexShader, material->m_nBinBits, 0,
                                      &scene.camera, scene.heightmap, uint16_t(tile), depth, 1.0f, 1.0f);
                }
            kept += bins->GetCount();
            eCameraBins::Release();
        }
    }
    CountShare(state, kept);
}
BENCHMARK(BM_HeightmapBruteForceCull)->Unit(benchmark::kMillisecond);

#if defined(KG_BENCH_IRRLICHT)
bool IrrlichtReady() {
    cScene& scene = Scene();
    const float half = float(TILES / 2) * 4.0f * SPACING;
    static const bool s_bReady =
        IrrlichtTerrainSetUp(scene.file.c_str(), SPACING, HEIGHT, -half, -half) && IrrlichtTerrainLoad();
    return s_bReady;
}

void BM_IrrlichtLoadHeightMapRAW(benchmark::State& state) {
    if (!IrrlichtReady()) {
        state.SkipWithError("Irrlicht refused the map");
        return;
    }
    for (auto _ : state)
        if (!IrrlichtTerrainLoad()) state.SkipWithError("Irrlicht refused the map");
    state.SetItemsProcessed(int64_t(state.iterations()) * SIDE * SIDE);
}
BENCHMARK(BM_IrrlichtLoadHeightMapRAW)->Unit(benchmark::kMillisecond);

void BM_IrrlichtTerrainRegister(benchmark::State& state) {
    if (!IrrlichtReady()) {
        state.SkipWithError("Irrlicht refused the map");
        return;
    }
    cScene& scene = Scene();
    const float aspect =
        std::tan(HFOV * 0.5f * 3.14159265f / 180.0f) / std::tan(VFOV * 0.5f * 3.14159265f / 180.0f);
    const auto view = [&](const cPose& pose) {
        const float eye[3] = {pose.eye.x, pose.eye.y, pose.eye.z};
        const float target[3] = {pose.target.x, pose.target.y, pose.target.z};
        IrrlichtTerrainSetCamera(eye, target, VFOV, aspect, NEAR_DIST, FAR_DIST);
        IrrlichtTerrainRegister();
    };
    for (auto _ : state)
        for (const cPose& pose : scene.poses) view(pose);
    int64_t kept = 0;
    for (const cPose& pose : scene.poses) {
        view(pose);
        kept += IrrlichtTerrainVisiblePatches();
    }
    state.counters["share"] = double(kept) / (double(POSES) * IrrlichtTerrainPatches());
}
BENCHMARK(BM_IrrlichtTerrainRegister)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
