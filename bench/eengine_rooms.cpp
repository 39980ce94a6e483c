// Rooms and their trees: the BSP tree's point query beside a brute-force test of the same region;
// the portal walk (eRoom::Cull) from the camera's room of a 10 x 10 grid of rooms with doors, 20
// geoms each, beside a brute-force mFrustum::ClipSphere of all 2,000 geoms: once with small doors,
// where the walls hide most rooms, and once with doors as wide as the walls, where every door in
// the view is passed.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "../tests/support/bsptreecells.h"
#include "ccore/cnewobject.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "eengine/ebase/estartup.h"
#include "eengine/eworld/ebsptree.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/egeom.h"
#include "eengine/eworld/eroom.h"
#include "eengine/eworld/eworld.h"
#include "mmath/mfrustum.h"
#include "mmath/msphere.h"
#include "mmath/mvector3.h"
#include "roomgrid.h"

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

// ---- The portal walk ----
namespace {

void RunWalk(benchmark::State& state, float doorWidth) {
    cGridScene scene(doorWidth);
    eRoom* room = scene.m_grid[0][0];
    for (auto _ : state) {
        cGridGeom::s_nCulled = 0;
        room->Cull(eWorld::NextQueryStamp(), nullptr, scene.m_pBins.get(), &scene.m_frustum, scene.m_eye,
                   nullptr, nullptr, 0, nullptr, 1.0f);
        benchmark::DoNotOptimize(cGridGeom::s_nCulled);
    }
    state.counters["culled"] = cGridGeom::s_nCulled;
}

void RunBruteForce(benchmark::State& state, float doorWidth) {
    cGridScene scene(doorWidth);
    RunBruteForceCull(state, scene);
}

void RoomCullHidden(benchmark::State& state) { RunWalk(state, 2.0f); }
void RoomCullHiddenBruteForce(benchmark::State& state) { RunBruteForce(state, 2.0f); }
void RoomCullOpen(benchmark::State& state) { RunWalk(state, 9.8f); }
void RoomCullOpenBruteForce(benchmark::State& state) { RunBruteForce(state, 9.8f); }

}  // namespace

BENCHMARK(RoomCullHidden);
BENCHMARK(RoomCullHiddenBruteForce);
BENCHMARK(RoomCullOpen);
BENCHMARK(RoomCullOpenBruteForce);
// ---- end of the portal walk ----
