// Rooms: the link spread through portals with its limits and pools, point lookup with child rooms,
// handing contents back to the world, fluids, environments, the room tree's checks, copies and
// the record in all its versions.
#include "eengine/eworld/eroom.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"
#include "common/pooledobjects.h"
#include "common/recordfile.h"
#include "eengine/eworld/efluidvolume.h"
#include "eengine/eworld/eroomenvironment.h"
#include "eengine/eworld/eroomgeomlink.h"
#include "eengine/eworld/eroomset.h"
#include "eengine/eworld/eroomvolumelink.h"
#include "eengine/eworld/evolume.h"
#include "eengine/eworld/evolumequery.h"
#include "geomtestkit.h"
#include "roombuilder.h"

namespace {

mMatrix4 At(const mVector3& p) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos = p;
    return m;
}

mBox Box(float x0, float y0, float z0, float x1, float y1, float z1) {
    return mBox(mVector3(x0, y0, z0), mVector3(x1, y1, z1));
}

// The rooms a geom or volume is linked into, in link order.
template <class TLink>
std::vector<eRoom*> RoomsOf(const TLink* first) {
    std::vector<eRoom*> rooms;
    const TLink* link = first;
    if (!link) return rooms;
    do {
        rooms.push_back(link->pRoom);
        link = link->pObjectNext;
    } while (link != first && rooms.size() < 32);
    return rooms;
}

class RoomTest : public ::testing::Test {
protected:
    void TearDown() override {
        eGeom::UpdateAll();
        EXPECT_EQ(eRoomGeomLink::GetFreeCount(), eRoomGeomLink::POOL_SIZE) << "every geom link returned";
        EXPECT_EQ(eRoomVolumeLink::GetFreeCount(), eRoomVolumeLink::POOL_SIZE)
            << "every volume link returned";
    }

    // Two rooms side by side along x, [0, 10] and [10, 20], with a 4 x 3 door at x = 10 whose front
    // faces the first.
    void TwoRooms() {
        m_pA = m_rooms.AddBox(Box(0, 0, 0, 10, 10, 4));
        m_pB = m_rooms.AddBox(Box(10, 0, 0, 20, 10, 4));
        m_pDoor = m_rooms.AddDoor(m_pA, m_pB, mVector3(10, 3, 0), mVector3(0, 1, 0), 4, 3);
        m_rooms.Finish();
        m_rooms.AddToWorld(m_world);
    }
    // A visible geom of the radius at the point, in the world.
    std::unique_ptr<TestDynamicGeom> Geom(const mVector3& at, float radius) {
        auto g = std::make_unique<TestDynamicGeom>();
        g->Initialize(nullptr, true);
        g->SetScaleAndFlags(radius, eGeom::GF_SCALEXYZ);
        g->SetLocalToWorld(At(at));
        g->SetGeomFlags(eGeom::GF_VISIBLE, 0);
        g->SetWorld(&m_world);
        eGeom::UpdateAll();
        return g;
    }
    std::unique_ptr<eVolume> Volume(const mVector3& at, float radius) {
        auto v = std::make_unique<eVolume>();
        v->SetShape(eVolume::VOLUME_SPHERE, radius, mVector3(1, 1, 1));
        v->SetTransform(At(at));
        v->SetVolumeMask(1);
        v->SetWorld(&m_world);
        v->SetVolumeFlags(eVolume::VF_ACTIVE, 0);
        return v;
    }

    cStaticMemPool m_pool{"RoomTest", 0x80000, 0};
    eWorld m_world;
    cRoomBuilder m_rooms{m_pool};
    eRoom* m_pA = nullptr;
    eRoom* m_pB = nullptr;
    ePortal* m_pDoor = nullptr;
};

}  // namespace

