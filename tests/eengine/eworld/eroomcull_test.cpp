// The portal walk: what a grid of rooms with doors shows through its openings, checked against a
// brute-force frustum test and rays through the doors, and the walk's own rules (inactive doors,
// visibility entries, a missing entry portal).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/eroom.h"
#include "geomtestkit.h"
#include "mmath/mfrustum.h"
#include "roomgridkit.h"

namespace {

// Starts eRoom::Cull in a chosen room and reads back which test geoms it reached from the static
// set SeenGeom::s_seen. Because that set outlives a walk, it is emptied before each one, and each
// walk takes a fresh query stamp. The fixture tests get a newly built grid apiece and vary the
// eye, the doors, the visibility entries or the entry portal; the hall test builds its own pool,
// world and rooms. Geoms have to be in their rooms before a walk starts.
constexpr int GRID = 4;

// A 4 x 4 grid of rooms with five geoms each; each inner wall has a door, except the walls of the
// sealed room.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pBins = std::make_unique<eCameraBins>(0xFF, &m_world);
        // The callback gets the cells on both sides of an inner wall and answers whether to put a
        // door there. Both sides are tested, since the sealed cell can be either one.
        m_pGrid = std::make_unique<cRoomGrid>(m_pool, m_world, GRID, [](int i0, int j0, int i1, int j1) {
            return !(i0 == SEALED && j0 == SEALED) && !(i1 == SEALED && j1 == SEALED);
        });
        m_pGrid->Fill(5);
    }
    // Members are destroyed in reverse order, which would drop the bins before the grid. The reset
    // here takes the grid down first, while bins, world and pool still exist.
    void TearDown() override { m_pGrid.reset(); }

    eRoom* Room(int i, int j) const { return m_pGrid->Room(i, j); }
    SeenGeom* Add(const mVector3& at) { return m_pGrid->Add(at); }
    // The walk begins in the room that holds the eye, with no entry portal, so the eye must lie
    // inside the grid.
    void Walk(const mVector3& eye, const mFrustum& frustum) {
        SeenGeom::s_seen.clear();
        m_pGrid->RoomAt(eye)->Cull(eWorld::NextQueryStamp(), nullptr, m_pBins.get(), &frustum, eye, nullptr,
                                   nullptr, 0, nullptr, 1.0f);
    }

    // Serves as both indices: the sealed room is (2, 2).
    static constexpr int SEALED = 2;
    cStaticMemPool m_pool{"GridTest", 0x100000, 0};
    eWorld m_world;
    std::unique_ptr<cRoomGrid> m_pGrid;
    std::unique_ptr<eCameraBins> m_pBins;
};

TEST_F(GridTest, TheWalkCullsWhatTheDoorsShowAndNothingOutsideTheView) {
    struct Eye {
        mVector3 at;
        float heading;
    };
    // None of these eyes stands in room (2, 2); a walk starting there would reach the sealed
    // geoms, which are expected to stay unculled.
    const Eye eyes[] = {
        {{5, 5, 1.5f}, -45.0f}, {{5, 5, 1.5f}, 0.0f}, {{15, 5, 2}, -60.0f},    {{25, 35, 1}, 180.0f},
        {{35, 15, 1}, 90.0f},   {{5, 25, 1}, -90.0f}, {{18, 12, 2.5f}, 30.0f}, {{12, 38, 1}, -135.0f},
    };
    int culledTotal = 0, seenTotal = 0;
    for (const Eye& e : eyes) {
        SCOPED_TRACE(testing::Message() << "eye " << e.at.x << "," << e.at.y << " heading " << e.heading);
        const mFrustum frustum = cRoomGrid::View(e.at, e.heading);
        Walk(e.at, frustum);
        culledTotal += int(SeenGeom::s_seen.size());
        for (const auto& g : m_pGrid->Geoms()) {
            const mVector3& c = g->GetLocalToWorld().m_pos;
            const mSphere sphere(c, g->GetScaledRadius());
            const bool culled = SeenGeom::WasCulled(g.get());
            if (culled) {
                // A sphere that merely touches the view is allowed; one wholly outside fails.
                EXPECT_NE(frustum.ClipSphere(sphere, mFrustum::CLIP_START), mFrustum::CLIP_OUTSIDE);
            }
            if (m_pGrid->RoomAt(c) == Room(SEALED, SEALED)) {
                EXPECT_FALSE(culled) << "a sealed room's geom";
                continue;
            }
            const bool seen = m_pGrid->SeenThroughDoors(*g, frustum, e.at);
            seenTotal += seen;
            // Checked in one direction only: the walk may cull a geom the rays miss, but not miss
            // one they find.
            if (seen) {
                EXPECT_TRUE(culled) << "a geom seen through the doors at " << c.x << "," << c.y << "," << c.z;
            }
        }
    }
    // Guards against passing with hardly any geom seen through the doors, when the checks above
    // would prove little.
    EXPECT_GT(seenTotal, 10);
    EXPECT_GE(culledTotal, seenTotal);
}

