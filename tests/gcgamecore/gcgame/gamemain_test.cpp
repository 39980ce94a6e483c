#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ccore/ccore.h"
#include "ccore/ccoreconfig.h"
#include "ccore/cfilesystem.h"
#include "ccore/cnewobject.h"
#include "com/complat.h"
#include "common/logcapture.h"
#include "common/ownprocess.h"
#include "common/scratchdir.h"
#include "d3d9/d3d9plat.h"
#include "dinput/dinput.h"
#include "dsound/dsoundplat.h"
#include "eengine/erender/evideo_pc.h"
#include "gamefixturewriter.h"
#include "gcgamecore/gcgame/gamemain.h"
#include "gcgamecore/gcgame/gcbackgroundloader.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcplatform.h"
#include "gcgamecore/gcgame/gctimer.h"
#include "gcgamecore/gcgame/gctrigger.h"
#include "gcgamecore/gcscript/scripttestnodes.h"
#include "win32/windows.h"
#include "win32/winmem.h"
#include "win32/winmodule.h"

namespace {

std::vector<std::string>& Steps() {
    static std::vector<std::string> s_steps;
    return s_steps;
}

// A failure the trace injects as its step starts, so that nothing before the step meets it.
struct tInjection {
    std::string step;
    void (*fail)() = nullptr;
};
tInjection& Injection() {
    static tInjection s_injection;
    return s_injection;
}

void TraceStep(const char* step, bool start) {
    Steps().push_back(std::string(start ? "+" : "-") + step);
    if (Injection().fail && Steps().back() == Injection().step) Injection().fail();
}

const std::vector<std::string> START_STEPS = {
    "+cCore::Init",          "+gcConfig::Load",          "+cLanguage::Init",
    "+eVideoPlatform::Init", "+eMoviePlatform::InitCOM", "+eAudioPlatform::Init",
    "+eInput::Init",         "+eMemCardPlatform::Init",  "+nwNetwork::Init",
    "+ePhysics::Create",     "+gcGame::MainLoop"};
const std::vector<std::string> STOP_STEPS = {
    "-ePhysics::Destroy",   "-nwNetwork::Shutdown",      "-eMoviePlatform::ShutdownCOM",
    "-eInput::Shutdown",    "-eAudioPlatform::Shutdown", "-eVideoPlatform::Shutdown",
    "-cLanguage::Shutdown", "-gcConfig::Unload",         "-cCore::Shutdown",
    "-DestroyWindow"};

// A fixture game packed beside a stand-in program path in a scratch folder, which the core makes
// the data root and working directory.
class GameMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(m_previous, sizeof(m_previous)), nullptr);
        m_oldRoot = cFileSystem::GetDataRoot();
        PlatD3D9ResetHooks();
        PlatD3D9SetBackend("null");
        setenv("KG_REGISTRY_FILE", (m_dir / "registry.txt").c_str(), 1);
        // A run in a child process is on the test run's stepped clock (read as the child starts): its
        // frames follow one another at once, rather than each waiting out its tick on the real clock.
        setenv("KG_STEPPED_CLOCK", "1000000", 1);
        PlatSetModuleFileName((m_dir / "kelgrin").c_str());
        Steps().clear();
        ProbeRuns().clear();
        GameMainSetStepTrace(TraceStep);
        cCore::ResetQuit();
    }
    void TearDown() override {
        GameMainSetStepTrace(nullptr);
        PlatSetModuleFileName(nullptr);
        unsetenv("KG_REGISTRY_FILE");
        unsetenv("KG_STEPPED_CLOCK");
        PlatD3D9ResetHooks();
        cCore::ResetQuit();
        cCore::SetCommandLine(nullptr);
        eVideoPlatform::ResetState();
        cCore::SetWindow(nullptr);
        cFileSystem::SetDataRoot(m_oldRoot.c_str());
        ASSERT_EQ(chdir(m_previous), 0);
    }
    void WritePack(cGameFixture fixture = cGameFixture()) {
        std::string error;
        ASSERT_TRUE(kgGameFixture::WritePack(m_dir / "data.pak", fixture, &error)) << error;
    }
    bool Run(const char* options) {
        std::string line = options;
        HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101));
        const bool ok = GameMain(GetModuleHandleA(nullptr), line.data(), icon);
        m_window = cCore::GetWindow();
        // The next run in this process registers the window class again.
        const std::string caption =
            std::string(cConfigBase::DEFAULT_PRODUCT) + " (dtw) [" + cCore::GetBuildDate() + "] ";
        UnregisterClassA(caption.c_str(), nullptr);
        return ok;
    }

    // The fixture game with a probe tagged 'S' on "OnGameStarted".
    static cGameFixture ProbedGame() {
        cGameFixture fixture;
        fixture.fillGame = [](gcGame& game, cMemPool& pool) {
            auto* probe = static_cast<tDoProbe*>(cNewObject<tDoProbe>(&pool, nullptr));
            probe->m_nTag = 'S';
            game.GetEvent(gcGame::EVENT_GAMESTARTED).GetList().Append(probe);
        };
        return fixture;
    }

    cScratchDir m_dir;
    char m_previous[4096] = {};
    std::string m_oldRoot;
    HWND m_window = nullptr;
};