TEST_F(RoomTest, GeomsSpreadThroughDoorsTheirCentreFaces) {
    TwoRooms();
    auto near = Geom(mVector3(9.5f, 5, 1), 1.0f);
    EXPECT_EQ(near->GetRoom(), m_pA);
    EXPECT_EQ(RoomsOf(near->GetFirstRoomLink()), (std::vector<eRoom*>{m_pA, m_pB}));
    auto far = Geom(mVector3(5, 5, 1), 1.0f);
    EXPECT_EQ(RoomsOf(far->GetFirstRoomLink()), (std::vector<eRoom*>{m_pA}));
    // Placed from the front room with its centre already behind the door: not carried through.
    auto behind = Geom(mVector3(10.5f, 5, 1), 1.0f);
    ASSERT_EQ(behind->GetRoom(), m_pB);
    EXPECT_EQ(RoomsOf(behind->GetFirstRoomLink()), (std::vector<eRoom*>{m_pB, m_pA}))
        << "from B the centre faces the door";
    m_pB->RemoveGeom(behind.get());
    EXPECT_TRUE(m_pA->AddGeom(behind.get(), mSphere(mVector3(10.5f, 5, 1), 1.0f)));
    EXPECT_EQ(RoomsOf(behind->GetFirstRoomLink()), (std::vector<eRoom*>{m_pA}));
    // A volume in the same place is carried by the sphere alone.
    auto volume = Volume(mVector3(10.5f, 5, 1), 1.0f);
    ASSERT_EQ(volume->GetPrimaryRoom(), m_pB);
    m_pB->RemoveVolume(volume.get());
    EXPECT_TRUE(m_pA->AddVolume(volume.get(), mSphere(mVector3(10.5f, 5, 1), 1.0f)));
    EXPECT_EQ(RoomsOf(volume->GetFirstRoomLink()), (std::vector<eRoom*>{m_pA, m_pB}));
    // An inactive door still carries links.
    m_pDoor->SetActive(false);
    EXPECT_TRUE(m_pA->AddGeom(near.get(), mSphere(mVector3(9.5f, 5, 1), 1.0f)));
    EXPECT_EQ(RoomsOf(near->GetFirstRoomLink()).size(), 2u);
    // The primary room alone removes.
    cLogCapture log;
    m_pB->RemoveGeom(near.get());
    EXPECT_TRUE(log.Asserted("pGeom->m_pPrimaryRoom == this"));
    EXPECT_EQ(near->GetRoom(), m_pA);
}

TEST_F(RoomTest, AnEighthRoomSendsTheGeomToTheWorldRing) {
    // Nine rooms in a row, one unit wide, each joined to the next.
    std::vector<eRoom*> row;
    for (int i = 0; i < 9; ++i) row.push_back(m_rooms.AddBox(Box(float(i), 0, 0, float(i + 1), 10, 4)));
    for (int i = 0; i + 1 < 9; ++i)
        m_rooms.AddDoor(row[i], row[i + 1], mVector3(float(i + 1), 0, 0), mVector3(0, 1, 0), 10, 4);
    m_rooms.Finish();
    m_rooms.AddToWorld(m_world);
    auto seven = Geom(mVector3(0.5f, 5, 1), 6.0f);
    EXPECT_EQ(RoomsOf(seven->GetFirstRoomLink()).size(), 7u);
    auto eight = Geom(mVector3(0.5f, 5, 1), 7.2f);
    EXPECT_EQ(eight->GetRoom(), nullptr);
    EXPECT_EQ(eight->GetFirstRoomLink(), nullptr);
    EXPECT_TRUE(eight->IsInWorldRing());
    // The same for a volume past three rooms.
    auto volume = Volume(mVector3(0.5f, 5, 1), 3.2f);
    EXPECT_EQ(volume->GetPrimaryRoom(), nullptr);
    EXPECT_TRUE(volume->IsInWorldRing());
    auto three = Volume(mVector3(0.5f, 5, 1), 2.2f);
    EXPECT_EQ(RoomsOf(three->GetFirstRoomLink()).size(), 3u);
}

TEST_F(RoomTest, EmptyPoolsSendObjectsToTheWorldRing) {
    TwoRooms();
    cLogCapture log;
    std::vector<std::unique_ptr<TestDynamicGeom>> geoms;
    for (int i = 0; i < eRoomGeomLink::POOL_SIZE; ++i) geoms.push_back(Geom(mVector3(5, 5, 1), 0.5f));
    EXPECT_EQ(eRoomGeomLink::GetFreeCount(), 0);
    EXPECT_FALSE(log.Contains("Performance Warning! Out of geom links!"));
    auto extra = Geom(mVector3(5, 5, 1), 0.5f);
    EXPECT_TRUE(log.Contains("Performance Warning! Out of geom links!"));
    EXPECT_EQ(extra->GetRoom(), nullptr);
    EXPECT_TRUE(extra->IsInWorldRing());
    std::vector<std::unique_ptr<eVolume>> volumes;
    for (int i = 0; i < eRoomVolumeLink::POOL_SIZE; ++i) volumes.push_back(Volume(mVector3(5, 5, 1), 0.5f));
    EXPECT_FALSE(log.Contains("Performance Warning! Out of volume links!"));
    auto extraVolume = Volume(mVector3(5, 5, 1), 0.5f);
    EXPECT_TRUE(log.Contains("Performance Warning! Out of volume links!"));
    EXPECT_TRUE(extraVolume->IsInWorldRing());
    geoms.clear();
    volumes.clear();
}

