// The capture and restore runs of save games through a running map: what a capture writes, what a
// restore brings back, the requests that cannot run, a restore that continues on another map, and
// the region-state clears.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ccore/cgroup.h"
#include "common/logcapture.h"
#include "gcgamecore/gcgame/gcbackgroundloader.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcmsgloadregions.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gcsavegameheader.h"
#include "gcgamecore/gcgame/gctimer.h"
#include "gcgamecore/gcgame/gctrigger.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcscript/gceventblocker.h"
#include "gcgamecore/gcscript/gcexternalvariable.h"
#include "gcgamecore/gcscript/gctablecolumnfloat.h"
#include "gcgamecore/gcscript/gctabletemplate.h"
#include "gcgamecore/gcscript/gcvariable.h"
#include "gcgamecore/gcscript/scripttestnodes.h"
#include "savesfixture.h"

namespace {

// Fills a running map and its game with values derived from one number, stores them in a save
// buffer, changes them and checks what a restore brings back. Captures and restores are two-step:
// a call on the settings files a request, and ProcessRequests carries it out, drops it or leaves
// it pending. The fixture keeps pointers into the current map, which StartMap renews, so a map
// must be ended and started through the fixture's methods. MAP_A and MAP_B are listed in the game
// and MAP_ELSEWHERE is not, which is what the refusal test depends on.
const cGUID MAP_A(0xA, 1);
const cGUID MAP_B(0xA, 2);
const cGUID MAP_ELSEWHERE(0xA, 9);
const cGUID LOADING_SCREEN(0xB, 1);
constexpr int VARIABLE_GROUP = 6;
constexpr int EXTERNAL_GROUP = 14;

// A game of maps A and B whose map A runs, with game, external and map variables, a timer and a
// trigger, and profile 1 current.
class SaveRunTest : public SavesTest {
protected:
    // The game's maps and variables exist before map A starts, and the probe hook is remembered so
    // that TearDown can put it back.
    void SetUp() override {
        SavesTest::SetUp();
        Game().m_maps.Add(MAP_A);
        Game().m_maps.Add(MAP_B);
        // Ids 0 to 2 become GUIDs 1 to 3 under 0x7A and the external variable's id 10 becomes 11,
        // so later additions need ids that avoid these; the buffer test starts at 100.
        for (int i = 0; i < 3; ++i) m_variables.push_back(AddNumber<gcVariable>(VARIABLE_GROUP, i));
        m_externals.push_back(AddNumber<gcExternalVariable>(EXTERNAL_GROUP, 10));
        StartMap(MAP_A);
        m_pOldOnRun = tDoProbe::s_pOnRun;
    }
    // The probe hook, the time scale and the players are static state that would carry over into
    // the next test. The map goes before the base fixture is torn down, the reverse of the order
    // in SetUp.
    void TearDown() override {
        tDoProbe::s_pOnRun = m_pOldOnRun;
        EndMap();
        gcMap::ClearBatch();
        gcConfig::SetTimeScale(1.0f);
        gcPlayer::ResetAll();
        SavesTest::TearDown();
    }

