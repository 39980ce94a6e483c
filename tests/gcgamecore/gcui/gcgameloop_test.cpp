#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ccore/cclass.h"
#include "ccore/ccore.h"
#include "ccore/cfilesystem.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "com/complat.h"
#include "common/movieclip.h"
#include "common/ownprocess.h"
#include "common/testtypeids.h"
#include "d3d9/d3d9plat.h"
#include "dinput/dinput.h"
#include "eengine/eaudio/eaudio.h"
#include "eengine/einput/einput.h"
#include "eengine/emovie/emovieplatform.h"
#include "gameloopfixture.h"
#include "gcgamecore/gcgame/gcbackgroundloader.h"
#include "gcgamecore/gcgame/gccinematic.h"
#include "gcgamecore/gcgame/gccinematicinstance.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcconfiguration.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcloadingscreen.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcscript/gcstringtable.h"
#include "gcgamecore/gcscript/scripttestnodes.h"
#include "nwnetwork/nwnetwork.h"
#include "platform/d3d9png.h"
#include "support/testasserts.h"
#include "win32/windows.h"
#include "win32/winframe.h"
#include "win32/wininput.h"

namespace {

constexpr int GROUP_STRINGTABLES = 12;

// A game of three maps in a "Game" pool over a scratch data root, with video up for the loops.
class GameRunTest : public GameLoopTest {
protected:
    void SetUp() override {
        GameLoopTest::SetUp();
        ProbeRuns().clear();
        m_oldRoot = cFileSystem::GetDataRoot();
        cFileSystem::SetDataRoot(m_dir.Path().c_str());
        gcConfiguration::Create(cMemPool::GetGlobal());
        gcConfig& config = *gcConfig::Get();
        config.m_nGameVideoSize = 0x8000;
        config.m_nGameAudioSeconds = 1;
        config.m_nLoadingVideoSize = 0x8000;
        config.m_nLoadingAudioSeconds = 1;
        config.m_nDynamicInstancesSize = 0x8000;
        m_pGame = static_cast<gcGame*>(cNewObject<gcGame>(&m_pool, nullptr));
        for (uint32_t i = 1; i <= 3; ++i) m_pGame->m_maps.Add(cGUID(2, i));
        m_pGame->m_firstMapGUID = m_pGame->m_maps[0];
        auto* probe = static_cast<tDoProbe*>(cNewObject<tDoProbe>(&m_pool, nullptr));
        probe->m_nTag = 'S';
        m_pGame->GetEvent(gcGame::EVENT_GAMESTARTED).GetList().Append(probe);
        StartVideo();
        // Every pass of a frame loop sees more than a tick.
        Step(0.05);
    }
    void TearDown() override {
        if (gcBackgroundLoader* loader = gcBackgroundLoader::Find()) loader->Finish();
        delete m_pGame;
        gcConfig::Unload();
        cFileSystem::SetDataRoot(m_oldRoot.c_str());
        GameLoopTest::TearDown();
    }
    // The run with the command line; the pump is over at once, so only its start runs.
    void RunWith(const char* line) {
        cCore::SetCommandLine(line);
        cCore::RequestQuit();
        EXPECT_TRUE(m_pGame->Run());
    }

