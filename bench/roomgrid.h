#pragma once
// The room benchmarks' scene: a 10 x 10 grid of 10 x 10 x 4 box rooms in one room set, each inner
// wall with a door at its middle, and geoms placed at random in every room, 1 unit clear of the
// walls. The camera stands in the corner room, looking along the diagonal across the grid.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "../tools/roombuilder/roombuilder.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "eengine/ebase/estartup.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/egeom.h"
#include "eengine/eworld/eroom.h"
#include "eengine/eworld/eworld.h"
#include "mmath/mfrustum.h"
#include "mmath/mmatrix4.h"
#include "mmath/msphere.h"
#include "mmath/mvector3.h"

constexpr int GRID_ROOMS = 10;
constexpr float GRID_CELL = 10.0f;

// Counts the culls it is offered, once per stamp.
class cGridGeom : public eGeom {
public:
    cGridGeom() {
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
    eRoom* m_grid[GRID_ROOMS][GRID_ROOMS] = {};
    std::vector<std::unique_ptr<cGridGeom>> m_geoms;
    std::unique_ptr<eCameraBins> m_pBins;
    mVector3 m_eye;
    mFrustum m_frustum;

    // Doors of the given width (up to the wall's 10) and geomsPerRoom geoms in each room; the room
    // set's tree as cRoomBuilder::AddToWorld makes it with leafRooms.
    explicit cGridScene(float doorWidth, int geomsPerRoom = 20, int leafRooms = 0) {
        static const bool s_bStarted =
            (cStartup::Run(cStartup::GetCoreList()), cStartup::Run(eStartup::GetEngineList()), true);
        (void)s_bStarted;
        m_pRooms = std::make_unique<cRoomBuilder>(m_pool);
        m_pBins = std::make_unique<eCameraBins>(0xFF, &m_world);
        BuildRooms(doorWidth);
        m_pRooms->AddToWorld(m_world, leafRooms);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> u(1.0f, GRID_CELL - 1.0f), h(0.5f, 3.0f);
        for (int j = 0; j < GRID_ROOMS; ++j)
            for (int i = 0; i < GRID_ROOMS; ++i)
                for (int k = 0; k < geomsPerRoom; ++k) {
                    auto g = std::make_unique<cGridGeom>();
                    mMatrix4 m = mMatrix4::Identity();
                    m.m_pos = mVector3(i * GRID_CELL + u(random), j * GRID_CELL + u(random), h(random));
                    g->SetWorld(&m_world);
                    g->SetLocalToWorld(m);
                    g->SetGeomFlags(eGeom::GF_VISIBLE, 0);
                    m_geoms.push_back(std::move(g));
                }
        eGeom::UpdateAll();
        m_eye = mVector3(3, 3, 1.5f);
        mFrustum local;
        local.SetPerspective(90.0f, 60.0f, 0.1f, 200.0f);
        m_frustum.Transform(local, View());
    }
    ~cGridScene() {
        m_geoms.clear();
        m_pRooms.reset();
    }

    // The camera's frame: at the eye, looking along the diagonal.
    mMatrix4 View() const {
        mMatrix4 view = mMatrix4::Identity();
        mVector3 forward;
        forward.SetHeading(-45.0f);
        view.m_rows[1] = forward;
        view.m_rows[0].Cross(forward, mVector3(0, 0, 1));
        view.m_pos = m_eye;
        return view;
    }

    // The room of the grid cell that holds the point (the walls belong to the lower cell).
    eRoom* CellRoom(const mVector3& p) const {
        const int i = static_cast<int>(p.x / GRID_CELL), j = static_cast<int>(p.y / GRID_CELL);
        return i >= 0 && j >= 0 && i < GRID_ROOMS && j < GRID_ROOMS ? m_grid[j][i] : nullptr;
    }

private:
    void BuildRooms(float doorWidth) {
        for (int j = 0; j < GRID_ROOMS; ++j)
            for (int i = 0; i < GRID_ROOMS; ++i)
                m_grid[j][i] = m_pRooms->AddBox(mBox(mVector3(i * GRID_CELL, j * GRID_CELL, 0),
                                                     mVector3((i + 1) * GRID_CELL, (j + 1) * GRID_CELL, 4)));
        const float low = 0.5f * (GRID_CELL - doorWidth);
        for (int j = 0; j < GRID_ROOMS; ++j)
            for (int i = 0; i < GRID_ROOMS; ++i) {
                if (i + 1 < GRID_ROOMS)
                    m_pRooms->AddDoor(m_grid[j][i], m_grid[j][i + 1],
                                      mVector3((i + 1) * GRID_CELL, j * GRID_CELL + low, 0),
                                      mVector3(0, 1, 0), doorWidth, 3.5f);
                if (j + 1 < GRID_ROOMS)
                    m_pRooms->AddDoor(m_grid[j][i], m_grid[j + 1][i],
                                      mVector3(i * GRID_CELL + low + doorWidth, (j + 1) * GRID_CELL, 0),
                                      mVector3(-1, 0, 0), doorWidth, 3.5f);
            }
        m_pRooms->Finish();
    }
};

// The cull benchmarks' baseline: every geom's sphere clipped against the grid's frustum; the count
// the frustum does not turn away.
inline void RunBruteForceCull(benchmark::State& state, cGridScene& grid) {
    std::vector<mSphere> spheres;
    for (const auto& g : grid.m_geoms)
        spheres.push_back(mSphere(g->GetLocalToWorld().m_pos, g->GetScaledRadius()));
    int inside = 0;
    for (auto _ : state) {
        inside = 0;
        for (const mSphere& s : spheres) inside += grid.m_frustum.ClipSphere(s, mFrustum::CLIP_START) != 0;
        benchmark::DoNotOptimize(inside);
    }
    state.counters["culled"] = inside;
}
