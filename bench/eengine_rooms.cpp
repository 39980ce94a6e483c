// Rooms and their trees: the BSP tree's point query beside a brute-force test of the same region.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "../tests/support/bsptreecells.h"
#include "ccore/cnewobject.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "eengine/ebsptree.h"
#include "eengine/estartup.h"
#include "mmath/mvector3.h"

namespace {

// ---- eBspTree::IsPointInside -------------------------------------------------------------------
// 1M random points against a 40-node tree, beside a loop over the tree's inside cells, each cell
// the list of its half-spaces (a point is inside when some cell holds it).

constexpr int BSP_NODES = 40;
constexpr int BSP_POINTS = 1 << 20;

struct cBspScene {
    cStaticMemPool m_pool{"BenchBsp", 0x100000, 0};
    eBspTree* m_pTree = nullptr;
    std::vector<cBspTreeCells::Cell> m_cells;
    std::vector<mVector3> m_points;

    cBspScene() {
        cStartup::Run(cStartup::GetCoreList());
        cStartup::Run(eStartup::GetEngineList());
        const cBspTreeCells::Tree built = cBspTreeCells::Random(BSP_NODES, 10.0f, 3);
        m_pTree = static_cast<eBspTree*>(cNewObject<eBspTree>(&m_pool, nullptr));
        m_pTree->SetData(built.nodes.data(), BSP_NODES, built.planes.data(), BSP_NODES);
        m_cells = cBspTreeCells::List(*m_pTree);
        std::mt19937 random(5);
        std::uniform_real_distribution<float> u(-12.0f, 12.0f);
        m_points.reserve(BSP_POINTS);
        for (int i = 0; i < BSP_POINTS; ++i) m_points.emplace_back(u(random), u(random), u(random));
    }
};

cBspScene& BspScene() {
    static cBspScene* s_pScene = new cBspScene;
    return *s_pScene;
}

void BspTreeIsPointInside(benchmark::State& state) {
    const cBspScene& s = BspScene();
    for (auto _ : state) {
        int inside = 0;
        for (const mVector3& p : s.m_points) inside += s.m_pTree->IsPointInside(p);
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * BSP_POINTS);
    state.counters["cells"] = static_cast<double>(s.m_cells.size());
}
BENCHMARK(BspTreeIsPointInside)->Unit(benchmark::kMillisecond);

void BspCellsBruteForce(benchmark::State& state) {
    const cBspScene& s = BspScene();
    for (auto _ : state) {
        int inside = 0;
        for (const mVector3& p : s.m_points) inside += cBspTreeCells::Contains(s.m_cells, p);
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * BSP_POINTS);
}
BENCHMARK(BspCellsBruteForce)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