    cStaticMemPool m_pool{"Game", cHostBudget(0x300000), 0};
    gcGame* m_pGame = nullptr;
    std::string m_oldRoot;
};

TEST_F(GameRunTest, TheCommandLineChoosesTheFirstMap) {
    const struct {
        const char* line;
        uint32_t map;  // second word of the map started with
        bool started;  // "OnGameStarted" raised
        bool reported;
    } cases[] = {
        {"/map 2", 3, false, false},          {"/map 7", 1, true, true},
        {"/connect", 1, true, false},         {"/map -1", 1, true, true},
        {"/map 99999999999", 1, true, false}, {"", 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ProbeRuns().clear();
        cLogCapture log;
        RunWith(c.line);
        EXPECT_EQ(m_pGame->GetNextMapRequest().mapGUID, cGUID(2, c.map));
        EXPECT_EQ(ProbeRuns().size(), c.started ? 1u : 0u);
        EXPECT_EQ(log.Contains("from command line, not part of game!"), c.reported);
        cCore::ResetQuit();
    }
}

TEST_F(GameRunTest, RegionsAndRegionSetsFromTheCommandLine) {
    cLogCapture log;
    RunWith("/region0 0000ABCD12345678 /region1 12345");
    EXPECT_EQ(m_pGame->GetNextMapRequest().aRegions[0], cGUID(0xABCD, 0x12345678));
    EXPECT_FALSE(m_pGame->GetNextMapRequest().aRegions[1].IsValid());
    EXPECT_TRUE(log.Contains("Option [region1]: [12345] is not sixteen hexadecimal digits; ignored"));
    cCore::ResetQuit();
    RunWith("/regionSet 3 /regionSetGroup 1");
    EXPECT_EQ(m_pGame->GetNextMapRequest().nRegionSet, 3);
    EXPECT_EQ(m_pGame->GetNextMapRequest().nRegionSetGroup, 1);
    EXPECT_FALSE(m_pGame->GetNextMapRequest().aRegions[0].IsValid());
}

TEST_F(GameRunTest, TheRunRemovesItsErrorCallbackAndKeepsTheConnectionCallback) {
    for (auto [event, tag] : {std::pair{gcGame::EVENT_NETWORKERROR, 'E'},
                              std::pair{gcGame::EVENT_NETWORKCONNECTIONESTABLISHED, 'C'}}) {
        auto* probe = static_cast<tDoProbe*>(cNewObject<tDoProbe>(&m_pool, nullptr));
        probe->m_nTag = tag;
        m_pGame->GetEvent(event).GetList().Append(probe);
    }
    RunWith("/map 2");
    nwNetwork::SetLastError(5);
    nwNetwork::ClearLastError();
    nwNetwork::NotifyConnectionEstablished();
    EXPECT_EQ(ProbeRuns(), std::vector<std::string>{"C"});
    gcGame::OnNetworkError();
    EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"C", "E"}));
    nwNetwork::SetConnectionCallback(nullptr);
}

// The views live for the process, so the loader's wait screen draws them while the loader thread
// builds the next map: they must not read that map until its load is over.
TEST_F(GameRunTest, TheWaitScreenDrawsTheViewsWithoutTheMapTheLoaderBuilds) {
    gcViewport::CreateAll();
    cLogCapture log;
    cCore::SetCommandLine("");
    EXPECT_FALSE(m_pGame->Run());
    EXPECT_EQ(log.Count("Failed to load map [0000000200000001]!"), 1);
}

TEST_F(GameRunTest, AFailedMapIsReportedOnceAndEndsTheRunOnlyWhenFirst) {
    cLogCapture log;
    cCore::SetCommandLine("");
    EXPECT_FALSE(m_pGame->Run());
    EXPECT_EQ(log.Count("Failed to load map [0000000200000001]!"), 1);
    // Another map is tried again on every pass, until the frame limit quits.
    eVideoPlatform::SetFrameLimit(eVideoPlatform::GetPresentCount() + 12);
    cCore::SetCommandLine("/map 1");
    EXPECT_TRUE(m_pGame->Run());
    EXPECT_EQ(log.Count("Failed to load map [0000000200000002]!"), 1);
    eVideoPlatform::SetFrameLimit(-1);
}

TEST_F(GameRunTest, CreateMapMakesTheMapInItsPoolWithTheGUID) {
    gcMap* map = m_pGame->CreateMap(cGUID(2, 2), 0);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(gcMap::Get(), map);
    EXPECT_EQ(map->GetGUID(), cGUID(2, 2));
    EXPECT_TRUE(m_pGame->GetMapPool().GetAllocator()->InRegion(map));
    EXPECT_EQ(m_pGame->LoadMap(cGUID(2, 2), 1), map);  // the current map is kept
    EXPECT_EQ(m_pGame->LoadMap(cGUID(), 1), nullptr);
    // A map without content fails and is deleted.
    EXPECT_EQ(m_pGame->LoadMap(cGUID(2, 3), 1), nullptr);
    EXPECT_EQ(gcMap::Get(), nullptr);
}

