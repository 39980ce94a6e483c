// The fixture game's cinematics as the content writer leaves them, and the map's packages played
// over them: the skip, a chain of three, a full-screen one through the map's own run and one
// beside a movie. A map of the fixture run frame by frame (or by its own loop) with video up and
// the keyboard read.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ccore/cfilesystem.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cprofiler.h"
#include "ccore/cstaticmempool.h"
#include "common/movieclip.h"
#include "common/ownprocess.h"
#include "dinput/dinput.h"
#include "eengine/eaudio/eaudio.h"
#include "eengine/einput/einput.h"
#include "eengine/einput/einputkeyboard.h"
#include "eengine/emovie/emovieplatform.h"
#include "gamefixturewriter.h"
#include "gameloopfixture.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcgame/gcbackgroundloader.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcgame/gccinematic.h"
#include "gcgamecore/gcgame/gccinematicinstance.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcconfiguration.h"
#include "gcgamecore/gcgame/gcexternalcinematic.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcplatform.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gcrunframeloop.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcgame/gcstreamedcinematicconfig.h"
#include "gcgamecore/gcgame/gcstreamedcinematicconfiggroup.h"
#include "gcgamecore/gcgame/gctimer.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcgame/gcvoiceover.h"
#include "gcgamecore/gcscript/gcstringtable.h"
#include "gcgamecore/gcscript/scripttestnodes.h"
#include "mmath/mvector3.h"
#include "win32/windows.h"
#include "win32/winframe.h"
#include "win32/wininput.h"

namespace {

const cGUID MAP(kgGameFixture::MAP_GUID_FIRST, 1);
const cGUID WINDOWED(kgGameFixture::CINEMATIC_GUID_FIRST, kgGameFixture::CINEMATIC_WINDOWED);
const cGUID FULLSCREEN(kgGameFixture::CINEMATIC_GUID_FIRST, kgGameFixture::CINEMATIC_FULLSCREEN);
const cGUID EXTERNAL(kgGameFixture::CINEMATIC_GUID_FIRST, kgGameFixture::CINEMATIC_EXTERNAL);
const cGUID FOLLOWER(kgGameFixture::CINEMATIC_GUID_FIRST, kgGameFixture::CINEMATIC_FOLLOWER);

// The fixture's content with its cinematics in a scratch folder that is the data root, a game
// with video, viewports and the keyboard up, and the fixture's map read from its file.
class FixtureCinematicTest : public GameLoopTest {
protected:
    void SetUp() override {
        GameLoopTest::SetUp();
        cGameFixture fixture;
        fixture.nMaps = 1;
        fixture.bNoFirstMap = false;
        fixture.bWriteMaps = true;
        fixture.bCinematics = true;
        std::string error;
        ASSERT_TRUE(kgGameFixture::WriteFolder(m_dir.Path(), fixture, &error)) << error;
        ProbeRuns().clear();
        gcStreamedCinematic::ResetSlots();
        m_oldRoot = cFileSystem::GetDataRoot();
        cFileSystem::SetDataRoot(m_dir.Path().c_str());
        gcConfiguration::Create(cMemPool::GetGlobal());
        gcConfig& config = *gcConfig::Get();
        config.m_nGameVideoSize = 0x8000;
        config.m_nGameAudioSeconds = 1;
        config.m_nLoadingPoolSize = 0x40000;
        config.m_nLoadingVideoSize = 0x8000;
        config.m_nLoadingAudioSeconds = 1;
        config.m_nDynamicInstancesSize = 0x8000;
        m_pGame = static_cast<gcGame*>(cNewObject<gcGame>(&m_pool, nullptr));
        StartVideo();
        gcViewport::CreateAll();
        gcViewport::ResetAll();
        PlatResetInput();
        PlatSetForegroundWindow(cCore::GetWindow());
        ASSERT_TRUE(m_bInput = eInput::Init());
        m_fOldVolume = eAudio::GetMasterVolume();
        Step(0.01);
        m_pMap = m_pGame->CreateMap(MAP, 0);
        ASSERT_NE(m_pMap, nullptr);
        ASSERT_TRUE(static_cast<cObject*>(m_pMap)->Load());
    }
    void TearDown() override {
        PlatSetKeyState(DIK_SPACE, false);
        if (gcBackgroundLoader* loader = gcBackgroundLoader::Find()) loader->Finish();
        while (gcCinematicInstance* instance = gcCinematicInstance::GetFirst()) delete instance;
        gcMap::DeleteCurrent();
        for (int slot = 0; slot < gcStreamedCinematic::NUM_SLOTS; ++slot)
            EXPECT_EQ(gcStreamedCinematic::GetSlot(slot), nullptr);
        gcViewport::ResetAll();
        if (m_bInput) eInput::Shutdown();
        PlatResetInput();
        eAudio::SetMasterVolume(m_fOldVolume);
        delete m_pGame;
        gcConfig::Unload();
        tDoProbe::s_pOnRun = nullptr;
        cFileSystem::SetDataRoot(m_oldRoot.c_str());
        GameLoopTest::TearDown();
    }
    // Runs the map's frames (the loading step among them) until the package plays.
    bool UpdateUntilPlaying(const cGUID& guid) {
        gcStreamedCinematic::Play(m_pMap, guid);
        for (int frame = 0; frame < 200; ++frame) {
            m_pMap->Update(cTime::GetFrameStep());
            if (gcBackgroundLoader::Get().IsBusy()) gcBackgroundLoader::Get().WaitForRun();
            gcStreamedCinematic* current = gcStreamedCinematic::GetCurrent();
            if (current && current->GetGUID() == guid && current->GetCurrentInstance()) return true;
        }
        return false;
    }

