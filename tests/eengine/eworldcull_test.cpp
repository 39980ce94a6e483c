// The world's cull for a camera: the bin rings with their layers and the world bin's far plane, the
// camera's room (stale, or none at all with its warning), and the geom changes a geom's own cull
// is refused while the cull holds the world.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ccore/cprofiler.h"
#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"
#include "eengine/ecamera.h"
#include "eengine/ecamerabins.h"
#include "eengine/eroom.h"
#include "eengine/eroomgeomlink.h"
#include "eengine/eworld.h"
#include "geomtestkit.h"
#include "mmath/mfrustum.h"
#include "roombuilder.h"

namespace {

// Culls like a real geom: once per stamp, only when its sphere meets the frustum it is given, which
// it remembers. An action, when set, runs inside the cull.
class CullingGeom : public TestDynamicGeom {
public:
    void Cull(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins, uint32_t clipFlags,
              int redrawCount, eMaterial* const* redrawMaterials, float fade) override {
        if (stamp == GetVisitStamp()) return;
        if (frustum->ClipSphere(mSphere(m_at, GetScaledRadius()), mFrustum::CLIP_START) ==
            mFrustum::CLIP_OUTSIDE)
            return;
        m_farPlane = frustum->GetPlane(mFrustum::PLANE_FAR);
        m_nClipFlags = clipFlags;
        m_nRedrawCount = redrawCount;
        if (m_action) m_action(this);
        TestDynamicGeom::Cull(stamp, camera, frustum, bins, clipFlags, redrawCount, redrawMaterials, fade);
    }

    void SetBins(uint32_t mask) { SetBinMask(mask); }

    mVector3 m_at = mVector3::Zero();
    mPlane m_farPlane;
    uint32_t m_nClipFlags = 0;
    int m_nRedrawCount = -1;
    std::function<void(CullingGeom*)> m_action;
};

// Two 10 x 10 x 4 rooms side by side along x with a 2 x 3 door between them; the camera stands in
// the first, looking along +x through the door, near 0.1, far 100, draw distance 30. The list takes
// bins 0x81, as a frame's does.
class WorldCullTest : public ::testing::Test {
protected:
    static constexpr float NEAR = 0.1f, FAR = 100.0f, DRAW = 30.0f;
    static constexpr uint32_t FRAME_BINS = 0x81;

    void SetUp() override {
        m_pFirst = m_rooms.AddBox(mBox(mVector3(0, 0, 0), mVector3(10, 10, 4)));
        m_pSecond = m_rooms.AddBox(mBox(mVector3(10, 0, 0), mVector3(20, 10, 4)));
        m_rooms.AddDoor(m_pFirst, m_pSecond, mVector3(10, 4, 0), mVector3(0, 1, 0), 2, 3);
        m_rooms.Finish();
        m_rooms.AddToWorld(m_world);
        m_camera.SetWorld(&m_world, nullptr);
        Look(m_camera, mVector3(2, 5, 1.5f));
    }
    void TearDown() override {
        m_geoms.clear();
        eGeom::UpdateAll();
    }

