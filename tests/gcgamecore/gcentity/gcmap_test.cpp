// Maps and regions: the map record, region sets, the world passes, the region state store, the
// load slots and their marks, object batches and the pool reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ccore/cbaseptr.h"
#include "ccore/ccore.h"
#include "ccore/ccoreconfig.h"
#include "ccore/cgroup.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cthread.h"
#include "common/testvideo.h"
#include "d3d9/d3d9plat.h"
#include "eengine/emodels/eweathereffect.h"
#include "eengine/emodels/eweathereffecttemplate.h"
#include "eengine/emodels/eweathersystem.h"
#include "eengine/erender/etexture.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/eroom.h"
#include "eengine/eworld/eroomenvironment.h"
#include "eengine/eworld/eroomset.h"
#include "eengine/eworld/eworld.h"
#include "gamefixturewriter.h"
#include "gcgamecore/gcentity/entitytestkit.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcgame/gamefixture.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcmsgloadedstate.h"
#include "gcgamecore/gcgame/gcregion.h"
#include "gcgamecore/gcgame/gcregionset.h"
#include "gcgamecore/gcgame/gcregionsetgroup.h"
#include "gcgamecore/gcgame/gcstaticinstance.h"
#include "gcgamecore/gcgame/gctimer.h"
#include "gcgamecore/gcgame/gctrigger.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcgame/settle.h"
#include "gcgamecore/gcgame/stateinfofixture.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcnet/recordingserver.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcstringtable.h"
#include "nwnetwork/connectionfixture.h"
#include "support/testasserts.h"
#include "support/typetablecheck.h"
#include "win32/windows.h"

namespace {

// The first number is the kind of record here, 2 for maps and 7 for regions, and the second tells
// records of one kind apart. Log lines and descriptions print a GUID as two eight-digit hex
// halves, so cGUID(7, 1) reads 0000000700000001. Several tests search for that literal text, and a
// change to these values has to be carried into them.
const cGUID MAP(2, 1);
const cGUID REGION_A(7, 1);
const cGUID REGION_B(7, 2);
const cGUID REGION_C(7, 3);

// cCompareTypeRecord answers with a text that is empty when the table row and the registered type
// agree, so a failure prints the difference. The null check is an ASSERT because the comparison
// below dereferences the registered type.
TEST(MapTypes, StartupRegistersTheRows) {
    for (int id : {101, 102, 179, 254, 275, 276}) {
        SCOPED_TRACE(id);
        ASSERT_NE(cType::Get(id), nullptr);
        EXPECT_EQ(cCompareTypeRecord(*cFindTypeRow(id), cType::Get(id)), "");
    }
}

// Shared ground for the map tests: helpers build a map, its region sets and filled regions in
// memory, without any file. At most one map can be current at a time, so a test that needs a
// second map deletes the first before it calls NewMap again.
class MapTest : public GameTest {
protected:
    // The batch is static and outlives the map, so it is emptied first. Regions leave the world
    // before the map is deleted, and the map goes before the game fixture under it. A test that
    // already deleted its map passes through here without harm, since Get() then gives null and
    // the loop is skipped.
    void TearDown() override {
        gcMap::ClearBatch();
        if (gcMap* map = gcMap::Get()) {
            // DestroyRegion asserts on a region that is still in the world. The return value is
            // ignored because a region that was not added merely answers false.
            for (int slot = 0; slot < gcMap::NUM_REGION_SLOTS; ++slot)
                if (gcRegion* region = map->GetLoadedRegion(slot)) region->RemoveFromWorld();
        }
        gcMap::DeleteCurrent();
        GameTest::TearDown();
    }
    // The map always gets the GUID MAP, which is what lets a test save it, delete it and read the
    // same record back through a second NewMap. The name "Map" shows up in the warnings that
    // APoolResetDropsTheLoadEventsItHolds looks for.
    gcMap& NewMap(int preset = gcConfig::MRP_WITHREGIONS) {
        gcMap* map = Game().CreateMap(MAP, preset);
        EXPECT_NE(map, nullptr);
        map->SetName("Map");
        return *map;
    }
    // Sets, groups and objects made by the helpers are allocated from the pool of whatever holds
    // them, so nothing a map refers to lives in a pool with another lifetime.
    static cMemPool* PoolOf(const void* p) { return cMemPool::GetPool(p); }
    // A group "name" with one set per pair, then the map's region index.
    static gcRegionSetGroup* AddGroup(gcMap& map, const char* name,
                                      std::vector<std::pair<cGUID, cGUID>> pairs) {
        auto* group = static_cast<gcRegionSetGroup*>(cNewObject<gcRegionSetGroup>(PoolOf(&map), &map));
        group->SetName(name);
        map.m_regionSetGroups.Add(group);
        // A null GUID as the second of a pair makes a set of one region, as in {REGION_C,
        // cGUID()}.
        for (const auto& pair : pairs) {
            auto* set = static_cast<gcRegionSet*>(cNewObject<gcRegionSet>(PoolOf(&map), group));
            set->m_aRegions[0] = pair.first;
            set->m_aRegions[1] = pair.second;
            group->m_sets.Add(set);
        }
        // The region index is built from the sets, so this has to come after the last Add. Regions
        // are numbered by first appearance: with {A, B} A gets 0 and B gets 1, and the tests read
        // state sizes by those numbers. A region that appears in no set has no index, and
        // capturing or restoring its state fails.
        map.Initialize(PoolOf(&map), false);
        return group;
    }
    template <class T>
    static T* AddTo(gcRegionBase& base, uint32_t id) {
        // The object goes into the base's own group for its type, in that group's pool. Callers
        // choose ids that do not repeat within a group: triggers start at 100 and timers at 200,
        // and later additions use ranges of their own.
        cGroup* group = base.FindOwnGroup(T::Type());
        return static_cast<T*>(group->CreateObject(T::Type(), cGUID(9, id), PoolOf(group), false, false));
    }
    // A region in the slot with triggers and timers (the first timer auto-starts).
    static gcRegion* AddRegion(gcMap& map, const cGUID& guid, int slot, int triggers, int timers) {
        // Regions created with true as the last argument are given up through the map. The tests
        // that pass false delete the region themselves.
        gcRegion* region = map.CreateRegion(guid, slot, true);
        // REGION_A becomes "R1", the name the capture and buffer messages are searched for.
        region->SetName(("R" + std::to_string(guid.GetSecond())).c_str());
        for (int i = 0; i < triggers; ++i)
            AddTo<gcTrigger>(*region, 100 + i)->m_nType = gcTrigger::TRIGGERTYPE_OTHER;
        for (int i = 0; i < timers; ++i) {
            // The duration of 600 ticks is the value tests compare against after a restore. With
            // two or more timers the first one runs on entering the world and the others stay
            // still, which lets a test tell the two cases apart.
            gcTimer* timer = AddTo<gcTimer>(*region, 200 + i);
            timer->SetDuration(cTime(600));
            if (i == 0) timer->SetFlags(gcTimer::TMF_AUTOSTART);
        }
        return region;
    }
    template <class T>
    static std::vector<T*> All(gcRegionBase& base) {
        // The objects come in group order, the same order in which a region's state is stored, so
        // an index into this vector is also the object's position in the state. The vector is a
        // snapshot: objects added later are missing from it until All is called again.
        std::vector<T*> out;
        cGroup* group = base.FindOwnGroup(T::Type());
        for (cObject* o = group->GetFirst(); o; o = group->GetNext(o)) out.push_back(static_cast<T*>(o));
        return out;
    }
};

// -- Map object -----------------------------------------------------------------------------------

TEST_F(MapTest, PresetDecidesTheRegionPoolsAndTheTables) {
    // The three presets differ in whether the region pools get memory: with MRP_WITHREGIONS both
    // pools have a start address, with the other two both are null. The pool names and the table
    // sizes do not depend on the preset.
    for (int preset : {0, 1, 2}) {
        SCOPED_TRACE(preset);
        gcMap& map = NewMap(preset);
        const bool memory = preset == gcConfig::MRP_WITHREGIONS;
        for (int slot = 0; slot < 2; ++slot) {
            EXPECT_EQ(map.GetRegionPool(slot).GetRegionStart() != nullptr, memory);
            EXPECT_STREQ(map.GetRegionPool(slot).GetName(), slot ? "Region 2" : "Region 1");
        }
        if (memory) {
            // The host budget scales the nominal 0x60000 bytes, and the usable limit may fall
            // short of that by no more than 64 bytes.
            EXPECT_GE(map.GetRegionPool(0).GetAllocator()->GetLimit(), cHostBudget(0x60000) - 64);
        }
        int count = 0;
        // Two entries come back even though no region is loaded, one for each slot, and both are
        // null. Code that walks the children has to expect null. The same count variable is then
        // reused for the groups.
        cFactory** children = map.GetChildFactories(count);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(children[0], nullptr);
        EXPECT_EQ(children[1], nullptr);
        EXPECT_NE(map.GetGroups(count), nullptr);
        EXPECT_EQ(count, 42);
        // The flags are compared as a whole, so a new map must carry this flag and no other.
        EXPECT_EQ(map.m_nStateFlags, gcMap::MF_NOTHANDEDOVER);
        EXPECT_EQ(map.GetWorld(), map.gcRegionBase::GetWorld());
        EXPECT_EQ(map.GetHeaderValue(), preset);
        cLogCapture log;
        const cGUID pair[2] = {REGION_A, REGION_B};
        // Without memory the request is refused before any region is made; with it the missing
        // files are reported.
        EXPECT_FALSE(map.LoadRegions(pair));
        EXPECT_EQ(log.Contains("region request refused"), !memory);
        EXPECT_EQ(log.Contains("Unable to load region: 0000000700000001"), memory);
        // A failed request leaves the slot empty under each preset, whether it was refused at the
        // start or failed on the missing file.
        EXPECT_EQ(map.GetLoadedRegion(0), nullptr);
        gcMap::DeleteCurrent();
    }
}

TEST_F(MapTest, ASecondMapTripsTheSingletonCheck) {
    gcMap& first = NewMap(0);
    EXPECT_EQ(gcMap::Get(), &first);
    {
        // The pool is declared before the pointer, so at the end of the block the second map is
        // destroyed while its pool still exists.
        cStaticMemPool pool("Second Map", cHostBudget(0x20000), 0);
        std::unique_ptr<gcMap> second;
        // The assertion reports the clash but does not stop construction: the object is still made
        // and takes over as the current map. Destroying it then leaves no current map at all, and
        // the first one is not put back.
        EXPECT_ASSERTS(second.reset(static_cast<gcMap*>(cNewObject<gcMap>(&pool, nullptr))), "== NULL");
        EXPECT_EQ(gcMap::Get(), second.get());
    }
    EXPECT_EQ(gcMap::Get(), nullptr);
    // The first one is no longer the current map; it is freed by hand.
    gcMap::Destroy(&first);
}

TEST_F(MapTest, TheRecordKeepsEventsSetsAndPresetAcrossAWriteAndRead) {
    gcMap& map = NewMap(1);
    AddGroup(map, "Forest", {{REGION_A, REGION_B}});
    // The initial set is stored by the set's id, not by its place in the group. The id is read
    // again after loading and must be the same.
    map.SetInitialRegionSet(map.GetRegionSet(0, 0)->GetId());
    const char tags[] = "sealjnf";
    // Event number i gets the i-th letter as its tag, so raising the events in index order after a
    // reload must spell the same word. Two events swapped in the record would show as swapped
    // letters.
    for (int i = 0; i < gcMap::NUM_EVENTS; ++i) Probe(map.GetEvent(i), tags[i]);
    map.m_gravity = mVector3(0, 0, -3);
    ASSERT_TRUE(SaveObject(&map));
    // MapFileExists finds the preset in the file without a map being loaded. Callers depend on
    // that, because CreateMap needs the preset before it can make the map. The -1 proves that the
    // value was really filled in.
    int preset = -1;
    EXPECT_TRUE(gcMap::MapFileExists(MAP, &preset));
    EXPECT_EQ(preset, 1);
    EXPECT_FALSE(gcMap::MapFileExists(cGUID(2, 99), &preset));
    const int32_t id = map.GetInitialRegionSet();
    gcMap::DeleteCurrent();

    gcMap& read = NewMap(1);
    ASSERT_TRUE(read.cFactory::Load());
    // The list of runs is shared between tests and steps, so it is emptied before the events of
    // the reloaded map are raised.
    ProbeRuns().clear();
    for (int i = 0; i < gcMap::NUM_EVENTS; ++i) {
        gcEventParams params;
        gcScriptFrame frame;
        read.GetEvent(i).Raise(params, frame);
    }
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"s", "e", "a", "l", "j", "n", "f"}));
    EXPECT_EQ(read.GetInitialRegionSet(), id);
    ASSERT_EQ(read.GetNumRegionSetGroups(), 1);
    EXPECT_STREQ(read.GetRegionSetGroup(0)->GetName(), "Forest");
    EXPECT_EQ(read.GetRegionIndex(REGION_B), 1);
    EXPECT_FLOAT_EQ(read.m_gravity.z, -3.0f);
    EXPECT_EQ(read.GetRegionStateCapacity(), 0x18000);
    EXPECT_TRUE(gcMap::IsLoaded());
    EXPECT_ASSERTS(read.CopyFrom(&read), "Not implemented");
}

