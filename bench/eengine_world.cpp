// The world: eWorld::UpdateGeomLocation for 4,000 moving geoms in the 10 x 10 grid of rooms
// (roomgrid.h), beside a plain loop that finds each geom's room by testing every room's box and
// tree. Once with moves that stay inside the 2.0 margin of the geoms' location spheres, once with
// moves into the next room. And eWorld::Cull of the grid with 2,000 geoms for the camera in the
// corner room, beside a brute-force mFrustum::ClipSphere of every geom: once with small doors,
// where the walls hide most rooms, once with doors as wide as the walls, every door in view.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "eengine/eworld/ebsptree.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/egeom.h"
#include "eengine/eworld/eroom.h"
#include "eengine/eworld/eworld.h"
#include "mmath/mbox.h"
#include "mmath/mfrustum.h"
#include "mmath/mmatrix4.h"
#include "mmath/msphere.h"
#include "mmath/mvector3.h"
#include "roomgrid.h"

namespace {

// ---- eWorld::UpdateGeomLocation ----------------------------------------------------------------

constexpr int MOVING_PER_ROOM = 40;
// The room set's tree as a map's: leaves of at most four rooms.
constexpr int LEAF_ROOMS = 4;

// The baseline's search: the first room whose box and tree hold the point.
eRoom* FindRoomBruteForce(const std::vector<eRoom*>& rooms, const mVector3& p) {
    for (eRoom* room : rooms)
        if (room->GetBounds().ContainsPoint(p) != mVolume::NONE && room->GetBspTree()->IsPointInside(p))
            return room;
    return nullptr;
}

// The grid with 4,000 geoms, each moving back and forth between two places: its own and either a
// spot 1.0 away in the same room (inside the margin) or the same spot in the room across the wall
// next to it (columns 0-1, 2-3, ... swap).
struct cMovingScene {
    cGridScene m_grid{2.0f, MOVING_PER_ROOM, LEAF_ROOMS};
    std::vector<mMatrix4> m_places[2];

    explicit cMovingScene(bool changeRooms) {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
        for (const auto& g : m_grid.m_geoms) {
            const mMatrix4 home = g->GetLocalToWorld();
            mMatrix4 away = home;
            const float cellX = std::floor(home.m_pos.x / GRID_CELL) * GRID_CELL;
            const float cellY = std::floor(home.m_pos.y / GRID_CELL) * GRID_CELL;
            if (changeRooms) {
                away.m_pos.x += static_cast<int>(cellX / GRID_CELL) % 2 == 0 ? GRID_CELL : -GRID_CELL;
            } else {
                const float a = angle(random);
                away.m_pos.x = std::clamp(home.m_pos.x + std::cos(a), cellX + 1.0f, cellX + GRID_CELL - 1.0f);
                away.m_pos.y = std::clamp(home.m_pos.y + std::sin(a), cellY + 1.0f, cellY + GRID_CELL - 1.0f);
            }
            m_places[0].push_back(home);
            m_places[1].push_back(away);
        }
    }

