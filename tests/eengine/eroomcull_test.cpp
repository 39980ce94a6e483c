// The portal walk: what a grid of rooms with doors shows through its openings, checked against a
// brute-force frustum test and rays through the doors, and the walk's own rules (inactive doors,
// visibility entries, a missing entry portal).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"
#include "eengine/ecamerabins.h"
#include "eengine/eroom.h"
#include "geomtestkit.h"
#include "mmath/mfrustum.h"
#include "roombuilder.h"

namespace {

// Records each cull instead of adding draw entries.
class SeenGeom : public TestDynamicGeom {
public:
    void Cull(int stamp, eCamera*, const mFrustum*, eCameraBins*, uint32_t, int, eMaterial* const*,
              float) override {
        // A visit stamp already equal to this query's means the geom was recorded earlier in the
        // same walk. A walk that reused an old stamp would therefore skip the geoms recorded under
        // it.
        if (stamp == GetVisitStamp()) return;
        SetVisitStamp(stamp);
        s_seen.insert(this);
    }
    // Shared by all instances and only added to by Cull, so it has to be cleared before each walk
    // or it keeps the geoms of the walk before.
    static inline std::set<const eGeom*> s_seen;
};

constexpr int GRID = 4;
constexpr float CELL = 10.0f;
// Offsets along a wall from its cell's corner: the opening runs from 4 to 6 and from the floor up
// to 3, one below the ceiling at 4.
constexpr float DOOR_LOW = 4.0f, DOOR_HIGH = 6.0f, DOOR_TOP = 3.0f;

// A 4 x 4 grid of 10 x 10 x 4 rooms; each inner wall has a 2 x 3 door at its middle, except the
// walls of the sealed room.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pBins = std::make_unique<eCameraBins>(0xFF, &m_world);
        // Rows follow y and columns follow x, so the room spanning x 10 to 20 and y 0 to 10 is
        // m_grid[0][1], called room (1, 0) in the tests. All rooms are made before any door, since
        // a door names a neighbour that comes later in this order.
        for (int j = 0; j < GRID; ++j)
            for (int i = 0; i < GRID; ++i)
                m_grid[j][i] = m_rooms.AddBox(
                    mBox(mVector3(i * CELL, j * CELL, 0), mVector3((i + 1) * CELL, (j + 1) * CELL, 4)));
        for (int j = 0; j < GRID; ++j)
            for (int i = 0; i < GRID; ++i) {
                // Looking only at the next room in x and in y handles each inner wall once. The
                // door directions are chosen so that direction cross up points from the first room
                // to the second: (0, 1, 0) gives +x and, below, (-1, 0, 0) gives +y.
                if (i + 1 < GRID && Open(i, j, i + 1, j))
                    m_rooms.AddDoor(m_grid[j][i], m_grid[j][i + 1],
                                    mVector3((i + 1) * CELL, j * CELL + DOOR_LOW, 0), mVector3(0, 1, 0),
                                    DOOR_HIGH - DOOR_LOW, DOOR_TOP);
                if (j + 1 < GRID && Open(i, j, i, j + 1))
                    m_rooms.AddDoor(m_grid[j][i], m_grid[j + 1][i],
                                    mVector3(i * CELL + DOOR_HIGH, (j + 1) * CELL, 0), mVector3(-1, 0, 0),
                                    DOOR_HIGH - DOOR_LOW, DOOR_TOP);
            }
        m_rooms.Finish();
        m_rooms.AddToWorld(m_world);
        // Five geoms per room at fixed pseudo-random places.
        uint32_t seed = 12345;
        // A generator with a fixed seed. The product wraps modulo 2^32, and the upper 24 bits
        // divided by 2^24 give a value from 0 to just below 1.
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) / float(1 << 24);
        };
        // Centres stay at least 1 from the side walls and 0.5 to 3 above the floor, so a sphere of
        // radius 0.4 lies wholly in one room and RoomAt of its centre names that room.
        for (int j = 0; j < GRID; ++j)
            for (int i = 0; i < GRID; ++i)
                for (int k = 0; k < 5; ++k)
                    Add(mVector3(i * CELL + 1 + 8 * next(), j * CELL + 1 + 8 * next(), 0.5f + 2.5f * next()));
    }
    // A geom of radius 0.4 at the point, placed in its room.
    SeenGeom* Add(const mVector3& at) {
        auto g = std::make_unique<SeenGeom>();
        g->Initialize(nullptr, true);
        g->SetScaleAndFlags(0.4f, eGeom::GF_SCALEXYZ);
        mMatrix4 m = mMatrix4::Identity();
        m.m_pos = at;
        g->SetLocalToWorld(m);
        g->SetGeomFlags(eGeom::GF_VISIBLE, 0);
        g->SetWorld(&m_world);
        eGeom::UpdateAll();
        m_geoms.push_back(std::move(g));
        return m_geoms.back().get();
    }
    void TearDown() override { m_geoms.clear(); }

    // Both the door loop in SetUp and ThroughDoors ask this, so the world and the reference check
    // agree on which walls have doors.
    bool Open(int i0, int j0, int i1, int j1) const {
        return !(i0 == SEALED && j0 == SEALED) && !(i1 == SEALED && j1 == SEALED);
    }
    eRoom* RoomAt(const mVector3& p) const {
        const int i = int(p.x / CELL), j = int(p.y / CELL);
        return i >= 0 && i < GRID && j >= 0 && j < GRID ? m_grid[j][i] : nullptr;
    }
    // True when the segment from the eye crosses every wall inside an open door.
    bool ThroughDoors(const mVector3& eye, const mVector3& p) const {
        for (int axis = 0; axis < 2; ++axis) {
            const float a = eye[axis], b = p[axis];
            for (int k = 1; k < GRID; ++k) {
                const float wall = k * CELL;
                // Both ends on the same side, or one on the wall itself, is no crossing. This also
                // keeps b - a from being zero in the division below.
                if ((a - wall) * (b - wall) >= 0.0f) continue;
                const float t = (wall - a) / (b - a);
                mVector3 hit;
                hit.Lerp(eye, p, t);
                const int other = 1 - axis;
                // The offset within the crossed cell, to compare with the door's edges: a hit at
                // 25.5 is in cell 2 at 5.5, which is between 4 and 6.
                const float along = hit[other] - int(hit[other] / CELL) * CELL;
                const int cellOther = int(hit[other] / CELL);
                const int i0 = axis == 0 ? k - 1 : cellOther, j0 = axis == 0 ? cellOther : k - 1;
                const int i1 = axis == 0 ? k : cellOther, j1 = axis == 0 ? cellOther : k;
                // Points on a door's edge count as blocked, so the reference calls a point seen
                // only when the segment passes strictly inside the opening.
                if (!Open(i0, j0, i1, j1) || along <= DOOR_LOW || along >= DOOR_HIGH || hit.z >= DOOR_TOP)
                    return false;
            }
        }
        return true;
    }
    // The frustum of an eye looking along the heading (degrees), in world space.
    static mFrustum View(const mVector3& eye, float heading) {
        mFrustum local;
        local.SetPerspective(70.0f, 50.0f, 0.1f, 100.0f);
        mMatrix4 m = mMatrix4::Identity();
        mVector3 forward;
        forward.SetHeading(heading);
        // Row 1 is the view direction and row 0 the side, forward cross up: forward (1, 0, 0)
        // gives (0, -1, 0). Row 2 keeps the identity's up, which suits level headings only.
        m.m_rows[1] = forward;
        m.m_rows[0].Cross(forward, mVector3(0, 0, 1));
        m.m_pos = eye;
        mFrustum world;
        world.Transform(local, m);
        return world;
    }
    void Walk(const mVector3& eye, const mFrustum& frustum) {
        // The eye has to lie inside the grid, since RoomAt gives null beyond it. The walk starts
        // in that room without having entered through a door, hence the null after the eye.
        SeenGeom::s_seen.clear();
        RoomAt(eye)->Cull(eWorld::NextQueryStamp(), nullptr, m_pBins.get(), &frustum, eye, nullptr, nullptr,
                          0, nullptr, 1.0f);
    }

    static constexpr int SEALED = 2;
    cStaticMemPool m_pool{"GridTest", 0x100000, 0};
    eWorld m_world;
    cRoomBuilder m_rooms{m_pool};
    eRoom* m_grid[GRID][GRID] = {};
    std::vector<std::unique_ptr<SeenGeom>> m_geoms;
    std::unique_ptr<eCameraBins> m_pBins;
};