TEST_F(GameMainTest, AFullRunStartsElevenStepsThenStopsTenWithTheWindowLast) {
    WritePack();
    cLogCapture log;
    EXPECT_TRUE(Run("/frames 3"));
    std::vector<std::string> expected = START_STEPS;
    expected.insert(expected.end(), STOP_STEPS.begin(), STOP_STEPS.end());
    EXPECT_EQ(Steps(), expected);
    EXPECT_TRUE(log.Contains("Game:SetNextMapToLoad["));
    EXPECT_FALSE(IsWindow(m_window));
    EXPECT_TRUE(log.Assertions().empty());
}

// Each failing start step skips the later ones and the game loop, and the whole shutdown still runs.
TEST_F(GameMainTest, AFailedStartUpStopsEverythingAndAnswersFalse) {
    const struct {
        const char* step;
        void (*fail)();
        bool configuration;
        bool game = true;
    } cases[] = {
        {"+gcConfig::Load", [] {}, false},
        {"+eAudioPlatform::Init", [] { PlatFailNextSoundCall("DirectSoundCreate8"); }, true},
        {"+eInput::Init", [] { PlatFailNextInputCall("DirectInput8Create"); }, true},
        // The physics pool cannot be reserved.
        {"+ePhysics::Create", [] { PlatFailNextVirtualAlloc(); }, true},
        // Every start succeeds, but the game job finds no game.
        {"+gcGame::MainLoop", [] {}, true, false},
    };
    // The pack is written again only when a case wants another one than the case before.
    std::pair<int, int> written = {-1, -1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        if (written != std::pair<int, int>(c.configuration, c.game)) {
            cGameFixture fixture;
            fixture.bConfiguration = c.configuration;
            fixture.bGame = c.game;
            WritePack(fixture);
            written = {c.configuration, c.game};
        }
        auto check = [&] {
            Steps().clear();
            cLogCapture log;
            Injection() = {c.step, c.fail};
            EXPECT_FALSE(Run("/frames 3"));
            Injection() = {};
            std::vector<std::string> expected;
            for (const std::string& step : START_STEPS) {
                expected.push_back(step);
                if (step == c.step) break;
            }
            expected.insert(expected.end(), STOP_STEPS.begin(), STOP_STEPS.end());
            EXPECT_EQ(Steps(), expected);
            EXPECT_FALSE(IsWindow(m_window));
            if (!c.configuration) {
                EXPECT_TRUE(log.Contains("Failed to load configuration [dtw]!"));
            }
            if (!c.game) {
                EXPECT_TRUE(log.Contains("Failed to load game!"));
                EXPECT_EQ(gcGame::Get(), nullptr);
            }
            cCore::SetWindow(nullptr);
            eVideoPlatform::ResetState();
        };
        // The loader thread's failed open of the game leaves the read error for the process: that
        // case runs in its own (not under ThreadSanitizer, as the whole runs below).
        if (c.game) {
            check();
        } else {
#if !defined(KG_TSAN)
            cRunInOwnProcess(check);
#endif
        }
    }
}