using LoaderTest = GameRunTest;

TEST_F(LoaderTest, TheLoadingScreenFollowsTheGivenTheListsOrTheDefault) {
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    m_pGame->m_defaultLoadingScreenGUID = cGUID(3, 9);
    cGUID chosen;
    EXPECT_TRUE(loader.ChooseLoadingScreen(cGUID(2, 2), cGUID(3, 5), &chosen));
    EXPECT_EQ(chosen, cGUID(3, 5));
    m_pGame->m_loadingScreens.Add(cGUID(3, 1));
    m_pGame->m_loadingScreens.Add(cGUID(3, 2));
    EXPECT_TRUE(loader.ChooseLoadingScreen(cGUID(2, 2), cGUID(), &chosen));
    EXPECT_EQ(chosen, cGUID(3, 9));  // three maps, two screens: the default
    m_pGame->m_loadingScreens.Add(cGUID(3, 3));
    EXPECT_TRUE(loader.ChooseLoadingScreen(cGUID(2, 2), cGUID(), &chosen));
    EXPECT_EQ(chosen, cGUID(3, 2));
    m_pGame->m_nGameFlags |= gcGame::GF_COMMANDLINE_CINEMATIC;
    EXPECT_FALSE(loader.ChooseLoadingScreen(cGUID(2, 2), cGUID(3, 5), &chosen));
}

TEST_F(LoaderTest, AMapLoadWithALoadingScreenRunsTwice) {
    // The screen's file exists: a failed open on the loader thread would stop the storage for good.
    auto* screen =
        static_cast<gcLoadingScreen*>(cNewObject<gcLoadingScreen>(&m_pGame->GetLoadingPool(), nullptr));
    screen->SetGUID(m_pGame->GetGUID());
    screen->SetDirty();
    ASSERT_TRUE(screen->Save());
    delete screen;
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    for (bool cinematic : {false, true}) {
        SCOPED_TRACE(cinematic);
        m_pGame->m_nGameFlags = cinematic ? gcGame::GF_COMMANDLINE_CINEMATIC : 0;
        const int runs = loader.GetRunCount();
        loader.LoadMap(cGUID(2, 1), m_pGame->GetGUID());
        EXPECT_EQ(loader.GetRunCount() - runs, cinematic ? 1 : 2);
        EXPECT_TRUE(loader.HasFailed());  // no map content yet
        EXPECT_EQ(loader.TakeMapResult(), nullptr);
        EXPECT_FALSE(loader.IsBusy());
    }
    EXPECT_EQ(cFileSystem::GetStatus(), cFileSystem::STATUS_READY);
}

