// Room sets and room environments: their records (a version-1 set gathers its rooms' portals),
// adding and removing a set with the world's re-placing of room-less geoms, and the environment's
// once-per-stamp cull.
#include "eengine/eworld/eroomset.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/logcapture.h"
#include "common/pooledobjects.h"
#include "common/recordfile.h"
#include "eengine/eworld/efluidvolume.h"
#include "eengine/eworld/eroomenvironment.h"
#include "eengine/eworld/eroomgeomlink.h"
#include "eengine/eworld/evolume.h"
#include "eengine/eworld/evolumequery.h"
#include "geomtestkit.h"
#include "roombuilder.h"

namespace {

mBox BoxOf(float x0, float y0, float z0, float x1, float y1, float z1) {
    return mBox(mVector3(x0, y0, z0), mVector3(x1, y1, z1));
}

class RoomSetTest : public cRecordFileTest {
protected:
    // Runs after the test body's own geoms are destroyed, but while the world and the rooms still
    // exist. The flush comes first so that pending updates are done before the count; a link that
    // was not given back leaves the free count below POOL_SIZE.
    void TearDown() override {
        eGeom::UpdateAll();
        EXPECT_EQ(eRoomGeomLink::GetFreeCount(), eRoomGeomLink::POOL_SIZE);
    }
    // Rooms A [0, 10] and B [10, 20] along x with a door between them.
    void TwoRooms() {
        m_pA = m_rooms.AddBox(BoxOf(0, 0, 0, 10, 10, 4));
        m_pB = m_rooms.AddBox(BoxOf(10, 0, 0, 20, 10, 4));
        m_rooms.AddDoor(m_pA, m_pB, mVector3(10, 3, 0), mVector3(0, 1, 0), 4, 3);
        m_rooms.Finish();
    }
    // One leaf holding the rooms.
    static eRoomTreeNode Leaf(int count) {
        // For a leaf, m_nCountOrChild is the number of rooms it holds. The bounds of -100 to 100
        // are far wider than the rooms, which end at x = 20, so no room sticks out of its leaf.
        eRoomTreeNode leaf;
        leaf.m_nCountOrChild = static_cast<uint16_t>(count);
        leaf.m_bounds = BoxOf(-100, -100, -100, 100, 100, 100);
        return leaf;
    }
    // A version-1 set record: the cObject part and the tree of the rooms.
    void WriteVersion1(const char* name, const std::vector<eRoom*>& rooms) {
        // A real set supplies the tree as SetRooms leaves it; the record is then laid out by hand
        // without a portal list, so the portals can only come from the rooms. A failed ASSERT
        // returns from this helper alone, and the calling test goes on.
        eRoomSet* source = m_objects.New<eRoomSet>();
        std::vector<cHandle> handles(rooms.size());
        for (size_t i = 0; i < rooms.size(); ++i) handles[i].Set(rooms[i]);
        const eRoomTreeNode leaf = Leaf(static_cast<int>(rooms.size()));
        ASSERT_TRUE(source->SetRooms(&leaf, 1, handles.data(), static_cast<int>(handles.size())));
        WriteFile(name, [&](cFile& f) {
            cWriteBlock block(f, 1);
            source->cObject::Write(f);
            source->GetRoomTree().Write(block);
            block.End();
        });
    }
    // Initialize has to come first because it sets the radius to 1 for a geom without a test
    // template; the wanted radius is then applied as a scale on that 1. The geom settles in a ring
    // or room at a later UpdateAll.
    std::unique_ptr<TestDynamicGeom> Geom(const mVector3& at, float radius) {
        auto g = std::make_unique<TestDynamicGeom>();
        g->Initialize(nullptr, true);
        g->SetScaleAndFlags(radius, eGeom::GF_SCALEXYZ);
        mMatrix4 m = mMatrix4::Identity();
        m.m_pos = at;
        g->SetLocalToWorld(m);
        g->SetGeomFlags(eGeom::GF_VISIBLE, 0);
        g->SetWorld(&m_world);
        return g;
    }