TEST_F(RoomTest, LeavingTheWorldHandsContentsToTheWorldRings) {
    TwoRooms();
    auto geom = Geom(mVector3(9.5f, 5, 1), 1.0f);
    auto volume = Volume(mVector3(9.5f, 5, 1), 1.0f);
    ASSERT_EQ(RoomsOf(geom->GetFirstRoomLink()).size(), 2u);
    m_pA->RemoveFromWorld(&m_world);
    EXPECT_EQ(geom->GetRoom(), nullptr);
    EXPECT_EQ(geom->GetFirstRoomLink(), nullptr) << "its link in B went too";
    EXPECT_EQ(m_pB->GetFirstGeomLink(), nullptr);
    EXPECT_EQ(m_world.GetFirstGeom(), geom.get());
    EXPECT_EQ(m_world.GetFirstVolume(), volume.get());
    EXPECT_EQ(m_pB->GetFirstVolumeLink(), nullptr);
    // The door lost its front room; B keeps its side.
    EXPECT_EQ(m_pDoor->GetRoom(true).Get(), nullptr);
    EXPECT_EQ(m_pDoor->GetRoom(false).Get(), m_pB);
    m_pA->AddToWorld(&m_world, m_rooms.Set());
}

// Moves inside the remembered sphere keep the geom where it is, also once the room's clearance about
// it is known; a change of the room's shape drops the clearance.
TEST_F(RoomTest, SmallMovesStayUntilTheRoomChangesShape) {
    m_pA = m_rooms.AddBox(Box(0, 0, 0, 10, 10, 10));
    m_rooms.Finish();
    m_rooms.AddToWorld(m_world);
    auto g = Geom(mVector3(5, 5, 5), 0.5f);
    ASSERT_EQ(g->GetRoom(), m_pA);
    const mVector3 placed = g->GetLocationSphere();
    for (float x : {5.5f, 6.0f, 5.2f}) {
        g->SetLocalToWorld(At(mVector3(x, 5, 5)));
        EXPECT_EQ(g->GetRoom(), m_pA) << x;
        EXPECT_EQ(g->GetLocationSphere().x, placed.x) << "not re-placed";
    }
    // The room shrinks past the geom: the next small move finds it outside.
    m_pA->SetShape(m_pA->GetRoomFlags(), Box(0, 0, 0, 5.8f, 10, 10), m_pA->GetBspTree());
    g->SetLocalToWorld(At(mVector3(6.0f, 5, 5)));
    EXPECT_EQ(g->GetRoom(), nullptr);
    EXPECT_EQ(g->GetLocationSphere().x, 6.0f) << "re-placed";
}