// Older files: 14 keeps a bare list of sets (one group "Main"), 12 has neither "OnObjectLoaded" nor
// the map entity but an obsolete value; 11 and 17 are refused.
TEST_F(MapTest, OlderRecordsReadAndOthersAreRefused) {
    // Each round writes a record by hand in the layout of an older version and reads it back
    // through the normal loader. Versions 12 and 14 must read; 11 and 17 must be turned away with
    // a message that names the version.
    for (uint32_t version : {11u, 12u, 14u, 17u}) {
        SCOPED_TRACE(version);
        gcMap& map = NewMap(1);
        auto* group = AddGroup(map, "Old", {{REGION_A, cGUID()}, {REGION_B, REGION_C}});
        Probe(map.GetEvent(gcMap::EVENT_OBJECTLOADED), 'o');
        SaveRaw(map, version, [&](cWriteBlock& block) {
            map.gcRegionBase::Write(block.GetFile());
            // The bare list of sets is written without its group, so the name "Old" is lost and
            // the reader has to supply "Main".
            block << int32_t(5) << group->m_sets;
            // Event 6 comes before event 5 in the stored order, which is therefore not the order
            // of the indices. The reader depends on it: writing the events in plain index order
            // would hand the last two each other's contents.
            for (int i : {0, 1, 2, 3, 4, 6, 5})
                if (i != gcMap::EVENT_OBJECTLOADED || version >= 14) block << map.GetEvent(i);
            block << map.GetLightingConfig();
            if (version == 12) {
                cBasePtr<cBase> obsolete(&map);
                block << obsolete;
            }
            block << *map.GetWeatherSystem() << map.m_hSunLight << map.m_gravity;
        });
        gcMap::DeleteCurrent();
        gcMap& read = NewMap(1);
        cLogCapture log;
        const bool ok = read.cFactory::Load();
        const bool supported = version == 12 || version == 14;
        EXPECT_EQ(ok, supported);
        if (!supported) {
            EXPECT_TRUE(log.Contains("Read failed for object of type: [gcMap]. FileVersion: [" +
                                     std::to_string(version) + "/12]"));
        } else {
            ASSERT_EQ(read.GetNumRegionSetGroups(), 1);
            EXPECT_STREQ(read.GetRegionSetGroup(0)->GetName(), "Main");
            EXPECT_EQ(read.GetRegionSetGroup(0)->GetNumSets(), 2);
            // A, B and C make three. The null second entry of the first set is not counted as a
            // region.
            EXPECT_EQ(read.GetRegionCount(), 3);
            // Version 12 has no place for this event, so it stays empty although the map that
            // wrote the file had a probe on it.
            EXPECT_EQ(read.GetEvent(gcMap::EVENT_OBJECTLOADED).IsEmpty(), version < 14);
            EXPECT_EQ(read.m_hMapEntity.Get(), nullptr);
        }
        gcMap::DeleteCurrent();
    }
}

// -- Region sets ----------------------------------------------------------------------------------

TEST_F(MapTest, ASetWithOneRegionDescribesAndMatchesIt) {
    gcMap& map = NewMap();
    auto* group = AddGroup(map, "Caves", {{REGION_A, cGUID()}, {REGION_A, REGION_B}});
    const gcRegionSet* set = group->GetSet(0);
    // With its low bit set the id cannot be 0, the value CheckInitialRegionSet leaves when there
    // is no valid initial set.
    EXPECT_EQ(set->GetId() & 1, 1);
    char text[128];
    set->Describe(text, sizeof(text));
    EXPECT_STREQ(text, "0000000700000001");
    group->GetSet(1)->Describe(text, sizeof(text));
    EXPECT_STREQ(text, "0000000700000001, 0000000700000002");
    // Matching ignores order, and a null entry on one side must meet a null entry on the other:
    // {none, A} fits the set {A, none}, while {B, A} does not, because B has no partner there.
    const cGUID single[2] = {cGUID(), REGION_A};
    const cGUID both[2] = {REGION_B, REGION_A};
    EXPECT_TRUE(set->HasRegions(single));
    EXPECT_FALSE(set->HasRegions(both));
    EXPECT_EQ(group->FindSetWithRegions(both), 1);
    EXPECT_EQ(group->FindSet(group->GetSet(1)->GetId()), 1);
    // A set index outside the group gives a placeholder text instead of an error, so the
    // description can be used in messages about a bad index.
    group->DescribeSet(7, text, sizeof(text));
    EXPECT_STREQ(text, "???");
    map.DescribeRegionSet(set->GetId(), text, sizeof(text));
    EXPECT_STREQ(text, "Caves: 0000000700000001");
    // For the set {A, none}, B counts as unneeded, since the group's other set knows it. A is in
    // the set itself, and C, which no set here names, is not reported as unneeded either.
    EXPECT_TRUE(set->IsUnneeded(REGION_B, false));
    EXPECT_FALSE(set->IsUnneeded(REGION_A, true));
    EXPECT_FALSE(set->IsUnneeded(REGION_C, false));
    // An id that matches no set is reset to 0 by the check, so a stale initial set cannot be
    // carried on.
    map.SetInitialRegionSet(12345);
    map.CheckInitialRegionSet();
    EXPECT_EQ(map.GetInitialRegionSet(), 0);
}

// A stored count above the two slots would be read past the pair: the read is refused.
TEST_F(MapTest, ASetRecordWithMoreThanTwoRegionsIsRefused) {
    for (uint32_t count : {1u, 2u, 3u}) {
        SCOPED_TRACE(count);
        const std::string path = m_dir / ("set" + std::to_string(count));
        {
            cFile file;
            ASSERT_TRUE(file.Create(path.c_str()));
            cWriteBlock block(file, 2);
            // The record is laid out as the set's base part, its id, the count and then that many
            // GUIDs. With a count of 3 the file is complete and well formed, so the refusal can
            // come from the count alone and not from a short file.
            gcRegionSet().cBase::Write(file);
            block << int32_t(7) << count;
            for (uint32_t i = 0; i < count; ++i) block << cGUID(7, i + 1);
            block.End();
            file.Close();
        }
        cFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        gcRegionSet set;
        cLogCapture log;
        EXPECT_EQ(set.Read(file, cMemPool::GetGlobal()), count <= 2);
        EXPECT_EQ(log.Contains("Read failed for object of type: [gcRegionSet]. FileVersion: [2/2]"),
                  count > 2);
        if (count <= 2) {
            // The last GUID read must land at the last index: for a count of 2, GetRegion(1) is
            // cGUID(7, 2).
            EXPECT_EQ(set.GetRegion(count - 1), cGUID(7, count));
        }
        file.Close();
    }
}

// -- World passes and the state store ---------------------------------------------------------------

TEST_F(MapTest, AddingAndRemovingTwiceIsRefusedAndCaptureSeesLiveTriggers) {
    gcMap& map = NewMap();
    AddGroup(map, "G", {{REGION_A, REGION_B}});
    map.SetMapFlags(gcMap::MF_STARTED, true);
    gcRegion* region = AddRegion(map, REGION_A, 0, 3, 2);
    EXPECT_TRUE(region->AddToWorld());
    // The second call must be a plain refusal. It returns false and leaves the region in the
    // world.
    EXPECT_FALSE(region->AddToWorld());
    for (gcTrigger* trigger : All<gcTrigger>(*region)) EXPECT_TRUE(trigger->IsActive());
    EXPECT_TRUE(All<gcTimer>(*region)[0]->IsRunning());
    EXPECT_FALSE(All<gcTimer>(*region)[1]->IsRunning());
    // The assertion does not prevent the destruction: the slot is empty afterwards and the old
    // pointer is dead. That is why the region is built again below before the test goes on.
    EXPECT_ASSERTS(gcMap::DestroyRegion(region), "!IsAddedWorld( )");
    EXPECT_EQ(map.GetLoadedRegion(0), nullptr);
    region = AddRegion(map, REGION_A, 0, 3, 2);
    ASSERT_TRUE(region->AddToWorld());
    cLogCapture log;
    // Leaving the world captures the state by itself, and it does so before the triggers are
    // switched off. If the order were turned round, the store would hold inactive triggers and the
    // region would come back dead.
    EXPECT_TRUE(region->RemoveFromWorld());
    EXPECT_FALSE(region->RemoveFromWorld());
    EXPECT_TRUE(log.Contains("Region [R1] captured ["));
    for (gcTrigger* trigger : All<gcTrigger>(*region)) EXPECT_FALSE(trigger->IsActive());
    // The stored trigger bits were taken while the triggers were on: played back they are on again.
    ASSERT_GT(map.GetRegionStateSize(0), 0);
    // The restore is called directly here, on a region that is outside the world.
    EXPECT_TRUE(map.RestoreRegionState(region));
    for (gcTrigger* trigger : All<gcTrigger>(*region)) EXPECT_TRUE(trigger->IsActive());
    // Switching the triggers off by hand makes sure that the values seen after AddToWorld come
    // from entering the world and not from the restore above.
    for (gcTrigger* trigger : All<gcTrigger>(*region)) trigger->SetActive(false);
    EXPECT_TRUE(region->AddToWorld());
    for (gcTrigger* trigger : All<gcTrigger>(*region)) EXPECT_TRUE(trigger->IsActive());
    region->RemoveFromWorld();
}

