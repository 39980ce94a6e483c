// The draw bins beside their baselines:
//   eCameraBinsDraw::SortEntries of a full list (32,768 entries of random keys, layers, depths, two
//   viewports and a few materials, shaders and geoms), beside std::sort with eCameraBinsDraw::Compare
//   (each run sorts a fresh copy of the same entries);
//   AddDrawInfo filling a whole list, beside push_back of the same records into a reserved vector.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "ccore/csort.h"
#include "ccore/cstartup.h"
#include "eengine/ebase/estartup.h"
#include "eengine/erender/ecamerabinsdraw.h"
#include "eengine/erender/egeommtl.h"
#include "eengine/erender/evertexshader_pc.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/egeom.h"

namespace {

// COUNT is the list's full capacity, so Fill leaves no room over, and COUNT / 2 is the point where
// the calls pass from the first camera to the second.
constexpr int COUNT = eCameraBins::MAX_ENTRIES;

// The overrides are empty because these benches only add and sort entries and never draw them; a
// geom serves as an address for an entry to hold.
class BenchGeom : public eGeom {
public:
    void CopyFrom(const cBase*) override {}
    void Cull(int, eCamera*, const mFrustum*, eCameraBins*, uint32_t, int, eMaterial* const*,
              float) override {}
    void Draw(const eDrawInfo&) override {}
};

class BenchMtl : public eGeomMtl {
public:
    void Begin(eCamera*, eWorld*) override {}
    void End() override {}
};

// The inputs of one AddDrawInfo call.
struct AddCall {
    eGeomMtl* material;
    eVertexShader* shader;
    uint16_t key;
    eCamera* camera;
    eGeom* geom;
    uint16_t subIndex;
    float depth, alpha;
};

// The calls are drawn up once and replayed by Fill, so all the benches work on the same entries.
// The calls point into the scene's own arrays, so the scene must stay where it is as long as they
// are used.
struct cScene {
    BenchGeom m_geoms[256];
    BenchMtl m_materials[16];
    eVertexShader m_shaders[4] = {{0, nullptr}, {1, nullptr}, {2, nullptr}, {3, nullptr}};
    eCamera m_cameras[2];
    std::vector<AddCall> m_calls;
    std::unique_ptr<eCameraBins> m_filled;

    cScene() {
        cStartup::Run(cStartup::GetCoreList());
        cStartup::Run(eStartup::GetEngineList());
        // The fixed seed gives the same calls on every run. The draws below sit in a braced list,
        // which C++ evaluates left to right, so their order does not depend on the compiler.
        std::mt19937 random(7);
        for (int i = 0; i < 16; ++i) {
            m_materials[i].m_nLayer = static_cast<int8_t>(1 + i % 4);
            m_materials[i].m_nBlendMode = i % 3 == 0;
        }
        for (int i = 0; i < COUNT; ++i) {
            // About one call in eight gets bit 0x80 in its key beside the two random low bits, for
            // example 0x82 instead of 0x02.
            const bool depthSorted = random() % 8 == 0;
            // Depths run from 0 to 199.9 in steps of 0.1. That is 2,000 values for a far longer
            // list, so equal depths are certain to occur.
            m_calls.push_back({&m_materials[random() % 16], &m_shaders[random() % 4],
                               static_cast<uint16_t>((random() & 3) | (depthSorted ? 0x80 : 0)),
                               &m_cameras[i >= COUNT / 2], &m_geoms[random() % 256],
                               static_cast<uint16_t>(random() % 8),
                               static_cast<float>(random() % 2000) * 0.1f, random() % 4 == 0 ? 0.5f : 1.0f});
        }
        m_filled = std::make_unique<eCameraBins>(0x81, nullptr);
        Fill(*m_filled);
    }