// A device that cannot be made ends the program at once with its message and exit code 1, as a
// fatal error does: in a child process.
TEST_F(GameMainTest, AFailedDeviceEndsTheProgramWithItsMessageAndCode1) {
    WritePack();
    Injection().step = "+eVideoPlatform::Init";
    Injection().fail = [] {
        PlatD3D9FailNext("CreateDevice", D3DERR_OUTOFVIDEOMEMORY);
        PlatD3D9FailNext("CreateDevice", D3DERR_NOTAVAILABLE);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT((Run("/frames 3"), _exit(0)), ::testing::ExitedWithCode(1),
                "Direct3D device creation failed! HWERR = Out of video memory, SWERR = Not Available");
    Injection() = {};
}

// One whole run in its own process: the fixture game with a probe on "OnGameStarted".
TEST_F(GameMainTest, AWholeRunPlaysTheGameAndLeavesNothing) {
    WritePack(ProbedGame());
    auto body = [&] {
        cLogCapture log;
        EXPECT_TRUE(Run("/frames 40"));
        EXPECT_EQ(ProbeRuns(), std::vector<std::string>{"S"});
        const auto& lines = log.Lines();
        size_t command = lines.size(), request = lines.size();
        for (size_t i = 0; i < lines.size(); ++i) {
            if (command == lines.size() &&
                lines[i].text.find("Command line: /frames 40") != std::string::npos)
                command = i;
            if (request == lines.size() && lines[i].text.find("Game:SetNextMapToLoad[") != std::string::npos)
                request = i;
            EXPECT_NE(lines[i].level, LOG_ERROR) << lines[i].text;
        }
        EXPECT_LT(command, request);
        EXPECT_LT(request, lines.size());
        EXPECT_TRUE(log.Assertions().empty());
        // The 40th present ends the run. The map-less passes present their own two-frame clears, so
        // when the 40th is the first of a pair (how many frames the load took decides which), the
        // pair's second still comes; no frame loop is left to clear the screen once more.
        EXPECT_GE(eVideoPlatform::GetPresentCount(), 40);
        EXPECT_LE(eVideoPlatform::GetPresentCount(), 41);
        EXPECT_EQ(Steps().back(), "-DestroyWindow");
        EXPECT_EQ(PlatD3D9LiveObjectCount(), 0u);
        EXPECT_EQ(PlatComLiveObjectCount(), 0u);
        EXPECT_EQ(PlatGetLiveSoundBuffers(), 0u);
        EXPECT_FALSE(gcBackgroundLoader::Find() && gcBackgroundLoader::Find()->IsBusy());
    };
    cRunInOwnProcess(body);
}

// One whole run of a game whose first map is the fixture map, in its own process: the game and
// map events come in order, the frame limit ends the map, and nothing is left.
TEST_F(GameMainTest, AWholeRunPlaysTheFirstMapAndEndsIt) {
    cGameFixture fixture = ProbedGame();
    fixture.nMaps = 1;
    fixture.bNoFirstMap = false;
    fixture.bWriteMaps = true;
    const auto fillGame = fixture.fillGame;
    fixture.fillGame = [fillGame](gcGame& game, cMemPool& pool) {
        fillGame(game, pool);
        auto* param = static_cast<tDoParamProbe*>(cNewObject<tDoParamProbe>(&pool, nullptr));
        game.GetEvent(gcGame::EVENT_MAPSTARTED).GetList().Append(param);
        auto* ended = static_cast<tDoProbe*>(cNewObject<tDoProbe>(&pool, nullptr));
        ended->m_nTag = 'O';
        game.GetEvent(gcGame::EVENT_MAPENDED).GetList().Append(ended);
    };
    fixture.fillMap = [](gcMap& map, cMemPool& pool) {
        for (auto [event, tag] :
             {std::pair{gcMap::EVENT_MAPSTARTED, 'M'}, std::pair{gcMap::EVENT_MAPENDED, 'E'}}) {
            auto* probe = static_cast<tDoProbe*>(cNewObject<tDoProbe>(&pool, nullptr));
            probe->m_nTag = tag;
            map.GetEvent(event).GetList().Append(probe);
        }
        // The map's stored timer, made short, ends the run when it first completes.
        auto* timer = static_cast<gcTimer*>(map.FindOwnGroup(gcTimer::Type())->GetFirst());
        timer->SetDuration(cTime(60));
        auto* completed = static_cast<tDoProbe*>(cNewObject<tDoProbe>(&pool, nullptr));
        completed->m_nTag = 'C';
        timer->OnCompleted.GetList().Append(completed);
    };
    WritePack(fixture);
    cRunInOwnProcess([&] {
        // The frames at the map's start and at the timer's completion, and whether the stored
        // trigger is on then.
        static int s_completedAt = -1, s_startedAt = -1;
        static bool s_triggerActive = false;
        tDoProbe::s_pOnRun = [] {
            if (ProbeRuns().back() == "M") s_startedAt = eVideoPlatform::GetPresentCount();
            if (ProbeRuns().back() != "C") return;
            s_completedAt = eVideoPlatform::GetPresentCount();
            auto* trigger =
                static_cast<gcTrigger*>(gcMap::Get()->FindOwnGroup(gcTrigger::Type())->GetFirst());
            s_triggerActive = trigger && trigger->IsActive() &&
                              std::string(trigger->GetName()) == kgGameFixture::MAP_TRIGGER_NAME;
            gcConsoleOp(0, 0.0f);
        };
        // The limit is far off: how many frames the map's load takes depends on the machine's load,
        // and only the quit may end the run.
        constexpr int FRAME_LIMIT = 600;
        cLogCapture log;
        EXPECT_TRUE(Run(("/frames " + std::to_string(FRAME_LIMIT)).c_str()));
        tDoProbe::s_pOnRun = nullptr;
        EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"S", "P0", "M", "C", "E", "O"}));
        // The quit, not the frame limit, ended the run.
        EXPECT_GE(s_completedAt, s_startedAt);
        EXPECT_GE(s_startedAt, 0);
        EXPECT_LT(eVideoPlatform::GetPresentCount(), FRAME_LIMIT);
        EXPECT_TRUE(s_triggerActive);
        EXPECT_TRUE(log.Contains("Loading Map: [Map1]"));
        for (const auto& line : log.Lines()) EXPECT_NE(line.level, LOG_ERROR) << line.text;
        EXPECT_TRUE(log.Assertions().empty());
        EXPECT_EQ(Steps().back(), "-DestroyWindow");
        EXPECT_EQ(PlatD3D9LiveObjectCount(), 0u);
        EXPECT_EQ(PlatComLiveObjectCount(), 0u);
        EXPECT_EQ(PlatGetLiveSoundBuffers(), 0u);
    });
}