TEST_F(LoaderTest, ABatchLoadsEachObjectOnceAndHandsItToEveryEntry) {
    gcMap& map = *m_pGame->CreateMap(cGUID(2, 1), 0);
    int count = 0;
    cGroup* tables = m_pGame->GetGroups(count)[GROUP_STRINGTABLES];
    auto* table = static_cast<gcStringTable*>(
        tables->CreateObject(gcStringTable::Type(), cGUID(7, 1), &m_pool, false, false));
    table->SetName("Table");
    table->SetDirty();
    ASSERT_TRUE(table->Save());
    delete table;
    gcBackgroundLoader::ObjectEntry entries[3];
    const cGUID guids[3] = {cGUID(7, 1), cGUID(7, 2), cGUID(7, 1)};
    for (int i = 0; i < 3; ++i) {
        entries[i].pType = gcStringTable::Type();
        entries[i].guid = guids[i];
    }
    cLogCapture log;
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.LoadObjects(3, entries);
    loader.WaitForFinish();
    EXPECT_TRUE(loader.HasFailed());  // the second table is missing
    const gcBackgroundLoader::ObjectEntry* results = loader.GetObjects();
    ASSERT_NE(results[0].pResult, nullptr);
    EXPECT_EQ(results[2].pResult, results[0].pResult);
    EXPECT_EQ(results[1].pResult, nullptr);
    // The batch loads into the map's own groups.
    EXPECT_EQ(map.FindObject(gcStringTable::Type(), cGUID(7, 1), false), results[0].pResult);
    EXPECT_TRUE(log.Contains("Loading [3] objects in the background."));
    EXPECT_TRUE(log.Contains("Object load of [3] objects completed in ["));
    EXPECT_EQ(cFileSystem::GetStatus(), cFileSystem::STATUS_READY);
    // The game's pool is back in plain mode once the run is seen over.
    EXPECT_EQ(m_pool.GetAllocator()->GetFlags() & MAF_THREADSAFE, 0u);
}

// A string table whose read waits until the gate opens: it holds the loader's run for the test.
class tGateTable : public gcStringTable {
public:
    static cType* Type() {
        static cType* s_pType =
            cRegisterClass<tGateTable, gcStringTable>("tGateTable", "Gate Table", TESTTYPE_LOADERGATE);
        return s_pType;
    }
    explicit tGateTable(cBase* owner = nullptr) : gcStringTable(owner) {}
    cType* GetType() const override { return Type(); }
    bool Read(cFile& file, cMemPool* pool) override {
        for (int i = 0; i < 10000 && !s_bOpen.load(); ++i) Sleep(1);
        return gcStringTable::Read(file, pool);
    }
    static inline std::atomic<bool> s_bOpen{true};
};

// A window of the main thread whose message opens the gate: the pump of a wait delivers it.
LRESULT CALLBACK GateProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) tGateTable::s_bOpen = true;
    return DefWindowProcA(window, message, wParam, lParam);
}

// A request during a run asserts, then waits for the run before it takes the slots over: the first
// run is held at the gate until that wait pumps.
TEST_F(LoaderTest, ARequestDuringARunWaitsForIt) {
    gcMap& map = *m_pGame->CreateMap(cGUID(2, 1), 0);
    int count = 0;
    cGroup* tables = m_pGame->GetGroups(count)[GROUP_STRINGTABLES];
    for (cType* type : {tGateTable::Type(), gcStringTable::Type()}) {
        const cGUID guid(7, type == gcStringTable::Type() ? 6 : 5);
        auto* table = static_cast<cObject*>(tables->CreateObject(type, guid, &m_pool, false, false));
        ASSERT_NE(table, nullptr);
        table->SetDirty();
        ASSERT_TRUE(table->Save());
        delete table;
    }
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = GateProc;
    windowClass.lpszClassName = "LoaderGate";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "LoaderGate", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    gcBackgroundLoader::ObjectEntry first, second;
    first.pType = tGateTable::Type();
    first.guid = cGUID(7, 5);
    second.pType = gcStringTable::Type();
    second.guid = cGUID(7, 6);
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    tGateTable::s_bOpen = false;
    loader.LoadObjects(1, &first);
    EXPECT_TRUE(loader.IsBusy());
    PostMessageA(window, WM_USER, 0, 0);
    EXPECT_ASSERTS(loader.LoadObjects(1, &second), "!IsRunning( )");
    EXPECT_TRUE(tGateTable::s_bOpen);
    // The first run ended before its slots were replaced; the second loads its own object (into
    // the map's groups, as batches do).
    EXPECT_NE(map.FindObject(tGateTable::Type(), cGUID(7, 5), false), nullptr);
    loader.WaitForFinish();
    EXPECT_FALSE(loader.HasFailed());
    EXPECT_EQ(loader.GetObjectCount(), 1);
    EXPECT_NE(loader.GetObjects()[0].pResult, nullptr);
    EXPECT_EQ(loader.GetObjects()[0].pResult, map.FindObject(gcStringTable::Type(), cGUID(7, 6), false));
    DestroyWindow(window);
    UnregisterClassA("LoaderGate", nullptr);
}

}  // namespace