    // The cast is unchecked, so the slot must be that of a group whose objects are of type T.
    template <class T>
    T* AddNumber(int slot, uint32_t id) {
        return static_cast<T*>(
            Group(slot)->CreateObject(T::Type(), cGUID(0x7A, id + 1), &m_gamePool, false, false));
    }
    // Creates the object in the region's own group for T, with the pool looked up from that group
    // instead of the game pool. The group is used without a null check, so the region must have
    // one for T.
    template <class T>
    static T* AddTo(gcRegionBase& base, uint32_t id) {
        cGroup* group = base.FindOwnGroup(T::Type());
        return static_cast<T*>(
            group->CreateObject(T::Type(), cGUID(9, id), cMemPool::GetPool(group), false, false));
    }
    // Adds the objects before Start and gives them the same GUIDs at every start, so a later run
    // of a map has counterparts for the objects in a stored state. The member pointers are
    // overwritten and then refer to the new map only. Every GUID other than MAP_A gets the name
    // MapB, MAP_ELSEWHERE included, so tests tell maps apart by GUID.
    gcMap& StartMap(const cGUID& guid) {
        gcMap* map = Game().CreateMap(guid, 0);
        EXPECT_NE(map, nullptr);
        map->SetName(guid == MAP_A ? "MapA" : "MapB");
        m_mapVariables.clear();
        for (int i = 0; i < 2; ++i) m_mapVariables.push_back(AddTo<gcVariable>(*map, 20 + i));
        m_pTimer = AddTo<gcTimer>(*map, 30);
        m_pTimer->SetDuration(cTime(6000));
        m_pTrigger = AddTo<gcTrigger>(*map, 31);
        map->Start();
        return *map;
    }
    // The blocker's scope covers the removal from the world and ends before the map is deleted.
    // Afterwards m_mapVariables, m_pTimer and m_pTrigger dangle until the next StartMap.
    static void EndMap() {
        if (gcMap* map = gcMap::Get(); map && map->IsAddedWorld()) {
            gcEventBlocker blocker;
            map->RemoveFromWorld();
        }
        gcMap::DeleteCurrent();
    }
    // Ends the running map as a run does and starts the game's next one.
    gcMap& RunNextMap() {
        // The ended event is raised while the map still exists; the request for the next map is
        // read only after the old one is gone.
        Game().RaiseMapEnded();
        EndMap();
        return StartMap(Game().GetNextMapRequest().mapGUID);
    }

    // Spreads one number over every value that State reads. A base of 12.345 gives game variables
    // 12.345, 13.345 and 14.345, an external of 24.69, map variables 12.345 and 12.595, and a play
    // time of 12345 ticks.
    void SetState(float base) {
        for (size_t i = 0; i < m_variables.size(); ++i)
            m_variables[i]->SetValue(base + static_cast<float>(i));
        m_externals[0]->SetValue(base * 2.0f);
        for (size_t i = 0; i < m_mapVariables.size(); ++i)
            m_mapVariables[i]->SetValue(base + 0.25f * static_cast<float>(i));
        gcPlayer::Get(0)->SetPlayTime(cTime(static_cast<int32_t>(base * 1000.0f)));
    }
    // Lists three game variables, the external, two map variables and the play time in a fixed
    // order, so two results compare directly as vectors. The variables are read through the member
    // pointers, so after a map change the values come from the new map.
    std::vector<float> State() const {
        std::vector<float> out;
        for (const gcVariable* v : m_variables) out.push_back(v->GetValue());
        out.push_back(m_externals[0]->GetValue());
        for (const gcVariable* v : m_mapVariables) out.push_back(v->GetValue());
        out.push_back(static_cast<float>(gcPlayer::Get(0)->GetPlayTime().GetTicks()));
        return out;
    }
    // Makes a single processing pass, so a capture that has to wait is still pending when this
    // returns.
    void Capture(int i) {
        Settings()->SaveGameCapture(i);
        Settings()->ProcessRequests();
    }
    void Restore(int i) {
        Settings()->SaveGameRestore(i);
        Settings()->ProcessRequests();
    }
    // Copies the buffer at its full size, not just the bytes a capture used, so comparisons also
    // notice changes behind the stored state.
    std::vector<uint8_t> Buffer(int i) {
        const uint8_t* data = Settings()->GetBuffer(i);
        return std::vector<uint8_t>(data, data + Settings()->GetSaveBufferSize());
    }
    // Copies the header out of the front of the buffer, which avoids reading the bytes in place as
    // a struct.
    gcSaveGameHeader Header(int i) {
        gcSaveGameHeader header;
        std::memcpy(&header, Settings()->GetBuffer(i), sizeof(header));
        return header;
    }
    // The bytes a capture reported writing.
    static int CapturedBytes(const cLogCapture& log) {
        for (const cLogCapture::Line& line : log.Lines()) {
            int bytes = 0;
            // The first matching line wins, so a log holding several captures yields the oldest
            // size; clear the log to measure a later one.
            if (std::sscanf(line.text.c_str(), "SaveGameCapture: [%i] bytes", &bytes) == 1) return bytes;
        }
        return -1;
    }
    // Makes the event return the given value. The constant is created with the action as its
    // owner, and the action is appended to the event's list.
    tDoReturn* Answer(gcEvent& event, float value) {
        auto* action = static_cast<tDoReturn*>(cNewObject<tDoReturn>(&m_gamePool, nullptr));
        auto* constant = static_cast<tValConst*>(cNewObject<tValConst>(&m_gamePool, action));
        constant->m_fValue = value;
        action->m_value.Set(constant);
        event.GetList().Append(action);
        return action;
    }