// A whole run that starts on the command line's cinematic, in its own process: the fixture game
// with its cinematics, its first map started without the map's start event, and the windowed
// package requested, loaded into slot 1 and played; the end of its cinematic quits.
TEST_F(GameMainTest, ACommandLineCinematicLoadsAndPlaysItsPackage) {
    cGameFixture fixture = ProbedGame();
    fixture.nMaps = 1;
    fixture.bNoFirstMap = false;
    fixture.bWriteMaps = true;
    fixture.bCinematics = true;
    const auto fillGame = fixture.fillGame;
    fixture.fillGame = [fillGame](gcGame& game, cMemPool& pool) {
        fillGame(game, pool);
        auto* ended = static_cast<tDoProbe*>(cNewObject<tDoProbe>(&pool, nullptr));
        ended->m_nTag = 'C';
        game.GetEvent(gcGame::EVENT_STREAMEDCINEMATICENDED).GetList().Append(ended);
    };
    fixture.fillMap = [](gcMap& map, cMemPool& pool) {
        auto* started = static_cast<tDoProbe*>(cNewObject<tDoProbe>(&pool, nullptr));
        started->m_nTag = 'M';
        map.GetEvent(gcMap::EVENT_MAPSTARTED).GetList().Append(started);
    };
    WritePack(fixture);
    cRunInOwnProcess([&] {
        tDoProbe::s_pOnRun = [] {
            if (ProbeRuns().back() == "C") gcConsoleOp(0, 0.0f);
        };
        // Far off, as for the first map: only the quit may end the run.
        constexpr int FRAME_LIMIT = 600;
        cLogCapture log;
        EXPECT_TRUE(Run(("/frames " + std::to_string(FRAME_LIMIT) + " /cinematic 000000C000000001").c_str()));
        tDoProbe::s_pOnRun = nullptr;
        EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"S", "C"}));
        EXPECT_LT(eVideoPlatform::GetPresentCount(), FRAME_LIMIT);
        const char* const order[] = {"Streamed Cinematic now loading into slot [1]....",
                                     "Loading StreamedCinematic: [000000C000000001.cin]",
                                     "Cinematic [Windowed] loaded in [",
                                     "Played streamed cinematic [Windowed] on buffer [0]"};
        size_t next = 0;
        for (const auto& line : log.Lines()) {
            if (next < std::size(order) && line.text.find(order[next]) != std::string::npos) ++next;
            EXPECT_NE(line.level, LOG_ERROR) << line.text;
        }
        EXPECT_EQ(next, std::size(order));
        EXPECT_TRUE(log.Assertions().empty());
        EXPECT_EQ(PlatD3D9LiveObjectCount(), 0u);
        EXPECT_EQ(PlatGetLiveSoundBuffers(), 0u);
    });
}

// The restart console operation ends the first game's run: the game loop makes a second game, whose
// start runs the script again, and the core says it was restarted. One run in its own process.
TEST_F(GameMainTest, ARestartRequestRunsASecondGame) {
    WritePack(ProbedGame());
    cRunInOwnProcess([&] {
        // Each game's start: the first asks for the restart, the second sees that it was one.
        static std::vector<bool> s_restarted;
        tDoProbe::s_pOnRun = [] {
            s_restarted.push_back(cCore::WasRestarted());
            if (ProbeRuns().size() == 1) gcConsoleOp(18, 0.0f);
        };
        EXPECT_TRUE(Run("/frames 20"));
        tDoProbe::s_pOnRun = nullptr;
        EXPECT_EQ(ProbeRuns(), (std::vector<std::string>{"S", "S"}));
        EXPECT_EQ(s_restarted, (std::vector<bool>{false, true}));
        EXPECT_EQ(std::count(Steps().begin(), Steps().end(), "+gcGame::MainLoop"), 1);
        EXPECT_EQ(Steps().back(), "-DestroyWindow");
    });
}

}  // namespace
