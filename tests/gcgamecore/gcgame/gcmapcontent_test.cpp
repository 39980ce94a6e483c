// Map content records: surfaces with script events and the lighting configuration.
#include <gtest/gtest.h>

#include <string>

#include "ccore/cwriteblock.h"
#include "eengine/erender/grouptestfactory.h"
#include "eengine/eworld/eroom.h"
#include "gcgamecore/gcgame/gcdesiredportal.h"
#include "gcgamecore/gcgame/gclightingconfig.h"
#include "gcgamecore/gcgame/gcroominstance.h"
#include "gcgamecore/gcgame/gcsurface.h"
#include "gcgamecore/gcscript/gamedatafixture.h"
#include "gcgamecore/gcscript/scripttestnodes.h"
#include "support/typetablecheck.h"

namespace {

using MapContentTest = GameDataTest;

TEST(MapContentTypes, StartupRegistersTheRows) {
    // Each type must already be registered when the test begins. The comparison returns a
    // description of the difference, so an empty string means that the record equals its table
    // row.
    for (int id : {126, 252, 544, 545, 549}) {
        SCOPED_TRACE(id);
        ASSERT_NE(cType::Get(id), nullptr);
        EXPECT_EQ(cCompareTypeRecord(*cFindTypeRow(id), cType::Get(id)), "");
    }
}

// A version-2 surface has only its "OnTouched" script; written back it stores version 5 and every
// event in its place. Version 6 is refused.
TEST_F(MapContentTest, SurfaceEventsFollowTheRecordVersion) {
    // The list of probe runs is shared between tests, so entries from earlier ones are dropped
    // first.
    ProbeRuns().clear();
    auto* surface = Make<gcSurface>();
    surface->SetParams(2.0f, 3.0f, 0.0f, 0.0f);
    for (int i = 0; i < gcSurface::NUM_EVENTS; ++i) {
        auto* probe = Make<tDoProbe>();
        // The tag tells which event ran: event 0 gets 'a', event 1 gets 'b' and so on.
        probe->m_nTag = 'a' + i;
        surface->GetEvent(gcSurface::eEvent(i)).GetList().Append(probe);
    }
    const std::string old = SaveRaw([&](cFile& file) {
        cWriteBlock block(file, 2);
        // The qualified call writes only the eSurface part; gcSurface's own Write would add the
        // current layout with its events.
        surface->eSurface::Write(file);
        block << surface->GetEvent(gcSurface::EVENT_TOUCHED);
        block.End();
    });
    auto* read = Make<gcSurface>();
    ASSERT_TRUE(Load(*read, old));
    EXPECT_FLOAT_EQ(read->GetGravityMultiplier(), 2.0f);
    // Every event is raised, though just one has a script in this record. A single run tagged "a"
    // shows that the touched script landed in event 0 and that the others stayed empty.
    for (int i = 0; i < gcSurface::NUM_EVENTS; ++i) {
        gcEventParams params(read);
        gcScriptFrame frame;
        read->GetEvent(gcSurface::eEvent(i)).Raise(params, frame);
    }
    ASSERT_EQ(ProbeRuns().size(), 1u);
    EXPECT_EQ(ProbeRuns()[0], "a");

    const std::string current = Save(*surface, "current");
    auto* again = Make<gcSurface>();
    ASSERT_TRUE(Load(*again, current));
    for (int i = 0; i < gcSurface::NUM_EVENTS; ++i) {
        EXPECT_EQ(again->GetEvent(gcSurface::eEvent(i)).GetList().GetCount(), 1) << i;
        // Scripts are stored by position, so the event names are compared too: each must belong to
        // the same event as before.
        EXPECT_STREQ(again->GetEvent(gcSurface::eEvent(i)).GetNamePointer(),
                     surface->GetEvent(gcSurface::eEvent(i)).GetNamePointer());
    }
    {
        cFile file;
        ASSERT_TRUE(file.Open(current.c_str()));
        cReadBlock block(file, 99, false);
        EXPECT_EQ(block.GetVersion(), 5u);
        // Only the version is of interest; the body is skipped so that the block can be closed
        // properly.
        block.Skip();
        block.End();
    }
    auto* copy = Make<gcSurface>();
    copy->CopyFrom(again);
    EXPECT_EQ(copy->GetEvent(gcSurface::EVENT_TOUCHEDRIGIDBODY).GetList().GetCount(), 1);
    EXPECT_FLOAT_EQ(copy->GetMinFallSpeedFactor(), 3.0f);

    const std::string newer = SaveRaw([](cFile& file) {
        // An empty body is enough, since the version is refused whatever follows.
        cWriteBlock block(file, 6);
        block.End();
    });
    cLogCapture log;
    auto* refused = Make<gcSurface>();
    EXPECT_FALSE(Load(*refused, newer));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [gcSurface]. FileVersion: [6/2]"));
    // The casts give the list one element type. Deleting through cBase covers the refused surface
    // as well, which still belongs to the test.
    for (cBase* object : {static_cast<cBase*>(surface), static_cast<cBase*>(read), static_cast<cBase*>(again),
                          static_cast<cBase*>(copy), static_cast<cBase*>(refused)})
        delete object;
}

// Older lighting records keep what they lack, version 4 forces member 4, and member 6 always
// reads 1.0.
TEST_F(MapContentTest, LightingConfigurationReadsEachVersion) {
    const struct {
        uint32_t version;
        uint32_t v1;
        float v2;
        uint32_t v3;
        float v4;
        uint32_t v5;
        int32_t v7;
    } cases[] = {
        {1, 11, 2.5f, 77, 9.0f, 77, 77}, {2, 12, 2.5f, 77, 3.5f, 77, 77}, {3, 13, 2.5f, 4, 3.5f, 77, 77},
        {4, 14, 2.5f, 4, 2.0f, 77, -3},  {5, 15, 2.5f, 4, 3.5f, 600, -3},
    };
    // A row lists what must be in the object after loading. Where it says 77, or 9.0 for member 4,
    // the record has no such field and the value set before the load must remain.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const std::string path = SaveRaw([&](cFile& file) {
            cWriteBlock block(file, c.version);
            gcLightingConfig().cBase::Write(file);
            block << c.v1 << 2.5f;
            // The third field is a float before version 3 and an integer from then on. Both take
            // four bytes, so the fields after it keep their place. The old 123.0 is read past and
            // member 3 keeps its 77.
            if (c.version >= 3)
                block << uint32_t(4);
            else
                block << 123.0f;
            // Version 1 lacks this field, so 9.0 stays. Versions 2, 3 and 5 load the 3.5, while
            // version 4 holds it too but ends with 2.0.
            if (c.version >= 2) block << 3.5f;
            if (c.version >= 5) block << uint32_t(600);
            // This 0.25 is stored in every version and must be consumed to reach the field behind
            // it, although member 6 ends as 1.0.
            block << 0.25f;
            if (c.version >= 4) block << int32_t(-3);
            block.End();
        });
        gcLightingConfig config;
        // Values that the records do not contain, so that a field left alone can be told from a
        // field that was read.
        config.m_nValue3 = 77;
        config.m_fValue4 = 9.0f;
        config.m_nValue5 = 77;
        config.m_nValue7 = 77;
        ASSERT_TRUE(Load(config, path));
        EXPECT_EQ(config.m_nValue1, c.v1);
        EXPECT_FLOAT_EQ(config.m_fValue2, c.v2);
        EXPECT_EQ(config.m_nValue3, c.v3);
        EXPECT_FLOAT_EQ(config.m_fValue4, c.v4);
        EXPECT_EQ(config.m_nValue5, c.v5);
        EXPECT_FLOAT_EQ(config.m_fValue6, 1.0f);
        EXPECT_EQ(config.m_nValue7, c.v7);
    }
    gcLightingConfig written;
    written.m_fValue6 = 0.5f;
    written.m_nValue7 = 9;
    gcLightingConfig read;
    ASSERT_TRUE(Load(read, Save(written)));
    EXPECT_FLOAT_EQ(read.m_fValue6, 1.0f);
    EXPECT_EQ(read.m_nValue7, 9);
    gcLightingConfig copy;
    copy.CopyFrom(&written);
    // Copying is not reading: the 0.5 that a load replaces by 1.0 is carried over unchanged.
    EXPECT_FLOAT_EQ(copy.m_fValue6, 0.5f);
    // These are the nearest versions on either side of the accepted 1 to 5.
    for (uint32_t version : {0u, 6u}) {
        const std::string path = SaveRaw([&](cFile& file) {
            cWriteBlock block(file, version);
            block.End();
        });
        cLogCapture log;
        gcLightingConfig refused;
        EXPECT_FALSE(Load(refused, path));
        EXPECT_TRUE(log.Contains("Read failed for object of type: [gcLightingConfig]. FileVersion: [" +
                                 std::to_string(version) + "/1]"));
    }
}