    std::vector<gcVariable*> m_variables;
    std::vector<gcExternalVariable*> m_externals;
    std::vector<gcVariable*> m_mapVariables;
    gcTimer* m_pTimer = nullptr;
    gcTrigger* m_pTrigger = nullptr;
    void (*m_pOldOnRun)() = nullptr;
    // Static because the probe hook is a plain function pointer, so the lambda assigned to it
    // cannot capture the fixture.
    static inline bool s_bRestoringSeen = false;
};

// -- Capture and restore on one map ---------------------------------------------------------------

TEST_F(SaveRunTest, ACaptureRestoredOnItsMapBringsTheStateBack) {
    SetState(12.345f);
    gcConfig::SetTimeScale(0.5f);
    // Stops the timer partway, at 1950 of its 6000 ticks, so the restore has to bring back
    // progress and not just an on or off state.
    m_pTimer->Activate(true, true);
    m_pTimer->Update(cTime(1950));
    m_pTrigger->SetActive(false);
    Probe(Game().GetEvent(gcGame::EVENT_GAMESAVED), 'S');
    Probe(Game().GetEvent(gcGame::EVENT_GAMERESTORED), 'R');
    // Runs at each probe and overwrites the flag, so after the restore it holds what IsRestoring
    // said during the restored event, not during the earlier saved event.
    tDoProbe::s_pOnRun = [] { s_bRestoringSeen = gcGame::GetSettings()->IsRestoring(); };
    const std::vector<float> saved = State();
    cLogCapture log;
    Capture(0);
    EXPECT_TRUE(log.Contains("into buffer [0]."));
    EXPECT_GT(CapturedBytes(log), static_cast<int>(sizeof(gcSaveGameHeader)));
    EXPECT_TRUE(Settings()->IsBufferValid(0));
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"S"}));
    EXPECT_EQ(Settings()->GetRequests(), 0u);

    const gcSaveGameHeader header = Header(0);
    EXPECT_EQ(header.m_nDamaged, 0);
    // The OR is zero only if all three reserved fields are zero.
    EXPECT_EQ(header.m_aReserved[0] | header.m_aReserved[1] | header.m_aReserved[2], 0);
    EXPECT_EQ(header.m_mapGUID, MAP_A);
    EXPECT_EQ(header.m_nPlayTime, 12345);

    // Everything captured is changed first, so a match after the restore can only come from the
    // buffer.
    SetState(3.0f);
    gcConfig::SetTimeScale(1.0f);
    m_pTimer->Activate(false, false);
    m_pTimer->Update(cTime(100));
    m_pTrigger->SetActive(true);
    ProbeRuns().clear();
    log.Clear();
    Restore(0);
    EXPECT_TRUE(log.Contains("SaveGameRestore: Restoring..."));
    EXPECT_TRUE(log.Contains("SaveGameRestore: Restored profile [Profile1] from buffer [0]."));
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"R"}));
    // The restoring state is on while the restored event runs and off again once processing has
    // returned.
    EXPECT_TRUE(s_bRestoringSeen);
    EXPECT_FALSE(Settings()->IsRestoring());
    EXPECT_EQ(Settings()->GetRequests(), 0u);
    EXPECT_EQ(State(), saved);
    EXPECT_FLOAT_EQ(gcConfig::GetTimeScale(), 0.5f);
    // At half speed a frame of 20 ticks becomes 10, which shows that the map's frame scaling uses
    // the restored value too.
    EXPECT_EQ(gcMap::ScaleFrameTime(cTime(20)).GetTicks(), 10);
    EXPECT_EQ(m_pTimer->GetElapsed().GetTicks(), 1950);
    EXPECT_FALSE(m_pTrigger->IsActive());
}

TEST_F(SaveRunTest, CapturesOfOneStateAreByteIdentical) {
    SetState(4.5f);
    // Nothing runs between the two captures, so a difference would mean that capturing changes the
    // state or that the buffers hold bytes which do not depend on it.
    Capture(0);
    Capture(1);
    ASSERT_TRUE(Settings()->IsBufferValid(1));
    EXPECT_EQ(Buffer(0), Buffer(1));
}