    // Declared before the builder and the pooled objects, so it is destroyed after them: a world
    // that goes away with members still linked asserts.
    eWorld m_world;
    cRoomBuilder m_rooms{m_pool};
    cPooledObjects m_objects{m_pool};
    eRoom* m_pA = nullptr;
    eRoom* m_pB = nullptr;
};

}  // namespace

TEST_F(RoomSetTest, RecordsRoundTripAndVersionOneGathersPortalsOnce) {
    TwoRooms();
    // Both rooms name the door: the set gathers it once, as a version-1 read does.
    eRoomSet* set = m_objects.New<eRoomSet>();
    const cHandle rooms[2] = {cHandleT<eRoom>(m_pA), cHandleT<eRoom>(m_pB)};
    const eRoomTreeNode leaf = Leaf(2);
    ASSERT_TRUE(set->SetRooms(&leaf, 1, rooms, 2));
    ASSERT_EQ(set->GetNumPortals(), 1);
    EXPECT_EQ(set->GetPortalHandle(0), m_pA->GetPortalHandles()[0]);

    // The records keep the tree; version 2 stores the portals, the environment is never stored.
    // (Rooms without a factory read back as null handles.)
    WriteVersion1("v1", {m_pA, m_pB});
    eRoomSet* v1 = m_objects.New<eRoomSet>();
    ASSERT_TRUE(ReadFile("v1", *v1));
    EXPECT_EQ(v1->GetRoomTree().GetRoomCount(), 2);
    // Gives the set a non-null environment before it is written; without this the null check on
    // the set read back would hold even if the field were stored.
    set->SetRoomEnvironment(cHandle(0x10005));
    WriteFile("v2", [&](cFile& f) { set->Write(f); });
    eRoomSet* v2 = m_objects.New<eRoomSet>();
    ASSERT_TRUE(ReadFile("v2", *v2));
    EXPECT_EQ(v2->GetNumPortals(), 1);
    EXPECT_EQ(v2->GetRoomTree().GetRoomCount(), 2);
    EXPECT_EQ(v2->GetRoomTree().GetNodeCount(), 1);
    EXPECT_TRUE(v2->GetRoomEnvironment().IsNull());

    // A copy is in no world.
    m_rooms.AddToWorld(m_world);
    eRoomSet* copy = m_objects.New<eRoomSet>();
    copy->CopyFrom(m_rooms.Set());
    EXPECT_EQ(copy->GetWorld(), nullptr);
    EXPECT_EQ(copy->GetRoomTree().GetRoomCount(), 2);
    EXPECT_EQ(m_world.GetFirstRoomSet(), m_rooms.Set());
    EXPECT_EQ(m_world.GetFirstRoomSet()->GetWorld(), &m_world);
}

TEST_F(RoomSetTest, VersionOneKeepsTheFirst1024PortalsAndReportsOnce) {
    eRoom* room = m_rooms.AddBox(BoxOf(0, 0, 0, 10, 10, 4));
    eRoom* other = m_rooms.AddBox(BoxOf(10, 0, 0, 20, 10, 4));
    // One past the limit: with 1024 that is 1025 handles, 0x20000 to 0x20400. They are all
    // different, so none can be dropped as a duplicate and the overflow is certain.
    constexpr int COUNT = eRoomSet::MAX_PORTALS + 1;
    std::vector<cHandle> portals;
    for (int i = 0; i < COUNT; ++i) portals.emplace_back(0x20000u + static_cast<uint32_t>(i));
    const std::vector<int16_t> vis(COUNT, 0);
    ASSERT_TRUE(room->SetPortals(portals.data(), vis.data(), COUNT));
    // The second room names two more past the limit.
    const cHandle more[2] = {cHandle(0x30000), cHandle(0x30001)};
    const int16_t moreVis[2] = {0, 0};
    ASSERT_TRUE(other->SetPortals(more, moreVis, 2));
    eRoomSet* set = m_objects.New<eRoomSet>();
    const cHandle rooms[2] = {cHandleT<eRoom>(room), cHandleT<eRoom>(other)};
    const eRoomTreeNode leaf = Leaf(2);
    cLogCapture log;
    // Three portals do not fit, the last of the first room and both of the second, yet the call
    // succeeds and logs the limit once for the whole gather, not once per portal.
    ASSERT_TRUE(set->SetRooms(&leaf, 1, rooms, 2));
    EXPECT_EQ(log.Count("nPortals < nMaxPortals"), 1);
    ASSERT_EQ(set->GetNumPortals(), eRoomSet::MAX_PORTALS);
    // Portals are kept from the front in room order, so the last slot holds index 1023, handle
    // 0x203FF. The cut is in the set's list; the rooms keep their own 1025 and 2.
    EXPECT_EQ(set->GetPortalHandle(eRoomSet::MAX_PORTALS - 1), portals[eRoomSet::MAX_PORTALS - 1]);
    EXPECT_EQ(room->GetNumPortals(), COUNT);
    EXPECT_EQ(other->GetNumPortals(), 2);
}