    cStaticMemPool m_pool{"Game", cHostBudget(0x300000), 0};
    gcGame* m_pGame = nullptr;
    gcMap* m_pMap = nullptr;
    std::string m_oldRoot;
    float m_fOldVolume = 1.0f;
    bool m_bInput = false;
};

// The map holds its ordinary cinematic and names the three packages; the game's external cinematic
// has its own file; each package reads with its table, voice-over and kind.
TEST_F(FixtureCinematicTest, TheWriterLeavesEveryCinematicReadable) {
    auto* intro = static_cast<gcCinematic*>(m_pMap->FindOwnGroup(gcCinematic::Type())->GetFirst());
    ASSERT_NE(intro, nullptr);
    EXPECT_STREQ(intro->GetName(), kgGameFixture::MAP_CINEMATIC_NAME);
    ASSERT_EQ(intro->GetNumEvents(), 2);
    EXPECT_EQ(intro->GetEvent(1)->GetTime().GetTicks(), 300);
    EXPECT_STREQ(intro->GetEvent(0)->GetLabel(), "Begin");

    for (const cGUID& guid : {WINDOWED, FULLSCREEN, FOLLOWER}) {
        const gcStreamedCinematicConfig* config = m_pMap->FindStreamedCinematicConfig(guid);
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->m_bFullscreen, guid == FULLSCREEN);
        EXPECT_EQ(config->m_bDoubleBuffered, guid != FULLSCREEN);
    }

    auto* external = static_cast<gcExternalCinematic*>(cNewObject<gcExternalCinematic>(&m_pool, nullptr));
    external->SetGUID(EXTERNAL);
    ASSERT_TRUE(external->Load());
    EXPECT_STREQ(external->GetName(), "Outro");
    EXPECT_EQ(external->GetCinematic().GetNumEvents(), 2);
    delete external;

