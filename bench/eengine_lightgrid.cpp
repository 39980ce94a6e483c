// The light grid's nearest-sample query on a 4,096-sample grid, beside nanoflann's k-d tree
// nearest query over the same points (the same reach: 32 units) and a brute-force loop.
#include <benchmark/benchmark.h>

#include <nanoflann.hpp>
#include <random>
#include <vector>

#include "../tests/support/lightgridbuilder.h"
#include "ccore/cmemallocator.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "eengine/ebase/estartup.h"
#include "eengine/eworld/elightgrid.h"
#include "mmath/mbox.h"
#include "mmath/mcolor.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector3.h"

namespace {

constexpr int SAMPLES = 4096;
constexpr int QUERIES = 1024;

// Dataset adaptor for nanoflann: point i occupies floats 3i to 3i+2 of xyz. The tree keeps a
// reference to this object rather than a copy, so the cloud must outlive it and stay unchanged
// once the index is built.
struct cCloud {
    std::vector<float> xyz;
    size_t kdtree_get_point_count() const { return xyz.size() / 3; }
    float kdtree_get_pt(size_t i, size_t dim) const { return xyz[i * 3 + dim]; }
    template <class Box>
    bool kdtree_get_bbox(Box&) const {
        // Returning false makes nanoflann work out the bounding box from the points itself.
        return false;
    }
};
using cFlannTree =
    nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, cCloud>, cCloud, 3>;

struct cScene {
    cStaticMemPool m_pool{"BenchLightGrid", 0x400000, 0};
    eLightGrid* m_pGrid = nullptr;
    std::vector<eLightGridSample> m_samples;
    cCloud m_cloud;
    cFlannTree* m_pTree = nullptr;
    std::vector<mVector3> m_queries;
    mBox m_box{mVector3(-200.0f, -200.0f, -50.0f), mVector3(200.0f, 200.0f, 50.0f)};

    cScene() {
        cStartup::Run(cStartup::GetCoreList());
        cStartup::Run(eStartup::GetEngineList());
        std::mt19937 random(11);
        // A room's light samples: a floor of about 100 x 100 units, a few heights.
        std::uniform_real_distribution<float> u(-50.0f, 50.0f), h(0.0f, 8.0f);
        for (int i = 0; i < SAMPLES; ++i) {
            eLightGridSample s;
            // Positions are stored as whole sevenths of a unit, and the cast truncates toward
            // zero: 10.1 becomes 70, which reads back as 10.0. The extreme of 50 gives 350, far
            // inside int16_t.
            s.m_nX = static_cast<int16_t>(u(random) * 7.0f);
            s.m_nY = static_cast<int16_t>(u(random) * 7.0f);
            s.m_nZ = static_cast<int16_t>(h(random) * 7.0f);
            // The index serves as the colour, so samples differ in value; 4095 still fits in 16
            // bits.
            s.m_nColor = static_cast<uint16_t>(i);
            m_samples.push_back(s);
        }
        std::vector<eLightGridNode> nodes = cLightGridBuilder::Build(m_samples);
        m_pGrid = new (m_pool.GetAllocator()->Alloc(sizeof(eLightGrid), 16, "bench", __LINE__)) eLightGrid();
        cLightGridBuilder::Store(*m_pGrid, nodes, m_samples);
        // The cloud is filled from the quantised samples, not the raw random values, so the
        // baselines search the same positions that were stored in the grid.
        for (const eLightGridSample& s : m_samples)
            m_cloud.xyz.insert(m_cloud.xyz.end(), {s.m_nX / 7.0f, s.m_nY / 7.0f, s.m_nZ / 7.0f});
        m_pTree = new cFlannTree(3, m_cloud, nanoflann::KDTreeSingleIndexAdaptorParams(8));
        m_pTree->buildIndex();
        // Queries reach 55 on x and y while samples stop at 50, so some fall just outside the
        // sampled floor.
        std::uniform_real_distribution<float> q(-55.0f, 55.0f), qz(0.0f, 3.0f);
        for (int i = 0; i < QUERIES; ++i) m_queries.push_back(mVector3(q(random), q(random), qz(random)));
    }
};

cScene& Scene() {
    // Built on first use and shared by the three benchmarks, so set-up stays outside the timed
    // loops and all of them see the same queries.
    static cScene* s_pScene = new cScene;
    return *s_pScene;
}

void LightGridGetLight(benchmark::State& state) {
    cScene& s = Scene();
    const mMatrix4 identity = mMatrix4::Identity();
    size_t i = 0;
    for (auto _ : state) {
        mColor c;
        benchmark::DoNotOptimize(s.m_pGrid->GetLight(identity, s.m_box, s.m_queries[i++ % QUERIES], c));
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(LightGridGetLight);

void NanoflannNearest(benchmark::State& state) {
    cScene& s = Scene();
    size_t i = 0;
    for (auto _ : state) {
        const mVector3& p = s.m_queries[i++ % QUERIES];
        const float query[3] = {p.x, p.y, p.z};
        size_t index = 0;
        float distSq = 0.0f;
        nanoflann::KNNResultSet<float> result(1);
        result.init(&index, &distSq);
        s.m_pTree->findNeighbors(result, query, nanoflann::SearchParams());
        // The metric yields squared distances, so the 32-unit reach is 32 * 32 = 1024. It is
        // applied after the search and does not narrow it; a nearest point beyond reach turns into
        // size_t(-1).
        benchmark::DoNotOptimize(distSq < 1024.0f ? index : size_t(-1));
    }
}
BENCHMARK(NanoflannNearest);

void BruteForceNearest(benchmark::State& state) {
    cScene& s = Scene();
    size_t i = 0;
    for (auto _ : state) {
        const mVector3& p = s.m_queries[i++ % QUERIES];
        int best = -1;
        // Starting at the squared reach rejects samples 32 units away or farther within the same
        // comparison, leaving best at -1 if none is nearer. On a tie the lower index stays.
        float bestSq = 1024.0f;
        for (int k = 0; k < SAMPLES; ++k) {
            const float dx = p.x - s.m_cloud.xyz[k * 3], dy = p.y - s.m_cloud.xyz[k * 3 + 1],
                        dz = p.z - s.m_cloud.xyz[k * 3 + 2];
            const float d = dx * dx + dy * dy + dz * dz;
            if (d < bestSq) {
                bestSq = d;
                best = k;
            }
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BruteForceNearest);

}  // namespace