// The walk is held between two bounds: it may not cull a geom whose sphere is outside the view,
// and it must cull each geom the reference sees. A geom in view with no sample point clear of the
// walls may go either way.
TEST_F(GridTest, TheWalkCullsWhatTheDoorsShowAndNothingOutsideTheView) {
    struct Eye {
        mVector3 at;
        float heading;
    };
    const Eye eyes[] = {
        {{5, 5, 1.5f}, -45.0f}, {{5, 5, 1.5f}, 0.0f}, {{15, 5, 2}, -60.0f},    {{25, 35, 1}, 180.0f},
        {{35, 15, 1}, 90.0f},   {{5, 25, 1}, -90.0f}, {{18, 12, 2.5f}, 30.0f}, {{12, 38, 1}, -135.0f},
    };
    int culledTotal = 0, seenTotal = 0;
    for (const Eye& e : eyes) {
        SCOPED_TRACE(testing::Message() << "eye " << e.at.x << "," << e.at.y << " heading " << e.heading);
        const mFrustum frustum = View(e.at, e.heading);
        Walk(e.at, frustum);
        culledTotal += int(SeenGeom::s_seen.size());
        for (const auto& g : m_geoms) {
            const mVector3& c = g->GetLocalToWorld().m_pos;
            const mSphere sphere(c, g->GetScaledRadius());
            const bool culled = SeenGeom::s_seen.count(g.get()) != 0;
            if (culled) {
                EXPECT_NE(frustum.ClipSphere(sphere, mFrustum::CLIP_START), mFrustum::CLIP_OUTSIDE);
            }
            // No eye stands in the sealed room and no door leads to it, so its geoms may not turn
            // up even when they are inside the frustum.
            if (RoomAt(c) == m_grid[SEALED][SEALED]) {
                EXPECT_FALSE(culled) << "a sealed room's geom";
                continue;
            }
            // Sample points of the sphere: any inside the view and seen through the doors.
            bool seen = false;
            const float r = 0.9f * g->GetScaledRadius();
            const mVector3 offsets[] = {{0, 0, 0},  {r, 0, 0}, {-r, 0, 0}, {0, r, 0},
                                        {0, -r, 0}, {0, 0, r}, {0, 0, -r}};
            for (const mVector3& o : offsets) {
                mVector3 p = c;
                p += o;
                if (frustum.ClipSphere(mSphere(p, 0.01f), mFrustum::CLIP_START) == mFrustum::CLIP_INSIDE &&
                    ThroughDoors(e.at, p))
                    seen = true;
            }
            seenTotal += seen;
            if (seen) {
                EXPECT_TRUE(culled) << "a geom seen through the doors at " << c.x << "," << c.y << "," << c.z;
            }
        }
    }
    // Keeps the test from passing on nothing: if no geom were seen, the check on seen geoms above
    // would never run.
    EXPECT_GT(seenTotal, 10);
    EXPECT_GE(culledTotal, seenTotal);
}