TEST_F(RoomSetTest, EnvironmentRecordRoundTripsAndRefusesVersionOne) {
    eRoomEnvironment* env = m_objects.New<eRoomEnvironment>();
    EXPECT_EQ(env->GetTransitionTime().GetTicks(), 600);
    EXPECT_FALSE(env->IsFogEnabled());
    EXPECT_EQ(env->GetFogStart(), 50.0f);
    EXPECT_EQ(env->GetFogEnd(), 400.0f);
    env->SetFog(true, 12.0f, 90.0f, 0xFF102030u);
    env->SetWeatherEnabled(true);
    env->SetTransitionTime(cTime(1234));
    WriteFile("env", [&](cFile& f) { env->Write(f); });
    eRoomEnvironment* read = m_objects.New<eRoomEnvironment>();
    ASSERT_TRUE(ReadFile("env", *read));
    EXPECT_TRUE(read->IsFogEnabled());
    EXPECT_EQ(read->GetFogStart(), 12.0f);
    EXPECT_EQ(read->GetFogEnd(), 90.0f);
    EXPECT_EQ(read->GetFogColor(), 0xFF102030u);
    EXPECT_TRUE(read->GetSky().IsNull());
    EXPECT_TRUE(read->IsWeatherEnabled());
    EXPECT_EQ(read->GetTransitionTime().GetTicks(), 1234);

    // A block stamped 1 with the cObject part and a single bool. The version alone gets it
    // refused, and the object keeps its defaults, here a fog end of 400.
    WriteFile("env1", [&](cFile& f) {
        cWriteBlock block(f, 1);
        env->cObject::Write(f);
        block.WriteBool(false);
        block.End();
    });
    eRoomEnvironment* old = m_objects.New<eRoomEnvironment>();
    cLogCapture log;
    EXPECT_FALSE(ReadFile("env1", *old));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eRoomEnvironment]. FileVersion: [1/2]"));
    EXPECT_FALSE(old->IsFogEnabled());
    EXPECT_EQ(old->GetFogEnd(), 400.0f);

    // The cull runs once per stamp.
    const int stamp = eWorld::NextQueryStamp();
    read->Cull(stamp, nullptr, nullptr, nullptr);
    EXPECT_EQ(read->GetQueryStamp(), stamp);
    cHandle h;
    h.Set(read);
    EXPECT_EQ(eRoomEnvironment::FromHandle(h), nullptr) << "unregistered";
}

