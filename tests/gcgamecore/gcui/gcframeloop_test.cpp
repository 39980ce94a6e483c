#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <vector>

#include "ccore/ccore.h"
#include "eengine/ebase/eengineconfig.h"
#include "gameloopfixture.h"
#include "gcgamecore/gcgame/gcrunframeloop.h"
#include "gcgamecore/gcgame/gcuifullscreenrenderloop.h"
#include "gcgamecore/gcui/gcuidialog.h"

namespace {

// Records what the loop asks of it; stops after a number of updates, changing the counter's step
// after the first when asked.
struct tSubject {
    std::vector<int> updates;
    int nPostUpdates = 0;
    int nDraws = 0;
    size_t nStopAfter = 1;
    double fFirstStep = 0.0;
    double fNextStep = 0.0;
    bool Update(cTime dt) {
        updates.push_back(dt.GetTicks());
        if (fNextStep > 0.0 && updates.size() == 1) {
            // The counter has moved on by the first step already: take back the difference.
            GameLoopTest::Step(fNextStep);
            PlatStepPerformanceCounter(static_cast<long long>((fNextStep - fFirstStep) * 1e9));
        }
        return updates.size() < nStopAfter;
    }
    void PostUpdate() { ++nPostUpdates; }
    void Draw() { ++nDraws; }
};

struct tDone {
    int nAsked = 0;
    bool bDone = true;
    bool IsDone() {
        ++nAsked;
        return bDone;
    }
};

class FrameLoop : public GameLoopTest {
protected:
    void SetUp() override {
        GameLoopTest::SetUp();
        StartVideo();
    }
    void TearDown() override {
        gcFrameLoop::SetWait(nullptr);
        delete m_pConfig;
        GameLoopTest::TearDown();
    }
    void SetFrameRateMode(int mode) {
        if (!m_pConfig) m_pConfig = new eConfigBase();
        m_pConfig->m_nFrameRateMode = mode;
        m_pConfig->Initialize(nullptr, false);
    }
    eConfigBase* m_pConfig = nullptr;
};

TEST_F(FrameLoop, ASlowPassGivesOneUpdateAndTheNextWaitsAFullTick) {
    SetFrameRateMode(1);
    tSubject subject;
    subject.nStopAfter = 2;
    subject.fFirstStep = 0.25;
    subject.fNextStep = 1.0 / 60.0 - 1e-9;  // just short of a tick
    Step(subject.fFirstStep);
    RunFrameLoop(&subject);
    // Two passes of just short of a tick each: nothing carried over from the slow pass.
    ASSERT_EQ(subject.updates.size(), 2u);
    EXPECT_EQ(subject.updates[0], 150);
    EXPECT_EQ(subject.updates[1], 19);
    EXPECT_EQ(subject.nDraws, 1);
}

TEST_F(FrameLoop, TheTickDependsOnTheFrameRateMode) {
    const struct {
        int mode;  // -1: no engine configuration
        bool thirty;
        int firstTicks;
    } cases[] = {{-1, true, 24}, {0, true, 24}, {1, false, 12}, {2, false, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        delete m_pConfig;
        m_pConfig = nullptr;
        if (c.mode >= 0) SetFrameRateMode(c.mode);
        EXPECT_EQ(IsThirtyHzFrameRate(), c.thirty);
        tSubject subject;
        Step(0.02);  // below 1/30 s, above 1/60 s
        RunFrameLoop(&subject);
        ASSERT_EQ(subject.updates.size(), 1u);
        EXPECT_EQ(subject.updates[0], c.firstTicks);
        cCore::ResetQuit();
    }
    // Mode 2 keeps the 20-tick frame step.
    EXPECT_EQ(cTime::GetFrameStep().GetTicks(), 20);
}

TEST_F(FrameLoop, AStepIsCutToWholeTicks) {
    // 0.0499 s is 29.94 ticks of 1/600 s: the update is given 29.
    tSubject subject;
    Step(0.0499);
    RunFrameLoop(&subject);
    ASSERT_EQ(subject.updates.size(), 1u);
    EXPECT_EQ(subject.updates[0], 29);
}

TEST_F(FrameLoop, TheNearestCountToATickUpdatesAndOneLessDoesNot) {
    SetFrameRateMode(1);
    tSubject subject;
    PlatSetPerformanceCounterAutoStep(16666667);
    RunFrameLoop(&subject);
    ASSERT_EQ(subject.updates.size(), 1u);
    EXPECT_EQ(subject.updates[0], 10);
    tSubject under;
    PlatSetPerformanceCounterAutoStep(16666666);
    RunFrameLoop(&under);
    EXPECT_EQ(under.updates[0], 19);  // only the second pass updated
}

// The seconds each pass with no tick due asked to wait.
std::vector<double> s_waits;

TEST_F(FrameLoop, APassWithNoTickDueWaitsForTheRestOfTheTick) {
    s_waits.clear();
    // This wait moves the held counter on by the time asked, as the real clock moves while it waits.
    gcFrameLoop::SetWait([](double seconds) {
        s_waits.push_back(seconds);
        PlatStepPerformanceCounter(static_cast<long long>(seconds * COUNTS_PER_SECOND + 0.5));
    });
    tSubject subject;
    subject.nStopAfter = 2;
    Step(0.001);
    RunFrameLoop(&subject);
    // Each tick takes one pass that waits and one that updates, not 34 passes of a millisecond.
    ASSERT_EQ(s_waits.size(), 2u);
    for (double wait : s_waits) EXPECT_NEAR(wait, 1.0 / 30.0 - 0.001, 1e-9);
    // The update has the read before the wait, the wait and the read after it: 34.33 ms.
    EXPECT_EQ(subject.updates, (std::vector<int>{20, 20}));
    // A pass with its tick due never waits.
    s_waits.clear();
    tSubject due;
    Step(0.05);
    RunFrameLoop(&due);
    EXPECT_EQ(due.updates.size(), 1u);
    EXPECT_TRUE(s_waits.empty());
}

TEST_F(FrameLoop, AWaitSleepsAllButTheTicksLastMillisecond) {
    const struct {
        double seconds;
        uint32_t milliseconds;
    } cases[] = {
        {1.0 / 30.0 - 0.001, 31}, {0.0105, 9}, {0.0021, 1}, {0.0019, 0}, {0.0005, 0}, {-1.0, 0}, {5.0, 32}};
    for (const auto& c : cases)
        EXPECT_EQ(gcFrameLoop::SleepMilliseconds(c.seconds), c.milliseconds) << c.seconds;
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

TEST_F(FrameLoop, TheWaitSleepsOnTheRealClockAndLeavesAHeldCounterAlone) {
    // Held: no sleep, the counter stays where it stood.
    PlatSetPerformanceCounterAutoStep(0);
    const int64_t held = gcFrameLoop::ReadCounter();
    gcFrameLoop::WaitOnRealClock(0.5);
    EXPECT_EQ(gcFrameLoop::ReadCounter(), held);
    // Running: three ticks take at least 100 ms, nearly all of it asleep. A loop that spun would
    // use the whole time (a busy machine only makes the share of a sleeping loop smaller).
    PlatFreezePerformanceCounter(FALSE);
    tSubject subject;
    subject.nStopAfter = 3;
    const double cpu = ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    RunFrameLoop(&subject);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(subject.updates.size(), 3u);
    EXPECT_GE(wall, 3.0 / 30.0 - 0.001);
#if !defined(KG_TSAN)
    // ThreadSanitizer's cost for each pass's work (the draws, presents and closing clears) can pass
    // half of so short a run by itself, so the share says nothing of spinning there.
    EXPECT_LT(ThreadCpuSeconds() - cpu, wall / 2.0);
#else
    static_cast<void>(cpu);
#endif
}

TEST_F(FrameLoop, ASubjectDoneAtOnceUpdatesOnceWithoutDrawingOrPresenting) {
    tDone done;
    const int presents = eVideoPlatform::GetPresentCount();
    Step(0.05);
    {
        gcUIFullscreenRenderLoop<tDone> loop(&done, nullptr);
        RunFrameLoop(&loop);
    }
    EXPECT_EQ(done.nAsked, 1);
    // Only the closing clear presents, twice.
    EXPECT_EQ(eVideoPlatform::GetPresentCount() - presents, 2);
}

TEST_F(FrameLoop, AQuitEndsTheLoopWithoutAFurtherUpdate) {
    struct tQuitter : tSubject {
        bool Update(cTime dt) {
            tSubject::Update(dt);
            if (updates.size() == 2) cCore::RequestQuit();
            return true;
        }
    } subject;
    Step(0.05);
    const int presents = eVideoPlatform::GetPresentCount();
    RunFrameLoop(&subject);
    EXPECT_EQ(subject.updates.size(), 2u);
    EXPECT_EQ(subject.nDraws, 2);
    EXPECT_EQ(eVideoPlatform::GetPresentCount() - presents, 4);
}

TEST_F(FrameLoop, APausingDialogKeepsTheGameClockStill) {
    for (bool pauses : {true, false}) {
        SCOPED_TRACE(pauses);
        gcUIDialog dialog;
        dialog.SetDialogFlags(pauses ? gcUIDialog::DLGF_PAUSEGAME : 0);
        tDone done;
        done.bDone = false;
        struct tCount {
            tDone* pDone;
            int n = 0;
            bool IsDone() { return ++n == 3; }
        } count{&done};
        const cTime real = eVideoPlatform::GetRealClock(), game = eVideoPlatform::GetGameClock();
        Step(0.05);
        {
            gcUIFullscreenRenderLoop<tCount> loop(&count, &dialog);
            EXPECT_EQ(loop.GetDialog(), &dialog);
            EXPECT_TRUE(gcUI::GetGlobal().IsDialogOpen(&dialog));
            RunFrameLoop(&loop);
        }
        EXPECT_FALSE(gcUI::GetGlobal().IsDialogOpen(&dialog));
        EXPECT_EQ(dialog.GetUpdateCount(), 3);
        EXPECT_EQ(eVideoPlatform::GetRealClock().GetTicks() - real.GetTicks(), 3 * 30);
        EXPECT_EQ(eVideoPlatform::GetGameClock().GetTicks() - game.GetTicks(), pauses ? 0 : 3 * 30);
    }
}

TEST_F(FrameLoop, ARefusedDialogLeavesTheLoopWithoutOneAndClosesNothing) {
    gcUIDialog open[gcUI::MAX_OPENDIALOGS];
    for (gcUIDialog& dialog : open) ASSERT_EQ(gcUI::GetGlobal().OpenDialog(&dialog, nullptr), &dialog);
    gcUIDialog refused;
    tDone done;
    {
        cLogCapture log;
        gcUIFullscreenRenderLoop<tDone> loop(&done, &refused);
        EXPECT_EQ(loop.GetDialog(), nullptr);
        EXPECT_TRUE(log.Contains("Too many open dialogs"));
    }
    EXPECT_EQ(gcUI::GetGlobal().GetNumOpenDialogs(), gcUI::MAX_OPENDIALOGS);
    EXPECT_FALSE(gcUI::GetGlobal().IsDialogOpen(&refused));
}

}  // namespace