// The air of a map's rooms: once the map is read its room set names the environment the map's
// room set link names, and the weather's cloud is in the world, camera-centred, while the map is.
TEST_F(MapTest, TheRoomSetLinkNamesTheSetsAirAndTheRainJoinsTheWorldWithTheMap) {
    // The test writes a map with a room set, an environment and a rain template, then checks that
    // the links between them are put together again from the files.
    gcMap& map = NewMap(0);
    auto* rooms = AddTo<eRoomSet>(map, 1);
    auto* air = AddTo<eRoomEnvironment>(map, 2);
    cGroup* templates = map.FindGroup(eWeatherEffectTemplate::Type());
    auto* rain = static_cast<eWeatherEffectTemplate*>(templates->CreateObject(
        eWeatherEffectTemplate::Type(), cGUID(9, 3), PoolOf(templates), false, false));
    air->SetWeatherEnabled(true);
    // The environment gets no file of its own, unlike the room set and the rain template. Its
    // group therefore has to write its contents into the map's record, or the environment would be
    // gone after the reload.
    map.FindOwnGroup(eRoomEnvironment::Type())->SetWritesContents(true);
    map.m_hRoomSet = rooms;
    // The link holds a handle to the environment. Only after loading does it reach the room set,
    // which is checked through GetRoomEnvironment below.
    map.m_hRoomSetLink = air->GetHandle();
    map.GetWeatherSystem()->m_templates.Add(cHandleT<eWeatherEffectTemplate>(rain));
    ASSERT_TRUE(SaveObject(rooms));
    ASSERT_TRUE(SaveObject(rain));
    ASSERT_TRUE(SaveObject(&map));
    gcMap::DeleteCurrent();

    gcMap& read = NewMap(0);
    ASSERT_TRUE(read.cFactory::Load());
    ASSERT_NE(read.GetRoomSet(), nullptr);
    cObject* named = read.GetRoomSet()->GetRoomEnvironment().Get();
    ASSERT_NE(named, nullptr);
    ASSERT_TRUE(named->IsA(eRoomEnvironment::Type()));
    EXPECT_EQ(named->GetGUID(), cGUID(9, 2));
    EXPECT_TRUE(static_cast<eRoomEnvironment*>(named)->IsWeatherEnabled());
    eWeatherSystem* weather = read.GetWeatherSystem();
    ASSERT_EQ(weather->GetEffectCount(), 1);
    eWeatherEffect* cloud = weather->GetEffect(0);
    ASSERT_NE(cloud, nullptr);
    // The cloud already exists once the map is read but has no world yet. It follows the map in
    // with AddToWorld and out again with RemoveFromWorld.
    EXPECT_EQ(cloud->GetWorld(), nullptr);
    ASSERT_TRUE(read.AddToWorld());
    EXPECT_EQ(cloud->GetWorld(), read.GetWorld());
    EXPECT_NE(cloud->GetGeomFlags() & eGeom::GF_CAMERACENTERED, 0u);
    EXPECT_TRUE(read.RemoveFromWorld());
    EXPECT_EQ(cloud->GetWorld(), nullptr);
    // The views may still hold the world and room of this map, and the tear-down is about to
    // delete it. They are made to forget both first.
    gcViewport::ResetAll();
}

TEST_F(MapTest, AnAutoStartTimerRestartsThenTheStoredTimeReplacesIt) {
    gcMap& map = NewMap();
    AddGroup(map, "G", {{REGION_A, REGION_B}});
    map.SetMapFlags(gcMap::MF_STARTED, true);
    gcRegion* region = AddRegion(map, REGION_A, 0, 0, 1);
    gcTimer* timer = All<gcTimer>(*region)[0];
    ASSERT_TRUE(region->AddToWorld());
    // 250 is stored when the region leaves the world. The timer is then set to 0 by hand, so the
    // 250 found after the return can only have come out of the store.
    timer->SetElapsed(cTime(250));
    ASSERT_TRUE(region->RemoveFromWorld());
    timer->SetElapsed(cTime(0));
    // Nothing stored for B: it enters as loaded.
    gcRegion* other = AddRegion(map, REGION_B, 1, 0, 1);
    // Having nothing stored is a success, not an error. The timer keeps the value it was loaded
    // with.
    EXPECT_TRUE(map.RestoreRegionState(other));
    EXPECT_EQ(All<gcTimer>(*other)[0]->GetElapsed().GetTicks(), 0);
    // Entering the world first starts the auto-start timer from zero and then plays the stored
    // state over it. In the other order the restart would wipe the stored 250. The duration of 600
    // is unaffected.
    ASSERT_TRUE(region->AddToWorld());
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_EQ(timer->GetElapsed().GetTicks(), 250);
    EXPECT_EQ(timer->GetDuration().GetTicks(), 600);
    region->RemoveFromWorld();
}

TEST_F(MapTest, ALargerCaptureMovesTheStatesAfterIt) {
    gcMap& map = NewMap();
    AddGroup(map, "G", {{REGION_A, REGION_B}});
    map.SetMapFlags(gcMap::MF_STARTED, true);
    // A region in no set has no index.
    gcRegion* stray = map.CreateRegion(REGION_C, 0, false);
    // The flag is set directly instead of through AddToWorld, so the region passes as added
    // without having gone through the pass. It is cleared again before the delete, which must not
    // meet a region marked as in the world.
    stray->m_nRegionFlags |= gcRegionBase::RF_ADDEDWORLD;
    EXPECT_FALSE(map.CaptureRegionState(stray));
    EXPECT_FALSE(map.RestoreRegionState(stray));
    stray->m_nRegionFlags = 0;
    delete stray;
    gcRegion* a = AddRegion(map, REGION_A, 0, 2, 1);
    gcRegion* b = AddRegion(map, REGION_B, 1, 5, 2);
    ASSERT_TRUE(a->AddToWorld());
    ASSERT_TRUE(b->AddToWorld());
    // One trigger in each region is switched off just before the capture, number 1 in A and number
    // 3 in B. These serve as the marks by which the restored states are recognised at the end.
    All<gcTrigger>(*a)[1]->SetActive(false);
    ASSERT_TRUE(map.CaptureRegionState(a));
    All<gcTrigger>(*b)[3]->SetActive(false);
    ASSERT_TRUE(map.CaptureRegionState(b));
    const int sizeA = map.GetRegionStateSize(0);
    const int sizeB = map.GetRegionStateSize(1);
    // The states lie back to back in the buffer, so B's bytes begin at offset sizeA. The copy is
    // kept to prove that later moves do not alter them.
    std::vector<uint8_t> storedB(map.GetRegionStateBuffer() + sizeA,
                                 map.GetRegionStateBuffer() + sizeA + sizeB);
    // A grows: B moves up behind it.
    for (int i = 0; i < 30; ++i) {
        gcTrigger* trigger = AddTo<gcTrigger>(*a, 300 + i);
        trigger->m_nType = gcTrigger::TRIGGERTYPE_OTHER;
        trigger->SetActive(true);
    }
    // These timers follow the one from AddRegion, so they take positions 1 to 3 with durations of
    // 60, 120 and 180. The check for 120 at position 2 below relies on that.
    for (int i = 0; i < 3; ++i) AddTo<gcTimer>(*a, 400 + i)->SetDuration(cTime(60 * (i + 1)));
    ASSERT_TRUE(map.CaptureRegionState(a));
    const int grown = map.GetRegionStateSize(0);
    EXPECT_GT(grown, sizeA);
    // Only A was captured again. B keeps its size, the total is the sum of the two, and B's bytes
    // are found unchanged at A's new end.
    EXPECT_EQ(map.GetRegionStateSize(1), sizeB);
    EXPECT_EQ(map.GetRegionStateUsed(), grown + sizeB);
    EXPECT_EQ(0, std::memcmp(storedB.data(), map.GetRegionStateBuffer() + grown, static_cast<size_t>(sizeB)));
    // Everything is switched on first, so a trigger that is off after the restore must have been
    // turned off by the stored state.
    for (gcTrigger* trigger : All<gcTrigger>(*a)) trigger->SetActive(true);
    for (gcTrigger* trigger : All<gcTrigger>(*b)) trigger->SetActive(true);
    EXPECT_TRUE(map.RestoreRegionState(a));
    EXPECT_TRUE(map.RestoreRegionState(b));
    EXPECT_FALSE(All<gcTrigger>(*a)[1]->IsActive());
    // A had two triggers at its first capture, so position 3 belongs to those added later. It
    // being on shows that the second, larger capture is the one in use.
    EXPECT_TRUE(All<gcTrigger>(*a)[3]->IsActive());
    EXPECT_FALSE(All<gcTrigger>(*b)[3]->IsActive());
    EXPECT_TRUE(All<gcTrigger>(*b)[1]->IsActive());
    EXPECT_EQ(All<gcTimer>(*a)[2]->GetDuration().GetTicks(), 120);
    // Clearing A moves B down again.
    map.ClearRegionState(REGION_A);
    // A size of -1 means that nothing is stored, which sets it apart from a state that is merely
    // empty. B's bytes now start at offset 0.
    EXPECT_EQ(map.GetRegionStateSize(0), -1);
    EXPECT_EQ(map.GetRegionStateUsed(), sizeB);
    EXPECT_EQ(0, std::memcmp(storedB.data(), map.GetRegionStateBuffer(), static_cast<size_t>(sizeB)));
    // Passing -1 in place of a set index clears B's state as well and leaves the store empty.
    map.ClearRegionSetState(0, -1);
    EXPECT_EQ(map.GetRegionStateUsed(), 0);
    for (gcRegion* region : {a, b}) region->RemoveFromWorld();
}

