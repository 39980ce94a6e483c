// Portals: sides and rooms (attach and detach with their reports, the destructor's checks), the
// frustum narrowed through an opening (partly seen, edge-on, overflowing clips), the sphere, box
// and shape tests, and the record.
#include "eengine/eworld/eportal.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "common/logcapture.h"
#include "common/pooledobjects.h"
#include "common/recordfile.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/eworldshapequery.h"
#include "eengine/eworld/epoint.h"
#include "mmath/mbox.h"
#include "mmath/mfrustum.h"
#include "mmath/msphere.h"

namespace {

// A frame at corner 0 with width along x, height along z, the front room towards -y.
mMatrix4 Frame(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_rows[1].Set(0.0f, -1.0f, 0.0f);
    m.m_pos.Set(x, y, z);
    return m;
}

// Looking along +y from the origin, 90 degrees wide and high, near 0.1, far 1000.
mFrustum View() {
    mFrustum f;
    const float h = std::sqrt(0.5f);
    f.GetPlane(mFrustum::PLANE_NEAR).Set(mVector3(0, 1, 0), 0.1f);
    f.GetPlane(mFrustum::PLANE_FAR).Set(mVector3(0, -1, 0), -1000.0f);
    f.GetPlane(mFrustum::PLANE_LEFT).Set(mVector3(h, h, 0), 0.0f);
    f.GetPlane(mFrustum::PLANE_RIGHT).Set(mVector3(-h, h, 0), 0.0f);
    f.GetPlane(mFrustum::PLANE_TOP).Set(mVector3(0, h, -h), 0.0f);
    f.GetPlane(mFrustum::PLANE_BOTTOM).Set(mVector3(0, h, h), 0.0f);
    return f;
}

// True when the point lies on the inner side of the frustum's four sides.
bool InsideSides(const mFrustum& f, const mVector3& p) {
    for (int i = mFrustum::PLANE_LEFT; i <= mFrustum::PLANE_BOTTOM; ++i)
        if (f.GetPlane(i).GetDistance(p) < -1e-4f) return false;
    return true;
}

class PortalTest : public cRecordFileTest {
protected:
    template <class T>
    T* New() {
        return m_made.New<T>();
    }
    // A 2 x 2 opening at y = 10 centred on the view axis.
    ePortal* Door() {
        ePortal* portal = New<ePortal>();
        portal->SetName("Door");
        portal->SetGeometry(Frame(-1, 10, -1), 2.0f, 2.0f);
        return portal;
    }
    // A registered object standing in for a room.
    cHandleT<eRoom> Room(const char* name) {
        ePoint* room = New<ePoint>();
        room->SetName(name);
        static uint32_t s_nNext = 0;
        room->SetGUID(cGUID(0x9047A1, ++s_nNext));
        cManager::Add(room);
        cHandleT<eRoom> handle;
        handle.Set(room);
        return handle;
    }

