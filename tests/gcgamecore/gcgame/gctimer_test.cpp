// Timers: the events of a run and their parameters, the active list and its limit, pools, records
// and copies.
#include "gcgamecore/gcgame/gctimer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ccore/cwriteblock.h"
#include "gcgamecore/gcscript/gamedatafixture.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "support/typetablecheck.h"

namespace {

// What one probe run saw: its tag, the timer as initiator, and Param1 and Param2 in seconds.
struct tTimerRun {
    char tag;
    const cBase* initiator;
    float p1, p2;
};
std::vector<tTimerRun>& TimerRuns() {
    static std::vector<tTimerRun> s_runs;
    return s_runs;
}

// Logs a run; a probe with m_pStop stops that timer, one with m_pStart starts it.
class tDoTimerProbe : public gcExpressionT<tDoTimerProbe, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "tDoTimerProbe";
    static constexpr const char* DISPLAY_NAME = "Timer Probe";
    static constexpr int TYPE_ID = TESTTYPE_TIMERPROBE;

    explicit tDoTimerProbe(cBase* owner = nullptr) : gcExpressionT(owner) {}
    float Execute() override {
        const gcScriptFrame* frame = gcScriptContext::GetFrame();
        const gcEventParams* params = gcScriptContext::GetEventParams();
        TimerRuns().push_back({m_cTag, params ? params->pParticipants[gcEventParams::INITIATOR] : nullptr,
                               frame ? frame->fParams[0] : -1.0f, frame ? frame->fParams[1] : -1.0f});
        if (m_pStop) m_pStop->Activate(false, false);
        if (m_pStart) m_pStart->Activate(true, false);
        return 1.0f;
    }

    char m_cTag = '?';
    gcTimer* m_pStop = nullptr;
    gcTimer* m_pStart = nullptr;
    struct Record;
};
struct tDoTimerProbe::Record : cRecord<tDoTimerProbe, gcAction, 1, 1> {};

class TimerTest : public GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        TimerRuns().clear();
        tDoTimerProbe::Type();
    }
    void TearDown() override {
        for (gcTimer* timer : m_timers) delete timer;
        EXPECT_EQ(gcTimer::GetNumActiveTimers(), 0);
        GameDataTest::TearDown();
    }
    // A timer of the duration in ticks with a probe on each event: S started, U updated, P
    // stopped, C completed.
    gcTimer* NewTimer(int duration, uint32_t flags = 0, const char* name = "Clock") {
        gcTimer* timer = Keep(Make<gcTimer>());
        timer->SetName(name);
        timer->SetDuration(cTime(duration));
        timer->SetFlags(flags);
        Probe(timer->OnStarted, 'S');
        Probe(timer->OnUpdated, 'U');
        Probe(timer->OnStopped, 'P');
        Probe(timer->OnCompleted, 'C');
        return timer;
    }
    // Deleted at the end of the test.
    gcTimer* Keep(gcTimer* timer) {
        m_timers.push_back(timer);
        return timer;
    }
    tDoTimerProbe* Probe(gcEvent& event, char tag) {
        auto* probe = Make<tDoTimerProbe>();
        probe->m_cTag = tag;
        event.GetList().Append(probe);
        return probe;
    }
    static std::string Tags() {
        std::string tags;
        for (const tTimerRun& run : TimerRuns()) tags += run.tag;
        return tags;
    }

    std::vector<gcTimer*> m_timers;
};

TEST(TimerTypes, StartupRegistersTheRows) {
    for (int id : {221, 222}) {
        SCOPED_TRACE(id);
        ASSERT_NE(cType::Get(id), nullptr);
        EXPECT_EQ(cCompareTypeRecord(*cFindTypeRow(id), cType::Get(id)), "");
    }
}