namespace {

TEST_F(GameRunTest, AnUnknownMovieAnswersNotFound) {
    cLogCapture log;
    gcGame::MovieRequest request;
    request.pName = "NoSuchMovie";
    EXPECT_EQ(gcGame::PlayMovie(request), gcGame::MOVIE_NOTFOUND);
    EXPECT_TRUE(log.Contains("PlayMovie: Playing [NoSuchMovie] not found", LOG_WARNING));
    request.pName = "../Games/0000000100000001";
    EXPECT_EQ(gcGame::PlayMovie(request), gcGame::MOVIE_NOTFOUND);
}

// The test clip under "Movies", played to its end whether skippable or not, with COM up for the
// movie's graph; nothing of the movie is left after it.
TEST_F(GameRunTest, AMoviePlayedToItsEndAnswersEnded) {
    std::filesystem::create_directory(m_dir / "Movies");
    ASSERT_TRUE(WriteMovieClip(m_dir / "Movies/clip.wmv", WMV2_CLIP));
    ASSERT_TRUE(eMoviePlatform::InitCOM());
    for (bool skippable : {true, false}) {
        SCOPED_TRACE(skippable);
        cLogCapture log;
        gcGame::MovieRequest request;
        request.pName = "clip";
        request.bSkippable = skippable;
        EXPECT_EQ(gcGame::PlayMovie(request), gcGame::MOVIE_ENDED);
        EXPECT_TRUE(log.Contains(skippable ? "PlayMovie: Playing [clip] skippable"
                                           : "PlayMovie: Playing [clip] non-skippable"));
    }
    eMoviePlatform::ShutdownCOM();
    EXPECT_EQ(PlatComLiveObjectCount(), 0u);
}

// The player at the keyboard during a movie. Every keyboard read of the movie loop notes whether
// audio is paused; with bTap the skip key is tapped (down at one read, up at the next) from the
// first read after the movie presented a frame.
struct tMoviePlayer {
    BYTE nScanCode = 0;
    bool bTap = false;
    std::atomic<int> nFrames{0};
    int nTapReads = 0;
    int nReads = 0;
    bool bPausedAtEveryRead = true;