TEST_F(GridTest, ClosedDoorsAndEmptyEntriesStopTheWalk) {
    const mVector3 eye(5, 5, 1.5f);
    const mFrustum frustum = View(eye, -90.0f);  // along +x, through the doors of rooms (1, 0) and (2, 0)
    const SeenGeom* here = Add(mVector3(8, 5, 1.5f));
    const SeenGeom* next = Add(mVector3(15, 5, 1.5f));
    const SeenGeom* beyond = Add(mVector3(25, 5, 1.5f));
    // Knows three rooms only: anything other than m_grid[0][0] and m_grid[0][1] answers for the
    // geom in room (2, 0).
    auto seenIn = [&](eRoom* room) {
        const SeenGeom* g = room == m_grid[0][0] ? here : room == m_grid[0][1] ? next : beyond;
        return SeenGeom::s_seen.count(g) != 0;
    };
    // An untouched walk first shows that both far geoms are visible from here, so their absence
    // later is due to the change made.
    Walk(eye, frustum);
    ASSERT_TRUE(seenIn(m_grid[0][1]));
    ASSERT_TRUE(seenIn(m_grid[0][2]));
    // Room (1, 0) entered through its door 0 (from room (0, 0)) may see nothing further.
    eRoom* middle = m_grid[0][1];
    std::vector<cHandle> portals;
    std::vector<int16_t> vis;
    // The door between (0, 0) and (1, 0) was added first, so it is portal 0 of both rooms. Its
    // entry keeps only the 0x8000 bit, for example 0x8006 becomes 0x8000, and the other entries go
    // back unchanged.
    for (int i = 0; i < middle->GetNumPortals(); ++i) {
        cHandle h;
        h.Set(middle->GetPortal(i));
        portals.push_back(h);
        vis.push_back(
            static_cast<int16_t>(i == 0 ? (middle->GetVisFlags(i) & 0x8000) : middle->GetVisFlags(i)));
    }
    middle->SetPortals(portals.data(), vis.data(), int(portals.size()));
    Walk(eye, frustum);
    EXPECT_TRUE(seenIn(m_grid[0][1]));
    EXPECT_FALSE(seenIn(m_grid[0][2]));
    // A closed door hides the room behind it, though geoms still link through it.
    m_grid[0][0]->GetPortal(0)->SetActive(false);
    Walk(eye, frustum);
    EXPECT_FALSE(seenIn(m_grid[0][1]));
    EXPECT_TRUE(seenIn(m_grid[0][0]));
    m_grid[0][0]->GetPortal(0)->SetActive(true);
}