TEST_F(RoomSetTest, AddingASetMovesRoomlessGeomsInAndRemovingHandsThemBack) {
    TwoRooms();
    // More room-less geoms than one batch of the re-placing: the last one lies in room B.
    std::vector<std::unique_ptr<TestDynamicGeom>> outside;
    // Together with inA, inB and the geom at -500 this makes RELOCATE_BATCH + 5 room-less geoms,
    // so one batch cannot reach them all and the re-placing has to carry on after it.
    for (int i = 0; i < eWorld::RELOCATE_BATCH + 2; ++i) outside.push_back(Geom(mVector3(500, 0, 0), 1));
    auto inA = Geom(mVector3(5, 5, 2), 1);
    outside.push_back(Geom(mVector3(-500, 0, 0), 1));
    auto inB = Geom(mVector3(15, 5, 2), 1);
    // Settles the geoms in the world before any room is there. After AddToWorld the rooms are
    // checked without another UpdateAll, so the move must happen inside that call.
    eGeom::UpdateAll();
    EXPECT_EQ(inB->GetRoom(), nullptr);
    m_rooms.AddToWorld(m_world);
    EXPECT_EQ(inA->GetRoom(), m_pA);
    EXPECT_EQ(inB->GetRoom(), m_pB);
    EXPECT_EQ(outside.back()->GetRoom(), nullptr);
    EXPECT_EQ(m_world.FindRoom(nullptr, mVector3(15, 5, 2)), m_pB);
    int ring = 0;
    for (auto& g : outside) ring += g->IsInWorldRing() ? 1 : 0;
    EXPECT_EQ(ring, eWorld::RELOCATE_BATCH + 3);
    EXPECT_FALSE(inB->IsInWorldRing());
    m_rooms.RemoveFromWorld();
    EXPECT_EQ(inA->GetRoom(), nullptr);
    EXPECT_EQ(inB->GetRoom(), nullptr);
    EXPECT_EQ(m_world.FindRoom(nullptr, mVector3(15, 5, 2)), nullptr);
    EXPECT_EQ(m_world.GetFirstRoomSet(), nullptr);
    for (auto& g : outside) g.reset();
}

TEST_F(RoomSetTest, WorldQueriesAndFluidTestsGoThroughTheSets) {
    TwoRooms();
    auto* fluid = static_cast<eFluidVolume*>(cNewObject<eFluidVolume>(&m_pool, m_pB));
    // The fluid fills room B up to z = 1 of its height of 4. So z = 0.5 is in the fluid, z = 2 is
    // in the same room but above it, and x = 500 is in no room.
    fluid->SetTree(m_rooms.MakeBoxTree(BoxOf(10, 0, 0, 20, 10, 1), fluid));
    m_pB->AddFluidVolume(fluid);
    m_rooms.AddToWorld(m_world);
    // The room passed in is A while the point lies in B, so the query has to find the point's own
    // room rather than test A alone.
    EXPECT_TRUE(m_world.IsPointInFluid(m_pA, mVector3(15, 5, 0.5f)));
    EXPECT_FALSE(m_world.IsPointInFluid(nullptr, mVector3(15, 5, 2)));
    EXPECT_FALSE(m_world.IsPointInFluid(nullptr, mVector3(500, 5, 0.5f)));
    // A volume in the door reaches both rooms and is reported once; a room-less one is tested too.
    eVolume* door = m_objects.New<eVolume>();
    eVolume* far = m_objects.New<eVolume>();
    int i = 0;
    for (eVolume* v : {door, far}) {
        // Radius 3 around x = 10 reaches from 7 to 13 and so into both rooms; around x = 100 it
        // touches neither. Shape, place and mask are set before VF_ACTIVE, the step that makes the
        // volume join.
        v->SetShape(eVolume::VOLUME_SPHERE, 3.0f, mVector3(1, 1, 1));
        mMatrix4 m = mMatrix4::Identity();
        m.m_pos = i++ == 0 ? mVector3(10, 5, 2) : mVector3(100, 5, 2);
        v->SetTransform(m);
        v->SetVolumeMask(1);
        v->SetWorld(&m_world);
        v->SetVolumeFlags(eVolume::VF_ACTIVE, 0);
    }
    ASSERT_NE(door->GetPrimaryRoom(), nullptr);
    eVolumeQuery query;
    // Both ends are 1 from the door volume's centre, well within its radius. Adding the two lists
    // keeps the check on the number of reports, which would be 2 if each room reported the volume.
    query.Set(mVector3(9, 5, 2), mVector3(11, 5, 2), 0, 1);
    m_world.QueryVolumes(&query, 0);
    EXPECT_EQ(query.GetNumInside() + query.GetNumEntered(), 1);
    // Set empties the lists, so this 1 is the far volume alone.
    query.Set(mVector3(99, 5, 2), mVector3(101, 5, 2), 0, 1);
    m_world.QueryVolumes(&query, 0);
    EXPECT_EQ(query.GetNumInside() + query.GetNumEntered(), 1);
    for (eVolume* v : {door, far}) v->SetVolumeFlags(0, eVolume::VF_ACTIVE);
}