// The store's bytes after a fixed script of captures and clears are the same on every run. A state
// is positional, in each group's order (the order the region's file gives): objects made in the
// reverse order store other bytes, but each still gets its own state back.
TEST_F(MapTest, TheStoreBytesAfterAFixedScriptAreTheSameEveryRun) {
    // One full run on a new map: it builds both regions, plays the script of captures and clears,
    // hashes the used part of the store, checks the restored objects and returns the hash. The
    // flag changes only the order in which the objects are made.
    auto run = [&](bool reverse) {
        gcMap& map = NewMap();
        AddGroup(map, "G", {{REGION_A, REGION_B}});
        map.SetMapFlags(gcMap::MF_STARTED, true);
        // A larger capture first leaves set bits in the capture's scratch beyond the states below.
        {
            gcRegion* big = map.CreateRegion(REGION_A, 0, true);
            // Eight hundred triggers, all on, make this state far longer than the small ones that
            // follow. Leftover bits would end up in the hash if the scratch were not cleaned
            // between captures.
            for (uint32_t i = 0; i < 800; ++i) {
                gcTrigger* trigger = AddTo<gcTrigger>(*big, 100 + i);
                trigger->m_nType = gcTrigger::TRIGGERTYPE_OTHER;
            }
            EXPECT_TRUE(big->AddToWorld());
            for (gcTrigger* trigger : All<gcTrigger>(*big)) trigger->SetActive(true);
            EXPECT_TRUE(map.CaptureRegionState(big));
            big->RemoveFromWorld();
            gcMap::DestroyRegion(big);
            // Leaving the world captured the big region once more, so the store is emptied here.
            // The script must start from nothing.
            map.ResetRegionStates();
        }
        gcRegion* regions[2];
        for (int r = 0; r < 2; ++r) {
            regions[r] = map.CreateRegion(r ? REGION_B : REGION_A, r, true);
            regions[r]->SetName(r ? "B" : "A");
            for (int n = 0; n < 12; ++n) {
                // Ids 0 to 5 become triggers and 6 to 11 timers in both directions. Reversed, n =
                // 0 gives id 11, so the same objects with the same values are created from last to
                // first.
                const uint32_t id = static_cast<uint32_t>(reverse ? 11 - n : n);
                if (id < 6) {
                    AddTo<gcTrigger>(*regions[r], 100 + id)->m_nType = gcTrigger::TRIGGERTYPE_OTHER;
                } else {
                    // The region number goes into the duration, so equal timers in A and B still
                    // differ: id 6 gets 6000 in A and 7000 in B.
                    AddTo<gcTimer>(*regions[r], 200 + id)->SetDuration(cTime(1000 * (id + r)));
                }
            }
            EXPECT_TRUE(regions[r]->AddToWorld());
        }
        // Each object's state follows from its id, never from its place.
        auto setState = [&](int round) {
            // A trigger is on when its id plus the round is odd: 101 is on in round 0 and off in
            // round 1. A timer gets three times its id plus the round and the region number, so
            // timer 206 of region B stands at 618 + 2 + 1 = 621 in round 2.
            for (int r = 0; r < 2; ++r) {
                for (gcTrigger* t : All<gcTrigger>(*regions[r]))
                    t->SetActive(((t->GetGUID().GetSecond() + round) & 1) != 0);
                for (gcTimer* t : All<gcTimer>(*regions[r]))
                    t->SetElapsed(cTime(t->GetGUID().GetSecond() * 3 + round + r));
            }
        };
        // The script covers a first capture of both regions, a replacement in place, a clear of
        // the second state and captures after that gap. The last capture of each region was taken
        // in round 2, which is what the restore has to bring back.
        setState(0);
        EXPECT_TRUE(map.CaptureRegionState(regions[0]));
        EXPECT_TRUE(map.CaptureRegionState(regions[1]));
        setState(1);
        EXPECT_TRUE(map.CaptureRegionState(regions[0]));
        map.ClearRegionState(REGION_B);
        setState(2);
        EXPECT_TRUE(map.CaptureRegionState(regions[1]));
        EXPECT_TRUE(map.CaptureRegionState(regions[0]));
        // Each used byte is xored in and the result multiplied, with unsigned wrap-around, so both
        // the value and the position of a byte count. Bytes beyond GetRegionStateUsed are left
        // out.
        uint64_t hash = 1469598103934665603ull;
        for (int i = 0; i < map.GetRegionStateUsed(); ++i)
            hash = (hash ^ map.GetRegionStateBuffer()[i]) * 1099511628211ull;
        // Round 5 has the opposite parity of round 2, so each trigger is in the wrong state and
        // each timer off by 3 before the restore. A restore that did nothing would fail the checks
        // below.
        setState(5);
        for (gcRegion* region : regions) EXPECT_TRUE(map.RestoreRegionState(region));
        for (int r = 0; r < 2; ++r) {
            // This is the rule of round 2: adding 2 does not change whether an id is odd, so the
            // round drops out of the trigger check and stays as + 2 in the timer check.
            for (gcTrigger* t : All<gcTrigger>(*regions[r]))
                EXPECT_EQ(t->IsActive(), (t->GetGUID().GetSecond() & 1) != 0);
            for (gcTimer* t : All<gcTimer>(*regions[r]))
                EXPECT_EQ(t->GetElapsed().GetTicks(), static_cast<int>(t->GetGUID().GetSecond() * 3 + 2 + r));
        }
        for (gcRegion* region : regions) region->RemoveFromWorld();
        gcMap::DeleteCurrent();
        return hash;
    };
    // A recorded result, tied to the stored format, the objects and the script above. A change to
    // any of them alters the value, and it should be replaced only when such a change is intended,
    // because states in the old layout would then no longer read the same.
    constexpr uint64_t STORED = 0xb5c3d9a0cfa633f9ull;
    EXPECT_EQ(run(false), STORED);
    EXPECT_EQ(run(false), STORED);
    // The reversed run restored its objects correctly inside the lambda. Here it must differ in
    // its bytes, which shows that the state follows group order and carries no sorting by id.
    EXPECT_NE(run(true), STORED);
}

// A capture that would fill the buffer to its last byte is refused and the old state stays.
TEST_F(MapTest, AFullStoreRefusesTheCaptureAndKeepsTheOldState) {
    // The setting is lowered before the map is made, so that the map gets a store of 64 bytes. The
    // first state of eight triggers and one timer still fits.
    gcConfig::Get()->m_nRegionStateSize = 64;
    gcMap& map = NewMap();
    AddGroup(map, "G", {{REGION_A, REGION_B}});
    map.SetMapFlags(gcMap::MF_STARTED, true);
    gcRegion* a = AddRegion(map, REGION_A, 0, 8, 1);
    ASSERT_TRUE(a->AddToWorld());
    ASSERT_TRUE(map.CaptureRegionState(a));
    const int size = map.GetRegionStateSize(0);
    std::vector<uint8_t> before(map.GetRegionStateBuffer(), map.GetRegionStateBuffer() + size);
    // Sixty more timers cannot fit into 64 bytes. The capture fails, and neither the size nor the
    // bytes of the earlier state may change, so a refused capture loses only the newest state.
    for (int i = 0; i < 60; ++i) AddTo<gcTimer>(*a, 500 + i)->SetDuration(cTime(100000 + i));
    cLogCapture log;
    EXPECT_FALSE(map.CaptureRegionState(a));
    EXPECT_TRUE(log.Contains("Region State buffer full. Unable to save region [R1]. (Total Used "));
    EXPECT_EQ(map.GetRegionStateSize(0), size);
    EXPECT_EQ(0, std::memcmp(before.data(), map.GetRegionStateBuffer(), static_cast<size_t>(size)));
    // A state larger than the capture's scratch stream is refused before the buffer is asked.
    for (int i = 0; i < 2500; ++i) {
        gcTimer* timer = AddTo<gcTimer>(*a, 1000 + i);
        timer->SetDuration(cTime(0x40000000 + i));
        timer->SetElapsed(cTime(0x30000000 + i));
    }
    log.Clear();
    EXPECT_FALSE(map.CaptureRegionState(a));
    EXPECT_TRUE(log.Contains("Region State buffer full. Unable to save region [R1]."));
    EXPECT_FALSE(log.Contains("Total Used"));
    EXPECT_EQ(map.GetRegionStateSize(0), size);
    a->RemoveFromWorld();
}

// -- The game writer's maps -----------------------------------------------------------------------

// A data folder written by the game writer with a preset-0 map of rooms and static instances and a
// preset-1 map of regions, once for the suite: the tests only read it.
class FixtureMapTest : public MapTest {
protected:
    // Writing the folder is done once for all tests of the suite. The result and its error text
    // are kept in statics, and SetUp checks them, so each test fails with the writer's own message
    // when the folder could not be made.
    static void SetUpTestSuite() {
        s_pFolder = new cScratchDir;
        cGameFixture fixture;
        fixture.nMaps = 2;
        fixture.bWriteMaps = true;
        fixture.bStaticInstances = true;
        fixture.bRooms = true;
        // The index counts from zero: the second of the two maps is the one with regions, reached
        // through MapGUID(1).
        fixture.nRegionMap = 1;
        s_bWritten = kgGameFixture::WriteFolder(s_pFolder->Path(), fixture, &s_error);
    }
    static void TearDownTestSuite() {
        delete s_pFolder;
        s_pFolder = nullptr;
    }
    void SetUp() override {
        MapTest::SetUp();
        ASSERT_TRUE(s_bWritten) << s_error;
        // The root is set after the base set-up, so the shared folder is the one in force while
        // the test runs.
        cFileSystem::SetDataRoot(s_pFolder->Path().c_str());
    }
    // A map in the world hands its world to the views, whose cameras then keep the room they are
    // in: they forget both, as at the end of a map's run, before the next map may take the same
    // address.
    void TearDown() override {
        MapTest::TearDown();
        gcViewport::ResetAll();
    }
    static cGUID MapGUID(int index) {
        // Callers count maps from 0 while the GUIDs count from 1, so MapGUID(0) names the map
        // called "Map1".
        return cGUID(kgGameFixture::MAP_GUID_FIRST, static_cast<uint32_t>(index + 1));
    }
    // The instances all stand on the map's template, each with geometry made from it.
    static void ExpectStaticInstances(gcRegionBase& base) {
        std::vector<gcStaticInstance*> instances = All<gcStaticInstance>(base);
        // Checking the count first protects the access to instances[1] at the end. An ASSERT
        // inside this helper leaves the helper only; the calling test is marked as failed but goes
        // on.
        ASSERT_EQ(instances.size(), static_cast<size_t>(kgGameFixture::STATIC_INSTANCES));
        for (gcStaticInstance* instance : instances) {
            ASSERT_NE(instance->m_hTemplate.Get(), nullptr);
            EXPECT_STREQ(instance->m_hTemplate.Get()->GetName(), kgGameFixture::STATIC_TEMPLATE_NAME);
            EXPECT_NE(instance->GetGeometry(), nullptr);
        }
        EXPECT_FLOAT_EQ(instances[1]->m_fScale, 1.5f);
    }

    static inline cScratchDir* s_pFolder = nullptr;
    static inline bool s_bWritten = false;
    static inline std::string s_error;
};

TEST_F(FixtureMapTest, ThePresetZeroMapLoadsWithItsStaticInstances) {
    int preset = -1;
    ASSERT_TRUE(gcMap::MapFileExists(MapGUID(0), &preset));
    EXPECT_EQ(preset, 0);
    // The preset used here is the one just read from the file, the same order of calls that a real
    // map start needs.
    gcMap* map = Game().CreateMap(MapGUID(0), preset);
    ASSERT_TRUE(map->LoadMapContent(1));
    EXPECT_STREQ(map->GetName(), "Map1");
    ExpectStaticInstances(*map);
    EXPECT_EQ(All<gcTimer>(*map).size(), 1u);
    EXPECT_EQ(All<gcTrigger>(*map).size(), 1u);
    EXPECT_EQ(map->GetNumRegionSetGroups(), 0);
    EXPECT_EQ(map->GetLoadedRegion(0), nullptr);
    // The room set holds the builder's two rooms, read from their own files, and their door.
    eRoomSet* rooms = map->GetRoomSet();
    // The hall is found at the origin and the side room at x = 10, while x = 20 lies outside both
    // and gives null. The room set has one portal, yet each room counts it, because a portal
    // belongs to the rooms on both its sides.
    ASSERT_NE(rooms, nullptr);
    EXPECT_EQ(rooms->GetNumPortals(), 1);
    const eRoom* hall = rooms->FindRoomAt(mVector3(0, 0, 1));
    const eRoom* side = rooms->FindRoomAt(mVector3(10, 0, 1));
    ASSERT_NE(hall, nullptr);
    ASSERT_NE(side, nullptr);
    EXPECT_STREQ(hall->GetName(), "Hall");
    EXPECT_STREQ(side->GetName(), "Side");
    EXPECT_EQ(rooms->FindRoomAt(mVector3(20, 0, 1)), nullptr);
    EXPECT_EQ(hall->GetNumPortals(), 1);
    EXPECT_EQ(side->GetNumPortals(), 1);
}