    // The lens above, at the eye, looking along +x.
    static void Look(eCamera& camera, const mVector3& eye) {
        camera.SetPerspective(70.0f, NEAR, FAR);
        camera.SetDrawDistance(DRAW);
        mMatrix4 m = mMatrix4::Identity();
        m.m_rows[1].SetHeading(-90.0f);
        m.m_rows[0].Cross(m.m_rows[1], mVector3(0, 0, 1));
        m.m_pos = eye;
        camera.SetCameraToWorld(m, true);
    }
    // A visible geom of radius 0.4 at the point, placed in the world by it.
    CullingGeom* Add(const mVector3& at, uint32_t extraFlags = 0) {
        auto g = std::make_unique<CullingGeom>();
        g->Initialize(nullptr, true);
        g->SetScaleAndFlags(0.4f, eGeom::GF_SCALEXYZ);
        g->m_at = at;
        mMatrix4 m = mMatrix4::Identity();
        m.m_pos = at;
        g->SetLocalToWorld(m);
        g->SetGeomFlags(eGeom::GF_VISIBLE | extraFlags, 0);
        g->SetWorld(&m_world);
        eGeom::UpdateAll();
        m_geoms.push_back(std::move(g));
        return m_geoms.back().get();
    }
    void Cull(uint32_t binMask = FRAME_BINS, int redrawCount = 0, eCamera* camera = nullptr) {
        if (!camera) camera = &m_camera;
        m_pBins = std::make_unique<eCameraBins>(binMask, &m_world);
        eMaterial* redraw[1] = {nullptr};
        m_world.Cull(camera, &camera->GetWorldFrustum(), camera->GetCameraToWorld().m_pos, m_pBins.get(),
                     redrawCount, redrawCount ? redraw : nullptr, 1.0f);
    }
    // The layer of the geom's entry; -1 when it has none.
    int LayerOf(const eGeom* geom) const {
        for (int i = 0; i < m_pBins->GetCount(); ++i)
            if (m_pBins->GetEntry(i).m_pGeom == geom) return m_pBins->GetEntry(i).GetLayer();
        return -1;
    }
    bool Culled(const eGeom* geom) const { return LayerOf(geom) >= 0; }
    static eRoom* RoomOf(const eGeom* geom) {
        const eRoomGeomLink* link = geom->GetFirstRoomLink();
        return link ? link->pRoom : nullptr;
    }
    static bool OutsideWarningShown() {
        cLogCapture log;
        cProfiler::LogReport();
        return log.Contains(std::string("[ Warn] ") + eWorld::OUTSIDE_WARNING);
    }