TEST_F(SaveRunTest, OnGameCanSaveAnsweringZeroIgnoresTheCapture) {
    Answer(Game().GetEvent(gcGame::EVENT_GAMECANSAVE), 0.0f);
    Probe(Game().GetEvent(gcGame::EVENT_GAMESAVED), 'S');
    // Taken before the request, to show that the refusal comes before anything is written to the
    // buffer.
    const std::vector<uint8_t> before = Buffer(0);
    cLogCapture log;
    Capture(0);
    EXPECT_TRUE(log.Contains("SaveGameCapture: Capture ignored. OnGameCanSave returned false", LOG_WARNING));
    EXPECT_EQ(Settings()->GetRequests(), 0u);
    EXPECT_FALSE(Settings()->IsBufferValid(0));
    EXPECT_EQ(Buffer(0), before);
    EXPECT_TRUE(ProbeRuns().empty());
}

TEST_F(SaveRunTest, AStateLargerThanTheBufferLeavesTheBufferAsItWas) {
    cLogCapture log;
    // This capture only measures the state, so that the buffer can be sized to it.
    Capture(0);
    const int bytes = CapturedBytes(log);
    ASSERT_GT(bytes, 0);
    // Sixteen spare bytes let the same state fit once more. The forty variables added later need
    // 40 times 33 bits, which is 1320 bits or 165 bytes, and cannot fit.
    gcConfig::Get()->m_nGameSaveSize = static_cast<uint32_t>(bytes + 16);
    gcConfig::Get()->m_nRegionStateSize = 0;
    // The new sizes are applied by initializing again, which also empties the buffers; the capture
    // that follows stores the state that must survive the failed one.
    Settings()->Initialize(&m_gamePool, false);
    Capture(0);
    ASSERT_TRUE(Settings()->IsBufferValid(0));
    const std::vector<uint8_t> before = Buffer(0);
    // Thirty-three bits a value: the state grows by far more than the sixteen spare bytes.
    for (int i = 0; i < 40; ++i) AddNumber<gcVariable>(VARIABLE_GROUP, 100 + i)->SetValue(0.3f);
    Probe(Game().GetEvent(gcGame::EVENT_GAMESAVED), 'S');
    log.Clear();
    Capture(0);
    EXPECT_TRUE(log.Contains("SaveGameCapture: Buffer [0] full.  Unable to save current game state."));
    // The buffer stays valid because it still holds the earlier, complete state.
    EXPECT_TRUE(Settings()->IsBufferValid(0));
    EXPECT_EQ(Buffer(0), before);
    EXPECT_TRUE(ProbeRuns().empty());
}

TEST_F(SaveRunTest, ACaptureWaitsForTheFirstFramesOfARegionLoad) {
    gcMap& map = *gcMap::Get();
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.ClearFrameCounter();
    loader.CountFrame();
    // With the region flag set and one frame counted, the capture is put off: its request stays
    // filed and the buffer is not touched.
    map.SetMapFlags(gcMap::MF_REGIONLOADING, true);
    Capture(0);
    EXPECT_EQ(Settings()->GetRequests(), gcGameSettings::REQUEST_SAVE);
    EXPECT_FALSE(Settings()->IsBufferValid(0));
    // The second counted frame is enough. The flag is still set when the request is processed, so
    // the count alone lets it through.
    loader.CountFrame();
    Settings()->ProcessRequests();
    map.SetMapFlags(gcMap::MF_REGIONLOADING, false);
    // The loader is shared by all tests, so its counter is cleared before the expectations.
    loader.ClearFrameCounter();
    EXPECT_EQ(Settings()->GetRequests(), 0u);
    EXPECT_TRUE(Settings()->IsBufferValid(0));
}