// One run of steps per case: the events raised and the state after them.
TEST_F(TimerTest, RunsRaiseTheirEventsInOrder) {
    const struct {
        const char* name;
        int duration;
        uint32_t flags;
        std::vector<int> steps;
        const char* tags;  // after the start's S
        bool running;
        int elapsed;
    } cases[] = {
        {"duration 0 completes at the first non-zero step", 0, 0, {0, 20}, "PC", false, 20},
        {"elapsed equal to the duration updates", 40, 0, {20, 20}, "UU", true, 40},
        {"completion comes at the next step", 40, 0, {20, 20, 20}, "UUPC", false, 60},
        {"a zero step raises nothing", 40, 0, {0, 0}, "", true, 0},
        {"repeating completes each pass and never stops",
         20,
         gcTimer::TMF_REPEAT,
         {20, 20, 20, 20},
         "UCUC",
         true,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimerRuns().clear();
        gcTimer* timer = NewTimer(c.duration, c.flags);
        timer->Activate(true, true);
        for (int step : c.steps) gcTimer::UpdateActive(cTime(step));
        EXPECT_EQ(Tags(), std::string("S") + c.tags);
        EXPECT_EQ(timer->IsRunning(), c.running);
        EXPECT_EQ(timer->GetElapsed().GetTicks(), c.elapsed);
        for (const tTimerRun& run : TimerRuns()) EXPECT_EQ(run.initiator, timer);
        timer->Activate(false, false);
        gcTimer::CompactActiveList();
    }
}

TEST_F(TimerTest, ParametersAreSecondsOfElapsedAndDuration) {
    gcTimer* timer = NewTimer(1200);
    timer->SetElapsed(cTime(300));
    timer->Activate(true, false);
    gcTimer::UpdateActive(cTime(600));
    gcTimer::UpdateActive(cTime(600));
    ASSERT_EQ(Tags(), "SUPC");
    const std::vector<tTimerRun>& runs = TimerRuns();
    EXPECT_FLOAT_EQ(runs[0].p1, 0.5f);  // started at its elapsed time
    EXPECT_FLOAT_EQ(runs[0].p2, 2.0f);
    EXPECT_FLOAT_EQ(runs[1].p1, 1.5f);
    EXPECT_FLOAT_EQ(runs[2].p1, 0.0f);  // stopped: no times
    EXPECT_FLOAT_EQ(runs[2].p2, 0.0f);
    EXPECT_FLOAT_EQ(runs[3].p1, 0.0f);  // completed: the duration only
    EXPECT_FLOAT_EQ(runs[3].p2, 2.0f);
}

TEST_F(TimerTest, StartStopAndTheListEntry) {
    gcTimer* timer = NewTimer(100);
    timer->Activate(false, false);  // stopping an idle timer does nothing
    EXPECT_EQ(Tags(), "");
    EXPECT_EQ(gcTimer::GetNumActiveTimers(), 0);
    timer->Activate(true, false);
    gcTimer::UpdateActive(cTime(30));
    timer->Activate(true, false);  // starting a running timer raises nothing
    EXPECT_EQ(timer->GetElapsed().GetTicks(), 30);
    timer->Activate(true, true);  // but a reset still zeroes it
    EXPECT_EQ(timer->GetElapsed().GetTicks(), 0);
    EXPECT_EQ(Tags(), "SU");
    // Stopped and started again in one frame: one entry.
    timer->Activate(false, false);
    EXPECT_TRUE(timer->HasFlags(gcTimer::TMF_IN_ACTIVELIST));
    timer->Activate(true, false);
    EXPECT_EQ(gcTimer::GetNumActiveTimers(), 1);
    EXPECT_EQ(Tags(), "SUPS");
    // Stopped, the entry goes at the pass's compaction.
    timer->Activate(false, false);
    gcTimer::UpdateActive(cTime(10));
    EXPECT_EQ(gcTimer::GetNumActiveTimers(), 0);
    EXPECT_FALSE(timer->HasFlags(gcTimer::TMF_IN_ACTIVELIST));
}

TEST_F(TimerTest, AFullListWarnsAndLeavesTheTimerIdle) {
    for (int i = 0; i < gcTimer::MAX_ACTIVE_TIMERS; ++i) NewTimer(100, 0, "Busy")->Activate(true, false);
    TimerRuns().clear();
    gcTimer* extra = NewTimer(100, 0, "Extra");
    cLogCapture log;
    extra->Activate(true, false);
    EXPECT_TRUE(log.Contains("Active list full, unable to activate timer [Extra]"));
    EXPECT_FALSE(extra->IsRunning());
    EXPECT_EQ(Tags(), "");
    for (gcTimer* timer : m_timers) timer->Activate(false, false);
    gcTimer::CompactActiveList();
}

// A script that starts another timer during the pass: it advances in the same pass. One that stops
// its own timer on start leaves it stopped.
TEST_F(TimerTest, ScriptsStartAndStopTimersDuringThePass) {
    gcTimer* first = NewTimer(100, 0, "First");
    gcTimer* second = NewTimer(100, 0, "Second");
    Probe(first->OnUpdated, '>')->m_pStart = second;
    first->Activate(true, false);
    gcTimer::UpdateActive(cTime(10));
    EXPECT_EQ(Tags(), "SU>SU");
    EXPECT_EQ(second->GetElapsed().GetTicks(), 10);
    gcTimer* self = NewTimer(100, 0, "Self");
    Probe(self->OnStarted, '!')->m_pStop = self;
    TimerRuns().clear();
    self->Activate(true, false);
    EXPECT_EQ(Tags(), "S!P");
    EXPECT_FALSE(self->IsRunning());
    first->Activate(false, false);
    second->Activate(false, false);
    gcTimer::CompactActiveList();
}

// Every stop leaves the list at the next compaction: one that a later timer's script makes during
// the pass, and one made by a flag word set by hand.
TEST_F(TimerTest, TheListLosesEveryStoppedTimer) {
    gcTimer* first = NewTimer(100, 0, "First");
    gcTimer* second = NewTimer(100, 0, "Second");
    first->Activate(true, false);
    second->Activate(true, false);
    Probe(second->OnUpdated, '!')->m_pStop = first;
    gcTimer::UpdateActive(cTime(10));
    ASSERT_EQ(gcTimer::GetNumActiveTimers(), 1);
    EXPECT_EQ(gcTimer::GetActiveTimer(0), second);
    EXPECT_FALSE(first->HasFlags(gcTimer::TMF_IN_ACTIVELIST));
    second->SetFlags(second->GetFlags() & ~gcTimer::TMF_RUNNING);
    gcTimer::UpdateActive(cTime(10));
    EXPECT_EQ(gcTimer::GetNumActiveTimers(), 0);
    EXPECT_EQ(second->GetElapsed().GetTicks(), 10);
}

TEST_F(TimerTest, StoppingAPoolStopsOnlyItsTimers) {
    cStaticMemPool region{"Region", 0x10000, 0};
    void* memory = region.GetAllocator()->Alloc(sizeof(gcTimer), alignof(gcTimer), cSOURCE_FILE, __LINE__);
    auto* inside = new (memory) gcTimer();
    Probe(inside->OnStopped, 'I');
    gcTimer* outside = NewTimer(100);
    inside->SetDuration(cTime(100));
    inside->Activate(true, false);
    outside->Activate(true, false);
    TimerRuns().clear();
    gcTimer::StopTimersInPool(&region);
    EXPECT_EQ(Tags(), "I");
    EXPECT_FALSE(inside->IsRunning());
    EXPECT_TRUE(outside->IsRunning());
    EXPECT_EQ(gcTimer::GetNumActiveTimers(), 1);
    inside->~gcTimer();
    region.GetAllocator()->Free(inside);
    outside->Activate(false, false);
    gcTimer::CompactActiveList();
}

// A timer destroyed while listed leaves the list: the next pass does not call through it.
TEST_F(TimerTest, ADestroyedTimerLeavesTheList) {
    gcTimer* kept = NewTimer(100, 0, "Kept");
    auto* doomed = Make<gcTimer>();
    doomed->SetDuration(cTime(100));
    doomed->Activate(true, false);
    kept->Activate(true, false);
    delete doomed;
    EXPECT_EQ(gcTimer::GetNumActiveTimers(), 1);
    EXPECT_EQ(gcTimer::GetActiveTimer(0), kept);
    gcTimer::UpdateActive(cTime(10));
    EXPECT_EQ(kept->GetElapsed().GetTicks(), 10);
    kept->Activate(false, false);
    gcTimer::CompactActiveList();
}

TEST_F(TimerTest, RecordsKeepTheSettingsAndDropTheRunTimeBits) {
    gcTimer* timer = NewTimer(1234, gcTimer::TMF_REPEAT | gcTimer::TMF_AUTOSTART, "Stored");
    timer->SetElapsed(cTime(99));
    const std::string path = Save(*timer);
    gcTimer& read = *Keep(Make<gcTimer>());
    ASSERT_TRUE(Load(read, path));
    EXPECT_EQ(read.GetDuration().GetTicks(), 1234);
    EXPECT_EQ(read.GetElapsed().GetTicks(), 0);  // not stored
    EXPECT_EQ(read.GetFlags(), gcTimer::TMF_REPEAT | gcTimer::TMF_AUTOSTART);
    EXPECT_EQ(read.OnCompleted.GetList().GetCount(), 1);
    EXPECT_STREQ(read.OnCompleted.GetNamePointer(), "OnCompleted");

    // A stored word with the run-time bits reads idle and unlisted, and the timer still starts.
    const std::string flagged = SaveRaw([&](cFile& file) {
        cWriteBlock block(file, 1);
        static_cast<const cObject&>(*timer).cObject::Write(file);
        block << int32_t(gcTimer::TMF_RUNNING | gcTimer::TMF_IN_ACTIVELIST | gcTimer::TMF_REPEAT)
              << uint32_t(50);
        block << timer->OnStarted << timer->OnUpdated << timer->OnStopped << timer->OnCompleted;
        block.End();
    });
    gcTimer& stale = *Keep(Make<gcTimer>());
    ASSERT_TRUE(Load(stale, flagged));
    EXPECT_EQ(stale.GetFlags(), gcTimer::TMF_REPEAT);
    stale.Activate(true, false);
    EXPECT_EQ(gcTimer::GetNumActiveTimers(), 1);
    stale.Activate(false, false);
    gcTimer::CompactActiveList();

    const std::string newer = SaveRaw([](cFile& file) {
        cWriteBlock block(file, 2);
        block.End();
    });
    cLogCapture log;
    gcTimer& refused = *Keep(Make<gcTimer>());
    EXPECT_FALSE(Load(refused, newer));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [gcTimer]. FileVersion: [2/1]"));
}

TEST_F(TimerTest, CopiesTakeTheSettingsButNotTheListEntry) {
    gcTimer* source = NewTimer(300, gcTimer::TMF_AUTOSTART);
    source->Activate(true, false);
    gcTimer* copy = Keep(Make<gcTimer>());
    copy->CopyFrom(source);
    EXPECT_EQ(copy->GetDuration().GetTicks(), 300);
    EXPECT_EQ(copy->GetFlags(), gcTimer::TMF_AUTOSTART);
    EXPECT_EQ(copy->OnStarted.GetList().GetCount(), 1);
    EXPECT_EQ(gcTimer::GetNumActiveTimers(), 1);
    source->Activate(false, false);
    gcTimer::CompactActiveList();
}

}  // namespace
