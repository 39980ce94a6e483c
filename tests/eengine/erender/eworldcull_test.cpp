// The world's cull for a camera: the bin rings with their layers and the world bin's far plane, the
// camera's room (stale, or none at all with its warning), the geom changes a geom's own cull is
// refused while the cull holds the world, and the visible sets of a 10 x 10 grid of rooms checked
// against a brute-force frustum test and rays through the doors.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ccore/cprofiler.h"
#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/eroom.h"
#include "eengine/eworld/eroomgeomlink.h"
#include "eengine/eworld/eworld.h"
#include "eengine/eworld/geomtestkit.h"
#include "eengine/eworld/roomgridkit.h"
#include "geommtltestkit.h"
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
    void SetRadiusForTest(float radius) { SetRadius(radius); }

    mVector3 m_at = mVector3::Zero();
    mPlane m_farPlane;
    uint32_t m_nClipFlags = 0;
    int m_nRedrawCount = -1;
    std::function<void(CullingGeom*)> m_action;
};

// A visible geom of radius 0.4 at the point, in the world (placed at the next update).
std::unique_ptr<CullingGeom> MakeGeom(eWorld& world, const mVector3& at, uint32_t extraFlags = 0) {
    auto g = std::make_unique<CullingGeom>();
    g->Initialize(nullptr, true);
    g->SetScaleAndFlags(0.4f, eGeom::GF_SCALEXYZ);
    g->m_at = at;
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos = at;
    g->SetLocalToWorld(m);
    g->SetGeomFlags(eGeom::GF_VISIBLE | extraFlags, 0);
    g->SetWorld(&world);
    return g;
}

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
    // A geom from MakeGeom, placed.
    CullingGeom* Add(const mVector3& at, uint32_t extraFlags = 0) {
        m_geoms.push_back(MakeGeom(m_world, at, extraFlags));
        eGeom::UpdateAll();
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

// A frame's cull (screen bin set) calls the camera's effects; with none set they add nothing.
TEST_F(WorldCullTest, ACameraWithoutEffectsAddsNoEntries) {
    Add(mVector3(6, 5, 1.5f));
    Cull(FRAME_BINS | eCameraBins::BIN_SCREEN);
    EXPECT_EQ(m_pBins->GetCount(), 1);
    m_camera.GetEffectSlots().AddToBins(&m_camera, m_pBins.get());
    EXPECT_EQ(m_pBins->GetCount(), 1);
}

TEST_F(WorldCullTest, SmallMovesInsideTheRoomKeepTheLinksAndARadiusOfZeroIsNeverPlaced) {
    CullingGeom* g = Add(mVector3(5, 5, 1.5f));
    ASSERT_EQ(g->GetRoom(), m_pFirst);
    ASSERT_FLOAT_EQ(g->GetLocationSphere().w, 0.4f + eGeom::LOCATION_SLACK);
    const eRoomGeomLink* link = g->GetFirstRoomLink();
    auto moveTo = [g](const mVector3& at) {
        mMatrix4 m = mMatrix4::Identity();
        m.m_pos = at;
        g->SetLocalToWorld(m);
        eGeom::UpdateAll();
    };
    // Within the slack: the same sphere and links.
    moveTo(mVector3(6.5f, 5, 1.5f));
    EXPECT_EQ(g->GetLocationSphere(), mVector3(5, 5, 1.5f));
    EXPECT_EQ(g->GetFirstRoomLink(), link);
    // Out of the remembered sphere: placed again where it is now.
    moveTo(mVector3(8, 5, 1.5f));
    EXPECT_EQ(g->GetLocationSphere(), mVector3(8, 5, 1.5f));
    EXPECT_EQ(g->GetRoom(), m_pFirst);
    // Within the slack but out of its room: it moves to the room it is in.
    moveTo(mVector3(5, 5, 1.5f));
    moveTo(mVector3(9.5f, 5, 1.5f));
    ASSERT_EQ(g->GetLocationSphere(), mVector3(9.5f, 5, 1.5f));
    moveTo(mVector3(10.5f, 5, 1.5f));
    EXPECT_EQ(g->GetRoom(), m_pSecond);
    EXPECT_EQ(g->GetLocationSphere(), mVector3(10.5f, 5, 1.5f));

    CullingGeom flat;
    flat.Initialize(nullptr, true);
    flat.SetRadiusForTest(0.0f);
    flat.SetWorld(&m_world);
    flat.SetLocalToWorld(mMatrix4::Identity());
    flat.SetGeomFlags(eGeom::GF_VISIBLE, 0);
    eGeom::UpdateAll();
    EXPECT_EQ(flat.GetRoom(), nullptr);
    EXPECT_FALSE(flat.IsInWorldRing());
    EXPECT_EQ(flat.GetFirstRoomLink(), nullptr);
}

// A camera inside a child room of its cached container room walks from the container.
TEST(WorldCull, ACameraInAChildOfItsContainerIsCulledFromTheContainer) {
    cStaticMemPool pool("ContainerTest", 0x40000, 0);
    eWorld world;
    std::vector<std::unique_ptr<CullingGeom>> geoms;
    {
        cRoomBuilder rooms(pool);
        const mBox outer(mVector3(0, 0, 0), mVector3(10, 10, 4)), inner(mVector3(2, 2, 0), mVector3(4, 4, 4));
        eRoom* container = rooms.AddBox(outer, eRoom::RF_CONTAINER);
        eRoom* child = rooms.AddBox(inner);
        eRoomTreeNode leaf;
        leaf.m_nCountOrChild = 1;
        leaf.m_bounds = inner;
        cHandle h;
        h.Set(child);
        ASSERT_TRUE(container->GetRoomTreeForEdit().SetData(&leaf, 1, &h, 1));
        rooms.Finish();
        leaf.m_bounds = outer;
        h.Set(container);
        ASSERT_TRUE(rooms.Set()->SetRooms(&leaf, 1, &h, 1));
        rooms.Set()->AddToWorld(&world);
        for (const mVector3& at : {mVector3(8, 3, 1.5f), mVector3(3, 3.5f, 1.5f)})
            geoms.push_back(MakeGeom(world, at));
        eGeom::UpdateAll();
        ASSERT_EQ(geoms[0]->GetRoom(), container);
        ASSERT_EQ(geoms[1]->GetRoom(), child);
        eCamera camera;
        camera.SetPerspective(70.0f, 0.1f, 100.0f);
        mMatrix4 m = cRoomGrid::Frame(mVector3(3, 2.5f, 1.5f), -90.0f);  // in the child, along +x
        camera.SetCameraToWorld(m, true);
        camera.SetWorld(&world, container);
        auto bins = std::make_unique<eCameraBins>(0x81, &world);
        world.Cull(&camera, &camera.GetWorldFrustum(), m.m_pos, bins.get(), 0, nullptr, 1.0f);
        EXPECT_EQ(geoms[0]->m_nCulls, 1) << "the container's geom, not reachable from the child";
        EXPECT_EQ(camera.GetRoom(), container);
        geoms.clear();
        rooms.Set()->RemoveFromWorld();
    }
}

// A 10 x 10 grid of rooms with 20 geoms each, and three geoms outside the grid. Every inner wall has
// a door, except the walls of the sealed room (2, 2) and the wall between the corner room (9, 9)
// and (9, 8); the corner's one door, to (8, 9), is closed.
class WorldGridTest : public ::testing::Test {
protected:
    static constexpr int SIZE = 10, SEALED = 2, CORNER = 9;

    void SetUp() override {
        m_pGrid = std::make_unique<cRoomGrid>(m_pool, m_world, SIZE, [](int i0, int j0, int i1, int j1) {
            const bool sealed = (i0 == SEALED && j0 == SEALED) || (i1 == SEALED && j1 == SEALED);
            return !sealed && !(i0 == CORNER && j0 == CORNER - 1 && i1 == CORNER && j1 == CORNER);
        });
        m_pGrid->Door(CORNER - 1, CORNER, CORNER, CORNER)->SetActive(false);
        m_pGrid->Fill(20);
        for (const mVector3& at : {mVector3(-3, 45, 1), mVector3(110, 50, 2), mVector3(50, -5, 1)})
            m_outside.push_back(m_pGrid->Add(at));
        m_pBins = std::make_unique<eCameraBins>(0x81, &m_world);
    }
    void TearDown() override { m_pGrid.reset(); }

    // The world's cull for a camera at the eye (its room found from there) through the view.
    void Cull(const mVector3& eye, const mFrustum& view, float heading, float pitch) {
        eCamera camera;
        camera.SetWorld(&m_world, nullptr);
        camera.SetCameraToWorld(cRoomGrid::Frame(eye, heading, pitch), true);
        SeenGeom::s_seen.clear();
        m_world.Cull(&camera, &view, eye, m_pBins.get(), 0, nullptr, 1.0f);
    }
    static bool InView(const mFrustum& view, eGeom& geom) {
        const mSphere sphere(geom.GetLocalToWorld().m_pos, geom.GetScaledRadius());
        return view.ClipSphere(sphere, mFrustum::CLIP_START) != mFrustum::CLIP_OUTSIDE;
    }

    cStaticMemPool m_pool{"WorldGridTest", 0x400000, 0};
    eWorld m_world;
    std::unique_ptr<cRoomGrid> m_pGrid;
    std::vector<SeenGeom*> m_outside;
    std::unique_ptr<eCameraBins> m_pBins;
};

TEST_F(WorldGridTest, FromInsideTheWalkCullsWhatTheDoorsShowAndNothingSealedOrClosedOff) {
    struct Eye {
        mVector3 at;
        float heading, pitch;
    };
    const Eye eyes[] = {
        {{5, 5, 1.5f}, -45.0f, 0.0f},   {{5, 5, 1.5f}, 0.0f, 10.0f},     {{45, 45, 2}, -90.0f, 0.0f},
        {{55, 35, 1}, 180.0f, 0.0f},    {{95, 15, 1}, 90.0f, -5.0f},     {{25, 25, 1.5f}, -30.0f, 0.0f},
        {{85, 95, 1.5f}, -90.0f, 0.0f}, {{12, 88, 2.5f}, -135.0f, 0.0f}, {{73, 61, 1}, 45.0f, 0.0f},
        {{95, 85, 1.5f}, 0.0f, 0.0f},
    };
    int seenTotal = 0;
    for (const Eye& e : eyes) {
        SCOPED_TRACE(testing::Message() << "eye " << e.at.x << "," << e.at.y << " heading " << e.heading);
        const mFrustum view = cRoomGrid::View(e.at, e.heading, e.pitch);
        Cull(e.at, view, e.heading, e.pitch);
        const eRoom* here = m_pGrid->RoomAt(e.at);
        for (const auto& g : m_pGrid->Geoms()) {
            const bool culled = SeenGeom::WasCulled(g.get());
            const bool inView = InView(view, *g);
            if (culled) {
                EXPECT_TRUE(inView);
            }
            const eRoom* room = m_pGrid->RoomAt(g->GetLocalToWorld().m_pos);
            if (!room) {
                EXPECT_EQ(culled, inView) << "a room-less geom";
                continue;
            }
            if (room != here &&
                (room == m_pGrid->Room(SEALED, SEALED) || room == m_pGrid->Room(CORNER, CORNER))) {
                EXPECT_FALSE(culled) << "behind no door or a closed one";
                continue;
            }
            if (m_pGrid->SeenThroughDoors(*g, view, e.at)) {
                ++seenTotal;
                const mVector3& c = g->GetLocalToWorld().m_pos;
                EXPECT_TRUE(culled) << "seen through the doors at " << c.x << "," << c.y << "," << c.z;
            }
        }
    }
    EXPECT_GT(seenTotal, 100);
}

TEST_F(WorldGridTest, FromOutsideAllRoomsEveryRoomsContentsInViewAreCulled) {
    struct Eye {
        mVector3 at;
        float heading, pitch;
    };
    const Eye eyes[] = {
        {{-5, 50, 2}, -90.0f, 0.0f},
        {{150, 50, 2}, 90.0f, 0.0f},
        {{50, 50, 30}, 0.0f, -60.0f},
        {{-20, -20, 10}, -45.0f, -5.0f},
    };
    for (const Eye& e : eyes) {
        SCOPED_TRACE(testing::Message() << "eye " << e.at.x << "," << e.at.y << "," << e.at.z);
        ASSERT_EQ(m_world.FindRoom(nullptr, e.at), nullptr);
        const mFrustum view = cRoomGrid::View(e.at, e.heading, e.pitch);
        Cull(e.at, view, e.heading, e.pitch);
        std::set<const eGeom*> expected;
        for (const auto& g : m_pGrid->Geoms())
            if (InView(view, *g)) expected.insert(g.get());
        EXPECT_GT(expected.size(), 20u);
        EXPECT_EQ(SeenGeom::s_seen, expected);
    }
}

}  // namespace