// In the world, the rocks draw from a camera in the hall: each instance's geometry gives the draw
// list an entry of the rock's material, and nothing is reported about the template.
TEST_F(FixtureMapTest, ThePresetZeroMapsStaticInstancesDrawFromTheHall) {
    gcMap* map = Game().CreateMap(MapGUID(0), 0);
    ASSERT_TRUE(map->LoadMapContent(1));
    // Capturing starts after the content has loaded, so the check for "StaticModel" covers only
    // entering the world and drawing.
    cLogCapture log;
    ASSERT_TRUE(map->AddToWorld());
    eCamera camera;
    camera.SetPerspective(70.0f, 0.1f, 100.0f);
    mMatrix4 eye = mMatrix4::Identity();
    // The camera stands four units back along y and one unit up, a point inside the hall, from
    // which the instances are in view.
    eye.m_pos = mVector3(0.0f, -4.0f, 1.0f);
    camera.SetCameraToWorld(eye, true);
    auto bins = std::make_unique<eCameraBins>(eCameraBins::ALL_BINS, map->GetWorld());
    map->GetWorld()->Cull(&camera, &camera.GetWorldFrustum(), eye.m_pos, bins.get(), 0, nullptr, 1.0f);
    for (gcStaticInstance* instance : All<gcStaticInstance>(*map)) {
        SCOPED_TRACE(instance->GetName());
        // Exactly one entry is expected per instance. None would mean the geometry was culled or
        // not added to the world, and two would mean it was submitted twice.
        int entries = 0;
        for (int i = 0; i < bins->GetCount(); ++i)
            if (bins->GetEntry(i).m_pGeom == instance->GetGeometry()) ++entries;
        EXPECT_EQ(entries, 1);
    }
    EXPECT_FALSE(log.Contains("StaticModel"));
    EXPECT_TRUE(map->RemoveFromWorld());
}

TEST_F(FixtureMapTest, ThePresetOneMapStreamsItsRegionsWithTheirContent) {
    int preset = -1;
    ASSERT_TRUE(gcMap::MapFileExists(MapGUID(1), &preset));
    EXPECT_EQ(preset, gcConfig::MRP_WITHREGIONS);
    // The path must end in the Regions folder with the GUID's two halves in hex as the file name.
    // Only the tail is compared, because the front is the scratch folder and changes from run to
    // run.
    for (int n = 1; n <= kgGameFixture::REGIONS; ++n) {
        cFixedString path;
        cObject::BuildFilePath(path, gcRegion::Type(), kgGameFixture::RegionGUID(1, n), false, false);
        char name[64];
        std::snprintf(name, sizeof(name), "/Regions/%08X%08X.rgn", kgGameFixture::REGION_GUID_FIRST + 1, n);
        const std::string file = path.c_str();
        EXPECT_EQ(file.substr(file.size() - std::strlen(name)), name);
        EXPECT_TRUE(cFileSystem::Exists(path.c_str())) << path.c_str();
    }
    gcMap* map = Game().CreateMap(MapGUID(1), preset);
    cLogCapture log;
    // The initial set comes with the map's content.
    ASSERT_TRUE(map->LoadMapContent(1));
    ASSERT_EQ(map->GetNumRegionSetGroups(), 2);
    for (int g = 0; g < 2; ++g)
        EXPECT_STREQ(map->GetRegionSetGroup(g)->GetName(), kgGameFixture::REGION_GROUP_NAMES[g]);
    EXPECT_EQ(map->GetRegionSetGroup(0)->GetNumSets(), 2);
    EXPECT_EQ(map->GetRegionSetGroup(1)->GetNumSets(), 1);
    // The initial set is the first set of the first group, regions 1 and 2. LoadMapContent has
    // brought it in without a separate request.
    EXPECT_TRUE(map->IsRegionSetLoaded(map->GetRegionSet(0, 0)->GetId()));
    EXPECT_TRUE(log.Contains("Loading Region: [Region1]"));
    for (int slot = 0; slot < gcMap::NUM_REGION_SLOTS; ++slot) {
        SCOPED_TRACE(slot);
        gcRegion* region = map->GetLoadedRegion(slot);
        ASSERT_NE(region, nullptr);
        // Slots count from 0 and region numbers from 1, so slot 0 holds region 1 and slot 1 holds
        // region 2.
        EXPECT_EQ(region->GetGUID(), kgGameFixture::RegionGUID(1, slot + 1));
        ExpectStaticInstances(*region);
        std::vector<gcTrigger*> triggers = All<gcTrigger>(*region);
        std::vector<gcTimer*> timers = All<gcTimer>(*region);
        ASSERT_EQ(triggers.size(), static_cast<size_t>(kgGameFixture::REGION_TRIGGERS));
        ASSERT_EQ(timers.size(), static_cast<size_t>(kgGameFixture::REGION_TIMERS));
        // Each region's own room set holds its one room.
        ASSERT_NE(region->GetRoomSet(), nullptr);
        EXPECT_NE(region->GetRoomSet(), map->GetRoomSet());
        // The probe point moves with the slot: x is 14 for the first region and 24 for the second.
        // Ten units further on is outside the region's own room, even where the neighbouring
        // region has one, since each room set knows just its own.
        const float x = 10.0f * static_cast<float>(slot + 1) + 4.0f;
        EXPECT_NE(region->GetRoomSet()->FindRoomAt(mVector3(x, 4, 2)), nullptr);
        EXPECT_EQ(region->GetRoomSet()->FindRoomAt(mVector3(x + 10.0f, 4, 2)), nullptr);
        // Entering the world starts the first trigger and the auto-start timer only.
        ASSERT_TRUE(region->AddToWorld());
        EXPECT_TRUE(triggers[0]->IsActive());
        EXPECT_FALSE(triggers[1]->IsActive());
        EXPECT_TRUE(timers[0]->IsRunning());
        EXPECT_FALSE(timers[1]->IsRunning());
        EXPECT_EQ(timers[1]->GetDuration().GetTicks(), 2 * kgGameFixture::REGION_TIMER_TICKS);
    }
    // The other group's set keeps region 2 and brings region 3 into slot 0.
    ASSERT_TRUE(map->LoadRegionSet(1, 0));
    ASSERT_NE(map->GetLoadedRegion(0), nullptr);
    EXPECT_EQ(map->GetLoadedRegion(0)->GetGUID(), kgGameFixture::RegionGUID(1, 3));
    EXPECT_TRUE(log.Contains("Loading Region: [Region3]"));
    EXPECT_NE(map->FindLoadedRegion(kgGameFixture::RegionGUID(1, 2)), nullptr);
}

// -- Network state of a region --------------------------------------------------------------------

// A map beside a connected server and client socket, for the regions' network state passes.
class MapNetTest : public MapTest {
protected:
    // The sockets' fixture, run inside this one.
    struct cLink : cConnectionFixture {
        // The connection fixture is a test class with a pure virtual TestBody, so an empty one is
        // needed before it can be a plain member. The using lines below open its protected set-up
        // calls to the outer fixture.
        void TestBody() override {}
        using cConnectionFixture::Connect;
        using cConnectionFixture::SetUp;
        using cConnectionFixture::TearDown;
        // A handle names the connection as one end sees it: this one is held by the server and
        // leads to the client, the next is the client's and leads to the server.
        nwConnectionHandle ToClient() const { return ServerSide()->GetHandle(); }
        nwConnectionHandle ToServer() const { return m_hConnection; }
    };
    void SetUp() override {
        // The sockets need the game fixture to be up, and they are taken down before it in
        // TearDown.
        MapTest::SetUp();
        m_link.SetUp();
        m_link.Connect();
        // A fixed starting count makes the update delays in the tests independent of whatever ran
        // earlier.
        gcReplication::SetCounter(100);
    }
    void TearDown() override {
        m_link.TearDown();
        MapTest::TearDown();
    }
    // One replication step of the region: the counter moves on, then a write pass of the operation.
    static std::vector<uint8_t> Write(gcRegionBase& region, int op, nwConnectionHandle to, int advance) {
        // The counter has 16 bits and the cast lets it wrap. Steps of 31 are used where the update
        // delay must have passed, and steps of 1 where the operation does not wait for it.
        gcReplication::SetCounter(static_cast<uint16_t>(gcReplication::GetCounter() + advance));
        std::vector<uint8_t> bytes(1024);
        cBitStreamWriter writer(bytes.data(), static_cast<int>(bytes.size()));
        gcReplication pass(op);
        pass.InitNetWrite(&writer, to, false, true);
        pass.Replicate(&region);
        // The buffer starts at a full 1024 bytes and is cut to what was written. The length of the
        // result is itself a measure: the timer test compares lengths to see whether the group was
        // sent again.
        bytes.resize(static_cast<size_t>(writer.GetNumBytes()));
        return bytes;
    }
    static void Read(gcRegionBase& region, int op, const std::vector<uint8_t>& bytes,
                     nwConnectionHandle from) {
        // Reading leaves the counter alone, so a Write and the Read of its bytes take place at the
        // same count.
        cBitStreamReader reader(bytes.data(), static_cast<int>(bytes.size()));
        gcReplication pass(op);
        pass.InitNetRead(&reader, from, false, true);
        pass.Replicate(&region);
    }
    static uint16_t TimerChecksum(const gcRegionBase& region) {
        // Index 2 is the timers' place among the region's replication groups, and the checksum
        // taken is the first one. Reordering the groups would make the test watch another kind of
        // object.
        return region.m_aReplicationGroups[2].m_nCrcs[0];
    }

    cLink m_link;
};

