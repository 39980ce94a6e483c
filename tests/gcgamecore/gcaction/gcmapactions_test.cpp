// The map and region-set loading actions: each load-map operation against the game's next-map
// request and the running map's end, older records' region sets, and the region-set action
// streaming a set in through the map's loader with its own two events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/cguid.h"
#include "ccore/cnewobject.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/memtransport.h"
#include "gcgamecore/gcaction/actionfamily.h"
#include "gcgamecore/gcaction/gcdoloadmap.h"
#include "gcgamecore/gcaction/gcdoloadregionset.h"
#include "gcgamecore/gcaction/recordingclient.h"
#include "gcgamecore/gcgame/gamefixture.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcmsgloadregions.h"
#include "gcgamecore/gcgame/gcregion.h"
#include "gcgamecore/gcgame/gcregionset.h"
#include "gcgamecore/gcgame/gcregionsetgroup.h"
#include "gcgamecore/gcgame/settle.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcnet/msgrecorder.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"
#include "nwnetwork/nwconnection.h"
#include "nwnetwork/nwnetwork.h"
#include "nwnetwork/nwsocket.h"
#include "nwnetwork/nwtransportudp.h"

namespace {

// Differs from the listed maps and the start map, so a request for a reload cannot be mistaken for
// any other request.
const cGUID RUNNING(2, 1);
const cGUID MAPS[3] = {cGUID(0x30, 1), cGUID(0x30, 2), cGUID(0x30, 3)};
const cGUID SCREENS[2] = {cGUID(0x40, 1), cGUID(0x40, 2)};
const cGUID START(0x30, 9);
// The request every case starts from: an even id, which no new request has.
constexpr uint32_t OLD_INSTANCE = 2;

// Each test starts from a known next-map request, runs actions directly through Execute and then
// compares the request and the running map's end flag with what it expects.
class MapActionTest : public GameTest {
protected:
    // The role is reset first, then the loaded regions leave the world while their map still
    // exists, and only then is the map deleted. A test may have deleted the map itself, so the map
    // can be null here, and an empty region slot gives null too.
    void TearDown() override {
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        if (gcMap* map = gcMap::Get()) {
            for (int slot = 0; slot < gcMap::NUM_REGION_SLOTS; ++slot)
                if (gcRegion* region = map->GetLoadedRegion(slot)) region->RemoveFromWorld();
        }
        gcMap::DeleteCurrent();
        GameTest::TearDown();
    }
    gcMap& Running() {
        gcMap* map = Game().CreateMap(RUNNING, gcConfig::MRP_WITHREGIONS);
        EXPECT_NE(map, nullptr);
        map->SetName("Map");
        return *map;
    }
    // Objects come from the game's pool. Those made without an owner are deleted by the test that
    // made them.
    template <class T>
    T* Make(cBase* owner = nullptr) {
        return static_cast<T*>(cNewObject<T>(&m_gamePool, owner));
    }
    // The number belongs to the action it is set on, so the tests delete only the action.
    gcValNumber* Number(cBase* owner, float value) {
        auto* number = Make<gcValNumber>(owner);
        number->m_fValue = value;
        return number;
    }
    // Three maps, two loading screens and the start map; the next map is the first, with the
    // first loading screen.
    void ListMaps() {
        gcGame& game = Game();
        for (const cGUID& map : MAPS) game.m_maps.Add(map);
        for (const cGUID& screen : SCREENS) game.m_loadingScreens.Add(screen);
        game.m_firstMapGUID = START;
        ResetRequest();
    }
    // Puts back the first map, the first loading screen and the even id, and clears the end flag
    // of a running map. Both parts are needed between cases: an end requested by one case would
    // otherwise look like the work of the next.
    void ResetRequest() {
        cLogCapture quiet;
        Game().SetNextMapToLoad(MAPS[0], SCREENS[0], nullptr, OLD_INSTANCE);
        if (gcMap* map = gcMap::Get()) map->SetMapFlags(gcMap::MF_ENDREQUESTED, false);
    }
    // Gives the full editor line of a node, including a trailing remark such as the one for a
    // missing map.
    static std::string Line(const gcExpression& node) {
        char buffer[256];
        cTextWriter text(buffer, sizeof(buffer));
        node.DescribeLine(text);
        return buffer;
    }
};

// A group or set of -1 means that the request names no region set. newInstance tells whether the
// request has an id other than OLD_INSTANCE, and ended whether the running map was asked to end.
struct tWanted {
    cGUID map;
    cGUID screen;
    int group;
    int set;
    bool newInstance;
    bool ended;
};

// Each operation, checked for the request it leaves, the running map's end and its answer.
TEST_F(MapActionTest, EachOperationRecordsTheNextMapAndEndsTheRunningOne) {
    ListMaps();
    gcMap& map = Running();
    // The map's own loading screen is the second one while the reset request holds the first. A
    // reload that falls back to the map's screen can thus be told from one that leaves the old
    // screen in place.
    map.m_loadingScreen = SCREENS[1];
    const float nan = std::nanf("");
    // Exactly what ResetRequest leaves behind, used for refused operations and for those that have
    // nothing to do.
    const tWanted unchanged{MAPS[0], SCREENS[0], -1, -1, false, false};
    // Loading the map already recorded answers 1.0 but changes nothing, not even the loading
    // screen, and does not end the running map. Ending the map succeeds with a loading screen
    // index of 5, so that operation does not look at it. With three maps, index 3 is the first one
    // refused; NaN is reported as the smallest int.
    const struct {
        const char* name;
        int op;
        int mapIndex;  // -1: the fixed map
        // The value handed to the action when the map is chosen by index. In the third-map row
        // mapIndex is 1 but this is 2.0, so MAPS[2] is expected.
        float mapValue;
        cGUID fixedMap;
        int screenIndex;  // -1: the fixed loading screen; -2: by index without a value
        cGUID fixedScreen;
        bool group;  // a group of 1 and a set of 2
        float answer;
        // Part of the expected log text, or null when the row makes no claim about the log.
        const char* report;
        tWanted wanted;
    } cases[] = {
        {"the recorded map", 0, -1, 0, MAPS[0], -1, SCREENS[1], false, 1.0f, nullptr, unchanged},
        {"another map",
         0,
         -1,
         0,
         MAPS[1],
         -1,
         SCREENS[1],
         false,
         1.0f,
         nullptr,
         {MAPS[1], SCREENS[1], -1, -1, true, true}},
        {"the third map by index",
         0,
         1,
         2.0f,
         {},
         0,
         {},
         false,
         1.0f,
         nullptr,
         {MAPS[2], SCREENS[0], -1, -1, true, true}},
        {"a map index past the list",
         0,
         1,
         3.0f,
         {},
         -1,
         {},
         false,
         0.0f,
         "LoadMap: Invalid map index [3]",
         unchanged},
        {"a negative map index",
         0,
         1,
         -1.0f,
         {},
         -1,
         {},
         false,
         0.0f,
         "LoadMap: Invalid map index [-1]",
         unchanged},
        {"a map index of NaN",
         0,
         1,
         nan,
         {},
         -1,
         {},
         false,
         0.0f,
         "LoadMap: Invalid map index [-2147483648]",
         unchanged},
        {"a loading screen index past the list",
         0,
         -1,
         0,
         MAPS[1],
         5,
         {},
         false,
         0.0f,
         "LoadMap: Invalid loading screen index [5]",
         unchanged},
        {"set the next map",
         1,
         -1,
         0,
         MAPS[1],
         -1,
         SCREENS[1],
         true,
         1.0f,
         nullptr,
         {MAPS[1], SCREENS[1], 1, 2, true, false}},
        {"reload with a region set",
         2,
         -1,
         0,
         {},
         -1,
         SCREENS[0],
         true,
         1.0f,
         nullptr,
         {RUNNING, SCREENS[0], 1, 2, true, true}},
        {"reload without values",
         2,
         -1,
         0,
         {},
         -1,
         SCREENS[0],
         false,
         1.0f,
         nullptr,
         {RUNNING, SCREENS[0], -1, -1, true, true}},
        {"reload with the map's own loading screen",
         2,
         -1,
         0,
         {},
         -2,
         {},
         false,
         1.0f,
         nullptr,
         {RUNNING, SCREENS[1], -1, -1, true, true}},
        {"end the map",
         3,
         -1,
         0,
         {},
         5,
         {},
         false,
         1.0f,
         nullptr,
         {MAPS[0], SCREENS[0], -1, -1, false, true}},
        {"the start map",
         4,
         -1,
         0,
         {},
         -1,
         SCREENS[1],
         false,
         1.0f,
         nullptr,
         {START, SCREENS[1], -1, -1, true, true}},
        {"an unknown operation", 9, 1, 7.0f, {}, 5, {}, true, 1.0f, nullptr, unchanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRequest();
        auto* action = Make<gcDoLoadMap>();
        action->m_nOperation = c.op;
        // mapIndex serves only as a switch here; the index the action reads comes from mapValue.
        action->m_bMapByIndex = c.mapIndex >= 0;
        if (c.mapIndex >= 0) action->m_mapIndex.Set(Number(action, c.mapValue));
        action->m_map = cTypedGUID<gcMap>(c.fixedMap);
        // Both -2 and the indices from 0 up select by index, but -2 leaves the value unset, which
        // is how the reload gets to the map's own loading screen.
        action->m_bLoadingScreenByIndex = c.screenIndex != -1;
        if (c.screenIndex >= 0) action->m_loadingScreenIndex.Set(Number(action, float(c.screenIndex)));
        action->m_loadingScreen = cTypedGUID<gcLoadingScreen>(c.fixedScreen);
        // Group and set are given together or not at all; with neither, the request is expected to
        // keep -1 for both.
        if (c.group) {
            action->m_regionSetGroup.Set(Number(action, 1.0f));
            action->m_regionSet.Set(Number(action, 2.0f));
        }
        cLogCapture log;
        EXPECT_EQ(action->Execute(), c.answer);
        if (c.report) {
            EXPECT_TRUE(log.Contains(c.report));
        }
        const gcGame::NextMapRequest& request = Game().GetNextMapRequest();
        EXPECT_EQ(request.mapGUID, c.wanted.map);
        EXPECT_EQ(request.loadingScreenGUID, c.wanted.screen);
        EXPECT_EQ(request.nRegionSetGroup, c.wanted.group);
        EXPECT_EQ(request.nRegionSet, c.wanted.set);
        // The request can also name regions directly. This action leaves both of those slots
        // empty, even when it passes a group and a set.
        EXPECT_FALSE(request.aRegions[0].IsValid() || request.aRegions[1].IsValid());
        EXPECT_EQ(request.nInstanceId != OLD_INSTANCE, c.wanted.newInstance);
        if (c.wanted.newInstance) {
            // New ids are odd, so one can never equal the even OLD_INSTANCE by chance, and the
            // comparison above is reliable.
            EXPECT_EQ(request.nInstanceId & 1u, 1u);
        }
        EXPECT_EQ(map.IsEndRequested(), c.wanted.ended);

        // A client of a network game changes nothing.
        ResetRequest();
        // The same action runs again as a client and must answer 0.0 in every row, including the
        // rows that answered 1.0 before.
        gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, nwConnectionHandle());
        EXPECT_EQ(action->Execute(), 0.0f);
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        // Comparing the id is enough, since recording a new request would have replaced it.
        EXPECT_EQ(Game().GetNextMapRequest().nInstanceId, OLD_INSTANCE);
        EXPECT_FALSE(map.IsEndRequested());
        delete action;
    }
}

// Setting the next map keeps the running one; ending it later leaves that request as it was.
TEST_F(MapActionTest, AnEndAfterSettingTheNextMapRunsThatMap) {
    ListMaps();
    gcMap& map = Running();
    auto* set = Make<gcDoLoadMap>();
    set->m_nOperation = gcDoLoadMap::OP_SET_NEXT_MAP;
    set->m_map = cTypedGUID<gcMap>(MAPS[2]);
    set->m_loadingScreen = cTypedGUID<gcLoadingScreen>(SCREENS[1]);
    EXPECT_EQ(set->Execute(), 1.0f);
    EXPECT_FALSE(map.IsEndRequested());
    // Taken after the first action, so the comparison at the end shows that ending the map did not
    // create a further request.
    const uint32_t instance = Game().GetNextMapRequest().nInstanceId;
    auto* end = Make<gcDoLoadMap>();
    end->m_nOperation = gcDoLoadMap::OP_END_MAP;
    EXPECT_EQ(end->Execute(), 1.0f);
    EXPECT_TRUE(map.IsEndRequested());
    EXPECT_EQ(Game().GetNextMapRequest().mapGUID, MAPS[2]);
    EXPECT_EQ(Game().GetNextMapRequest().nInstanceId, instance);
    // The backslashes keep two question marks and the parenthesis from being read as a trigraph
    // for an opening bracket.
    EXPECT_EQ(Line(*end), "?\?\?( )");
    // A GUID prints as two hexadecimal halves of eight digits each: MAPS[2], made of 0x30 and 3,
    // becomes 0000003000000003. Empty GUIDs print nothing, as the line above shows.
    EXPECT_EQ(Line(*set), "?\?\?( 0000003000000003, 0000004000000002 )");
    end->m_regionSetGroup.Set(Number(end, 1.0f));
    EXPECT_EQ(Line(*end), "?\?\?( 1.000 )");
    delete set;
    delete end;
}

// A reload with no map running is reported; without a game nothing is recorded.
TEST_F(MapActionTest, AReloadWithoutAMapIsReported) {
    // Running() is deliberately not called, so there is no current map for the reload to take its
    // GUID from.
    ListMaps();
    auto* reload = Make<gcDoLoadMap>();
    reload->m_nOperation = gcDoLoadMap::OP_RELOAD_MAP;
    // Selecting by index without a value asks for the running map's own loading screen, so this
    // reload would need the map for that as well.
    reload->m_bLoadingScreenByIndex = true;
    cLogCapture log;
    EXPECT_EQ(reload->Execute(), 0.0f);
    EXPECT_TRUE(log.Contains("No map to reload"));
    EXPECT_EQ(Game().GetNextMapRequest().nInstanceId, OLD_INSTANCE);
    delete reload;
}

// Records of versions 6 and 7 start the map with group 0; version 7 keeps its set.
TEST_F(MapActionTest, OlderRecordsReloadWithGroupZero) {
    ListMaps();
    Running();
    // Both records hold the same fields, except that version 7 adds a region set at the end.
    for (uint32_t version : {6u, 7u}) {
        SCOPED_TRACE(version);
        const std::string path = m_dir.Path() + "/loadmap.obj";
        {
            // The inner scope closes the file before it is opened again for reading.
            cFile file;
            ASSERT_TRUE(file.Create(path.c_str()));
            cWriteBlock block(file, version);
            tLayAction(file);
            // From here the fields must follow the order in which the action reads them: the
            // by-index flag, the index value and the GUID for the map, then the same three for the
            // loading screen, then the operation. An int of -1 stands where a value's type id
            // would be and means that there is no value.
            block.WriteBool(false);
            block.WriteInt(-1);
            block.WriteU32(0);
            block.WriteU32(0);
            block.WriteBool(false);
            block.WriteInt(-1);
            block.WriteU32(SCREENS[0].GetFirst());
            block.WriteU32(SCREENS[0].GetSecond());
            block.WriteInt(gcDoLoadMap::OP_RELOAD_MAP);
            if (version >= 7) {
                // A value is stored as its type id followed by its own data, so the id has to be
                // written first.
                gcValNumber three(nullptr, 3.0f);
                block.WriteInt(gcValNumber::TYPE_ID);
                three.Write(file);
            }
            block.End();
        }
        auto* action = Make<gcDoLoadMap>();
        cFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        ASSERT_TRUE(action->Read(file, &m_gamePool));
        // Done after reading and before running, so that the second version does not find the
        // request left by the first.
        ResetRequest();
        EXPECT_EQ(action->Execute(), 1.0f);
        // Neither record stores a group, yet the request names group 0 and not the -1 that a new
        // action without values leaves. The set is 3 for version 7 and stays -1 for version 6.
        EXPECT_EQ(Game().GetNextMapRequest().nRegionSetGroup, 0);
        EXPECT_EQ(Game().GetNextMapRequest().nRegionSet, version >= 7 ? 3 : -1);
        delete action;
    }
}

// -- Region sets ----------------------------------------------------------------------------------

const cGUID REGION_A(0x52, 1);
// Region A belongs to both sets, so changing from one set to the other only exchanges B and C.
const cGUID REGION_B(0x52, 2);
const cGUID REGION_C(0x52, 3);
// The ids differ from the positions 0 and 1 of the sets in their group, so an id used as an index
// would not find a set.
constexpr int32_t DOCKS_ID = 11;
constexpr int32_t HILLS_ID = 12;

// Adds a map with real region sets and a way to drive its loader. Execute only starts a load; a
// test has to call Stream before it can expect the set to be there.
class RegionSetActionTest : public MapActionTest {
protected:
    // A running map with the sets Docks {A, B} and Hills {A, C} in the group "Harbour", the
    // three regions saved, and A and B loaded.
    gcMap& RegionMap() {
        gcMap& map = Running();
        map.SetMapFlags(gcMap::MF_NOTHANDEDOVER, false);
        // The group and its sets are made in the map's own pool and owned down the chain from map
        // to group to set.
        auto* group = static_cast<gcRegionSetGroup*>(cNewObject<gcRegionSetGroup>(PoolOf(map), &map));
        group->SetName("Harbour");
        map.m_regionSetGroups.Add(group);
        const struct {
            int32_t id;
            cGUID second;
        } sets[] = {{DOCKS_ID, REGION_B}, {HILLS_ID, REGION_C}};
        for (const auto& s : sets) {
            auto* set = static_cast<gcRegionSet*>(cNewObject<gcRegionSet>(PoolOf(map), group));
            set->m_nId = s.id;
            set->m_aRegions[0] = REGION_A;
            set->m_aRegions[1] = s.second;
            group->m_sets.Add(set);
        }
        // Initialized once the group and both sets are attached.
        map.Initialize(PoolOf(map), false);
        // Each region is created, saved and deleted again, so the loads that follow have saved
        // data to read and do not meet the objects made here.
        for (const cGUID& guid : {REGION_A, REGION_B, REGION_C}) {
            gcRegion* saved = map.CreateRegion(guid, 0, false);
            saved->SetName(("R" + std::to_string(guid.GetSecond())).c_str());
            EXPECT_TRUE(SaveObject(saved));
            delete saved;
        }
        // Loading A and B leaves Docks as the loaded set. The first load of Hills in a test is
        // therefore a real change.
        const cGUID first[2] = {REGION_A, REGION_B};
        EXPECT_TRUE(map.LoadRegions(first));
        return map;
    }
    static cMemPool* PoolOf(gcMap& map) { return cMemPool::GetPool(&map); }
    // The two events leave 'p' before the load and 'q' after it in the shared list of probe runs,
    // so a test can check both that they ran and in which order.
    gcDoLoadRegionSet* ById(int32_t id) {
        auto* action = Make<gcDoLoadRegionSet>();
        action->m_nRegionSetId = id;
        Probe(action->m_preLoad, 'p');
        Probe(action->m_postLoad, 'q');
        return action;
    }
    // Steps the map's region load until the map reports that it is no longer loading. The result
    // has to be asserted, since later checks mean nothing if the load did not finish.
    static bool Stream(gcMap& map) {
        return Settle([&] { return map.IsLoadingRegions(); },
                      [&] {
                          map.UpdateRegionLoad();
                          map.FinishRegionLoad(false, true);
                      });
    }
};

TEST_F(RegionSetActionTest, ASetStreamsInWithItsEvents) {
    gcMap& map = RegionMap();
    gcDoLoadRegionSet* hills = ById(HILLS_ID);
    EXPECT_EQ(Line(*hills), "LoadRegionSet( [Harbour: 0000005200000001, 0000005200000003] )");
    // The list is shared, so entries from earlier work must go before the events are counted.
    ProbeRuns().clear();
    cLogCapture log;
    EXPECT_EQ(hills->Execute(), 1.0f);
    // The server says that the events hold scripts, and loads all the same.
    EXPECT_TRUE(log.Contains("gcDoLoadRegionSet: contains onPreRegionLoad/onPostRegionLoad actions."));
    // Without this the load would still be under way and the set not yet loaded.
    ASSERT_TRUE(Stream(map));
    EXPECT_TRUE(map.IsRegionSetLoaded(HILLS_ID));
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"p", "q"}));

    // Loaded already: 0.0, and neither event runs.
    ProbeRuns().clear();
    // Regions A and C are in place already, so there is nothing to stream and no event to raise.
    EXPECT_EQ(hills->Execute(), 0.0f);
    EXPECT_TRUE(ProbeRuns().empty());
    EXPECT_FALSE(map.IsLoadingRegions());

    // By index with both values absent: group 0, set 0.
    auto* first = Make<gcDoLoadRegionSet>();
    // Docks was added first, so group 0 and set 0 mean Docks. Since Hills is loaded by now, this
    // is a real load and answers 1.0.
    first->m_bByIndex = true;
    EXPECT_EQ(Line(*first), "LoadRegionSet( 0, 0 )");
    EXPECT_EQ(first->Execute(), 1.0f);
    ASSERT_TRUE(Stream(map));
    EXPECT_TRUE(map.IsRegionSetLoaded(DOCKS_ID));
    // Only the text is checked from here on: a value that is set prints with three decimals, while
    // an absent one prints as 0.
    first->m_group.Set(Number(first, 1.0f));
    EXPECT_EQ(Line(*first), "LoadRegionSet( 1.000, 0 )");
    delete hills;
    delete first;
}