TEST_F(RoomTest, PointsNeedTheBoundsAndTheTree) {
    // Bounds larger than the tree's box: the corner is in the bounds, not in the room.
    eRoom* room = m_rooms.AddBox(Box(0, 0, 0, 10, 10, 4));
    room->SetShape(0, Box(-5, -5, -5, 15, 15, 9), m_rooms.MakeBoxTree(Box(0, 0, 0, 10, 10, 4), room));
    EXPECT_EQ(room->FindRoomAt(mVector3(5, 5, 2)), room);
    EXPECT_EQ(room->FindRoomAt(mVector3(-2, 5, 2)), nullptr);
    EXPECT_EQ(room->FindRoomAt(mVector3(50, 5, 2)), nullptr);
    // A container answers with the child that holds the point, else itself.
    eRoom* child = m_rooms.AddBox(Box(2, 2, 0, 4, 4, 4));
    room->SetShape(eRoom::RF_CONTAINER, Box(0, 0, 0, 10, 10, 4),
                   m_rooms.MakeBoxTree(Box(0, 0, 0, 10, 10, 4), room));
    eRoomTreeNode leaf;
    leaf.m_nFirst = 0;
    leaf.m_nCountOrChild = 1;
    leaf.m_bounds = Box(2, 2, 0, 4, 4, 4);
    cHandle h;
    h.Set(child);
    ASSERT_TRUE(room->GetRoomTreeForEdit().SetData(&leaf, 1, &h, 1));
    EXPECT_EQ(room->FindRoomAt(mVector3(3, 3, 1)), child);
    EXPECT_EQ(room->FindRoomAt(mVector3(6, 3, 1)), room);
    // Children join and leave the world with their container.
    m_rooms.Finish();
    leaf.m_bounds = room->GetBounds();
    h.Set(room);
    ASSERT_TRUE(m_rooms.Set()->SetRooms(&leaf, 1, &h, 1));
    m_rooms.Set()->AddToWorld(&m_world);
    EXPECT_EQ(child->GetWorld(), &m_world);
    EXPECT_EQ(m_world.FindRoom(nullptr, mVector3(3, 3, 1)), child);
    m_rooms.Set()->RemoveFromWorld();
    EXPECT_EQ(child->GetWorld(), nullptr);
    EXPECT_EQ(m_world.GetFirstRoom(), nullptr);
}

TEST_F(RoomTest, WaterIsTheInsideOfTheFluidTree) {
    eRoom* room = m_rooms.AddBox(Box(0, 0, -10, 10, 10, 10));
    auto* fluid = static_cast<eFluidVolume*>(cNewObject<eFluidVolume>(&m_pool, room));
    fluid->SetTree(m_rooms.MakeBoxTree(Box(0, 0, -10, 10, 10, 0), fluid));
    room->AddFluidVolume(fluid);
    EXPECT_TRUE(room->IsPointInFluid(mVector3(5, 5, -1)));
    EXPECT_FALSE(room->IsPointInFluid(mVector3(5, 5, 1)));
    EXPECT_EQ(room->GetNumFluidVolumes(), 1);
}

TEST_F(RoomTest, EnvironmentsFallBackToTheWorld) {
    TwoRooms();
    const cHandle worldDefault(0x10007);
    m_world.SetDefaultEnvironment(worldDefault);
    EXPECT_EQ(m_pA->GetRoomEnvironment(true), worldDefault);
    EXPECT_EQ(m_pA->GetRoomEnvironment(false), worldDefault);
    const cHandle own(0x30009);
    m_pA->SetEnvironment(own);
    EXPECT_EQ(m_pA->GetRoomEnvironment(false), own);
    // Flips: A is on the door's front side, B on its back.
    EXPECT_FALSE(m_pA->IsPortalFlipped(0));
    EXPECT_TRUE(m_pB->IsPortalFlipped(0));
    cLogCapture log;
    EXPECT_FALSE(m_pA->IsPortalFlipped(1));
    EXPECT_TRUE(log.Asserted("nPortal < visFlags.GetSize( )"));
}

TEST_F(RoomTest, VolumeQueriesReachLinkedVolumesOnce) {
    TwoRooms();
    auto volume = Volume(mVector3(9.5f, 5, 1), 1.0f);
    ASSERT_EQ(RoomsOf(volume->GetFirstRoomLink()).size(), 2u);
    eVolumeQuery q;
    q.Set(mVector3(5, 5, 1), mVector3(9.5f, 5, 1), 0, 1);
    const int stamp = eWorld::NextQueryStamp();
    m_pA->QueryVolumes(stamp, &q, 0);
    m_pB->QueryVolumes(stamp, &q, 0);
    EXPECT_EQ(q.GetNumEntered(), 1);
    EXPECT_EQ(q.GetEntered(0), volume.get());
}

// A copy owns its objects alone and sits in no world or ring.
TEST_F(RoomTest, CopiesOwnTheirObjects) {
    TwoRooms();
    auto geom = Geom(mVector3(5, 5, 1), 1.0f);
    eRoom* copy = static_cast<eRoom*>(cNewObject<eRoom>(&m_pool, nullptr));
    copy->CopyFrom(m_pA);
    ASSERT_NE(copy->GetBspTree(), nullptr);
    EXPECT_NE(copy->GetBspTree(), m_pA->GetBspTree());
    EXPECT_EQ(copy->FindRoomAt(mVector3(5, 5, 1)), copy);
    EXPECT_EQ(copy->GetWorld(), nullptr);
    EXPECT_EQ(copy->GetFirstGeomLink(), nullptr);
    EXPECT_EQ(copy->GetNumPortals(), 1);
    delete copy;
    EXPECT_EQ(m_pA->FindRoomAt(mVector3(5, 5, 1)), m_pA);
    EXPECT_EQ(m_world.GetFirstRoom(), m_pA);
}