    for (const cGUID& guid : {WINDOWED, FULLSCREEN, FOLLOWER}) {
        SCOPED_TRACE(guid.GetSecond());
        ASSERT_TRUE(UpdateUntilPlaying(guid));
        gcStreamedCinematic* package = gcStreamedCinematic::GetCurrent();
        const gcCinematic& cinematic = package->GetCinematic();
        EXPECT_EQ(cinematic.m_bSkippable, guid == WINDOWED);
        EXPECT_EQ(cinematic.m_bCancelable, guid == FULLSCREEN);
        ASSERT_EQ(cinematic.GetNumEvents(), 2);
        EXPECT_EQ(cinematic.GetEvent(1)->GetTime().GetTicks(), guid == FOLLOWER
                                                                   ? kgGameFixture::CINEMATIC_FOLLOWER_TICKS
                                                                   : kgGameFixture::CINEMATIC_PACKAGE_TICKS);
        const gcVoiceOver* voice = cinematic.GetEvent(0)->m_hVoiceOver.Get();
        ASSERT_NE(voice, nullptr);
        EXPECT_TRUE(cinematic.GetEvent(0)->m_bPlainSound);
        EXPECT_FLOAT_EQ(voice->GetLengthSeconds(1.0f), 1.5f);
        EXPECT_EQ(voice->GetSampleRate(), kgGameFixture::CINEMATIC_VOICE_RATE);
        EXPECT_NE(voice->m_Text.GetOwner(), nullptr);
        EXPECT_NE(voice->m_SecondText.GetOwner(), nullptr);
        EXPECT_EQ(package->GetGroup(gcStreamedCinematic::GROUP_STRINGTABLES)->GetFirst(),
                  voice->m_Text.GetOwner());
        EXPECT_EQ(package->GetGroup(gcStreamedCinematic::GROUP_ENTITIES)->GetFirst(), nullptr);
        // Ended by hand; the next loading step deletes the package.
        package->GetCurrentInstance()->End(true);
        m_pMap->Update(cTime::GetFrameStep());
    }
}

#if !defined(KG_FINAL)
// The profiler's readout line names the playing package with its instance's frame and seconds.
TEST_F(FixtureCinematicTest, TheReadoutNamesThePlayingPackageWithItsFrameAndSeconds) {
    ASSERT_TRUE(UpdateUntilPlaying(WINDOWED));
    for (int frame = 0; frame < 10; ++frame) m_pMap->Update(cTime::GetFrameStep());
    const gcCinematicInstance* instance = gcStreamedCinematic::GetCurrent()->GetCurrentInstance();
    char expected[cProfiler::TEXT_SIZE];
    std::snprintf(expected, sizeof(expected), "Cinematic: [Windowed] frame [%i] (%.2fs)",
                  instance->GetTime().GetTicks() / cTime::GetFrameStep().GetTicks(),
                  static_cast<double>(instance->GetTime().GetSeconds()));
    EXPECT_GT(instance->GetTime().GetTicks(), 0);
    EXPECT_STREQ(gcStreamedCinematic::GetReadoutLine().GetText(), expected);
}
#endif