    cPooledObjects m_made{m_pool};
};

TEST_F(PortalTest, SidesAndRooms) {
    ePortal* door = Door();
    EXPECT_TRUE(door->IsActive());
    door->SetActive(false);
    EXPECT_FALSE(door->IsActive());
    // The eye on the plane: the front room sees the portal, the back room does not.
    EXPECT_TRUE(door->IsInFront(mVector3(5, 10, 5), false));
    EXPECT_FALSE(door->IsInFront(mVector3(5, 10, 5), true));
    EXPECT_TRUE(door->IsInFront(mVector3(0, 11, 0), true));
    EXPECT_FALSE(door->IsInFront(mVector3(0, 11, 0), false));

    cLogCapture log;
    const cHandleT<eRoom> front = Room("Hall"), back = Room("Cellar"), other = Room("Attic");
    door->AttachRoom(front, false);
    door->AttachRoom(back, true);
    EXPECT_EQ(door->GetRoom(false), back) << "from the front room, the back room lies behind";
    EXPECT_EQ(door->GetRoom(true), front);
    door->AttachRoom(other, true);
    EXPECT_TRUE(
        log.Contains("Attempting to connect room [Attic] to portal [Door] but portal is already "
                     "connected to room [Cellar]."));
    EXPECT_EQ(door->GetRoom(false), back);
    door->DetachRoom(other, false);
    EXPECT_TRUE(log.Contains(
        "Attempting to disconnect room [Attic] from portal [Door] but room was not previously connected."));
    EXPECT_EQ(door->GetRoom(true), front);

    // A portal deleted while a room is attached reports it; detached, it goes quietly.
    ePortal* copy = New<ePortal>();
    copy->CopyFrom(door);
    EXPECT_EQ(copy->GetRoom(false), back);
    EXPECT_FALSE(copy->IsActive());
    copy->DetachRoom(back, true);
    m_made.Delete(copy);
    EXPECT_TRUE(log.Asserted("hConnectedRoom[0] == NULL"));
    EXPECT_FALSE(log.Asserted("hConnectedRoom[1] == NULL"));
    door->DetachRoom(front, false);
    door->DetachRoom(back, true);
    EXPECT_TRUE(door->GetRoom(false).IsNull());
}

TEST_F(PortalTest, FrustumNarrowsToTheOpening) {
    const ePortal* door = Door();
    const mFrustum view = View();
    mFrustum narrowed;
    ASSERT_TRUE(door->ClipFrustum(mVector3(0, 0, 0), view, false, narrowed));
    EXPECT_EQ(narrowed.GetPlane(mFrustum::PLANE_NEAR).GetD(), 0.1f);
    EXPECT_EQ(narrowed.GetPlane(mFrustum::PLANE_FAR).GetD(), -1000.0f);
    EXPECT_TRUE(InsideSides(narrowed, mVector3(0, 50, 0)));
    EXPECT_TRUE(InsideSides(narrowed, mVector3(9.9f, 100, 9.9f)));
    EXPECT_FALSE(InsideSides(narrowed, mVector3(10.5f, 100, 0)));
    EXPECT_FALSE(InsideSides(narrowed, mVector3(0, 100, -10.5f)));
    EXPECT_TRUE(InsideSides(view, mVector3(10.5f, 100, 0)));
    // The same opening seen from behind, flipped.
    ASSERT_TRUE(door->ClipFrustum(mVector3(0, 0, 0), view, true, narrowed));
    EXPECT_TRUE(InsideSides(narrowed, mVector3(0, 50, 0)));
    EXPECT_FALSE(InsideSides(narrowed, mVector3(0, 100, 10.5f)));

    // Half out of view: only the seen part stays (x in [5, 10] at y = 10 becomes [5, 10]).
    ePortal* wide = New<ePortal>();
    wide->SetGeometry(Frame(5, 10, -1), 20.0f, 2.0f);
    ASSERT_TRUE(wide->ClipFrustum(mVector3(0, 0, 0), view, false, narrowed));
    EXPECT_TRUE(InsideSides(narrowed, mVector3(7.5f, 10, 0)));
    EXPECT_FALSE(InsideSides(narrowed, mVector3(12, 10, 0)));
    EXPECT_FALSE(InsideSides(narrowed, mVector3(4, 10, 0)));

    // Out of view, and lying in a side plane of the view (edge-on): not visible.
    ePortal* away = New<ePortal>();
    away->SetGeometry(Frame(-1, -10, -1), 2.0f, 2.0f);
    EXPECT_FALSE(away->ClipFrustum(mVector3(0, 0, 0), view, false, narrowed));
    ePortal* edgeOn = New<ePortal>();
    mMatrix4 inLeftPlane = mMatrix4::Identity();
    inLeftPlane.m_rows[0].Set(-1.0f, 1.0f, 0.0f);  // exact corners on x = -y
    inLeftPlane.m_rows[1].Set(1.0f, 1.0f, 0.0f);
    inLeftPlane.m_pos.Set(-5, 5, -1);
    edgeOn->SetGeometry(inLeftPlane, 4.0f, 2.0f);
    EXPECT_FALSE(edgeOn->ClipFrustum(mVector3(0, 0, 0), view, false, narrowed));
}

TEST_F(PortalTest, ClipsNeverWritePastTheirBuffer) {
    cLogCapture log;
    // A zigzag across the plane z = 0: four vertices kept and eight crossings need twelve slots.
    mVector3 zigzag[8];
    for (int i = 0; i < 8; ++i) zigzag[i].Set(float(i), 0.0f, i % 2 ? -1.0f : 1.0f);
    mVector3 out[EPORTAL_CLIP_MAXVERTS + 1];
    out[EPORTAL_CLIP_MAXVERTS].Set(7, 7, 7);
    int count = 0;
    EXPECT_FALSE(ePortal::ClipPolygon(mPlane(mVector3(0, 0, 1), 0.0f), zigzag, 8, out, count));
    EXPECT_EQ(count, ePortal::CLIP_OVERFLOW);
    EXPECT_EQ(out[EPORTAL_CLIP_MAXVERTS].x, 7.0f);
    EXPECT_TRUE(log.Asserted("nOut <= EPORTAL_CLIP_MAXVERTS"));

    // A twisted opening whose clip by the view's sides would need nine vertices: the view stays whole.
    log.Clear();
    WriteFile("twisted", [](cFile& file) {
        cWriteBlock block(file, 1);
        ePortal().cObject::Write(file);
        const mVector3 corners[4] = {{9, 5, -14}, {2, 13, 17}, {-16, 13, -15}, {3, 13, -3}};
        for (const mVector3& c : corners) block << c;
        block << mPlane(mVector3(0, -1, 0), -5.0f) << Frame(9, 5, -14);
        block.WriteFloat(1.0f);
        block.WriteFloat(1.0f);
        block.End();
    });
    ePortal* twisted = New<ePortal>();
    ASSERT_TRUE(ReadFile("twisted", *twisted));
    const mFrustum view = View();
    mFrustum narrowed;
    ASSERT_TRUE(twisted->ClipFrustum(mVector3(0, 0, 0), view, false, narrowed));
    EXPECT_TRUE(log.Asserted("nOut <= EPORTAL_CLIP_MAXVERTS"));
    for (int i = 0; i < mFrustum::NUM_PLANES; ++i)
        EXPECT_EQ(narrowed.GetPlane(i).GetVector(), view.GetPlane(i).GetVector()) << i;

    // Vertices on the plane are dropped when nothing lies in front (the square only touches the
    // plane, or lies in it) and kept when the rest does: an edge in the plane loses no opening.
    const mVector3 square[4] = {{-1, 0, 0}, {1, 0, 0}, {1, 0, 2}, {-1, 0, 2}};
    EXPECT_FALSE(ePortal::ClipPolygon(mPlane(mVector3(0, 0, 1), 2.0f), square, 4, out, count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(ePortal::ClipPolygon(mPlane(mVector3(0, 1, 0), 0.0f), square, 4, out, count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(ePortal::ClipPolygon(mPlane(mVector3(0, 0, -1), -2.0f), square, 4, out, count));
    EXPECT_EQ(count, 4);
    EXPECT_TRUE(ePortal::ClipPolygon(mPlane(mVector3(0, 0, 1), 1.0f), square, 4, out, count));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(out[0].z, 1.0f);
}

TEST_F(PortalTest, SphereBoxAndShapeTests) {
    const ePortal* door = Door();
    struct Case {
        mVector3 centre;
        float radius;
        bool touches;
    } cases[] = {
        {{0, 10, 0}, 0.1f, true},    {{0, 10.9f, 0}, 1.0f, true},  {{0, 11.1f, 0}, 1.0f, false},
        {{1.9f, 10, 0}, 1.0f, true}, {{2.1f, 10, 0}, 1.0f, false}, {{0, 10, -2.5f}, 0.4f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(door->TouchesSphere(mSphere(c.centre, c.radius)), c.touches)
            << c.centre.x << " " << c.centre.y << " " << c.centre.z;

    EXPECT_TRUE(door->OverlapsBox(mBox(mVector3(0.5f, 9, 0.5f), mVector3(3, 11, 3))));
    EXPECT_TRUE(door->OverlapsBox(mBox(mVector3(1, 10, 1), mVector3(3, 11, 3)))) << "touching";
    EXPECT_FALSE(door->OverlapsBox(mBox(mVector3(0, 10.5f, 0), mVector3(3, 11, 3))));

    eBoxShape* box = New<eBoxShape>();
    box->SetHalfExtents(mVector3(0.5f, 0.5f, 0.5f));
    mMatrix4 at = mMatrix4::Identity();
    at.m_pos.Set(0, 10, 0);
    EXPECT_TRUE(eWorldShapeQuery::OverlapsShape(*door, *box, at, 0.0f, false));
    at.m_pos.Set(0.8f, 10, 0);
    EXPECT_TRUE(eWorldShapeQuery::OverlapsShape(*door, *box, at, 0.0f, true));
    at.m_pos.Set(0.8f, 12, 0);
    EXPECT_FALSE(eWorldShapeQuery::OverlapsShape(*door, *box, at, 0.0f, false));
    at.m_pos.Set(2.0f, 10, 0);
    EXPECT_FALSE(eWorldShapeQuery::OverlapsShape(*door, *box, at, 0.0f, false)) << "beside the opening";
    at.m_pos.Set(2.0f, 10, 0);
    EXPECT_TRUE(eWorldShapeQuery::OverlapsShape(*door, *box, at, 1.0f, false)) << "within the margin";
}

TEST_F(PortalTest, RecordRoundTrips) {
    ePortal* door = Door();
    door->SetActive(false);
    WriteFile("door", [&](cFile& file) { door->Write(file); });
    ePortal* back = New<ePortal>();
    ASSERT_TRUE(ReadFile("door", *back));
    EXPECT_STREQ(back->GetName(), "Door");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(back->GetCorner(i), door->GetCorner(i)) << i;
    EXPECT_EQ(back->GetFrame(), door->GetFrame());
    EXPECT_EQ(back->GetPlane().GetD(), door->GetPlane().GetD());
    EXPECT_EQ(back->GetWidth(), 2.0f);
    EXPECT_EQ(back->GetHeight(), 2.0f);
    EXPECT_TRUE(back->IsActive()) << "the active flag is not stored";

    cLogCapture log;
    WriteFile("v2", [](cFile& file) {
        cWriteBlock block(file, 2);
        block.End();
    });
    ePortal* newer = New<ePortal>();
    EXPECT_FALSE(ReadFile("v2", *newer));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [ePortal]. FileVersion: [2/1]"));
}

}  // namespace