TEST_F(GridTest, ClosedDoorsAndEmptyEntriesStopTheWalk) {
    const mVector3 eye(5, 5, 1.5f);
    const mFrustum frustum =
        cRoomGrid::View(eye, -90.0f);  // along +x, through the doors of rooms (1, 0) and (2, 0)
    const SeenGeom* here = Add(mVector3(8, 5, 1.5f));
    const SeenGeom* next = Add(mVector3(15, 5, 1.5f));
    const SeenGeom* beyond = Add(mVector3(25, 5, 1.5f));
    // Knows just the three rooms in the row; a room other than (0, 0) or (1, 0) is answered with
    // the geom in (2, 0).
    auto seenIn = [&](eRoom* room) {
        const SeenGeom* g = room == Room(0, 0) ? here : room == Room(1, 0) ? next : beyond;
        return SeenGeom::s_seen.count(g) != 0;
    };
    Walk(eye, frustum);
    // Both rooms must be visible at first, or the later checks that they are hidden would prove
    // nothing.
    ASSERT_TRUE(seenIn(Room(1, 0)));
    ASSERT_TRUE(seenIn(Room(2, 0)));
    // Room (1, 0) entered through its door 0 (from room (0, 0)) may see nothing further.
    eRoom* middle = Room(1, 0);
    std::vector<cHandle> portals;
    std::vector<int16_t> vis;
    for (int i = 0; i < middle->GetNumPortals(); ++i) {
        cHandle h;
        h.Set(middle->GetPortal(i));
        portals.push_back(h);
        // Entry 0 keeps its top bit and loses the lower fifteen, so 0x8003 would become 0x8000 and
        // 0x0003 would become 0. The other entries are passed back unchanged.
        vis.push_back(
            static_cast<int16_t>(i == 0 ? (middle->GetVisFlags(i) & 0x8000) : middle->GetVisFlags(i)));
    }
    middle->SetPortals(portals.data(), vis.data(), int(portals.size()));
    Walk(eye, frustum);
    EXPECT_TRUE(seenIn(Room(1, 0)));
    EXPECT_FALSE(seenIn(Room(2, 0)));
    // A closed door hides the room behind it, though geoms still link through it.
    Room(0, 0)->GetPortal(0)->SetActive(false);
    Walk(eye, frustum);
    EXPECT_FALSE(seenIn(Room(1, 0)));
    // The eye's own room needs no door, so its geom is still culled.
    EXPECT_TRUE(seenIn(Room(0, 0)));
    Room(0, 0)->GetPortal(0)->SetActive(true);
}

TEST_F(GridTest, AnEntryPortalTheRoomLacksTriesEveryDoor) {
    cLogCapture log;
    const mVector3 eye(15, 5, 1.5f);
    const mFrustum frustum = cRoomGrid::View(eye, -90.0f);
    SeenGeom::s_seen.clear();
    // Entered "through" a portal of another room.
    Room(1, 0)->Cull(eWorld::NextQueryStamp(), nullptr, m_pBins.get(), &frustum, eye,
                     Room(3, 3)->GetPortal(0), nullptr, 0, nullptr, 1.0f);
    EXPECT_TRUE(log.Asserted("i != nPortals", "Entered portal not found. Portal vis is unavailable!"));
    EXPECT_FALSE(SeenGeom::s_seen.empty());
    // The failed portal lookup must not leave the room marked as being walked.
    EXPECT_FALSE(Room(1, 0)->IsTraversing());
}

// A hall with sixteen doors, each to a small room behind it: the walk never passes the sixteenth.
TEST(RoomCull, OnlyTheFirstFifteenPortalsAreWalked) {
    cStaticMemPool pool("HallTest", 0x40000, 0);
    eWorld world;
    auto bins = std::make_unique<eCameraBins>(0xFF, &world);
    std::vector<std::unique_ptr<SeenGeom>> geoms;
    {
        cRoomBuilder rooms(pool);
        eRoom* hall = rooms.AddBox(mBox(mVector3(0, 0, 0), mVector3(160, 10, 4)));
        std::vector<eRoom*> cells;
        for (int i = 0; i < 16; ++i) {
            cells.push_back(rooms.AddBox(mBox(mVector3(i * 10.0f, 10, 0), mVector3(i * 10.0f + 10, 20, 4))));
            // Door i runs along -x from 10i + 6 to 10i + 4, so it is centred on x = 10i + 5, where
            // the geom and the eye are also placed.
            rooms.AddDoor(hall, cells.back(), mVector3(i * 10.0f + 6, 10, 0), mVector3(-1, 0, 0), 2, 3);
        }
        rooms.Finish();
        rooms.AddToWorld(world);
        for (int i = 0; i < 16; ++i) {
            auto g = std::make_unique<SeenGeom>();
            g->Initialize(nullptr, true);
            g->SetScaleAndFlags(0.4f, eGeom::GF_SCALEXYZ);
            mMatrix4 m = mMatrix4::Identity();
            // Two units behind the door with a radius of 0.4, the geom spans y = 11.6 to 12.4 and
            // stays clear of the door plane at y = 10. It is therefore linked to its cell alone,
            // and only a walk through a door can reach it.
            m.m_pos = mVector3(i * 10.0f + 5, 12, 1.5f);
            g->SetLocalToWorld(m);
            g->SetGeomFlags(eGeom::GF_VISIBLE, 0);
            g->SetWorld(&world);
            geoms.push_back(std::move(g));
        }
        eGeom::UpdateAll();
        // Standing before door i, looking through it.
        for (int i : {0, 14, 15}) {
            const mVector3 eye(i * 10.0f + 5, 2, 1.5f);
            mFrustum local, view;
            local.SetPerspective(60.0f, 40.0f, 0.1f, 100.0f);
            mMatrix4 m = mMatrix4::Identity();
            m.m_pos = eye;
            view.Transform(local, m);
            SeenGeom::s_seen.clear();
            hall->Cull(eWorld::NextQueryStamp(), nullptr, bins.get(), &view, eye, nullptr, nullptr, 0,
                       nullptr, 1.0f);
            // Doors 0 and 14 are the first and last that are walked; 15 is the sixteenth, so its
            // geom stays unseen even with the eye straight in front.
            EXPECT_EQ(SeenGeom::s_seen.count(geoms[i].get()), i < 15 ? 1u : 0u) << "door " << i;
        }
        // The vector is declared outside this block and would outlive the rooms, so the geoms are
        // destroyed here while their rooms still exist.
        geoms.clear();
    }
}

}  // namespace