// Key 105 (here Space) during a skippable full-screen package runs the map's frames to its end
// with the master volume at 0, drawing the skip screen at most once a second; the volume comes
// back and the next frame is not drawn. During the package that may not be skipped, the key
// changes nothing.
TEST_F(FixtureCinematicTest, TheSkipKeyRunsASkippablePackageToItsEnd) {
    eAudio::SetMasterVolume(0.75f);
    static float s_fVolumeAtEnd;
    s_fVolumeAtEnd = -1.0f;
    auto* ended = static_cast<tDoProbe*>(cNewObject<tDoProbe>(&m_pool, nullptr));
    ended->m_nTag = 'E';
    m_pGame->GetEvent(gcGame::EVENT_STREAMEDCINEMATICENDED).GetList().Append(ended);
    tDoProbe::s_pOnRun = [] { s_fVolumeAtEnd = eAudio::GetMasterVolume(); };

    ASSERT_TRUE(UpdateUntilPlaying(FULLSCREEN));
    gcCinematicInstance* instance = gcStreamedCinematic::GetCurrent()->GetCurrentInstance();
    const int time = instance->GetTime().GetTicks();
    PlatSetKeyState(DIK_SPACE, true);
    eInput::Update(cTime(0), true, true);
    int presents = eVideoPlatform::GetPresentCount();
    m_pMap->CheckCinematicSkip();
    EXPECT_EQ(eVideoPlatform::GetPresentCount(), presents);
    EXPECT_EQ(instance->GetTime().GetTicks(), time);
    EXPECT_FALSE(m_pMap->HasMapFlags(gcMap::MF_SKIPDRAW));
    EXPECT_TRUE(ProbeRuns().empty());
    gcStreamedCinematic::Cancel(m_pMap);
    m_pMap->Update(cTime::GetFrameStep());
    ProbeRuns().clear();
    PlatSetKeyState(DIK_SPACE, false);
    eInput::Update(cTime(0), true, true);

    // The skip holds only while a full-screen package plays: the skippable package is played full
    // screen here.
    m_pMap->FindStreamedCinematicConfig(WINDOWED)->m_bFullscreen = true;
    ASSERT_TRUE(UpdateUntilPlaying(WINDOWED));
    PlatSetKeyState(DIK_SPACE, true);
    eInput::Update(cTime(0), true, true);
    // Each read of the counter moves it on 50 ms: the skip's 60 frames take seconds.
    Step(0.05);
    presents = eVideoPlatform::GetPresentCount();
    const int64_t before = gcFrameLoop::ReadCounter();
    m_pMap->CheckCinematicSkip();
    const int64_t seconds = (gcFrameLoop::ReadCounter() - before) / cCore::SecondsToTicks(1.0);
    EXPECT_EQ(ProbeRuns(), std::vector<std::string>{"E"});
    EXPECT_EQ(s_fVolumeAtEnd, 0.0f);
    EXPECT_FLOAT_EQ(eAudio::GetMasterVolume(), 0.75f);
    EXPECT_FALSE(m_pMap->IsStreamedCinematicActive());
    // The skip screen twice when the skip begins (both buffers), then at most once a second; the
    // two cleared frames of the fresh start after it.
    const int skipScreens = eVideoPlatform::GetPresentCount() - presents - 2;
    EXPECT_GE(seconds, 2);
    EXPECT_GE(skipScreens, 3);
    EXPECT_LE(skipScreens, 2 + seconds);
    EXPECT_TRUE(m_pMap->HasMapFlags(gcMap::MF_SKIPDRAW));
    PlatSetKeyState(DIK_SPACE, false);
}

// A script of the map's cinematic pushes a look-from-point state on viewport 0's camera: over the
// map's frames the camera's pose closes on the point through the blend and reaches it while the
// cinematic still plays.
TEST_F(FixtureCinematicTest, AnEventsCameraPushBlendsToThePointWhileTheCinematicPlays) {
    auto* intro = static_cast<gcCinematic*>(m_pMap->FindOwnGroup(gcCinematic::Type())->GetFirst());
    ASSERT_NE(intro, nullptr);
    // The time line goes on well past the blend's 600 ticks.
    auto* last = static_cast<gcCinematicEvent*>(cNewObject<gcCinematicEvent>(&m_pool, intro));
    last->SetTime(cTime(3000));
    intro->m_Events.Add(last);
    auto* push = static_cast<tDoProbe*>(cNewObject<tDoProbe>(&m_pool, nullptr));
    push->m_nTag = 'P';
    intro->GetEvent(0)->OnCinematicEvent.GetList().Append(push);
    static const mVector3 s_point(12.0f, 3.0f, -8.0f);
    tDoProbe::s_pOnRun = [] {
        if (ProbeRuns().back() == "P")
            gcViewport::Get(0)->GetCamera()->LookFromPoint(cTime(600), s_point, mVector3(0.0f, 0.5f, 0.0f));
    };
    gcCamera* camera = gcViewport::Get(0)->GetCamera();
    m_pMap->Update(cTime::GetFrameStep());
    const mVector3 start = camera->GetPosition();
    ASSERT_GT(mVector3::Distance(start, s_point), 1.0f);
    gcCinematicInstance* instance = gcStreamedCinematic::Spawn(intro, nullptr, 0.0f, true);
    ASSERT_NE(instance, nullptr);
    float distance = mVector3::Distance(start, s_point);
    bool closer = false;
    // The pushed state's blend of 600 ticks, after the lead its clock starts with, in frames of 20.
    for (int frame = 0; frame < 100; ++frame) {
        m_pMap->Update(cTime::GetFrameStep());
        const float now = mVector3::Distance(camera->GetPosition(), s_point);
        EXPECT_LE(now, distance + 1e-4f) << frame;
        closer = closer || (now < distance - 1e-3f && now > 1e-3f);
        distance = now;
    }
    EXPECT_EQ(ProbeRuns().front(), "P");
    EXPECT_TRUE(closer);
    EXPECT_LT(distance, 1e-3f);
    EXPECT_EQ(gcCinematicInstance::GetFirst(), instance);
    EXPECT_LT(instance->GetTime().GetTicks(), 3000);
}

