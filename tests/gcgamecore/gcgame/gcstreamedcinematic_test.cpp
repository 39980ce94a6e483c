// Streamed cinematics: play requests and their queue, loading through the background loader,
// the start, end and deletion of a package, failed loads and cancelling.
#include "gcgamecore/gcgame/gcstreamedcinematic.h"

#include <gtest/gtest.h>

#include <string>

#include "ccore/cstaticmempool.h"
#include "cinematicfixture.h"
#include "gcgamecore/gcgame/gcbackgroundloader.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcmsgloadedstate.h"
#include "gcgamecore/gcgame/gcstreamedcinematicconfig.h"
#include "gcgamecore/gcgame/gcstreamedcinematicconfiggroup.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcnet/recordingserver.h"
#include "win32/winfileio.h"

namespace {

const cGUID MAP(0x3A9, 0x1);
const cGUID WINDOWED(0xC14, 0x1);  // double buffered, skippable
const cGUID FULL(0xC14, 0x2);      // full screen, cancelable
const cGUID SECOND(0xC14, 0x3);    // double buffered, like WINDOWED
const cGUID MISSING(0xC14, 0x4);   // configured, no file
const cGUID UNKNOWN(0xC14, 0x9);   // in no configuration

class StreamedCinematicTest : public CinematicTest {
protected:
    void SetUp() override {
        CinematicTest::SetUp();
        m_pMap = Game().CreateMap(MAP, gcConfig::MRP_WITHREGIONS);
        ASSERT_NE(m_pMap, nullptr);
        m_pMap->SetName("Map");
        auto* group = static_cast<gcStreamedCinematicConfigGroup*>(
            cNewObject<gcStreamedCinematicConfigGroup>(cMemPool::GetPool(m_pMap), m_pMap));
        m_pMap->m_configGroups.Add(group);
        AddConfig(group, WINDOWED, false, true);
        AddConfig(group, FULL, true, false);
        AddConfig(group, SECOND, false, true);
        AddConfig(group, MISSING, false, false);
        WritePackage(WINDOWED, "Windowed", {0, 6000}, false);
        WritePackage(FULL, "Full", {0, 1200}, true);
        WritePackage(SECOND, "Second", {0, 300}, false);
    }
    void TearDown() override {
        if (gcBackgroundLoader* loader = gcBackgroundLoader::Find()) loader->Finish();
        EndAll();
        gcMap::DeleteCurrent();
        for (int slot = 0; slot < 2; ++slot) EXPECT_EQ(gcStreamedCinematic::GetSlot(slot), nullptr);
        CinematicTest::TearDown();
    }
    void AddConfig(gcStreamedCinematicConfigGroup* group, const cGUID& guid, bool fullscreen,
                   bool doubleBuffered) {
        auto* config = static_cast<gcStreamedCinematicConfig*>(
            cNewObject<gcStreamedCinematicConfig>(cMemPool::GetPool(m_pMap), group));
        config->m_cinematic = cTypedGUID<gcStreamedCinematic>(guid);
        config->m_bFullscreen = fullscreen;
        config->m_bDoubleBuffered = doubleBuffered;
        group->m_configs.Add(config);
    }
    // The package's own file, written from a package made in a scratch pool.
    void WritePackage(const cGUID& guid, const char* name, const std::vector<int>& times, bool fullscreen) {
        cStaticMemPool scratch{"Scratch", cHostBudget(0x40000), 0};
        auto* package = static_cast<gcStreamedCinematic*>(cNewObject<gcStreamedCinematic>(&scratch, nullptr));
        package->SetGUID(guid);
        package->SetName(name);
        for (size_t i = 0; i < times.size(); ++i)
            AddEvent(&package->GetCinematic(), times[i], std::string(name) + std::to_string(i));
        package->GetCinematic().m_bCancelable = fullscreen;
        package->GetCinematic().m_bSkippable = !fullscreen;
        EXPECT_TRUE(SaveObject(package));
        delete package;
    }
    gcStreamedCinematicConfig* Config(const cGUID& guid) { return m_pMap->FindStreamedCinematicConfig(guid); }
    // Runs the loading step (and the instances, a frame at a time) until the package plays.
    int UpdateUntilPlaying(int limit = 200) {
        for (int frame = 1; frame <= limit; ++frame) {
            gcStreamedCinematic::UpdateLoading(m_pMap);
            // Each load takes one frame: the frame waits for the loader.
            if (gcBackgroundLoader::Get().IsBusy()) gcBackgroundLoader::Get().WaitForRun();
            gcCinematicInstance::UpdateAll(cTime(20));
            gcStreamedCinematic* current = gcStreamedCinematic::GetCurrent();
            if (current && current->GetCurrentInstance()) return frame;
            cThread::Yield();
        }
        return -1;
    }
    void UpdateFrames(int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            gcStreamedCinematic::UpdateLoading(m_pMap);
            if (gcBackgroundLoader::Get().IsBusy()) gcBackgroundLoader::Get().WaitForRun();
            gcCinematicInstance::UpdateAll(cTime(20));
        }
    }