    static void OnFrame(void* user) { ++static_cast<tMoviePlayer*>(user)->nFrames; }
    static void OnKeyboardRead(void* user) {
        tMoviePlayer& p = *static_cast<tMoviePlayer*>(user);
        ++p.nReads;
        p.bPausedAtEveryRead = p.bPausedAtEveryRead && eAudio::IsPaused();
        if (p.bTap && p.nFrames.load() > 0) PlatSetKeyState(p.nScanCode, p.nTapReads++ % 2 == 0);
    }
};

// The skip key once the movie has shown a frame skips it, whether the request was skippable or
// not; a key already down when the movie starts is no press and the clip plays to its end. Audio
// stays paused for the whole movie and is resumed after it.
TEST_F(GameRunTest, TheSkipKeyAfterTheFirstFrameSkipsAnyMovie) {
    std::filesystem::create_directory(m_dir / "Movies");
    ASSERT_TRUE(WriteMovieClip(m_dir / "Movies/clip.wmv", WMV2_CLIP));
    ASSERT_TRUE(eMoviePlatform::InitCOM());
    PlatResetInput();
    PlatSetForegroundWindow(cCore::GetWindow());
    ASSERT_TRUE(eInput::Init());
    // The skip key (106, the second confirm key) is down with Escape, Return, pad Enter or Space.
    const BYTE skipCode = DIK_SPACE;
    struct Case {
        bool bSkippable;
        bool bTap;
        int nResult;
    };
    for (const Case& c : {Case{true, true, gcGame::MOVIE_SKIPPED}, Case{false, true, gcGame::MOVIE_SKIPPED},
                          Case{true, false, gcGame::MOVIE_ENDED}}) {
        SCOPED_TRACE(testing::Message() << "skippable " << c.bSkippable << ", tap " << c.bTap);
        cLogCapture log;
        tMoviePlayer player;
        player.nScanCode = skipCode;
        player.bTap = c.bTap;
        PlatSetKeyState(skipCode, !c.bTap);
        PlatAddFrameListener(&tMoviePlayer::OnFrame, &player);
        PlatSetKeyboardReadHook(&tMoviePlayer::OnKeyboardRead, &player);
        EXPECT_FALSE(eAudio::IsPaused());
        gcGame::MovieRequest request;
        request.pName = "clip";
        request.bSkippable = c.bSkippable;
        EXPECT_EQ(gcGame::PlayMovie(request), c.nResult);
        PlatSetKeyboardReadHook(nullptr, nullptr);
        PlatRemoveFrameListener(&tMoviePlayer::OnFrame, &player);
        PlatSetKeyState(skipCode, false);
        EXPECT_FALSE(eAudio::IsPaused());
        EXPECT_GT(player.nReads, 1);
        EXPECT_TRUE(player.bPausedAtEveryRead);
        EXPECT_EQ(player.nTapReads > 0, c.bTap);
        EXPECT_TRUE(log.Contains(c.bSkippable ? "PlayMovie: Playing [clip] skippable"
                                              : "PlayMovie: Playing [clip] non-skippable"));
    }
    eInput::Shutdown();
    PlatResetInput();
    eMoviePlatform::ShutdownCOM();
    EXPECT_EQ(PlatComLiveObjectCount(), 0u);
}

// A cinematic played alongside a movie: what each of its event scripts saw, the instance's time
// before the step that fired it (read at the pass's keyboard read, which comes first) and after.
struct tMovieCinematic {
    struct Fired {
        char tag;
        int32_t before, after;
    };
    static inline std::vector<Fired> s_fired;
    static inline int32_t s_nBefore = -1;
    static inline std::atomic<int> s_nFrames{0};