// What the map's run shows at each present: the playing package's instance time (-1 without
// one), the keyboard's idle time and player 0's play time.
struct tRunFrame {
    int32_t nInstance, nIdle, nPlayTime;
};
std::vector<tRunFrame> s_runFrames;
void RecordRunFrame(void*) {
    const gcStreamedCinematic* current = gcStreamedCinematic::GetCurrent();
    const gcCinematicInstance* instance = current ? current->GetCurrentInstance() : nullptr;
    s_runFrames.push_back({instance ? instance->GetTime().GetTicks() : -1,
                           eInputKeyboard::GetIdleTime().GetTicks(),
                           gcPlayer::Get(0)->GetPlayTime().GetTicks()});
}

UINT Scenes() {
    eVideoPlatform::Lock(true);
    const UINT scenes = PlatD3D9CountCalls(eVideoPlatform::GetDevice(), "BeginScene");
    eVideoPlatform::Lock(false);
    return scenes;
}

// The map's own run on the auto-stepped counter, with player 0 in its entity: at the map clock's
// first second the full-screen package (2 s) is asked for. It plays while the map updates, draws
// and presents on every tick; the play time stands still while it is current and goes on after,
// and the input's idle times, held while it plays, are cleared at its end. The clock's second
// completion after the end quits.
TEST_F(FixtureCinematicTest, AFullScreenPackagePlaysThroughTheMapsOwnRun) {
    gcEntity hero;
    hero.SetGUID(cGUID(0xE7, 1));
    ASSERT_TRUE(cManager::Add(&hero));
    static gcEntity* s_pHero;
    s_pHero = &hero;
    static int s_nClocks, s_nEndedAt, s_nStartedAt, s_nClocksAfter;
    static int32_t s_nIdleAtEnd;
    static UINT s_nScenesAtStart, s_nScenesAtEnd;
    s_nClocks = s_nClocksAfter = 0;
    s_nEndedAt = s_nStartedAt = s_nIdleAtEnd = -1;
    auto* clock = static_cast<gcTimer*>(m_pMap->FindOwnGroup(gcTimer::Type())->GetFirst());
    ASSERT_NE(clock, nullptr);
    for (auto [event, tag] : {std::pair{&clock->OnCompleted, 'T'},
                              std::pair{&m_pGame->GetEvent(gcGame::EVENT_STREAMEDCINEMATICSTARTED), 'S'},
                              std::pair{&m_pGame->GetEvent(gcGame::EVENT_STREAMEDCINEMATICENDED), 'E'}}) {
        auto* probe = static_cast<tDoProbe*>(cNewObject<tDoProbe>(&m_pool, nullptr));
        probe->m_nTag = tag;
        event->GetList().Append(probe);
    }
    tDoProbe::s_pOnRun = [] {
        const char tag = ProbeRuns().back()[0];
        const int presents = static_cast<int>(s_runFrames.size());
        if (tag == 'S') {
            s_nStartedAt = presents;
            s_nScenesAtStart = Scenes();
        } else if (tag == 'E') {
            s_nEndedAt = presents;
            s_nScenesAtEnd = Scenes();
            s_nIdleAtEnd = eInputKeyboard::GetIdleTime().GetTicks();
        } else if (++s_nClocks == 1) {
            gcPlayer::Get(0)->SetEntity(s_pHero);
            gcStreamedCinematic::Play(gcMap::Get(), FULLSCREEN);
        } else if (s_nEndedAt >= 0 && ++s_nClocksAfter == 2) {
            gcConsoleOp(0, 0.0f);
        }
    };
    s_runFrames.clear();
    PlatAddFrameListener(&RecordRunFrame, nullptr);
    eVideoPlatform::SetFrameLimit(eVideoPlatform::GetPresentCount() + 3000);
    m_pMap->Run();
    eVideoPlatform::SetFrameLimit(-1);
    PlatRemoveFrameListener(&RecordRunFrame, nullptr);
    tDoProbe::s_pOnRun = nullptr;
    gcPlayer::Get(0)->SetEntity(nullptr);
    cCore::ResetQuit();

    EXPECT_EQ(s_nClocksAfter, 2);
    ASSERT_GT(s_nStartedAt, 0);
    ASSERT_GT(s_nEndedAt, s_nStartedAt);
    // Every present of the package's play came after an update that stepped it, and after the
    // map drew its frame.
    int32_t last = -1;
    for (int i = s_nStartedAt; i < s_nEndedAt; ++i) {
        EXPECT_GT(s_runFrames[i].nInstance, last) << i;
        last = s_runFrames[i].nInstance;
    }
    EXPECT_LE(last, kgGameFixture::CINEMATIC_PACKAGE_TICKS);
    EXPECT_GE(last + 60, kgGameFixture::CINEMATIC_PACKAGE_TICKS);
    EXPECT_EQ(s_nScenesAtEnd - s_nScenesAtStart, static_cast<UINT>(s_nEndedAt - s_nStartedAt));
    // The play time: counted before the package, still while it plays, counted again after.
    const tRunFrame& started = s_runFrames[s_nStartedAt];
    EXPECT_GT(started.nPlayTime, 0);
    EXPECT_EQ(s_runFrames[s_nEndedAt - 1].nPlayTime, started.nPlayTime);
    EXPECT_GT(s_runFrames.back().nPlayTime, started.nPlayTime);
    // Idle since the run began, held while the package played; cleared at its end.
    EXPECT_GE(s_nIdleAtEnd, kgGameFixture::MAP_TIMER_TICKS / 2);
    EXPECT_EQ(s_runFrames[s_nEndedAt - 1].nIdle, s_nIdleAtEnd);
    EXPECT_LT(s_runFrames[s_nEndedAt].nIdle, 100);
    EXPECT_FALSE(m_pMap->IsStreamedCinematicActive());
}