    gcMap* m_pMap = nullptr;
};

// The request rules, with streamed playback marked active by hand.
TEST_F(StreamedCinematicTest, RequestsAreQueuedReplacedOrDropped) {
    cLogCapture log;
    gcStreamedCinematic::Play(m_pMap, UNKNOWN);
    EXPECT_TRUE(log.Contains("Cannot play streamed cinematic, not part of loaded map or regions."));
    EXPECT_EQ(m_pMap->m_pStreamedCinematicToLoad, nullptr);

    gcStreamedCinematic::Play(m_pMap, WINDOWED);
    EXPECT_EQ(m_pMap->m_pStreamedCinematicToLoad, Config(WINDOWED));
    EXPECT_TRUE(m_pMap->HasMapFlags(gcMap::MF_CINEMATIC_1000));
    EXPECT_TRUE(m_pMap->HasMapFlags(gcMap::MF_CINEMATIC_400) && m_pMap->HasMapFlags(gcMap::MF_CINEMATIC_200));
    EXPECT_FALSE(m_pMap->HasMapFlags(gcMap::MF_CINEMATIC_4000));
    EXPECT_NE(Tags().find("Played"), std::string::npos);

    // The same GUID again changes nothing.
    log.Clear();
    gcStreamedCinematic::Play(m_pMap, WINDOWED);
    EXPECT_TRUE(log.Lines().empty());

    gcStreamedCinematic::Play(m_pMap, SECOND);
    EXPECT_EQ(m_pMap->m_queuedStreamedCinematic, SECOND);
    EXPECT_TRUE(log.Contains("Non Fullscreen Double Buffered streamed cinematic ["));
    EXPECT_TRUE(log.Contains("] queued."));
    gcStreamedCinematic::Play(m_pMap, SECOND);
    EXPECT_EQ(log.Count("queued."), 1);

    gcStreamedCinematic::Play(m_pMap, FULL);
    EXPECT_TRUE(log.Contains("will override previously queued cinematic"));
    EXPECT_EQ(m_pMap->m_queuedStreamedCinematic, FULL);
    EXPECT_TRUE(m_pMap->HasMapFlags(gcMap::MF_CINEMATIC_200000));

    gcStreamedCinematic::Play(m_pMap, SECOND);
    EXPECT_TRUE(log.Contains("will be ignored. Fullscreen cinematic already queued"));
    EXPECT_EQ(m_pMap->m_queuedStreamedCinematic, FULL);
}

// A refusing "OnStreamedCinematicCanPlay" keeps the request out.
TEST_F(StreamedCinematicTest, CanPlayMayRefuse) {
    gcEvent& canPlay = Game().GetEvent(gcGame::EVENT_STREAMEDCINEMATICCANPLAY);
    CinematicProbe(canPlay, "CanPlay");
    // The event's result is the frame's: a return of 0.
    auto* answer = static_cast<tDoReturn*>(cNewObject<tDoReturn>(&m_gamePool, nullptr));
    canPlay.GetList().Append(answer);
    cLogCapture log;
    gcStreamedCinematic::Play(m_pMap, FULL);
    EXPECT_TRUE(log.Contains("will not play, CanPlay event returned false"));
    EXPECT_EQ(m_pMap->m_pStreamedCinematicToLoad, nullptr);
    EXPECT_FLOAT_EQ(CinematicRuns().front().p1, 1.0f);
}