namespace {

// A room record laid out by hand: versions 1-3 hold the tree's arrays inline and versions 2-3 the
// fluid volumes as a count and their room blocks.
struct RoomLayout {
    uint32_t version = 4;
    uint32_t flags = 0;
    std::vector<eRoomTreeNode> nodes;
    int roomHandles = 0;
    int visEntries = 0;
    bool fluid = false;
    bool model = false;
};

class RoomRecordTest : public cRecordFileTest {
protected:
    void TearDown() override { EXPECT_EQ(eRoomGeomLink::GetFreeCount(), eRoomGeomLink::POOL_SIZE); }
    void WriteLayout(const char* name, const RoomLayout& r) {
        eBspTree* tree = m_rooms.MakeBoxTree(Box(0, 0, 0, 10, 10, 4), nullptr);
        eFluidVolume* fluid = static_cast<eFluidVolume*>(cNewObject<eFluidVolume>(&m_pool, nullptr));
        fluid->SetTree(m_rooms.MakeBoxTree(Box(0, 0, 0, 10, 10, 1), fluid));
        fluid->SetDensity(2.0f);
        WriteFile(name, [&](cFile& f) {
            cWriteBlock block(f, r.version);
            eRoom().cObject::Write(f);
            block.WriteU32(r.flags);
            Box(0, 0, 0, 10, 10, 4).Write(block);
            if (r.version >= 4) {
                block.WriteObjectRef(tree);
            } else {
                tree->WriteArrays(block);
            }
            block.WriteU32(0);  // portals
            cHandle().Write(block);
            block.WriteU32(static_cast<uint32_t>(r.nodes.size()));
            for (const eRoomTreeNode& n : r.nodes) n.Write(block);
            block.WriteU32(static_cast<uint32_t>(r.roomHandles));
            for (int i = 0; i < r.roomHandles; ++i) cHandle().Write(block);
            block.WriteU32(0);  // materials
            block.WriteU32(static_cast<uint32_t>(r.visEntries));
            for (int i = 0; i < r.visEntries; ++i) block.WriteS16(0);
            At(mVector3(1, 2, 3)).Write(block);
            block.WriteU32(0);  // references
            cHandle().Write(block);
            if (r.version == 2 || r.version == 3) {
                block.WriteU32(r.fluid ? 1 : 0);
                if (r.fluid) fluid->WriteForRoom(f);
            } else {
                block.WriteU32(r.fluid ? 1 : 0);
                if (r.fluid) block.WriteObjectRef(fluid);
            }
            if (r.version >= 3) block.WriteInt(-1);  // no light grid
            block.WriteBool(r.model);
            if (r.model) block.WriteObjectRef(tree);
            block.End();
        });
        delete tree;
        delete fluid;
    }
    eRoom* Read(const char* name, bool expectOk) {
        eRoom* room = m_objects.New<eRoom>();
        EXPECT_EQ(ReadFile(name, *room), expectOk);
        m_pLast = room;
        return room;
    }

    cRoomBuilder m_rooms{m_pool};
    cPooledObjects m_objects{m_pool};
    eRoom* m_pLast = nullptr;
};

eRoomTreeNode Node(uint16_t first, uint16_t countOrChild) {
    eRoomTreeNode n;
    n.m_nFirst = first;
    n.m_nCountOrChild = countOrChild;
    n.m_bounds = Box(-100, -100, -100, 100, 100, 100);
    return n;
}

}  // namespace