// A movie played with the current package's cinematic (-1) while the windowed package plays: a
// second instance of the package's cinematic runs beside the movie and is ended after it, while
// the package's own instance plays on. The package is deleted only once that one has ended.
TEST_F(FixtureCinematicTest, AMovieWithTheCurrentPackagesCinematicLeavesThePackageToItsInstance) {
    std::filesystem::create_directory(m_dir / "Movies");
    ASSERT_TRUE(WriteMovieClip(m_dir / "Movies/clip.wmv", MPEG1_SOUND_CLIP));
    ASSERT_TRUE(eMoviePlatform::InitCOM());
    ASSERT_TRUE(UpdateUntilPlaying(WINDOWED));
    gcStreamedCinematic* package = gcStreamedCinematic::GetCurrent();
    gcCinematicInstance* own = package->GetCurrentInstance();
    gcCinematic& cinematic = package->GetCinematic();
    // The first event's script counts the instances of the package's cinematic as it runs.
    static int s_nInstances;
    static gcCinematic* s_pCinematic;
    s_nInstances = 0;
    s_pCinematic = &cinematic;
    auto* probe = static_cast<tDoProbe*>(cNewObject<tDoProbe>(&m_pool, nullptr));
    probe->m_nTag = 'L';
    cinematic.GetEvent(0)->OnCinematicEvent.GetList().Append(probe);
    tDoProbe::s_pOnRun = [] {
        for (gcCinematicInstance* i = gcCinematicInstance::GetFirst(); i; i = i->GetNext())
            s_nInstances += i->GetCinematic() == s_pCinematic;
    };
    const int32_t time = own->GetTime().GetTicks();
    gcGame::MovieRequest request;
    request.pName = "clip";
    request.pCinematic = gcGame::CURRENT_CINEMATIC;
    request.afSpawnValues[0] = 0.5f;
    EXPECT_EQ(gcGame::PlayMovie(request), gcGame::MOVIE_ENDED);
    tDoProbe::s_pOnRun = nullptr;
    EXPECT_EQ(ProbeRuns(), std::vector<std::string>{"L"});
    EXPECT_EQ(s_nInstances, 2);
    // The movie's instance is gone; the package's own one is as it was, and still registered.
    EXPECT_EQ(gcCinematicInstance::GetFirst(), own);
    EXPECT_EQ(own->GetNext(), nullptr);
    EXPECT_EQ(own->GetTime().GetTicks(), time);
    EXPECT_EQ(package->GetCurrentInstance(), own);
    EXPECT_FALSE(package->NeedsDelete());
    for (int frame = 0; frame < 5; ++frame) m_pMap->Update(cTime::GetFrameStep());
    EXPECT_EQ(gcStreamedCinematic::GetCurrent(), package);
    own->End(true);
    EXPECT_TRUE(package->NeedsDelete());
    m_pMap->Update(cTime::GetFrameStep());
    EXPECT_EQ(gcStreamedCinematic::GetCurrent(), nullptr);
    eMoviePlatform::ShutdownCOM();
}

