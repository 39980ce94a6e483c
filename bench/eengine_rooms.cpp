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
#include "../tools/roombuilder/roombuilder.h"
#include "ccore/cnewobject.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "eengine/ebsptree.h"
#include "eengine/ecamerabins.h"
#include "eengine/egeom.h"
#include "eengine/eroom.h"
#include "eengine/estartup.h"
#include "eengine/eworld.h"
#include "mmath/mfrustum.h"
#include "mmath/msphere.h"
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

// ---- The portal walk ----
namespace {

constexpr int CULL_GRID = 10;
constexpr float CULL_CELL = 10.0f;
constexpr int GEOMS_PER_ROOM = 20;

// Counts the culls it is offered, once per stamp.
class CullGeom : public eGeom {
public:
    CullGeom() {
        SetRadius(0.4f);
        SetBinMask(0xFF);
    }
    void CopyFrom(const cBase*) override {}
    void Cull(int stamp, eCamera*, const mFrustum*, eCameraBins*, uint32_t, int, eMaterial* const*,
              float) override {
        if (stamp == GetVisitStamp()) return;
        SetVisitStamp(stamp);
        ++s_nCulled;
    }
    void Draw(const eDrawInfo&) override {}
    static inline int s_nCulled = 0;
};

struct cGridScene {
    cStaticMemPool m_pool{"BenchRooms", 0x400000, 0};
    eWorld m_world;
    std::unique_ptr<cRoomBuilder> m_pRooms;
    eRoom* m_grid[CULL_GRID][CULL_GRID] = {};
    std::vector<std::unique_ptr<CullGeom>> m_geoms;
    std::unique_ptr<eCameraBins> m_pBins;
    mVector3 m_eye;
    mFrustum m_frustum;

    // Doors of the given width (up to the wall's 10) at each inner wall's middle.
    explicit cGridScene(float doorWidth) {
        static const bool s_bStarted =
            (cStartup::Run(cStartup::GetCoreList()), cStartup::Run(eStartup::GetEngineList()), true);
        (void)s_bStarted;
        m_pRooms = std::make_unique<cRoomBuilder>(m_pool);
        m_pBins = std::make_unique<eCameraBins>(0xFF, &m_world);
        for (int j = 0; j < CULL_GRID; ++j)
            for (int i = 0; i < CULL_GRID; ++i)
                m_grid[j][i] = m_pRooms->AddBox(mBox(mVector3(i * CULL_CELL, j * CULL_CELL, 0),
                                                     mVector3((i + 1) * CULL_CELL, (j + 1) * CULL_CELL, 4)));
        const float low = 0.5f * (CULL_CELL - doorWidth);
        for (int j = 0; j < CULL_GRID; ++j)
            for (int i = 0; i < CULL_GRID; ++i) {
                if (i + 1 < CULL_GRID)
                    m_pRooms->AddDoor(m_grid[j][i], m_grid[j][i + 1],
                                      mVector3((i + 1) * CULL_CELL, j * CULL_CELL + low, 0),
                                      mVector3(0, 1, 0), doorWidth, 3.5f);
                if (j + 1 < CULL_GRID)
                    m_pRooms->AddDoor(m_grid[j][i], m_grid[j + 1][i],
                                      mVector3(i * CULL_CELL + low + doorWidth, (j + 1) * CULL_CELL, 0),
                                      mVector3(-1, 0, 0), doorWidth, 3.5f);
            }
        m_pRooms->Finish();
        m_pRooms->AddToWorld(m_world);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> u(1.0f, CULL_CELL - 1.0f), h(0.5f, 3.0f);
        for (int j = 0; j < CULL_GRID; ++j)
            for (int i = 0; i < CULL_GRID; ++i)
                for (int k = 0; k < GEOMS_PER_ROOM; ++k) {
                    auto g = std::make_unique<CullGeom>();
                    mMatrix4 m = mMatrix4::Identity();
                    m.m_pos = mVector3(i * CULL_CELL + u(random), j * CULL_CELL + u(random), h(random));
                    g->SetWorld(&m_world);
                    g->SetLocalToWorld(m);
                    g->SetGeomFlags(eGeom::GF_VISIBLE, 0);
                    m_geoms.push_back(std::move(g));
                }
        eGeom::UpdateAll();
        // In the corner room, looking along the diagonal across the grid.
        m_eye = mVector3(3, 3, 1.5f);
        mFrustum local;
        local.SetPerspective(90.0f, 60.0f, 0.1f, 200.0f);
        mMatrix4 view = mMatrix4::Identity();
        mVector3 forward;
        forward.SetHeading(-45.0f);
        view.m_rows[1] = forward;
        view.m_rows[0].Cross(forward, mVector3(0, 0, 1));
        view.m_pos = m_eye;
        m_frustum.Transform(local, view);
    }
    ~cGridScene() {
        m_geoms.clear();
        m_pRooms.reset();
    }
};

void RunWalk(benchmark::State& state, float doorWidth) {
    cGridScene scene(doorWidth);
    eRoom* room = scene.m_grid[0][0];
    for (auto _ : state) {
        CullGeom::s_nCulled = 0;
        room->Cull(eWorld::NextQueryStamp(), nullptr, scene.m_pBins.get(), &scene.m_frustum, scene.m_eye,
                   nullptr, nullptr, 0, nullptr, 1.0f);
        benchmark::DoNotOptimize(CullGeom::s_nCulled);
    }
    state.counters["culled"] = CullGeom::s_nCulled;
}

void RunBruteForce(benchmark::State& state, float doorWidth) {
    cGridScene scene(doorWidth);
    std::vector<mSphere> spheres;
    for (const auto& g : scene.m_geoms)
        spheres.push_back(mSphere(g->GetLocalToWorld().m_pos, g->GetScaledRadius()));
    int inside = 0;
    for (auto _ : state) {
        inside = 0;
        for (const mSphere& s : spheres) inside += scene.m_frustum.ClipSphere(s, mFrustum::CLIP_START) != 0;
        benchmark::DoNotOptimize(inside);
    }
    state.counters["culled"] = inside;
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

BENCHMARK_MAIN();