// A package that loads at once starts 30 frames after its load began, with the log lines in order.
TEST_F(StreamedCinematicTest, APackageLoadsIntoTheFreeSlotAndStartsAfter30Frames) {
    cLogCapture log;
    gcStreamedCinematic::Play(m_pMap, WINDOWED);
    const int frames = UpdateUntilPlaying();
    ASSERT_GT(frames, 30) << log.Count("");
    gcStreamedCinematic* current = gcStreamedCinematic::GetCurrent();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(gcStreamedCinematic::GetCurrentSlot(), 1);
    EXPECT_EQ(current->GetBuffer(), 1);
    EXPECT_TRUE(current->IsDoubleBuffered());
    EXPECT_EQ(m_pMap->m_pStreamedCinematicToLoad, nullptr);
    EXPECT_FALSE(
        m_pMap->HasMapFlags(gcMap::MF_CINEMATIC_400 | gcMap::MF_CINEMATIC_200 | gcMap::MF_CINEMATICLOADING));
    EXPECT_TRUE(m_pMap->HasMapFlags(gcMap::MF_CINEMATIC_2000 | gcMap::MF_CINEMATIC_1000));
    const char* order[] = {"Streamed Cinematic now loading into slot [1]....", "Loading StreamedCinematic: [",
                           "loaded in [", "Played streamed cinematic [Windowed] on buffer [0]"};
    size_t at = 0;
    for (const char* text : order) {
        bool found = false;
        for (; at < log.Lines().size() && !found; ++at)
            found = log.Lines()[at].text.find(text) != std::string::npos;
        EXPECT_TRUE(found) << text;
    }
    EXPECT_TRUE(log.Contains("/30] frames."));
    EXPECT_NE(Tags().find("SStarted"), std::string::npos);

    // Once its instance has ended the package goes at the next loading step, and playback ends.
    gcCinematicInstance* instance = current->GetCurrentInstance();
    instance->End(true);
    EXPECT_TRUE(current->NeedsDelete());
    EXPECT_NE(Tags().find("SEnded"), std::string::npos);
    EXPECT_FALSE(m_pMap->HasMapFlags(gcMap::MF_CINEMATIC_1000 | gcMap::MF_CINEMATIC_2000));
    gcStreamedCinematic::UpdateLoading(m_pMap);
    EXPECT_EQ(gcStreamedCinematic::GetSlot(1), nullptr);
    EXPECT_TRUE(log.Contains("Deleting cinematic [Windowed]"));
}

// A job that finds nothing drops its request: no playback holds on, and the next request plays.
TEST_F(StreamedCinematicTest, AFailedLoadDropsTheRequest) {
    cLogCapture log;
    gcStreamedCinematic::Play(m_pMap, MISSING);
    for (int frame = 0; frame < 40 && m_pMap->m_pStreamedCinematicToLoad; ++frame) {
        gcStreamedCinematic::UpdateLoading(m_pMap);
        if (gcBackgroundLoader::Get().IsBusy()) gcBackgroundLoader::Get().WaitForRun();
    }
    EXPECT_EQ(m_pMap->m_pStreamedCinematicToLoad, nullptr);
    EXPECT_FALSE(m_pMap->HasMapFlags(gcMap::MF_CINEMATIC_1000 | gcMap::MF_CINEMATIC_2000 |
                                     gcMap::MF_CINEMATIC_400 | gcMap::MF_CINEMATIC_200 |
                                     gcMap::MF_CINEMATICLOADING));
    EXPECT_FALSE(m_pMap->IsStreamedCinematicActive());
    EXPECT_TRUE(log.Contains("Unable to load streamedCinematic"));
    gcStreamedCinematic::Play(m_pMap, WINDOWED);
    EXPECT_GT(UpdateUntilPlaying(), 30);
}

// Cancelling leaves a cinematic that may not be cancelled; a cancelable one ends with its events.
TEST_F(StreamedCinematicTest, CancellingTakesOnlyCancelableCinematics) {
    gcStreamedCinematic::Play(m_pMap, WINDOWED);
    ASSERT_GT(UpdateUntilPlaying(), 0);
    cLogCapture log;
    gcStreamedCinematic::Cancel(m_pMap);
    EXPECT_NE(gcStreamedCinematic::GetCurrent()->GetCurrentInstance(), nullptr);
    EXPECT_FALSE(log.Contains("Canceling"));
    // Another request for a cinematic not in the map leaves the playing one alone too.
    gcStreamedCinematic::Play(m_pMap, UNKNOWN);
    EXPECT_NE(gcStreamedCinematic::GetCurrent()->GetCurrentInstance(), nullptr);
    gcStreamedCinematic::GetCurrent()->GetCinematic().m_bCancelable = true;
    CinematicRuns().clear();
    gcStreamedCinematic::Cancel(m_pMap);
    EXPECT_TRUE(log.Contains("Canceling streamed cinematic [Windowed]"));
    EXPECT_EQ(Tags(), "SEnded");
    gcStreamedCinematic::UpdateLoading(m_pMap);
    EXPECT_EQ(gcStreamedCinematic::GetCurrent(), nullptr);
}