// Requests that pass their checks and then cannot run report once and end.
TEST_F(SaveRunTest, RequestsThatCannotRunReportOnce) {
    struct Case {
        const char* name;
        bool capture;
        const char* report;
    };
    const Case cases[] = {
        {"capture without a profile", true, "SaveGameCapture: No current profile set."},
        {"restore without a profile", false, "SaveGameRestore: No current profile set."},
        {"restore of a buffer emptied since", false,
         "SaveGameRestore: Could not restore save game, game state has not been stored."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings()->SetCurrentProfile(0);
        // Every case starts from a current profile and a filled buffer, since the case before it
        // took one of them away.
        Capture(0);
        ASSERT_TRUE(Settings()->IsBufferValid(0));
        // The request is filed while its conditions still hold; the profile or the stored state is
        // removed only afterwards, so the failure happens during processing.
        if (c.capture)
            Settings()->SaveGameCapture(0);
        else
            Settings()->SaveGameRestore(0);
        if (std::strstr(c.report, "not been stored"))
            Settings()->Initialize(&m_gamePool, false);
        else
            Settings()->SetCurrentProfile(-1);
        cLogCapture log;
        Settings()->ProcessRequests();
        // A second pass would report again if the failed request were still filed.
        Settings()->ProcessRequests();
        EXPECT_EQ(log.Count(c.report), 1);
        EXPECT_EQ(Settings()->GetRequests(), 0u);
    }
    Settings()->SetCurrentProfile(0);
}

// The settings' tables go into the profile's options and into every save game, and come back.
TEST_F(SaveRunTest, OptionAndSaveGameTablesComeBack) {
    const int GROUP_TABLETEMPLATES = 16;
    auto* table = Add<gcTableTemplate>(GROUP_TABLETEMPLATES, cGUID(0x5, 9), "Scores");
    table->m_hColumnNames = AddEnumeration(cGUID(0xE, 9), 1, "Columns");
    table->Initialize(&m_gamePool, false);
    auto* column = static_cast<gcTableColumnFloat*>(cNewObject<gcTableColumnFloat>(&m_gamePool, table));
    table->SetColumn(0, column);
    table->SetNumRows(2);
    // One table goes into both lists, so a single cell can check the options stream first and the
    // save buffer after it.
    Settings()->GetOptionTables().Add(gcGameSettings::TableRef(table));
    Settings()->GetSaveTables().Add(gcGameSettings::TableRef(table));
    column->SetFloat(1, 6.5f);
    uint8_t bytes[512] = {};
    cBitStreamWriter out(bytes, sizeof(bytes));
    ASSERT_TRUE(Profile().WriteOptions(out));
    // Bits still held by the writer must reach the array before the reader starts on it.
    out.Flush();
    // Overwriting the cell means that 6.5 can only come back from the stream.
    column->SetFloat(1, 0.0f);
    cBitStreamReader in(bytes, sizeof(bytes));
    EXPECT_TRUE(Profile().ReadOptions(in));
    EXPECT_EQ(column->GetFloat(1), 6.5f);

    Capture(0);
    column->SetFloat(1, 2.0f);
    Restore(0);
    EXPECT_EQ(column->GetFloat(1), 6.5f);
}

// -- Another map ----------------------------------------------------------------------------------

TEST_F(SaveRunTest, ARestoreOfAnotherMapsStateContinuesOnThatMapWithTheSameBuffer) {
    SetState(7.0f);
    // The next map's loading screen has to be set before the capture, because the capture stores
    // it in the header.
    Game().SetNextMapToLoad(MAP_B, LOADING_SCREEN, nullptr, 0);
    Capture(1);
    const std::vector<float> saved = State();
    ASSERT_EQ(Header(1).m_loadingScreenGUID, LOADING_SCREEN);
    // Names the same map without a loading screen, so the screen seen after the restore must come
    // from the buffer.
    Game().SetNextMapToLoad(MAP_B, cGUID(), nullptr, 0);
    RunNextMap();
    SetState(1.0f);
    cLogCapture log;
    // Map B is running and the state belongs to map A, so this pass applies no map state yet; it
    // requests the end of B and names A as the next map.
    Restore(1);
    EXPECT_TRUE(log.Contains("SaveGameRestore: Restored. Different map."));
    EXPECT_TRUE(gcMap::Get()->IsEndRequested());
    EXPECT_EQ(Game().GetNextMapRequest().mapGUID, MAP_A);
    EXPECT_EQ(Game().GetNextLoadingScreen(), LOADING_SCREEN);
    EXPECT_TRUE(Settings()->IsRestoringMap());

    Game()
        .GetEvent(gcGame::EVENT_MAPSTARTED)
        .GetList()
        .Append(static_cast<tDoParamProbe*>(cNewObject<tDoParamProbe>(&m_gamePool, nullptr)));
    log.Clear();
    gcMap& next = RunNextMap();
    EXPECT_EQ(next.GetGUID(), MAP_A);
    // A restoring start raises only the game's map event, with 1.0, and asks for the same buffer.
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"P1"}));
    // Masked so that only the restore bits count, whatever else is requested at the start.
    EXPECT_EQ(Settings()->GetRequests() & gcGameSettings::REQUEST_RESTORE, gcGameSettings::REQUEST_RESTORE);
    EXPECT_EQ(Settings()->GetRequestedBuffer(), 1);
    // Now that map A runs, the second pass over the same buffer completes the restore.
    Settings()->ProcessRequests();
    EXPECT_TRUE(log.Contains("SaveGameRestore: Restored profile [Profile1] from buffer [1]."));
    EXPECT_EQ(Settings()->GetRequests(), 0u);
    EXPECT_EQ(State(), saved);
}