// Covers an id that no set has, a group index past the only group, a client, and a game without a
// map.
TEST_F(RegionSetActionTest, AnUnknownSetOrAClientOrNoMapLoadsNothing) {
    gcMap& map = RegionMap();
    gcDoLoadRegionSet* unknown = ById(99);
    EXPECT_EQ(Line(*unknown), "LoadRegionSet( [?\?\?] )");
    auto* pair = Make<gcDoLoadRegionSet>();
    pair->m_bByIndex = true;
    pair->m_group.Set(Number(pair, 5.0f));
    for (gcDoLoadRegionSet* action : {unknown, pair}) {
        cLogCapture log;
        EXPECT_EQ(action->Execute(), 0.0f);
        EXPECT_TRUE(log.Contains("LoadRegion: Invalid region set selected!"));
        EXPECT_FALSE(map.IsLoadingRegions());
    }
    // Hills exists and is not loaded, so the 0.0 below can only come from the client role.
    gcDoLoadRegionSet* hills = ById(HILLS_ID);
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, nwConnectionHandle());
    EXPECT_EQ(hills->Execute(), 0.0f);
    EXPECT_FALSE(map.IsLoadingRegions());
    gcNetGame::SetRole(0, 0, nwConnectionHandle());
    // The map is gone for the rest of the test. The actions remain usable because they were made
    // in the game's pool and not in the map's.
    gcMap::DeleteCurrent();
    EXPECT_EQ(hills->Execute(), 0.0f);
    EXPECT_EQ(Line(*hills), "LoadRegionSet( [?\?\?] ) // no loaded map");
    for (gcDoLoadRegionSet* action : {unknown, pair, hills}) delete action;
}