// A room instance hands its room the link and itself, and takes itself back when it goes; read, it
// links itself; an unresolved room leaves it unlinked without a report.
TEST_F(MapContentTest, RoomInstancesLinkThemselvesToTheirRoom) {
    cStaticMemPool world{"RoomWorld", 0x40000, 0};
    // The factory makes the groups and rooms of this pool findable by GUID, which the saved
    // instance needs later to get its room back.
    cGroupTestFactory* factory = cGroupTestFactory::Install(&world, cGUID(0x600, 1));
    ASSERT_NE(factory, nullptr);
    eRoomGroup* rooms = factory->AddGroup<eRoomGroup>(&world);
    auto* room =
        static_cast<eRoom*>(rooms->CreateObject(eRoom::Type(), cGUID(0x600, 2), &world, false, false));
    auto* linked =
        static_cast<eRoom*>(rooms->CreateObject(eRoom::Type(), cGUID(0x600, 3), &world, false, false));
    ASSERT_TRUE(room && linked);

    void* memory = world.GetAllocator()->Alloc(sizeof(gcRoomInstance), 16, cSOURCE_FILE, __LINE__);
    auto* instance = new (memory) gcRoomInstance();
    // Both handles are set before Initialize, because that call passes them on to the room.
    instance->m_hRoom = room;
    instance->m_hLink = cHandleT<eRoom>(linked);
    instance->m_nValue = 5;
    instance->Initialize(&world, false);
    EXPECT_EQ(room->GetInstance(), instance);
    EXPECT_EQ(room->GetInstanceLink(), instance->m_hLink);

    // Saving comes before the delete, as the file has to hold the handles of a live instance. The
    // delete then has to clear the room's pointer, or the room would refer to freed memory.
    const std::string path = Save(*instance);
    delete instance;
    EXPECT_EQ(room->GetInstance(), nullptr);

    memory = world.GetAllocator()->Alloc(sizeof(gcRoomInstance), 16, cSOURCE_FILE, __LINE__);
    auto* read = new (memory) gcRoomInstance();
    {
        cFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        // Initialize is not called here; Read alone must resolve the room and link to it. The
        // rooms are still in the pool, so the stored handles have something to find.
        ASSERT_TRUE(read->Read(file, &world));
    }
    EXPECT_EQ(room->GetInstance(), read);
    EXPECT_EQ(read->m_nValue, 0);  // not stored
    delete read;

    cLogCapture log;
    auto* stray = Make<gcRoomInstance>();
    // No room was set on this instance. Initialize must accept that silently, so the log has to
    // stay empty.
    stray->Initialize(&m_pool, false);
    EXPECT_TRUE(log.Lines().empty());
    delete stray;
    // The pool lets go of the factory before it is destroyed. The destructor is called directly
    // because the object was not made by a plain new in this test, and its memory is not released
    // here.
    world.SetFactory(nullptr);
    factory->~cGroupTestFactory();
}

TEST_F(MapContentTest, DesiredPortalsNamePortals) {
    auto* desired = Make<gcDesiredPortal>();
    // The type limits what the reference may name to portals, and it also supplies the word in
    // front of the brackets below.
    EXPECT_EQ(desired->GetObjectType(), ePortal::Type());
    char name[64];
    desired->GetName(name, sizeof(name));
    EXPECT_STREQ(name, "Portal( <none> )");
    auto* read = Make<gcDesiredPortal>();
    // A reference to nothing must save and load without an error too.
    EXPECT_TRUE(Load(*read, Save(*desired)));
    delete read;
    delete desired;
}

}  // namespace