TEST_F(SaveRunTest, AStateOfAMapOutsideTheGameIsRefusedAndTheMapRunsOn) {
    EndMap();
    StartMap(MAP_ELSEWHERE);
    // The capture itself accepts a map that the game does not list; the refusal comes at the
    // restore.
    Capture(0);
    EndMap();
    StartMap(MAP_B);
    cLogCapture log;
    Restore(0);
    EXPECT_TRUE(log.Contains("is not a map of this game"));
    EXPECT_FALSE(log.Contains("Different map"));
    // The refusal leaves map B running and drops the request, so it is not tried again on the next
    // pass.
    EXPECT_FALSE(gcMap::Get()->IsEndRequested());
    EXPECT_EQ(Settings()->GetRequests(), 0u);
}

// -- Clearing stored states -----------------------------------------------------------------------

TEST_F(SaveRunTest, SaveGameClearTakesAGroupAndASet) {
    cLogCapture log;
    // Minus one for either argument clears nothing and logs nothing; it does not stand for all
    // groups or all sets.
    Settings()->SaveGameClear(-1, 0);
    EXPECT_FALSE(log.Contains("SaveGameClear: All map/region states cleared."));
    Settings()->SaveGameClear(0, -1);
    EXPECT_TRUE(log.Lines().empty());
    Settings()->SaveGameClear(0, 2);
    EXPECT_TRUE(log.Contains("SaveGameClear: Clearing region set [0 / 2]"));
}

// -- The region message of a restore -------------------------------------------------------------

TEST(MsgLoadRegions, CarriesThePairAndTheFlagAndAShortBodyChangesNothing) {
    const cGUID pair[2] = {cGUID(3, 4), cGUID(5, 6)};
    gcMsgLoadRegions sent(pair, true);
    EXPECT_EQ(sent.GetType()->GetTypeId(), gcMsgLoadRegions::TYPE_ID);
    EXPECT_STREQ(sent.GetType()->GetName(), "gcMsgLoadRegions");
    uint8_t bytes[64] = {};
    cBitStreamWriter out(bytes, sizeof(bytes));
    sent.Write(out, nwSocketHandle(), nwAddress(), nwConnectionHandle());
    out.Flush();
    gcMsgLoadRegions received;
    EXPECT_FALSE(received.IsRestore());
    // The reader is limited to the bytes actually written, so the message has to be complete
    // within them.
    cBitStreamReader in(bytes, out.GetNumBytes());
    received.Read(in, nwSocketHandle(), nwAddress(), nwConnectionHandle());
    EXPECT_EQ(received.GetRegion(0), pair[0]);
    EXPECT_EQ(received.GetRegion(1), pair[1]);
    EXPECT_TRUE(received.IsRestore());
    gcMsgLoadRegions cut;
    // Eight bytes do not hold the whole body. Not even the first region is taken over, so a
    // message is read completely or keeps its defaults.
    cBitStreamReader shortBody(bytes, 8);
    cut.Read(shortBody, nwSocketHandle(), nwAddress(), nwConnectionHandle());
    EXPECT_FALSE(cut.GetRegion(0).IsValid());
    EXPECT_FALSE(cut.IsRestore());
}

}  // namespace