    // One more move, untimed: how many geoms the world then holds in the room of the grid cell
    // under them, and how many it re-placed (their location sphere moved).
    void Check(benchmark::State& state, int last) {
        int inRoom = 0, replaced = 0;
        for (size_t i = 0; i < m_grid.m_geoms.size(); ++i) {
            eGeom* g = m_grid.m_geoms[i].get();
            const mVector3 before = g->GetLocationSphere();
            g->SetLocalToWorld(m_places[last ^ 1][i]);
            inRoom += g->GetRoom() == m_grid.CellRoom(m_places[last ^ 1][i].m_pos);
            replaced += mVector3::DistanceSq(g->GetLocationSphere(), before) > 1e-6f;
        }
        state.counters["in_room"] = inRoom;
        state.counters["replaced"] = replaced;
    }
};

void RunUpdate(benchmark::State& state, bool changeRooms) {
    cMovingScene scene(changeRooms);
    const auto& geoms = scene.m_grid.m_geoms;
    int last = 0;
    for (auto _ : state) {
        last ^= 1;
        const std::vector<mMatrix4>& to = scene.m_places[last];
        for (size_t i = 0; i < geoms.size(); ++i) geoms[i]->SetLocalToWorld(to[i]);
        eGeom::UpdateAll();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(geoms.size()));
    scene.Check(state, last);
}

// The same moves made to geoms of the same kind outside any world, each geom's room then found by
// the brute-force search.
void RunUpdateBruteForce(benchmark::State& state, bool changeRooms) {
    cMovingScene scene(changeRooms);
    const std::vector<eRoom*>& rooms = scene.m_grid.m_pRooms->Rooms();
    std::vector<std::unique_ptr<cGridGeom>> geoms;
    for (const mMatrix4& home : scene.m_places[0]) {
        geoms.push_back(std::make_unique<cGridGeom>());
        geoms.back()->SetLocalToWorld(home);
        geoms.back()->SetGeomFlags(eGeom::GF_VISIBLE, 0);
    }
    std::vector<eRoom*> found(geoms.size());
    int last = 0;
    for (auto _ : state) {
        last ^= 1;
        const std::vector<mMatrix4>& to = scene.m_places[last];
        for (size_t i = 0; i < geoms.size(); ++i) {
            geoms[i]->SetLocalToWorld(to[i]);
            found[i] = FindRoomBruteForce(rooms, geoms[i]->GetLocalToWorld().m_pos);
        }
        benchmark::DoNotOptimize(found.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(geoms.size()));
    int inRoom = 0;
    for (size_t i = 0; i < geoms.size(); ++i)
        inRoom += found[i] == scene.m_grid.CellRoom(geoms[i]->GetLocalToWorld().m_pos);
    state.counters["in_room"] = inRoom;
}

void WorldUpdateInMargin(benchmark::State& state) { RunUpdate(state, false); }
void WorldUpdateInMarginBruteForce(benchmark::State& state) { RunUpdateBruteForce(state, false); }
void WorldUpdateRoomChange(benchmark::State& state) { RunUpdate(state, true); }
void WorldUpdateRoomChangeBruteForce(benchmark::State& state) { RunUpdateBruteForce(state, true); }

// ---- eWorld::Cull -------------------------------------------------------------------------------

constexpr int CULL_PER_ROOM = 20;
// The frame's draw list: the screen bin and bin 0.
constexpr uint32_t FRAME_BINS = 0x81;

// The whole cull for the camera standing in the corner room: pending updates, the lock, the bin
// rings, the portal walk from the camera's room and the room-less ring.
void RunCull(benchmark::State& state, float doorWidth) {
    cGridScene grid(doorWidth, CULL_PER_ROOM, LEAF_ROOMS);
    auto bins = std::make_unique<eCameraBins>(FRAME_BINS, &grid.m_world);
    eCamera camera;
    camera.SetWorld(&grid.m_world, grid.m_grid[0][0]);
    for (auto _ : state) {
        cGridGeom::s_nCulled = 0;
        grid.m_world.Cull(&camera, &grid.m_frustum, grid.m_eye, bins.get(), 0, nullptr, 1.0f);
        benchmark::DoNotOptimize(cGridGeom::s_nCulled);
    }
    state.counters["culled"] = cGridGeom::s_nCulled;
}

void RunCullBruteForce(benchmark::State& state, float doorWidth) {
    cGridScene grid(doorWidth, CULL_PER_ROOM, LEAF_ROOMS);
    RunBruteForceCull(state, grid);
}

void WorldCullHidden(benchmark::State& state) { RunCull(state, 2.0f); }
void WorldCullHiddenBruteForce(benchmark::State& state) { RunCullBruteForce(state, 2.0f); }
void WorldCullOpen(benchmark::State& state) { RunCull(state, 9.8f); }
void WorldCullOpenBruteForce(benchmark::State& state) { RunCullBruteForce(state, 9.8f); }

}  // namespace

BENCHMARK(WorldUpdateInMargin)->Unit(benchmark::kMicrosecond);
BENCHMARK(WorldUpdateInMarginBruteForce)->Unit(benchmark::kMicrosecond);
BENCHMARK(WorldUpdateRoomChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(WorldUpdateRoomChangeBruteForce)->Unit(benchmark::kMicrosecond);

BENCHMARK(WorldCullHidden);
BENCHMARK(WorldCullHiddenBruteForce);
BENCHMARK(WorldCullOpen);
BENCHMARK(WorldCullOpenBruteForce);