// A chain of the three packages over the map's frames: the follower, double buffered and windowed
// as the first, loads into the other slot while the first plays and takes over from it; the
// full-screen one, queued behind the follower, is not of its kind and waits for its end. The first
// raises no ending or ended events, the follower starts chained; the last starts afresh.
TEST_F(FixtureCinematicTest, AChainOfThreePackagesFollowsTheDoubleBufferedRules) {
    static std::string s_sEvents;
    s_sEvents.clear();
    // Tags of the streamed-cinematic events 22-26 ('P'layed, 'S'tarted, e'N'ding, 'E'nded,
    // 'C'hained), each with the package that is current when it is raised ('-' for none): a start
    // is raised before its package becomes current, after the one before was deleted.
    const char tags[] = {'P', 'S', 'N', 'E', 'C'};
    for (int event = gcGame::EVENT_STREAMEDCINEMATICPLAYED; event <= gcGame::EVENT_STREAMEDCINEMATICCHAINED;
         ++event) {
        auto* probe = static_cast<tDoProbe*>(cNewObject<tDoProbe>(&m_pool, nullptr));
        probe->m_nTag = tags[event - gcGame::EVENT_STREAMEDCINEMATICPLAYED];
        m_pGame->GetEvent(event).GetList().Append(probe);
    }
    tDoProbe::s_pOnRun = [] {
        const gcStreamedCinematic* current = gcStreamedCinematic::GetCurrent();
        s_sEvents += ProbeRuns().back() + (current ? current->GetName() : "-") + " ";
    };
    auto update = [this] {
        m_pMap->Update(cTime::GetFrameStep());
        if (gcBackgroundLoader::Get().IsBusy()) gcBackgroundLoader::Get().WaitForRun();
    };
    ASSERT_TRUE(UpdateUntilPlaying(WINDOWED));
    const gcStreamedCinematic* first = gcStreamedCinematic::GetCurrent();
    EXPECT_EQ(first->GetBuffer(), 1);
    gcStreamedCinematic::Play(m_pMap, FOLLOWER);
    EXPECT_EQ(m_pMap->m_queuedStreamedCinematic, FOLLOWER);
    update();
    // Of the first's kind: it leaves the queue to load at once, and the full-screen request queues.
    ASSERT_NE(m_pMap->m_pStreamedCinematicToLoad, nullptr);
    EXPECT_EQ(cGUID(m_pMap->m_pStreamedCinematicToLoad->m_cinematic), FOLLOWER);
    gcStreamedCinematic::Play(m_pMap, FULLSCREEN);
    EXPECT_EQ(m_pMap->m_queuedStreamedCinematic, FULLSCREEN);
    bool loadedBeside = false;
    int frame = 0;
    for (; frame < 600 && s_sEvents.find("EFullscreen") == std::string::npos; ++frame) {
        update();
        const gcStreamedCinematic* other = gcStreamedCinematic::GetSlot(0);
        loadedBeside = loadedBeside || (gcStreamedCinematic::GetCurrent() == first && other &&
                                        other->GetGUID() == FOLLOWER && first->GetCurrentInstance());
    }
    tDoProbe::s_pOnRun = nullptr;
    EXPECT_LT(frame, 600);
    EXPECT_TRUE(loadedBeside);
    // The full-screen package is asked to play once the follower's end has deleted it.
    EXPECT_EQ(s_sEvents, "P- S- C- NFollower EFollower P- S- NFullscreen EFullscreen ");
    EXPECT_FALSE(m_pMap->IsStreamedCinematicActive());
    update();
    for (int slot = 0; slot < gcStreamedCinematic::NUM_SLOTS; ++slot)
        EXPECT_EQ(gcStreamedCinematic::GetSlot(slot), nullptr) << slot;
}