// Full screen: the flags hold the players until the end, which clears them and tells the peers.
TEST_F(StreamedCinematicTest, AFullScreenCinematicHoldsThePlayers) {
    cRecordingServer server;
    gcStreamedCinematic::Play(m_pMap, FULL);
    EXPECT_TRUE(m_pMap->HasMapFlags(gcMap::MF_CINEMATIC_4000));
    ASSERT_GT(UpdateUntilPlaying(), 0);
    EXPECT_TRUE(m_pMap->HasMapFlags(gcMap::MF_CINEMATIC_8000));
    EXPECT_TRUE(gcStreamedCinematic::HoldsPlayers());
    EXPECT_TRUE(gcStreamedCinematic::IsPlayingFullscreen());
    EXPECT_TRUE(m_pMap->IsStreamedCinematicActive());
    gcStreamedCinematic::GetCurrent()->GetCurrentInstance()->End(true);
    EXPECT_FALSE(
        m_pMap->HasMapFlags(gcMap::MF_CINEMATIC_8000 | gcMap::MF_CINEMATIC_2000 | gcMap::MF_CINEMATIC_1000));
    EXPECT_EQ(server.Count(gcMsgLoadedState::TYPE_ID), 1);
    gcStreamedCinematic::UpdateLoading(m_pMap);
}

// A double-buffered follower of the same kind loads while the first plays and chains on.
TEST_F(StreamedCinematicTest, AFollowerLoadsWhileTheFirstPlays) {
    gcStreamedCinematic::Play(m_pMap, WINDOWED);
    ASSERT_GT(UpdateUntilPlaying(), 0);
    gcStreamedCinematic* first = gcStreamedCinematic::GetCurrent();
    gcStreamedCinematic::Play(m_pMap, SECOND);
    EXPECT_EQ(m_pMap->m_queuedStreamedCinematic, SECOND);
    UpdateFrames(40);
    // The follower waits in slot 0, loaded.
    ASSERT_NE(gcStreamedCinematic::GetSlot(0), nullptr);
    EXPECT_EQ(gcStreamedCinematic::GetCurrent(), first);
    CinematicRuns().clear();
    first->GetCurrentInstance()->End(true);
    EXPECT_EQ(Tags().find("SEnded"), std::string::npos);
    EXPECT_EQ(Tags().find("SEnding"), std::string::npos);
    UpdateFrames(2);
    EXPECT_EQ(gcStreamedCinematic::GetCurrentSlot(), 0);
    EXPECT_NE(Tags().find("SChained"), std::string::npos);
    EXPECT_EQ(gcStreamedCinematic::GetSlot(1), nullptr);
}

// A slow full-screen load with streamed playback not marked active (the flag word as a restored
// save can leave it) holds the main thread from its 30th frame until the package has loaded.
TEST_F(StreamedCinematicTest, ASlowFullScreenLoadIsWaitedForFromItsThirtiethFrame) {
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    gcStreamedCinematic::Play(m_pMap, FULL);
    // Each read of the package's file lands long after 30 frames have gone by.
    PlatDelayReadCompletion(200);
    for (int frame = 0; frame < 5 && !loader.IsBusy(); ++frame) gcStreamedCinematic::UpdateLoading(m_pMap);
    ASSERT_TRUE(loader.IsBusy());
    m_pMap->SetMapFlags(gcMap::MF_CINEMATIC_1000, false);
    cLogCapture log;
    int32_t counter = 0;
    for (int frame = 0; frame < 100 && !log.Contains("Waiting for fullscreen cinematic to load."); ++frame) {
        counter = loader.GetFrameCounter();
        gcStreamedCinematic::UpdateLoading(m_pMap);
    }
    PlatDelayReadCompletion(0);
    EXPECT_EQ(log.Count("Waiting for fullscreen cinematic to load."), 1);
    // The frame that counted past 29 waited until the load was done.
    EXPECT_EQ(counter, 29);
    EXPECT_FALSE(loader.IsBusy());
    gcStreamedCinematic::UpdateLoading(m_pMap);
    EXPECT_TRUE(log.Contains("Cinematic [Full] loaded in [30/30] frames."));
    ASSERT_NE(gcStreamedCinematic::GetCurrent(), nullptr);
    EXPECT_NE(gcStreamedCinematic::GetCurrent()->GetCurrentInstance(), nullptr);
}

}  // namespace