// The elapsed time of a timer may differ between server and client: it stays out of the checksum
// the two compare, so the client's acknowledgement matches and the server does not send the group
// again. The running state and the duration are in it.
TEST_F(MapNetTest, TimersThatDifferOnlyInElapsedTimeHaveTheSameChecksum) {
    gcMap& map = NewMap();
    AddGroup(map, "G", {{REGION_A, REGION_B}});
    // Each case makes one change to a client timer and says whether the checksum should survive
    // it. The lambdas capture nothing and can therefore be stored as plain function pointers.
    const struct {
        const char* name;
        void (*change)(gcTimer&);
        bool same;
    } cases[] = {
        {"elapsed", [](gcTimer& t) { t.SetElapsed(cTime(t.GetElapsed().GetTicks() + 77)); }, true},
        {"duration", [](gcTimer& t) { t.SetDuration(cTime(t.GetDuration().GetTicks() + 1)); }, false},
        {"running", [](gcTimer& t) { t.Activate(!t.IsRunning(), false); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two regions of the same map play the two ends, A as server and B as client. They have
        // equal numbers of triggers and timers, which the positional state needs. Neither enters
        // the world, so the auto-start timer does not run by itself.
        gcRegion* server = AddRegion(map, REGION_A, 0, 2, 3);
        gcRegion* client = AddRegion(map, REGION_B, 1, 2, 3);
        for (gcTimer* timer : All<gcTimer>(*server)) timer->SetElapsed(cTime(40));
        All<gcTimer>(*server)[1]->Activate(true, false);
        // A change is sent three times, once per update delay; the client then holds the server's
        // timers.
        for (int i = 0; i < 3; ++i)
            Read(*client, gcReplication::RVOP_NET_READ,
                 Write(*server, gcReplication::RVOP_NET_WRITE, m_link.ToClient(), 31), m_link.ToServer());
        ASSERT_EQ(All<gcTimer>(*client)[1]->GetElapsed().GetTicks(), 40);
        ASSERT_TRUE(All<gcTimer>(*client)[1]->IsRunning());
        const uint16_t sent = TimerChecksum(*server);
        ASSERT_NE(sent, 0);

        // The server's own timers run on: their state passes find the group unchanged.
        for (gcTimer* timer : All<gcTimer>(*server)) timer->SetElapsed(cTime(95));
        // With nothing but elapsed time changed, this pass has no timer state to send. Its length
        // is the yardstick for the pass after the acknowledgement.
        const size_t unchanged = Write(*server, gcReplication::RVOP_NET_WRITE, m_link.ToClient(), 31).size();
        EXPECT_EQ(TimerChecksum(*server), sent);
        // The client's timer differs from the server's, and the client acknowledges what it holds.
        c.change(*All<gcTimer>(*client)[2]);
        // The other two timers get an elapsed time of 12 against the server's 95, so elapsed time
        // differs in all three cases and the result rests on the one change under test.
        for (gcTimer* timer : {All<gcTimer>(*client)[0], All<gcTimer>(*client)[1]})
            timer->SetElapsed(cTime(12));
        // The client writes the checksum of what it holds and the server reads it. On a match the
        // server keeps its stored value; on a mismatch, say a duration of 601 against 600, the
        // stored value changes and the next pass is longer because the group goes out again.
        Read(*server, gcReplication::RVOP_NET_READ_CRC,
             Write(*client, gcReplication::RVOP_NET_WRITE_CRC, m_link.ToServer(), 1), m_link.ToClient());
        EXPECT_EQ(TimerChecksum(*server) == sent, c.same);
        const size_t next = Write(*server, gcReplication::RVOP_NET_WRITE, m_link.ToClient(), 31).size();
        EXPECT_EQ(next == unchanged, c.same);

        // The same pass over the client's timers as a state write gives the server's checksum only
        // when they differ in elapsed time alone.
        Write(*client, gcReplication::RVOP_NET_WRITE, m_link.ToClient(), 1);
        EXPECT_EQ(TimerChecksum(*client) == sent, c.same);
        // The regions are destroyed so that the next case can create both in the same slots with
        // fresh timers.
        for (gcRegion* region : {server, client}) gcMap::DestroyRegion(region);
    }
}

// -- Slots and marks -----------------------------------------------------------------------------

TEST_F(MapTest, UnloadingASlotReleasesOnlyItsMark) {
    gcMap& map = NewMap();
    AddGroup(map, "G", {{REGION_A, REGION_B}});
    // The objects are string tables in spite of the variable names. Any type with a group in the
    // map would do, since the test is about the mark bits.
    cGroup* textures = map.FindOwnGroup(gcStringTable::Type());
    auto addTexture = [&](uint32_t id, uint16_t marks) {
        cObject* texture =
            textures->CreateObject(gcStringTable::Type(), cGUID(5, id), PoolOf(textures), false, false);
        texture->AddFlags(marks);
        return texture->GetGUID();
    };
    for (bool handedOver : {true, false}) {
        SCOPED_TRACE(handedOver);
        map.SetMapFlags(gcMap::MF_NOTHANDEDOVER, !handedOver);
        // The bit 0x2000 belongs to slot 1. The first object has nothing else, the second also has
        // 0x1000 for slot 0, and the third also has 0x0800. After slot 1 is unloaded, 0x1000 and
        // 0x0800 remain, and an object with a bit left is kept.
        const cGUID onlyOne = addTexture(1, 0x2000), shared = addTexture(2, 0x3000),
                    mapOwn = addTexture(3, 0x2800);
        AddRegion(map, REGION_B, 1, 0, 0);
        map.UnloadRegion(1);
        EXPECT_EQ(map.GetLoadedRegion(1), nullptr);
        EXPECT_EQ(textures->FindObject(onlyOne), nullptr);
        // A full collection keeps only what the map itself reaches.
        EXPECT_EQ(textures->FindObject(shared) != nullptr, handedOver);
        EXPECT_EQ(textures->FindObject(mapOwn) != nullptr, handedOver);
        // Emptying the group frees the three GUIDs for the second round.
        textures->DeleteAll();
    }
}

TEST_F(MapTest, SlotsLoadRegionFilesAndReportMissingOnes) {
    gcMap& map = NewMap();
    AddGroup(map, "G", {{REGION_A, REGION_B}});
    gcRegion* saved = map.CreateRegion(REGION_A, 0, false);
    saved->SetName("Glade");
    ASSERT_TRUE(SaveObject(saved));
    delete saved;
    saved = map.CreateRegion(REGION_B, 1, false);
    ASSERT_TRUE(SaveObject(saved));
    delete saved;
    cLogCapture log;
    gcRegion* region = map.LoadRegionIntoSlot(REGION_A, 0, true);
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(log.Contains("Loading Region: [Glade]"));
    EXPECT_EQ(map.GetLoadedRegion(0), region);
    // Asking for a region that is already loaded gives back the same object, even for another
    // slot. It is not moved: its mark still names slot 0.
    EXPECT_EQ(map.LoadRegionIntoSlot(REGION_A, 1, true), region);
    EXPECT_EQ(region->GetMark(), gcMap::MARK_SLOT0);
    // A null GUID counts as loaded. That is what lets a set of one region be complete.
    EXPECT_TRUE(map.IsRegionLoaded(cGUID()));
    EXPECT_EQ(map.FindLoadedRegion(REGION_A), region);
    EXPECT_EQ(map.LoadRegionIntoSlot(REGION_C, 1, true), nullptr);
    EXPECT_TRUE(log.Contains("Unable to load region: 0000000700000003"));
    // The group has one set, so index 4 is out of range. The next call fails on the group index
    // instead. Both report and return false, and the loaded region stays.
    EXPECT_FALSE(map.LoadRegionSet(0, 4));
    EXPECT_TRUE(log.Contains("LoadRegionSet: Failed to load region set [4]"));
    EXPECT_FALSE(map.LoadRegion(3, 0, nullptr, nullptr, false, false));
    EXPECT_TRUE(log.Contains("LoadRegion: Invalid region set selected!"));
    // The loaded set: nothing to load, the loaded state goes out.
    ASSERT_NE(map.LoadRegionIntoSlot(REGION_B, 1, true), nullptr);
    // The pair is given in the opposite order to the slots and still counts as loaded. False here
    // means that there was nothing to start, yet the loaded state is sent once, so whoever waits
    // for it gets an answer.
    const cGUID loadedOnly[2] = {REGION_B, REGION_A};
    cRecordingServer server;
    EXPECT_FALSE(map.PrepareRegionLoad(loadedOnly, nullptr, nullptr, false, false));
    EXPECT_EQ(server.Count(gcMsgLoadedState::TYPE_ID), 1);
    cGUID guids[2];
    map.GetLoadedRegionGUIDs(guids);
    EXPECT_EQ(guids[0], REGION_A);
    EXPECT_EQ(guids[1], REGION_B);
}

// A pair of one loaded and one new region streams the new one into the free slot over several
// updates: removal, unload with the pre-load event, the load, then placement with the region's
// and the post-load events. A region missing from the data completes the request with its slot
// empty instead of starting the job again.
TEST_F(MapTest, ANewRegionStreamsInOverSeveralUpdates) {
    gcMap& map = NewMap();
    map.SetMapFlags(gcMap::MF_NOTHANDEDOVER, false);
    // Set 0 brings in B, set 1 names C, which is deliberately not saved, and set 2 has a null
    // entry. A is in each of them and must stay in slot 0 throughout.
    AddGroup(map, "G", {{REGION_A, REGION_B}, {REGION_A, REGION_C}, {REGION_A, cGUID()}});
    for (const cGUID& guid : {REGION_A, REGION_B}) {
        gcRegion* saved = map.CreateRegion(guid, 0, false);
        saved->SetName(guid == REGION_A ? "Glade" : "Ridge");
        Probe(saved->m_onRegionLoaded, guid == REGION_A ? 'a' : 'r');
        ASSERT_TRUE(SaveObject(saved));
        delete saved;
    }
    const cGUID first[2] = {REGION_A, cGUID()};
    ASSERT_TRUE(map.LoadRegions(first));
    ASSERT_TRUE(map.GetLoadedRegion(0)->AddToWorld());
    // The map keeps pointers to these two events while a request is open, so they are declared
    // outside the lambda and outlive every run.
    gcEvent pre(nullptr, "OnPreRegionLoad"), post(nullptr, "OnPostRegionLoad");
    Probe(pre, 'p');
    Probe(post, 'q');
    cRecordingServer server;
    auto run = [&](int set, int* updates) {
        const int sent = server.Count(gcMsgLoadedState::TYPE_ID);
        ProbeRuns().clear();
        EXPECT_TRUE(map.LoadRegion(0, set, &pre, &post, false, false));
        // One new region beside one kept region goes to the background when the foreground is not
        // asked for.
        EXPECT_FALSE(map.HasMapFlags(gcMap::MF_FOREGROUNDLOAD));
        *updates = 0;
        ASSERT_TRUE(Settle([&] { return map.IsLoadingRegions(); },
                           [&] {
                               // One round is an update followed by the finishing step, repeated
                               // until the request is done. The number of rounds is counted to
                               // show that the work is spread out.
                               map.UpdateRegionLoad();
                               map.FinishRegionLoad(false, true);
                               ++*updates;
                           }));
        EXPECT_FALSE(map.HasMapFlags(gcMap::MF_REGIONLOADING));
        // Each request ends with exactly one loaded-state message, also when a region was missing.
        EXPECT_EQ(server.Count(gcMsgLoadedState::TYPE_ID), sent + 1);
    };
    cLogCapture log;
    int updates = 0;
    run(0, &updates);
    EXPECT_GE(updates, 3);
    ASSERT_NE(map.GetLoadedRegion(1), nullptr);
    EXPECT_EQ(map.GetLoadedRegion(1)->GetGUID(), REGION_B);
    EXPECT_TRUE(map.GetLoadedRegion(1)->IsAddedWorld());
    EXPECT_EQ(map.GetLoadedRegion(1)->GetMark(), gcMap::MARK_SLOT0 << 1);
    // The pre-load event comes first, then the new region's own event, then the post-load event.
    // The tag 'a' is absent, because region A was kept and not loaded again.
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"p", "r", "q"}));
    EXPECT_TRUE(log.Contains("Region now loading...."));
    EXPECT_TRUE(log.Contains("Region [Ridge] loaded in ["));
    EXPECT_TRUE(log.Contains("/210] frames."));
    EXPECT_TRUE(log.Contains("Region [Ridge] now visible."));

    // The missing region: reported once, the slot stays empty and the post-load event is dropped.
    log.Clear();
    run(1, &updates);
    EXPECT_EQ(log.Count("Unable to load region: 0000000700000003"), 1);
    EXPECT_EQ(map.GetLoadedRegion(1), nullptr);
    // Both slots' final state is settled at this point, but no region arrived, so neither a region
    // event nor 'q' is run.
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"p"}));

    // A null entry empties its slot; the loaded one stays.
    ASSERT_TRUE(map.LoadRegionIntoSlot(REGION_B, 1, true));
    run(2, &updates);
    EXPECT_EQ(map.GetLoadedRegion(1), nullptr);
    EXPECT_EQ(map.GetLoadedRegion(0)->GetGUID(), REGION_A);
}

// The foreground waits draw their loading frames: the video layer runs on the null backend,
// presenting unpaced.
class MapVideoTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        // The assignment inside the check is intended: the result is kept for TearDown, which
        // needs it after a failed start as well. The registry file lies in the test's own folder,
        // which exists only after the base set-up.
        ASSERT_TRUE(m_bVideo = StartTestVideo("null", m_dir / "registry.txt", "/width 64 /height 48"));
    }
    void TearDown() override {
        // The map goes first, while the video layer it may have drawn with is still running.
        MapTest::TearDown();
        StopTestVideo(m_bVideo);
    }
    bool m_bVideo = false;
};