    cStaticMemPool m_pool{"WorldCullTest", 0x40000, 0};
    eWorld m_world;
    cRoomBuilder m_rooms{m_pool};
    eRoom* m_pFirst = nullptr;
    eRoom* m_pSecond = nullptr;
    eCamera m_camera;
    std::vector<std::unique_ptr<CullingGeom>> m_geoms;
    std::unique_ptr<eCameraBins> m_pBins;
};

TEST_F(WorldCullTest, GeomChangesFromInsideACullAreRefusedAndNothingMoves) {
    struct Case {
        const char* report;
        void (*action)(eWorld& world, CullingGeom* self, CullingGeom* unplaced, CullingGeom* outside);
        bool movesLater;
    };
    const Case cases[] = {
        {"AddGeom called while world was locked!",
         [](eWorld& world, CullingGeom*, CullingGeom* unplaced, CullingGeom*) {
             world.AddGeom(unplaced, mVector3(7, 4, 1.5f));
         },
         false},
        {"UpdateGeomLocation called while world was locked!",
         [](eWorld& world, CullingGeom* self, CullingGeom*, CullingGeom*) {
             mMatrix4 m = mMatrix4::Identity();
             m.m_pos = mVector3(15, 5, 1.5f);  // into the second room
             self->SetLocalToWorld(m);
             world.UpdateGeomLocation(self);
         },
         true},
        {"RemoveGeom called while world was locked!",
         [](eWorld& world, CullingGeom*, CullingGeom*, CullingGeom* outside) { world.RemoveGeom(outside); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        m_geoms.clear();
        CullingGeom* inRoom = Add(mVector3(6, 5, 1.5f));
        CullingGeom* outside = Add(mVector3(30, 5, 1.5f));
        CullingGeom unplaced;  // visible, but in no world
        unplaced.Initialize(nullptr, true);
        unplaced.SetGeomFlags(eGeom::GF_VISIBLE, 0);
        ASSERT_EQ(RoomOf(inRoom), m_pFirst);
        ASSERT_EQ(m_world.GetFirstGeom(), outside);
        inRoom->m_action = [&](CullingGeom* self) { c.action(m_world, self, &unplaced, outside); };
        cLogCapture log;
        Cull();
        EXPECT_TRUE(log.Contains(c.report));
        EXPECT_TRUE(Culled(inRoom));
        EXPECT_TRUE(Culled(outside));
        EXPECT_FALSE(m_world.IsLocked());
        // Everything is where it was.
        EXPECT_EQ(RoomOf(inRoom), m_pFirst);
        EXPECT_EQ(inRoom->GetFirstRoomLink()->pRoomNext, inRoom->GetFirstRoomLink()) << "one room only";
        EXPECT_FALSE(unplaced.IsInWorldRing());
        EXPECT_EQ(m_world.GetFirstGeom(), outside);
        EXPECT_EQ(outside->GetRoom(), nullptr);
        // A move refused during the cull is still pending and lands once the cull is over.
        inRoom->m_action = nullptr;
        eGeom::UpdateAll();
        EXPECT_EQ(RoomOf(inRoom), c.movesLater ? m_pSecond : m_pFirst);
    }
}

TEST_F(WorldCullTest, BinsTakeTheirLayersAndTheWorldBinEndsAtTheDrawDistance) {
    TestGeomMtl fourth;
    fourth.m_nLayer = 4;
    fourth.m_nBinBits = 0x7F;
    CullingGeom* bin0 = Add(mVector3(5, 5, 1.5f));
    CullingGeom* bin1 = Add(mVector3(5, 6, 1.5f));
    for (CullingGeom* g : {bin0, bin1}) m_world.RemoveGeomFromLists(g);
    m_world.AddGeomToBin(bin0, 0);
    m_world.AddGeomToBin(bin1, 1);
    // World-bin geoms inside and beyond near + draw distance (30.1 ahead of the eye), both well
    // within the camera's own far plane.
    CullingGeom* nearSky = Add(mVector3(2 + 29.5f, 5, 1.5f), eGeom::GF_WORLDBIN);
    CullingGeom* farSky = Add(mVector3(2 + 31.0f, 5, 1.5f), eGeom::GF_WORLDBIN);
    CullingGeom* inRoom = Add(mVector3(6, 5, 1.5f));
    CullingGeom* outside = Add(mVector3(2 + 60.0f, 5, 1.5f));
    for (CullingGeom* g : {bin0, bin1, nearSky, inRoom}) g->m_pMaterial = &fourth;
    ASSERT_EQ(m_world.GetFirstBinGeom(eWorld::WGB_WORLD), nearSky);
    Cull();
    EXPECT_EQ(LayerOf(bin0), 0);
    EXPECT_EQ(LayerOf(bin1), 6);
    EXPECT_EQ(LayerOf(nearSky), 4) << "the world bin keeps its materials' layers";
    EXPECT_FALSE(Culled(farSky));
    const mFrustum& view = m_camera.GetWorldFrustum();
    EXPECT_NEAR(nearSky->m_farPlane.GetD(), -(view.GetPlane(mFrustum::PLANE_NEAR).GetD() + DRAW), 1e-4f);
    EXPECT_EQ(bin0->m_farPlane.GetD(), view.GetPlane(mFrustum::PLANE_FAR).GetD())
        << "the other bins have the camera's frustum";
    EXPECT_EQ(bin0->m_nClipFlags, uint32_t(mFrustum::CLIP_START));
    // The override is off again for the rooms and the room-less geoms; these take the camera's far
    // plane and the clip flags their sphere earned.
    EXPECT_EQ(LayerOf(inRoom), 4);
    EXPECT_EQ(inRoom->m_farPlane.GetD(), view.GetPlane(mFrustum::PLANE_FAR).GetD());
    EXPECT_TRUE(Culled(outside));
    EXPECT_EQ(outside->m_nClipFlags, uint32_t(mFrustum::CLIP_INSIDE));

    // A list with bin 0x10, or a redraw pass, culls no bin ring; the rooms and the rest still.
    const struct {
        uint32_t mask;
        int redrawCount;
        bool bins;
    } passes[] = {{FRAME_BINS, 0, true},
                  {FRAME_BINS | eWorld::BIN_NOWORLDBINS, 0, false},
                  {0x7F, 0, false},
                  {FRAME_BINS, 1, false}};
    for (const auto& p : passes) {
        SCOPED_TRACE(testing::Message() << "mask " << p.mask << " redraws " << p.redrawCount);
        Cull(p.mask, p.redrawCount);
        EXPECT_EQ(Culled(bin0), p.bins);
        EXPECT_EQ(Culled(bin1), p.bins);
        EXPECT_EQ(Culled(nearSky), p.bins);
        EXPECT_TRUE(Culled(inRoom));
        EXPECT_TRUE(Culled(outside));
        EXPECT_EQ(inRoom->m_nRedrawCount, p.redrawCount);
        EXPECT_EQ(outside->m_nRedrawCount, p.redrawCount);
    }
    // Bin bits the list does not take are not offered, unless the render switch offers everything.
    for (CullingGeom* g : {bin0, inRoom, outside}) g->SetBins(0x02);
    Cull();
    EXPECT_FALSE(Culled(bin0) || Culled(inRoom) || Culled(outside));
    const uint32_t flags = eCameraBins::GetRenderFlags();
    eCameraBins::SetRenderFlags(flags | eCameraBins::RENDER_ALL_BINS);
    Cull();
    eCameraBins::SetRenderFlags(flags);
    EXPECT_TRUE(Culled(bin0) && Culled(inRoom) && Culled(outside));
}

TEST_F(WorldCullTest, AStaleRoomIsReplacedForTheCullAndOutsideAllRoomsEveryRoomIsCulledWithAWarning) {
    CullingGeom* first = Add(mVector3(6, 5, 1.5f));
    CullingGeom* second = Add(mVector3(15, 5, 1.5f));
    CullingGeom* hidden = Add(mVector3(15, 9, 3.5f));  // in view, but not through the door
    CullingGeom* outside = Add(mVector3(30, 5, 1.5f));
    for (int i = 0; i < cProfiler::TEXT_FRAMES; ++i) cProfiler::NextFrame();
    Cull();
    EXPECT_TRUE(Culled(first) && Culled(second) && Culled(outside));
    EXPECT_FALSE(Culled(hidden)) << "the walk narrows the view to the door";
    EXPECT_FALSE(OutsideWarningShown());

    // A camera whose cached room no longer holds it walks from the room it stands in (from the
    // second room the hidden geom would be in view) and keeps its cached room.
    eCamera stale;
    Look(stale, mVector3(2, 5, 1.5f));
    stale.SetWorld(&m_world, m_pSecond);
    Cull(FRAME_BINS, 0, &stale);
    EXPECT_TRUE(Culled(first) && Culled(second));
    EXPECT_FALSE(Culled(hidden));
    EXPECT_EQ(stale.GetRoom(), m_pSecond);
    EXPECT_FALSE(OutsideWarningShown());

    // Outside all rooms (in front of the first room's wall), every room is culled by the frustum.
    eCamera lost;
    Look(lost, mVector3(-5, 5, 1.5f));
    lost.SetWorld(&m_world, nullptr);
    Cull(FRAME_BINS, 0, &lost);
    EXPECT_TRUE(Culled(first) && Culled(second) && Culled(hidden) && Culled(outside));
    EXPECT_TRUE(OutsideWarningShown());
    // The same when the cached room is stale and no room holds the camera.
    eCamera lostStale;
    Look(lostStale, mVector3(-5, 5, 1.5f));
    lostStale.SetWorld(&m_world, m_pFirst);
    Cull(FRAME_BINS, 0, &lostStale);
    EXPECT_TRUE(Culled(hidden));
    EXPECT_EQ(lostStale.GetRoom(), m_pFirst);
}

// Camera effects are not built yet: a frame's cull (screen bin set) calls them and they add nothing.
TEST_F(WorldCullTest, CameraEffectsAddNoEntriesYet) {
    Add(mVector3(6, 5, 1.5f));
    Cull(FRAME_BINS | eCameraBins::BIN_SCREEN);
    EXPECT_EQ(m_pBins->GetCount(), 1);
    m_camera.GetEffectSlots().AddToBins(&m_camera, m_pBins.get());
    EXPECT_EQ(m_pBins->GetCount(), 1);
}

}  // namespace