// An action that goes, or is copied over, while its load runs takes its events out of the map's
// loader, which then raises neither.
TEST_F(RegionSetActionTest, AnActionDeletedOrCopiedOverDuringItsLoadIsNotRaised) {
    gcMap& map = RegionMap();
    gcDoLoadRegionSet* hills = ById(HILLS_ID);
    ProbeRuns().clear();
    EXPECT_EQ(hills->Execute(), 1.0f);
    ASSERT_TRUE(map.IsLoadingRegions());
    // Deleted between the start of the load and its completion, while the loader still has the
    // action's events to raise.
    delete hills;
    ASSERT_TRUE(Stream(map));
    // The load itself does not depend on the action and runs to its end.
    EXPECT_TRUE(map.IsRegionSetLoaded(HILLS_ID));
    EXPECT_TRUE(ProbeRuns().empty());

    // A queued request behind a running one forgets them too.
    gcDoLoadRegionSet* docks = ById(DOCKS_ID);
    gcDoLoadRegionSet* again = ById(HILLS_ID);
    EXPECT_EQ(docks->Execute(), 1.0f);
    ASSERT_TRUE(map.IsLoadingRegions());
    // Asking for a set while another is still loading is accepted and answers 1.0; the request
    // waits its turn.
    EXPECT_EQ(again->Execute(), 1.0f);
    delete docks;
    delete again;
    // Works off the running load and the queued one, so the empty list below covers the events of
    // both deleted actions.
    ASSERT_TRUE(Stream(map));
    EXPECT_TRUE(ProbeRuns().empty());

    // A copy over the action replaces the scripts the loader would run: the loader forgets them.
    gcDoLoadRegionSet* loading = ById(DOCKS_ID);
    gcDoLoadRegionSet* other = ById(HILLS_ID);
    // Hills was the last set to be loaded, so Docks has to be streamed again and the action does
    // start a load.
    EXPECT_EQ(loading->Execute(), 1.0f);
    ASSERT_TRUE(map.IsLoadingRegions());
    loading->CopyFrom(other);
    ASSERT_TRUE(Stream(map));
    // The copied action names Hills, but the load already under way still ends with Docks.
    EXPECT_TRUE(map.IsRegionSetLoaded(DOCKS_ID));
    EXPECT_TRUE(ProbeRuns().empty());
    delete loading;
    delete other;
}