// Two new regions, or one asked for in the foreground, load within one update behind the loading
// dialog; a forced request empties both slots and reads them again; a request made during a
// background load waits for it, and of several waiting the newest wins.
TEST_F(MapVideoTest, ForegroundForcedAndQueuedRequests) {
    gcMap& map = NewMap();
    map.SetMapFlags(gcMap::MF_NOTHANDEDOVER, false);
    AddGroup(map, "G",
             {{REGION_A, REGION_B}, {REGION_A, REGION_C}, {REGION_B, REGION_C}, {REGION_A, cGUID()}});
    const char* names[] = {"Glade", "Ridge", "Marsh"};
    for (uint32_t i = 0; i < 3; ++i) {
        gcRegion* saved = map.CreateRegion(cGUID(7, i + 1), 0, false);
        saved->SetName(names[i]);
        ASSERT_TRUE(SaveObject(saved));
        delete saved;
    }
    auto update = [&] {
        map.UpdateRegionLoad();
        map.FinishRegionLoad(false, true);
    };
    // An empty slot is reported as a null GUID, so it can be compared directly with a set that has
    // a null entry.
    auto loaded = [&](int slot) {
        const gcRegion* region = map.GetLoadedRegion(slot);
        return region ? region->GetGUID() : cGUID();
    };
    cLogCapture log;
    cRecordingServer server;
    // The count is the number of regions that must be read. The first case has two new regions and
    // goes to the foreground unasked; the second reads only C but asks for the foreground; the
    // third asks for what is already loaded, and force makes it read both again.
    const struct {
        int set;
        bool foreground, force;
        int count;
        cGUID slots[2];
    } cases[] = {
        {0, false, false, 2, {REGION_A, REGION_B}},
        {1, true, false, 1, {REGION_A, REGION_C}},
        {1, false, true, 2, {REGION_A, REGION_C}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        SCOPED_TRACE(c.force);
        log.Clear();
        const bool had = map.GetLoadedRegion(0) != nullptr;
        for (int slot = 0; slot < 2; ++slot)
            if (gcRegion* region = map.GetLoadedRegion(slot)) region->SetName("Stale");
        const int sent = server.Count(gcMsgLoadedState::TYPE_ID);
        ASSERT_TRUE(map.LoadRegion(0, c.set, nullptr, nullptr, c.foreground, c.force));
        EXPECT_TRUE(map.HasMapFlags(gcMap::MF_FOREGROUNDLOAD));
        EXPECT_TRUE(log.Contains("Loading [" + std::to_string(c.count) + "] regions in the foreground"));
        // One update has to complete the whole request, unlike the background load, which takes
        // several.
        update();
        EXPECT_FALSE(map.IsLoadingRegions());
        EXPECT_FALSE(map.HasMapFlags(gcMap::MF_FOREGROUNDLOAD));
        EXPECT_EQ(server.Count(gcMsgLoadedState::TYPE_ID), sent + 1);
        for (int slot = 0; slot < 2; ++slot) {
            EXPECT_EQ(loaded(slot), c.slots[slot]);
            ASSERT_NE(map.GetLoadedRegion(slot), nullptr);
            EXPECT_TRUE(map.GetLoadedRegion(slot)->IsAddedWorld());
        }
        // A region read again has its name from its file; one kept is the same object.
        EXPECT_EQ(std::string(map.GetLoadedRegion(0)->GetName()), had && !c.force ? "Stale" : "Glade");
        // Slot 1 gets a region from its file in all three cases.
        EXPECT_NE(std::string(map.GetLoadedRegion(1)->GetName()), "Stale");
    }

    // {A, C} loaded; {A, B} streams in the background while {B, C} and then {A, none} are asked.
    gcEvent events[6];
    // Three pre and post pairs: p and q for the first request, x and y for the second, m and n for
    // the third.
    for (int i = 0; i < 6; ++i) Probe(events[i], "pqxymn"[i]);
    ProbeRuns().clear();
    log.Clear();
    ASSERT_TRUE(map.LoadRegion(0, 0, &events[0], &events[1], false, false));
    EXPECT_FALSE(map.HasMapFlags(gcMap::MF_FOREGROUNDLOAD));
    // One round lets the background load begin, so the next two requests meet a load in progress
    // and have to wait.
    update();
    EXPECT_TRUE(map.LoadRegion(0, 2, &events[2], &events[3], false, false));
    EXPECT_TRUE(log.Contains("LoadRegion: Canceling region load"));
    // This request takes the waiting place of {B, C}. Of the replaced one neither event may run,
    // which the count of "x" and "y" checks.
    EXPECT_TRUE(map.LoadRegion(0, 3, &events[4], &events[5], false, false));
    ASSERT_TRUE(Settle([&] { return map.IsLoadingRegions(); }, update));
    EXPECT_FALSE(map.IsLoadingRegions());
    EXPECT_EQ(loaded(0), REGION_A);
    EXPECT_EQ(loaded(1), cGUID());
    const std::vector<std::string>& runs = ProbeRuns();
    EXPECT_EQ(std::count(runs.begin(), runs.end(), "x") + std::count(runs.begin(), runs.end(), "y"), 0);
    // Only the first entry and the last two are fixed. Whether the cancelled first load still runs
    // its post-load event is left open.
    ASSERT_GE(runs.size(), 3u);
    EXPECT_EQ(runs.front(), "p");
    EXPECT_EQ(std::vector<std::string>(runs.end() - 2, runs.end()), (std::vector<std::string>{"m", "n"}));
}

// The map's content loads with the command line's regions first, else its initial set.
TEST_F(MapTest, TheContentLoadsTheCommandLineRegionsOrTheInitialSet) {
    {
        gcMap& map = NewMap();
        AddGroup(map, "G", {{REGION_A, REGION_B}, {REGION_C, cGUID()}});
        map.SetInitialRegionSet(map.GetRegionSet(0, 0)->GetId());
        // All three regions need files, because the map is deleted and everything after this is
        // read from disk.
        for (const cGUID& guid : {REGION_A, REGION_B, REGION_C}) {
            gcRegion* saved = map.CreateRegion(guid, 0, false);
            ASSERT_TRUE(SaveObject(saved));
            delete saved;
        }
        ASSERT_TRUE(SaveObject(&map));
        gcMap::DeleteCurrent();
    }
    // Without options the initial set {A, B} loads. Regions on the line keep their places, so
    // {none, C} leaves slot 0 empty and puts C into slot 1. A group and set index select that set,
    // here group 0, set 1, which is {C, none}. The value -1 stands for no index given.
    const struct {
        cGUID line[2];
        int group, set;
        cGUID slots[2];
    } cases[] = {
        {{cGUID(), cGUID()}, -1, -1, {REGION_A, REGION_B}},
        {{cGUID(), REGION_C}, -1, -1, {cGUID(), REGION_C}},
        {{cGUID(), cGUID()}, 0, 1, {REGION_C, cGUID()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        gcMap::SetCommandLineRegions(c.line, c.group, c.set);
        gcMap& map = NewMap();
        ASSERT_TRUE(map.LoadMapContent(1));
        cGUID loaded[2];
        map.GetLoadedRegionGUIDs(loaded);
        EXPECT_EQ(loaded[0], c.slots[0]);
        EXPECT_EQ(loaded[1], c.slots[1]);
        gcMap::DeleteCurrent();
    }
    // The options are used once.
    gcMap& map = NewMap();
    ASSERT_TRUE(map.LoadMapContent(1));
    EXPECT_EQ(map.GetLoadedRegion(0)->GetGUID(), REGION_A);
    gcMap::DeleteCurrent();
    // There is no record for this GUID. The map object can be created, but loading its content
    // fails.
    gcMap& missing = *Game().CreateMap(cGUID(2, 9), 1);
    EXPECT_FALSE(missing.LoadMapContent(1));
}

// A pending and a queued request hold events of a pool that goes: each is dropped with its warning.
TEST_F(MapTest, APoolResetDropsTheLoadEventsItHolds) {
    gcMap& map = NewMap();
    AddGroup(map, "G", {{REGION_A, REGION_B}, {REGION_C, cGUID()}});
    // The events get a pool of their own, so that the map can be told about the loss of that pool
    // while it stays alive itself.
    cStaticMemPool pool("Scripts", cHostBudget(0x4000), 0);
    gcEvent* events[4];
    for (gcEvent*& event : events) {
        event = static_cast<gcEvent*>(cNewObject<gcEvent>(&pool, nullptr));
        Probe(*event, 'p');
    }
    // Both regions are new, so the request is a foreground one. No update is run, which keeps it
    // pending together with its events.
    EXPECT_TRUE(map.LoadRegion(0, 0, events[0], events[1], false, false));
    EXPECT_TRUE(map.IsLoadingRegions());
    EXPECT_TRUE(map.HasMapFlags(gcMap::MF_FOREGROUNDLOAD));
    cLogCapture log;
    // A second request during a pending one is queued and asks for the foreground, which is
    // remembered in a flag of its own.
    EXPECT_TRUE(map.LoadRegion(0, 1, events[2], events[3], true, false));
    EXPECT_TRUE(log.Contains("LoadRegion: Canceling region load"));
    EXPECT_TRUE(map.HasMapFlags(gcMap::MF_QUEUEDFOREGROUND));
    // The map compares the pool of the events it holds with the one that is going and clears the
    // matching pointers. Without that the pending load would later raise an event in freed memory.
    map.OnPoolReset(&pool, 0);
    for (const char* what :
         {"OnPreRegionLoad", "OnPostRegionLoad", "queued OnPreRegionLoad", "queued OnPostRegionLoad"})
        EXPECT_TRUE(log.Contains(std::string("MemPool [Scripts] containing ") + what +
                                 " for map [Map] is being deleted."))
            << what;
    log.Clear();
    // The second call stays silent because all four pointers are gone, so each event is dropped
    // and reported once.
    map.OnPoolReset(&pool, 0);
    EXPECT_FALSE(log.Contains("MemPool"));
    // The events are deleted by hand while their pool still exists. By now the map refers to none
    // of them.
    for (gcEvent* event : events) delete event;
}

// -- Object batches -------------------------------------------------------------------------------

TEST_F(MapTest, ABatchTakesAHundredObjectsAndReportsItsErrors) {
    gcMap& map = NewMap();
    cLogCapture log;
    // An end without a begin is reported and changes nothing else.
    map.EndObjectLoad();
    EXPECT_TRUE(log.Contains("Object background Begin/End mismatch!"));
    map.BeginObjectLoad({});
    map.EndObjectLoad();
    // A batch with no objects is closed without being queued, so the next begin is accepted.
    EXPECT_FALSE(map.HasMapFlags(gcMap::MF_BATCHQUEUED));
    map.BeginObjectLoad({});
    map.BeginObjectLoad({});
    EXPECT_TRUE(log.Contains("Object background load already queued. Ignoring."));
    // The objects alternate between groups 0 and 1. The message checked below belongs to i = 1,
    // which is object 2 in group 1.
    for (int i = 0; i < 100; ++i) map.LoadObject(i & 1, eTexture::Type(), cGUID(5, i + 1));
    EXPECT_TRUE(log.Contains("LoadObject: Texture [0000000500000002] set to load into group [1]."));
    map.LoadObject(0, eTexture::Type(), cGUID(5, 999));
    EXPECT_TRUE(log.Contains("LoadObject: Cannot load more than [100] objects per batch"));
    // The batch is already full here, yet the message is about the GUID, so that check comes
    // before the limit of 100.
    map.LoadObject(0, eTexture::Type(), cGUID());
    EXPECT_TRUE(log.Contains("LoadObject: Invalid GUID specified. Type [Texture]"));
    EXPECT_EQ(gcMap::GetBatchCount(), 100);
    // Entry 3 was put into group 1, whose mark is 0x400. Group 0 uses 0x200.
    EXPECT_EQ(gcMap::GetBatchEntry(3).nFlags, 0x400u);
    EXPECT_TRUE(map.IsInObjectBatch(cGUID(5, 50)));
    EXPECT_TRUE(gcMap::IsLoadingObjects());
    map.EndObjectLoad();
    EXPECT_TRUE(map.HasMapFlags(gcMap::MF_BATCHQUEUED));
    gcMap::ClearBatch();
    map.BeginObjectLoad({});
    EXPECT_TRUE(log.Contains("already queued"));
    // ClearBatch empties the entries but does not touch the map's flag. It has to be dropped as
    // well before a new batch can begin.
    map.SetMapFlags(gcMap::MF_BATCHQUEUED, false);
    map.BeginObjectLoad({});
    // Groups are 0 and 1 only, so 2 is the first invalid index.
    map.LoadObject(2, eTexture::Type(), cGUID(5, 1));
    EXPECT_TRUE(log.Contains("LoadObject: Invalid group [2]"));
}

TEST_F(MapTest, ABatchStreamReadsBackAndRefusesBadCountsAndTypes) {
    gcMap& map = NewMap();
    map.BeginObjectLoad({});
    map.LoadObject(0, eTexture::Type(), cGUID(5, 1));
    map.LoadObject(1, gcEntityTemplate::Type(), cGUID(5, 2));
    uint8_t buffer[512] = {};
    cBitStreamWriter writer(buffer, sizeof(buffer));
    map.WriteObjectBatch(writer);
    // Both the flag and the entries are cleared, so whatever is found afterwards must have come
    // out of the stream.
    map.SetMapFlags(gcMap::MF_BATCHQUEUED, false);
    gcMap::ClearBatch();
    cBitStreamReader reader(buffer, writer.GetNumBytes());
    ASSERT_TRUE(map.RestoreObjectBatch(reader));
    EXPECT_TRUE(map.HasMapFlags(gcMap::MF_BATCHQUEUED));
    ASSERT_EQ(gcMap::GetBatchCount(), 2);
    EXPECT_EQ(gcMap::GetBatchEntry(0).pType, eTexture::Type());
    EXPECT_EQ(gcMap::GetBatchEntry(1).pType, gcEntityTemplate::Type());
    EXPECT_EQ(gcMap::GetBatchEntry(1).guid, cGUID(5, 2));
    EXPECT_EQ(gcMap::GetBatchEntry(1).nFlags, 0x400u);
    // The stream carries type, GUID and flags but no loaded object. The restored entry starts
    // without a result and has to be loaded again.
    EXPECT_EQ(gcMap::GetBatchEntry(1).pResult, nullptr);
    // A count outside 0 to 100 makes the whole read fail and leaves the batch empty. An entry
    // whose type is unknown or cannot be loaded is skipped while the read still succeeds, so one
    // bad entry does not cost the others.
    const struct {
        int32_t count;
        uint32_t typeId;
        bool ok;
        int kept;
    } cases[] = {{101, 284, false, 0}, {-1, 284, false, 0}, {1, 0, true, 0},
                 {1, 9999, true, 0},   {1, 1, true, 0},     {1, 284, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        SCOPED_TRACE(c.typeId);
        uint8_t bytes[64] = {};
        cBitStreamWriter w(bytes, sizeof(bytes));
        // The layout is a signed 32-bit count, then for an entry its type id, GUID and flags. The
        // signed transfer is what allows -1 to arrive as a negative count.
        w.TransferS(c.count, 32, true);
        w.TransferU(c.typeId, 32, true);
        cGUID(5, 7).Transfer(w);
        w.TransferU(0x200, 32, true);
        cBitStreamReader r(bytes, w.GetNumBytes());
        gcMap::ClearBatch();
        cLogCapture log;
        EXPECT_EQ(gcMap::ReadObjectBatch(r), c.ok);
        EXPECT_EQ(gcMap::GetBatchCount(), c.kept);
    }
}

TEST_F(MapTest, DeletingAGroupReleasesOnlyItsMark) {
    gcMap& map = NewMap();
    cGroup* textures = map.FindOwnGroup(gcStringTable::Type());
    for (int group : {1, -1}) {
        SCOPED_TRACE(group);
        cObject* first =
            textures->CreateObject(gcStringTable::Type(), cGUID(5, 1), PoolOf(textures), false, false);
        cObject* second =
            textures->CreateObject(gcStringTable::Type(), cGUID(5, 2), PoolOf(textures), false, false);
        // 0x200 marks group 0 and 0x400 marks group 1. Deleting group 1 must leave the first
        // object, while -1 means both groups and takes the two together.
        first->AddFlags(0x200);
        second->AddFlags(0x400);
        cLogCapture log;
        map.DeleteDynamicLoadedObjects(group, {});
        // A repeated request is ignored, not queued, so a single update is enough to finish.
        map.DeleteDynamicLoadedObjects(group, {});
        EXPECT_TRUE(log.Contains("DeleteDynamicLoadedObjects: Already in progress. Ignoring."));
        // The request only sets a flag; the deletion itself happens in this update. True says that
        // work was done, and the second call finds nothing left.
        EXPECT_TRUE(map.UpdateObjectDeletion());
        EXPECT_FALSE(map.UpdateObjectDeletion());
        EXPECT_FALSE(map.HasMapFlags(gcMap::MF_DELETEREQUESTED | gcMap::MF_DELETING));
        EXPECT_EQ(textures->FindObject(cGUID(5, 2)), nullptr);
        EXPECT_EQ(textures->FindObject(cGUID(5, 1)) != nullptr, group == 1);
        EXPECT_TRUE(log.Contains(group < 0 ? "All dynamically loaded objects deleted..."
                                           : "Group [1] dynamically loaded objects deleted..."));
        textures->DeleteAll();
    }
}

// A batch loads through the loader and its listener's machine hears of every object (message 44
// with the object and its index, then once with neither); deleting a group tells the deletion
// listener (message 7).
class MapListenerTest : public StateInfoTest {
protected:
    void TearDown() override {
        // The callback is static and would otherwise stay in force for later tests.
        tDoProbe::s_pOnRun = nullptr;
        gcMap::ClearBatch();
        gcMap::DeleteCurrent();
        StateInfoTest::TearDown();
    }
    // One message as the listener got it: the tag of the state's handler, the object that was
    // passed and the first number of the frame. The number is compared exactly, which works
    // because whole indices below 100 have an exact float value.
    struct Heard {
        std::string tag;
        cBase* object;
        float param1;
        bool operator==(const Heard& o) const {
            return tag == o.tag && object == o.object && param1 == o.param1;
        }
    };
    static std::vector<Heard>& Log() {
        // The list is a static, so the callback can reach it without capturing anything.
        static std::vector<Heard> s_heard;
        return s_heard;
    }
};

TEST_F(MapListenerTest, ABatchLoadsThroughTheLoaderAndTellsItsListeners) {
    gcMap& map = *Game().CreateMap(MAP, 0);
    cGroup* tables = map.FindOwnGroup(gcStringTable::Type());
    for (uint32_t i = 0; i < 100; ++i) {
        cObject* table = tables->CreateObject(gcStringTable::Type(), cGUID(5, i + 1),
                                              cMemPool::GetPool(tables), false, false);
        ASSERT_TRUE(SaveObject(table));
    }
    // The tables now exist as files only, so each object found later must have been loaded.
    tables->DeleteAll();
    gcStateMachine* machine = Machine("Listener");
    gcState* state = AddState(machine, "A");
    machine->m_InitialState = state->GetRef();
    OnState(state, MSG(44), "L");
    OnState(state, MSG(7), "D");
    // The table is built after the state and both of its handlers have been added.
    machine->BuildStateTable();
    cGroup* entities = map.FindOwnGroup(gcEntity::Type());
    auto* listener = static_cast<gcEntity*>(
        entities->CreateObject(gcEntity::Type(), cGUID(0x33, 1), cMemPool::GetPool(entities), false, false));
    // The template stays out of the map, whose deletions would take it.
    auto listenerTemplate = std::unique_ptr<gcEntityTemplate>(New<gcEntityTemplate>());
    listenerTemplate->SetGUID(cGUID(0x33, 2));
    ASSERT_TRUE(cManager::Add(listenerTemplate.get()));
    // The start message brings the machine into its initial state, where it can receive the two
    // messages. The log is cleared right after, so the start leaves no trace in it.
    TakeTestController(*listener, *listenerTemplate, machine, cMemPool::GetPool(entities))
        .SendMessage(MSG(gcStateInfo::MSG_START), m_params, m_frame);
    Log().clear();
    tDoProbe::s_pOnRun = [] {
        const gcEventParams* params = gcScriptContext::GetEventParams();
        const gcScriptFrame* frame = gcScriptContext::GetFrame();
        // The loaded object is the second participant and its index the first frame number.
        // Without a frame, -1 is recorded, a value no expected entry has.
        Log().push_back({ProbeRuns().back(), params ? params->pParticipants[1] : nullptr,
                         frame ? frame->fParams[0] : -1.0f});
    };
    auto settle = [&] {
        ASSERT_TRUE(Settle(
            [&] {
                // The same update drives loading and deletion, so one helper waits for either by
                // watching all three flags.
                return map.HasMapFlags(gcMap::MF_BATCHQUEUED | gcMap::MF_DELETEREQUESTED |
                                       gcMap::MF_DELETING);
            },
            [&] { map.UpdateObjectLoad(); }));
    };
    // An empty batch tells no one.
    map.BeginObjectLoad(listener);
    map.EndObjectLoad();
    settle();
    EXPECT_TRUE(Log().empty());

    cLogCapture log;
    map.BeginObjectLoad(listener);
    for (uint32_t i = 0; i < 100; ++i) map.LoadObject(i & 1, gcStringTable::Type(), cGUID(5, i + 1));
    map.EndObjectLoad();
    settle();
    EXPECT_TRUE(log.Contains("[100] objects loaded in ["));
    std::vector<Heard> expected;
    for (uint32_t i = 0; i < 100; ++i) {
        cObject* table = tables->FindObject(cGUID(5, i + 1));
        ASSERT_NE(table, nullptr) << i;
        // Even entries must carry the mark of group 0 and odd ones that of group 1, and neither
        // may carry both.
        EXPECT_EQ(table->GetFlags() & gcMap::MARK_DYNAMIC, gcMap::MARK_DYNAMIC0 << (i & 1));
        expected.push_back({"L", table, static_cast<float>(i)});
    }
    // The closing message has no object and the number 0. The null object is what separates it
    // from the message for entry 0, so a listener has to check the object and not the number.
    expected.push_back({"L", nullptr, 0.0f});
    EXPECT_EQ(Log(), expected);

    Log().clear();
    map.DeleteDynamicLoadedObjects(1, listener);
    settle();
    // The deletion is announced once for the whole group, not once for each of its fifty objects.
    EXPECT_EQ(Log(), (std::vector<Heard>{{"D", nullptr, 0.0f}}));
    // Group 1 held the odd values of i. The even ones keep their mark and stay in the map.
    for (uint32_t i = 0; i < 100; ++i)
        EXPECT_EQ(tables->FindObject(cGUID(5, i + 1)) != nullptr, (i & 1) == 0) << i;
}

}  // namespace