TEST_F(RoomRecordTest, EveryVersionReads) {
    for (uint32_t version = 1; version <= 4; ++version) {
        SCOPED_TRACE(version);
        RoomLayout layout;
        layout.version = version;
        layout.flags = eRoom::RF_NOWALKBACK;
        layout.fluid = true;
        WriteLayout("room", layout);
        eRoom* room = Read("room", true);
        EXPECT_EQ(room->GetRoomFlags(), eRoom::RF_NOWALKBACK);
        EXPECT_EQ(room->GetFrame().m_pos, mVector3(1, 2, 3));
        EXPECT_EQ(room->FindRoomAt(mVector3(5, 5, 2)), room);
        EXPECT_EQ(room->FindRoomAt(mVector3(5, 5, 5)), nullptr);
        ASSERT_EQ(room->GetNumFluidVolumes(), 1);
        EXPECT_TRUE(room->IsPointInFluid(mVector3(5, 5, 0.5f)));
        EXPECT_FALSE(room->IsPointInFluid(mVector3(5, 5, 2)));
    }
    // What the writer writes reads back the same.
    eRoom* room = m_pLast;
    WriteFile("again", [&](cFile& f) { room->Write(f); });
    eRoom* back = Read("again", true);
    EXPECT_EQ(back->FindRoomAt(mVector3(5, 5, 2)), back);
    EXPECT_TRUE(back->IsPointInFluid(mVector3(5, 5, 0.5f)));
    EXPECT_EQ(back->GetRoomFlags(), eRoom::RF_NOWALKBACK);
}

TEST_F(RoomRecordTest, BadRecordsFail) {
    cLogCapture log;
    RoomLayout layout;
    layout.version = 5;
    WriteLayout("v5", layout);
    Read("v5", false);
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eRoom]. FileVersion: [5/1]"));
    // Visibility entries that do not match the portals fail the read.
    layout.version = 4;
    layout.visEntries = 1;
    WriteLayout("vis", layout);
    eRoom* room = Read("vis", false);
    EXPECT_TRUE(log.Asserted("visFlags.GetSize( ) == hPortals.GetSize( )"));
    EXPECT_EQ(room->GetNumPortals(), 0);
}

TEST_F(RoomRecordTest, RoomTreesThatDoNotStandAreRejected) {
    const uint16_t INNER = eRoomTreeNode::INTERNAL;
    std::vector<eRoomTreeNode> deep;
    // Each level leaves one node pending and opens two more: 51 pending at the bottom.
    for (int i = 0; i < 52; ++i) {
        deep.push_back(Node(0, static_cast<uint16_t>(INNER | (2 * i + 1))));
        deep.push_back(Node(0, 0));
    }
    deep.resize(2 * 52 + 1, Node(0, 0));
    struct Case {
        const char* name;
        std::vector<eRoomTreeNode> nodes;
        int rooms;
        bool stands;
    };
    const Case cases[] = {
        {"two leaves", {Node(0, INNER | 1), Node(0, 1), Node(1, 1)}, 2, true},
        {"child past the nodes", {Node(0, INNER | 1), Node(0, 1)}, 2, false},
        {"leaf past the rooms", {Node(0, INNER | 1), Node(0, 1), Node(1, 2)}, 2, false},
        {"node reached twice", {Node(0, INNER | 1), Node(0, INNER | 2), Node(0, 1), Node(0, 1)}, 1, false},
        {"cycle", {Node(0, INNER | 0)}, 1, false},
        {"too deep", deep, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cLogCapture log;
        RoomLayout layout;
        layout.flags = eRoom::RF_CONTAINER;
        layout.nodes = c.nodes;
        layout.roomHandles = c.rooms;
        WriteLayout("tree", layout);
        eRoom* room = Read("tree", true);
        EXPECT_EQ(room->GetRoomTree().GetNodeCount(), c.stands ? int(c.nodes.size()) : 0);
        EXPECT_EQ(log.Contains("Room tree rejected:"), !c.stands);
        // Queries of what is left stay inside the arrays.
        EXPECT_EQ(room->FindRoomAt(mVector3(5, 5, 2)), room);
    }
}

// Without the models' hooks (this binary installs none): no handle names a model template, no geom
// is a dynamic fluid, and a stored model is skipped (rooms with models: estaticmodel_test.cpp).
TEST_F(RoomRecordTest, SeamsAnswerNeutrally) {
    RoomLayout layout;
    layout.model = true;
    WriteLayout("model", layout);
    eRoom* room = Read("model", true);
    EXPECT_EQ(room->GetModel(), nullptr);
    EXPECT_EQ(room->FindRoomAt(mVector3(5, 5, 2)), room);
}