    static int32_t Now() {
        const gcCinematicInstance* instance = gcCinematicInstance::GetFirst();
        return instance ? instance->GetTime().GetTicks() : -1;
    }
    static void OnRun() { s_fired.push_back({ProbeRuns().back()[0], s_nBefore, Now()}); }
    static void OnKeyboardRead(void* user) {
        s_nBefore = Now();
        if (user && s_nFrames.load() > 0) static_cast<tMoviePlayer*>(user)->OnKeyboardRead(user);
    }
    static void OnFrame(void*) { ++s_nFrames; }
};

void Probe(cMemPool& pool, gcEvent& event, char tag) {
    auto* node = static_cast<tDoProbe*>(cNewObject<tDoProbe>(&pool, nullptr));
    node->m_nTag = tag;
    event.GetList().Append(node);
}

// A cinematic of the group with an event at each time, whose scripts are probes 'a', 'b', ... and
// whose "OnEnded" is probe 'E'.
template <size_t N>
gcCinematic* MakeMovieCinematic(gcCinematicGroup* group, const int32_t (&times)[N]) {
    cMemPool& pool = *cMemPool::GetPool(group);
    auto* cinematic = static_cast<gcCinematic*>(
        group->CreateObject(gcCinematic::Type(), cGUID(0xC1, 1), &pool, false, false));
    for (size_t i = 0; i < N; ++i) {
        auto* event = static_cast<gcCinematicEvent*>(cNewObject<gcCinematicEvent>(&pool, cinematic));
        event->SetTime(cTime(times[i]));
        Probe(pool, event->OnCinematicEvent, static_cast<char>('a' + i));
        cinematic->m_Events.Add(event);
    }
    Probe(pool, cinematic->OnEnded, 'E');
    return cinematic;
}

// The clip with sound (30 frames at 25 fps) and an ordinary cinematic alongside: each event fires
// in the movie step that crosses its time, and the instance that outlives the movie, or a skip by
// the movie's key, is ended with its ended events.
TEST_F(GameRunTest, AMovieStepsItsCinematicAndEndsItAfter) {
    std::filesystem::create_directory(m_dir / "Movies");
    ASSERT_TRUE(WriteMovieClip(m_dir / "Movies/clip.wmv", MPEG1_SOUND_CLIP));
    ASSERT_TRUE(eMoviePlatform::InitCOM());
    PlatResetInput();
    PlatSetForegroundWindow(cCore::GetWindow());
    ASSERT_TRUE(eInput::Init());
    auto* group = static_cast<gcCinematicGroup*>(cNewObject<gcCinematicGroup>(&m_pool, nullptr));
    // The last event lies far past the clip's end. The movie's steps come from its clock, which
    // the auto-stepped counter drives: every read on any thread moves it on.
    const int32_t times[] = {0, 240, 480, 3600000};
    gcCinematic* cinematic = MakeMovieCinematic(group, times);
    auto probe = [&](gcEvent& event, char tag) { Probe(m_pool, event, tag); };
    probe(m_pGame->GetEvent(gcGame::EVENT_CINEMATICSTARTED), 'S');
    probe(m_pGame->GetEvent(gcGame::EVENT_CINEMATICENDED), 'X');
    tDoProbe::s_pOnRun = &tMovieCinematic::OnRun;
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skipped" : "played to its end");
        ProbeRuns().clear();
        tMovieCinematic::s_fired.clear();
        tMovieCinematic::s_nFrames = 0;
        tMoviePlayer player;
        player.nScanCode = DIK_SPACE;
        player.bTap = true;
        player.nFrames = 1;
        PlatAddFrameListener(&tMovieCinematic::OnFrame, nullptr);
        PlatSetKeyboardReadHook(&tMovieCinematic::OnKeyboardRead, skip ? &player : nullptr);
        gcGame::MovieRequest request;
        request.pName = "clip";
        request.pCinematic = cinematic;
        const int result = gcGame::PlayMovie(request);
        PlatSetKeyboardReadHook(nullptr, nullptr);
        PlatRemoveFrameListener(&tMovieCinematic::OnFrame, nullptr);
        PlatSetKeyState(DIK_SPACE, false);
        EXPECT_EQ(result, skip ? gcGame::MOVIE_SKIPPED : gcGame::MOVIE_ENDED);
        EXPECT_EQ(gcCinematicInstance::GetFirst(), nullptr);
        std::string runs;
        for (const std::string& run : ProbeRuns()) runs += run;
        if (skip) {
            EXPECT_EQ(runs.substr(runs.size() - 2), "XE");
            EXPECT_EQ(runs.find('d'), std::string::npos);
            continue;
        }
        EXPECT_EQ(runs, "SabcXE");
        for (const tMovieCinematic::Fired& fired : tMovieCinematic::s_fired) {
            if (fired.tag < 'a' || fired.tag > 'c') continue;
            SCOPED_TRACE(fired.tag);
            const int32_t time = times[fired.tag - 'a'];
            EXPECT_LE(fired.before, time);
            EXPECT_LE(time, fired.after);
            EXPECT_LT(fired.before, fired.after);
        }
        EXPECT_GT(tMovieCinematic::s_nFrames.load(), 1);
    }
    tDoProbe::s_pOnRun = nullptr;
    delete group;
    eInput::Shutdown();
    PlatResetInput();
    eMoviePlatform::ShutdownCOM();
    EXPECT_EQ(PlatComLiveObjectCount(), 0u);
}