TEST_F(GridTest, AnEntryPortalTheRoomLacksTriesEveryDoor) {
    cLogCapture log;
    const mVector3 eye(15, 5, 1.5f);
    const mFrustum frustum = View(eye, -90.0f);
    SeenGeom::s_seen.clear();
    // Entered "through" a portal of another room.
    m_grid[0][1]->Cull(eWorld::NextQueryStamp(), nullptr, m_pBins.get(), &frustum, eye,
                       m_grid[3][3]->GetPortal(0), nullptr, 0, nullptr, 1.0f);
    EXPECT_TRUE(log.Asserted("i != nPortals", "Entered portal not found. Portal vis is unavailable!"));
    EXPECT_FALSE(SeenGeom::s_seen.empty());
    // The room may not stay marked as traversing after this path either.
    EXPECT_FALSE(m_grid[0][1]->IsTraversing());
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
            rooms.AddDoor(hall, cells.back(), mVector3(i * 10.0f + 6, 10, 0), mVector3(-1, 0, 0), 2, 3);
        }
        rooms.Finish();
        rooms.AddToWorld(world);
        for (int i = 0; i < 16; ++i) {
            auto g = std::make_unique<SeenGeom>();
            g->Initialize(nullptr, true);
            g->SetScaleAndFlags(0.4f, eGeom::GF_SCALEXYZ);
            mMatrix4 m = mMatrix4::Identity();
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
            // Portals count in the order the doors were added, so 14 is the last index walked and
            // 15 the first left out. Each geom sits 2 behind its own door and straight ahead of
            // the eye, so the cut-off alone can hide it.
            EXPECT_EQ(SeenGeom::s_seen.count(geoms[i].get()), i < 15 ? 1u : 0u) << "door " << i;
        }
        // The builder goes at the end of this block, while the vector was declared outside it;
        // emptying it here destroys the geoms before the builder.
        geoms.clear();
    }
}

}  // namespace