// The raised game events 22-32 of 600 map frames that play a chain of three streamed packages
// (windowed, full screen, the follower) and the map's and the game's ordinary cinematics, each
// as its tag ('a' for 22 on) and frame.
std::string s_sDeterminismEvents;
int s_nDeterminismFrame = 0;

uint64_t HashText(const std::string& text) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// Two runs, each in a process of its own, raise the same events at the same frames: their text
// hashes to the stored value.
TEST_F(FixtureCinematicTest, SixHundredFramesOfChainedCinematicsRaiseTheSameEvents) {
    // a0 f5 h20 b31 j31 c75 k77 d91 a93 b124 j124 k150 d150 a150 b182 j182 c212 k228 d228 f300 h315: the
    // full-screen package is cancelled by the third request.
    constexpr uint64_t EVENTS_HASH = 12521951228810240773ull;
    for (int run = 0; run < 2; ++run) {
        cRunInOwnProcess([&] {
            s_sDeterminismEvents.clear();
            s_nDeterminismFrame = 0;
            // "OnStreamedCinematicCanPlay" stays empty: a probe there would answer 0 and refuse.
            for (int event = gcGame::EVENT_STREAMEDCINEMATICPLAYED; event <= gcGame::EVENT_CINEMATICVOENDED;
                 ++event) {
                auto* probe = static_cast<tDoProbe*>(cNewObject<tDoProbe>(&m_pool, nullptr));
                probe->m_nTag = 'a' + event - gcGame::EVENT_STREAMEDCINEMATICPLAYED;
                m_pGame->GetEvent(event).GetList().Append(probe);
            }
            tDoProbe::s_pOnRun = [] {
                s_sDeterminismEvents += ProbeRuns().back() + std::to_string(s_nDeterminismFrame) + " ";
            };
            auto* intro = static_cast<gcCinematic*>(m_pMap->FindOwnGroup(gcCinematic::Type())->GetFirst());
            auto* outro =
                static_cast<gcExternalCinematic*>(cNewObject<gcExternalCinematic>(&m_pool, nullptr));
            outro->SetGUID(EXTERNAL);
            ASSERT_TRUE(outro->Load());
            for (; s_nDeterminismFrame < 600; ++s_nDeterminismFrame) {
                const int frame = s_nDeterminismFrame;
                if (frame == 0) gcStreamedCinematic::Play(m_pMap, WINDOWED);
                if (frame == 5) gcStreamedCinematic::Spawn(intro, nullptr, 1.0f, true);
                if (frame == 10) gcStreamedCinematic::Play(m_pMap, FULLSCREEN);
                if (frame == 150) gcStreamedCinematic::Play(m_pMap, FOLLOWER);
                if (frame == 300) gcStreamedCinematic::Spawn(&outro->GetCinematic(), nullptr, 2.0f, true);
                m_pMap->Update(cTime::GetFrameStep());
                if (gcBackgroundLoader::Get().IsBusy()) gcBackgroundLoader::Get().WaitForRun();
            }
            tDoProbe::s_pOnRun = nullptr;
            EXPECT_EQ(HashText(s_sDeterminismEvents), EVENTS_HASH) << s_sDeterminismEvents;
            while (gcCinematicInstance* instance = gcCinematicInstance::GetFirst()) delete instance;
            delete outro;
        });
    }
}

}  // namespace