    void Fill(eCameraBins& bins) const {
        for (int i = 0; i < COUNT; ++i) {
            // Each camera is added just before the first call that names it: camera 0 at the
            // start, camera 1 at the halfway call.
            if (i == 0) bins.AddCamera(m_calls[i].camera, 0);
            if (i == COUNT / 2) bins.AddCamera(m_calls[i].camera, 1);
            const AddCall& c = m_calls[i];
            bins.AddDrawInfo(c.material, c.shader, 0x7F, c.key, c.camera, c.geom, c.subIndex, c.depth,
                             c.alpha, 1.0f);
        }
    }
};

cScene& Scene() {
    // Built on first use and never deleted, so the engine objects in it see no destructor at exit.
    static cScene* s_pScene = new cScene;
    return *s_pScene;
}

void BM_SortDrawInfo(benchmark::State& state) {
    const cScene& scene = Scene();
    const eDrawInfo* filled = &scene.m_filled->GetEntry(0);
    std::vector<eDrawInfo> entries(COUNT);
    // The order checked once against QuickSort under Compare, ties included.
    std::vector<eDrawInfo> expected(filled, filled + COUNT);
    QuickSort(expected.data(), COUNT, &eCameraBinsDraw::Compare);
    std::copy(filled, filled + COUNT, entries.begin());
    eCameraBinsDraw::SortEntries(entries.data(), COUNT);
    // The comparison is byte for byte, so entries that Compare calls equal must also land in the
    // same places as QuickSort puts them.
    if (std::memcmp(entries.data(), expected.data(), COUNT * sizeof(eDrawInfo)) != 0) {
        state.SkipWithError("SortEntries differs from QuickSort under Compare");
        return;
    }
    for (auto _ : state) {
        // The copy is inside the timing because a second sort of the same array would meet sorted
        // input. The std::sort bench pays for the same copy.
        std::copy(filled, filled + COUNT, entries.begin());
        eCameraBinsDraw::SortEntries(entries.data(), COUNT);
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_SortDrawInfo)->Unit(benchmark::kMicrosecond);

void BM_StdSortDrawInfo(benchmark::State& state) {
    const cScene& scene = Scene();
    std::vector<eDrawInfo> entries(COUNT);
    for (auto _ : state) {
        std::copy(&scene.m_filled->GetEntry(0), &scene.m_filled->GetEntry(0) + COUNT, entries.begin());
        // Compare gives a signed result, and testing it for below zero makes the strict ordering
        // std::sort requires. std::sort may leave ties in another order, so this result is not
        // checked.
        std::sort(entries.begin(), entries.end(),
                  [](const eDrawInfo& a, const eDrawInfo& b) { return eCameraBinsDraw::Compare(a, b) < 0; });
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_StdSortDrawInfo)->Unit(benchmark::kMicrosecond);

void BM_AddDrawInfo(benchmark::State& state) {
    const cScene& scene = Scene();
    // One list's storage, made again for every fill as a pass makes its list.
    auto storage = std::make_unique<unsigned char[]>(sizeof(eCameraBins) + alignof(eCameraBins));
    // Steps up to the next aligned address. With an alignment of 16 and an address ending in 8 it
    // adds 8; for an aligned address 16 % 16 adds 0. The extra alignof bytes allocated above leave
    // room for the step.
    void* aligned = storage.get() + (alignof(eCameraBins) -
                                     reinterpret_cast<uintptr_t>(storage.get()) % alignof(eCameraBins)) %
                                        alignof(eCameraBins);
    for (auto _ : state) {
        eCameraBins* bins = new (aligned) eCameraBins(0x81, nullptr);
        scene.Fill(*bins);
        benchmark::DoNotOptimize(bins->GetCount());
        // The storage is raw bytes, so the list must be destroyed by hand before the next
        // placement new reuses it.
        bins->~eCameraBins();
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_AddDrawInfo)->Unit(benchmark::kMicrosecond);

void BM_VectorPushBackDrawInfo(benchmark::State& state) {
    const cScene& scene = Scene();
    std::vector<eDrawInfo> records(&scene.m_filled->GetEntry(0), &scene.m_filled->GetEntry(0) + COUNT);
    std::vector<eDrawInfo> list;
    // With the capacity reserved once, and kept by clear, push_back never reallocates and the loop
    // times only the copying of finished records.
    list.reserve(COUNT);
    for (auto _ : state) {
        list.clear();
        for (const eDrawInfo& r : records) list.push_back(r);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_VectorPushBackDrawInfo)->Unit(benchmark::kMicrosecond);

}  // namespace