// The server tells the clients that have loaded the map of every pair it loads, one that names no
// set too; a client tells no one.
TEST_F(RegionSetActionTest, TheServerTellsTheClientsThatHaveTheMap) {
    gcMap& map = RegionMap();
    cRecordingClient client;
    ASSERT_NE(client.ToClient(), nullptr);
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_SERVER, 0, nwConnectionHandle());
    auto* pair = Make<gcDoLoadRegionSet>();
    pair->m_bByIndex = true;
    pair->m_group.Set(Number(pair, 5.0f));
    // An empty mask marks the client as one that has not loaded the map, so it is sent nothing.
    client.ToClient()->SetSendMask(0);
    EXPECT_EQ(pair->Execute(), 0.0f);
    EXPECT_EQ(client.Count(gcMsgLoadRegions::TYPE_ID), 0);

    client.ToClient()->SetSendMask(gcNetGame::SM_HAS_LOADED_MAP);
    // The group does not exist and the action answers 0.0, yet the message goes out and the count
    // rises to 1.
    EXPECT_EQ(pair->Execute(), 0.0f);
    EXPECT_EQ(client.Count(gcMsgLoadRegions::TYPE_ID), 1);
    gcDoLoadRegionSet* hills = ById(HILLS_ID);
    EXPECT_EQ(hills->Execute(), 1.0f);
    EXPECT_EQ(client.Count(gcMsgLoadRegions::TYPE_ID), 2);
    // The load is finished under the server role, before the switch to a client below.
    ASSERT_TRUE(Stream(map));

    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, nwConnectionHandle());
    EXPECT_EQ(pair->Execute(), 0.0f);
    // The count stays at 2, one message for the invalid pair and one for Hills, so the client's
    // attempt added none.
    EXPECT_EQ(client.Count(gcMsgLoadRegions::TYPE_ID), 2);
    delete pair;
    delete hills;
}

}  // namespace