// Which of the clip's frames the dumped frame shows by its two halves' colours, or -1 for none.
int ClipFrameOf(const Png& png, int frames) {
    auto near = [&](UINT x, UINT y, uint32_t rgb) {
        const BYTE* p = &png.rgb[(static_cast<size_t>(y) * png.width + x) * 3];
        for (int c = 0; c < 3; ++c)
            if (std::abs(p[c] - static_cast<int>((rgb >> (16 - 8 * c)) & 0xFF)) > 8) return false;
        return true;
    };
    const UINT x = png.width / 2, top = png.height / 8, bottom = png.height * 5 / 6;
    for (int i = 0; i < frames; ++i)
        if (near(x, top, MovieClipColour(i, false)) && near(x, bottom, MovieClipColour(i, true))) return i;
    return -1;
}

// On the OpenGL backend with the frames dumped, the clip played with an ordinary cinematic
// alongside: the dump shows the clip's frames by their colours, each once and in order from the
// first to the last, and the cinematic's events fire beside them.
TEST_F(GameRunTest, AMovieWithItsCinematicShowsTheClipsFramesInOrderInTheDump) {
    StopVideo();
    PlatD3D9SetBackend("gl");
    const std::string dump = m_dir / "frames";
    PlatD3D9SetFrameDump(dump.c_str());
    StartVideo(MPEG1_SOUND_CLIP.width, MPEG1_SOUND_CLIP.height);
    std::filesystem::create_directory(m_dir / "Movies");
    ASSERT_TRUE(WriteMovieClip(m_dir / "Movies/clip.wmv", MPEG1_SOUND_CLIP));
    ASSERT_TRUE(eMoviePlatform::InitCOM());
    auto* group = static_cast<gcCinematicGroup*>(cNewObject<gcCinematicGroup>(&m_pool, nullptr));
    const int32_t times[] = {0, 240, 480};
    gcGame::MovieRequest request;
    request.pName = "clip";
    request.pCinematic = MakeMovieCinematic(group, times);
    EXPECT_EQ(gcGame::PlayMovie(request), gcGame::MOVIE_ENDED);
    PlatD3D9SetFrameDump(nullptr);
    EXPECT_FALSE(PlatD3D9FrameDumpFailed());
    std::string runs;
    for (const std::string& run : ProbeRuns()) runs += run;
    EXPECT_EQ(runs, "abcE");
    std::vector<int> shown;
    Png png;
    char name[32];
    for (int n = 1;; ++n) {
        std::snprintf(name, sizeof(name), "/frame-%06d.png", n);
        if (!ReadPng(dump + name, &png)) break;
        ASSERT_EQ(png.width, static_cast<UINT>(MPEG1_SOUND_CLIP.width));
        const int frame = ClipFrameOf(png, MPEG1_SOUND_CLIP.frames);
        if (frame >= 0) shown.push_back(frame);
    }
    // Each of the clip's frames once, in order; the movie's stop presents its last frame again.
    std::vector<int> expected;
    for (int i = 0; i < MPEG1_SOUND_CLIP.frames; ++i) expected.push_back(i);
    expected.push_back(MPEG1_SOUND_CLIP.frames - 1);
    EXPECT_EQ(shown, expected);
    delete group;
    eMoviePlatform::ShutdownCOM();
    EXPECT_EQ(PlatComLiveObjectCount(), 0u);
}

// The read error stays for the process: its own process. Without a file-error dialog the handler
// clears the screen and waits; only the quit (here the frame limit, reached by that clear) ends it.
TEST_F(GameRunTest, TheFileSystemHandlerWaitsUntilAQuitAndIsNotEnteredAgain) {
    cRunInOwnProcess([&] {
        cLogCapture log;
        cCore::SetFileSystemErrorCallback(&gcGame::HandleFileSystemError);
        cFileSystem::SetReadError();
        eVideoPlatform::SetFrameLimit(eVideoPlatform::GetPresentCount() + 2);
        cCore::PumpMessages();
        EXPECT_FALSE(cCore::PumpMessages());
        EXPECT_EQ(log.Count("gcGame: File system error [4]"), 1);
        cCore::SetFileSystemErrorCallback(nullptr);
    });
}

}  // namespace
