/*
 * Runs the profiler on a frozen performance counter that the tests step by hand, so measured times
 * can be compared exactly. A capture is requested with StartCapture, begins at the next NextFrame,
 * collects samples from cProfileScope objects into blocks owned by a cProfileGroup, and ends with
 * one call of its report function and a reset that frees the blocks. The profiler keeps its
 * capture state in statics, so the ProfilerTest fixture resets it before and after each test. Text
 * lines, the comparison of blocks and the shared text buffer are tested here too.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ccore/cnamed.h"
#include "ccore/cprofileblock.h"
#include "ccore/cprofilecompare.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilegroupholder.h"
#include "ccore/cprofiler.h"
#include "ccore/cprofilescope.h"
#include "ccore/csharedtext.h"
#include "common/logcapture.h"
#include "win32/wintime.h"

namespace {

// The line that opens the output of both LogTimings and LogReport.
const std::string RULE(106, '-');

// Holds the performance counter for the test and moves it by hand; no capture outlives a test.
class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Ends a capture left by earlier code before the clock is frozen and the counters are
        // cleared.
        cProfiler::ResetCapture();
        PlatFreezePerformanceCounter(TRUE);
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        m_nTicksPerMs = frequency.QuadPart / 1000;
        s_nReports = 0;
        s_nReportUser = 0;
    }
    void TearDown() override {
        cProfiler::ResetCapture();
        PlatFreezePerformanceCounter(FALSE);
    }
    // StepMs and Ms convert in the same way, so whole milliseconds stepped one by one add up to
    // the ticks Ms gives for their sum.
    void StepMs(double ms) { PlatStepPerformanceCounter(static_cast<LONGLONG>(ms * m_nTicksPerMs)); }
    uint64_t Ms(double ms) const { return static_cast<uint64_t>(ms * m_nTicksPerMs); }
    // Requests a capture of frames frames and starts it (the frame step after the request).
    static void Capture(int frames) {
        cProfiler::StartCapture(frames, &CountReport, 7);
        // StartCapture merely files the request; without this step IsEnabled would still be false
        // and scopes would record nothing.
        cProfiler::NextFrame();
        ASSERT_TRUE(cProfiler::IsEnabled());
    }
    // The report function is a plain function pointer with one number as its context, so the
    // results go into static members.
    static void CountReport(uint32_t user) {
        ++s_nReports;
        s_nReportUser = user;
    }
    // Finds a block by its group and the object's address; a null object stands for the group's
    // own block. The result is null if no scope has made that block.
    static cProfileBlock* Block(cProfileGroup* group, const void* object = nullptr) {
        return group->FindBlock(static_cast<const cBase*>(object));
    }

    LONGLONG m_nTicksPerMs = 0;
    static inline int s_nReports = 0;
    static inline uint32_t s_nReportUser = 0;
};

// The outer scope is open for 4 + 5 + 6 = 15 ms. The 5 ms of the inner one are taken off its
// exclusive time, which leaves 10, but stay in its inclusive time.
TEST_F(ProfilerTest, NestedScopesSplitExclusiveAndInclusiveTime) {
    cProfileGroup a("A"), b("B");
    Capture(10);
    {
        cProfileScope outer(&a);
        StepMs(4);
        {
            cProfileScope inner(&b);
            StepMs(5);
        }
        StepMs(6);
    }
    ASSERT_NE(Block(&a), nullptr);
    ASSERT_NE(Block(&b), nullptr);
    EXPECT_EQ(Block(&a)->GetRun().m_nInclusive, Ms(15));
    EXPECT_EQ(Block(&a)->GetRun().m_nExclusive, Ms(10));
    EXPECT_EQ(Block(&b)->GetRun().m_nInclusive, Ms(5));
    EXPECT_EQ(Block(&b)->GetRun().m_nExclusive, Ms(5));
    EXPECT_EQ(Block(&a)->GetRun().m_nCalls, 1u);
    EXPECT_EQ(Block(&a)->GetThisFrame().m_nInclusive, Ms(15));
    EXPECT_EQ(Block(&a)->GetCallMax().m_nExclusive, Ms(10));
}

// Just 2 + 1 ms count; the 50 ms between pause and resume are left out although the scope stays
// open.
TEST_F(ProfilerTest, PausedTimeIsNotCounted) {
    cProfileGroup a("A");
    Capture(10);
    {
        cProfileScope scope(&a);
        StepMs(2);
        cProfiler::PauseCurrent();
        StepMs(50);
        cProfiler::ResumeCurrent();
        StepMs(1);
    }
    EXPECT_EQ(Block(&a)->GetRun().m_nInclusive, Ms(3));
}

TEST_F(ProfilerTest, CaptureReportsOnceAtItsLastFrame) {
    cProfiler::StartCapture(120, &CountReport, 42);
    EXPECT_FALSE(cProfiler::IsEnabled());  // requested, not yet running
    cProfiler::NextFrame();
    EXPECT_TRUE(cProfiler::IsEnabled());
    // The step above started the capture, so these 119 steps lie within it and the 120th, after
    // the loop, ends and reports it.
    for (int i = 1; i < 120; ++i) cProfiler::NextFrame();
    EXPECT_EQ(s_nReports, 0);
    cProfiler::NextFrame();
    EXPECT_EQ(s_nReports, 1);
    EXPECT_EQ(s_nReportUser, 42u);
    EXPECT_FALSE(cProfiler::IsEnabled());
    for (int i = 0; i < 200; ++i) cProfiler::NextFrame();
    EXPECT_EQ(s_nReports, 1);
}

// An ignored request is dropped, not queued: after three frames there is one report, carrying the
// first request's number.
TEST_F(ProfilerTest, SecondRequestWhilePendingOrRunningIsIgnored) {
    cProfiler::StartCapture(3, &CountReport, 1);
    cProfiler::StartCapture(50, &CountReport, 2);  // pending: ignored
    cProfiler::NextFrame();
    cProfiler::StartCapture(50, &CountReport, 3);  // running: ignored
    for (int i = 0; i < 3; ++i) cProfiler::NextFrame();
    EXPECT_EQ(s_nReports, 1);
    EXPECT_EQ(s_nReportUser, 1u);
    cProfiler::StartCapture(2, nullptr, 4);  // no function: ignored
    cProfiler::NextFrame();
    EXPECT_FALSE(cProfiler::IsEnabled());
}

// The first frame has two calls of 3 ms, the second none, the third one of 1 ms. The peak keeps
// the first frame's 6 ms and two calls, the run counts three calls, and the longest single call is
// 3 ms. After the last step the current frame is empty again.
TEST_F(ProfilerTest, IdleBlockKeepsItsBusiestFrame) {
    cProfileGroup a("A");
    Capture(10);
    for (int call = 0; call < 2; ++call) {
        cProfileScope scope(&a);
        StepMs(3);
    }
    cProfiler::NextFrame();
    cProfiler::NextFrame();  // a frame without a call
    {
        cProfileScope scope(&a);
        StepMs(1);
    }
    cProfiler::NextFrame();
    const cProfileStats& peak = Block(&a)->GetFramePeak();
    EXPECT_EQ(peak.m_nInclusive, Ms(6));
    EXPECT_EQ(peak.m_nCalls, 2u);
    EXPECT_EQ(Block(&a)->GetRun().m_nCalls, 3u);
    EXPECT_EQ(Block(&a)->GetThisFrame().m_nCalls, 0u);
    EXPECT_EQ(Block(&a)->GetCallMax().m_nInclusive, Ms(3));
}

TEST_F(ProfilerTest, BlocksAreSharedPerGroupAndObject) {
    static cProfileGroupHolder s_group("Site");
    int objectA = 0;
    // The address of an int serves purely as an identity. It must be given a name at the site,
    // since asking it for one would treat the int as a cBase.
    const cBase* a = reinterpret_cast<const cBase*>(&objectA);  // named at the site: never asked
    cNamed door, unnamed;
    door.SetName("Door");
    const cBase* b = &door;
    {
        cProfileScope off(s_group.Get(), a);  // outside a capture: no block at all
    }
    EXPECT_EQ(s_group.Get()->GetBlocks().GetSize(), 0);
    Capture(10);
    for (int i = 0; i < 3; ++i) {
        cProfileScope scope(s_group.Get(), a, "Named");
    }
    {
        cProfileScope scope(s_group.Get(), b);
        cProfileScope nameless(s_group.Get(), &unnamed);
        cProfileScope own(s_group.Get());
    }
    // Three scopes on a share one block; door, unnamed and the group itself add one each.
    EXPECT_EQ(s_group.Get()->GetBlocks().GetSize(), 4);
    EXPECT_EQ(Block(s_group.Get(), a)->GetRun().m_nCalls, 3u);
    EXPECT_STREQ(Block(s_group.Get(), a)->GetName(), "Named");
    // An object's block without a site name takes the object's name, else the group's.
    EXPECT_STREQ(Block(s_group.Get(), b)->GetName(), "Door");
    EXPECT_STREQ(Block(s_group.Get(), &unnamed)->GetName(), "Site");
    EXPECT_STREQ(Block(s_group.Get())->GetName(), "Site");
    EXPECT_EQ(Block(s_group.Get())->GetGroup(), s_group.Get());
}

TEST_F(ProfilerTest, LogTimingsTable) {
    cProfileGroup small("Small"), big("Big"), tiny("Tiny");
    int object = 0;
    const cBase* child = reinterpret_cast<const cBase*>(&object);
    const std::string longName(70, 'n');
    cProfiler::StartCapture(2, &cProfiler::LogTimings, 0);
    cProfiler::NextFrame();
    // Big runs 5 ms in the first frame and 3 + 1 ms in the second, so its maximum is 5, its
    // average 4.5, its most calls 2 and its average calls 1.5. The two maxima come from different
    // frames. Small's 2 ms include the 1 ms of its child.
    for (double ms : {5.0, 3.0}) {
        {
            cProfileScope scope(&big);
            StepMs(ms);
        }
        {
            cProfileScope scope(&small);
            StepMs(1);
            cProfileScope inner(&small, child, longName.c_str());
            StepMs(1);
        }
        {
            cProfileScope scope(&tiny);
            StepMs(0.001);
        }
        if (ms == 3.0) {
            cProfileScope second(&big);
            // The second frame is left open here, so that the step which closes it runs under the
            // log capture below.
            StepMs(1);
        } else {
            cProfiler::NextFrame();
        }
    }
    cLogCapture log;
    cProfiler::NextFrame();  // the second frame step of the capture reports
    // Blocks are listed with the larger times first and a child below its parent, indented by two.
    // The name column is 64 wide, so the child's 70 characters are cut to 62. Tiny, with 0.001 ms
    // a frame, gets no line.
    const std::vector<std::string> expected = {
        RULE,
        "Name" + std::string(60, ' ') + " |     Max |  Calls |     Avg |  Calls |",
        "Big" + std::string(61, ' ') + " |   5.000 |      2 |   4.500 |   1.50 |",
        "Small" + std::string(59, ' ') + " |   2.000 |      1 |   2.000 |   1.00 |",
        "  " + std::string(62, 'n') + " |   1.000 |      1 |   1.000 |   1.00 |",
    };
    ASSERT_EQ(log.Lines().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(log.Lines()[i].text, expected[i]);
        EXPECT_EQ(log.Lines()[i].level, LOG_INFO);
    }
    EXPECT_EQ(big.GetBlocks().GetSize(), 0);  // the report resets the capture
    EXPECT_FALSE(cProfiler::IsEnabled());
}

// A line shows for TEXT_FRAMES frame steps after it was set, and these steps count without any
// capture running. Text is cut to 255 characters, and a level outside the known ones, like 7, is
// printed as Info.
TEST_F(ProfilerTest, TextLinesAreCurrentForNinetyFrames) {
    cProfiler info(cProfiler::LEVEL_INFO), warn(cProfiler::LEVEL_WARNING), error(cProfiler::LEVEL_ERROR),
        odd(7), silent(cProfiler::LEVEL_INFO);
    info.SetText("Triangles = 12");
    warn.SetText("Performance warning: Camera is outside all rooms");
    error.SetText(std::string(300, 'e').c_str());
    odd.SetText("odd");
    EXPECT_EQ(cStrLength(error.GetText()), 255);
    {
        cLogCapture log;
        // silent was never given a text, so four lines follow the rule, not five.
        cProfiler::LogReport();
        const std::vector<std::string> expected = {RULE, "[ Info] odd", "[Error] " + std::string(255, 'e'),
                                                   "[ Warn] Performance warning: Camera is outside all rooms",
                                                   "[ Info] Triangles = 12"};
        ASSERT_EQ(log.Lines().size(), expected.size());  // newest first; never-set lines are not current
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(log.Lines()[i].text, expected[i]);
    }
    // 89 steps leave one frame; the next step makes the four lines stale.
    for (int i = 0; i < 89; ++i) cProfiler::NextFrame();
    EXPECT_EQ(info.GetFramesLeft(), 1);
    cProfiler::NextFrame();
    cLogCapture log;
    cProfiler::LogReport();
    EXPECT_EQ(log.Lines().size(), 1u);  // the rule only
}

// A text set to be written later is made once, at its first read, from what holds then; a
// later SetText replaces it, and a line written later goes stale as any other.
int s_nWrites = 0;
const char* s_pLaterText = "";
// Reads s_pLaterText at the time of the call, so the text that results shows when the profiler
// asked for it, and s_nWrites shows how often.
void WriteLater(char* text, int size) {
    ++s_nWrites;
    cStrCopyN(text, s_pLaterText, size);
}

TEST_F(ProfilerTest, ATextWrittenLaterIsMadeWhenItIsRead) {
    cProfiler line(cProfiler::LEVEL_INFO);
    s_nWrites = 0;
    s_pLaterText = "first";
    line.SetTextLater(WriteLater);
    // A second request before any read replaces the first and does not add a write.
    line.SetTextLater(WriteLater);
    s_pLaterText = "second";
    EXPECT_EQ(s_nWrites, 0);
    // The line's life starts when the request is made, not when the text is written.
    EXPECT_EQ(line.GetFramesLeft(), cProfiler::TEXT_FRAMES);
    EXPECT_STREQ(line.GetText(), "second");
    EXPECT_STREQ(line.GetText(), "second");
    EXPECT_EQ(s_nWrites, 1);

    s_pLaterText = "third";
    line.SetTextLater(WriteLater);
    {
        cLogCapture log;
        // The log report counts as a read, so it writes the pending text; this is the second
        // write.
        cProfiler::LogReport();
        ASSERT_EQ(log.Lines().size(), 2u);
        EXPECT_EQ(log.Lines()[1].text, "[ Info] third");
    }
    const std::string longText(300, 'x');
    // Borrows the buffer, so longText has to live until the line has been read.
    s_pLaterText = longText.c_str();
    line.SetTextLater(WriteLater);
    EXPECT_EQ(cStrLength(line.GetText()), 255);

    line.SetTextLater(WriteLater);
    line.SetText("set");
    EXPECT_STREQ(line.GetText(), "set");
    // The writes were for "second", "third" and the long text. The request replaced by "set" was
    // dropped without a call.
    EXPECT_EQ(s_nWrites, 3);
    for (int i = 0; i < cProfiler::TEXT_FRAMES; ++i) cProfiler::NextFrame();
    // Requested on a stale line and left unread: it becomes current again and then expires like a
    // text that was set directly.
    line.SetTextLater(WriteLater);
    for (int i = 0; i < cProfiler::TEXT_FRAMES; ++i) cProfiler::NextFrame();
    EXPECT_EQ(line.GetFramesLeft(), 0);
    cLogCapture log;
    cProfiler::LogReport();
    EXPECT_EQ(log.Lines().size(), 1u);  // the rule only
}

TEST_F(ProfilerTest, ScopeOffThePrimaryThreadAssertsAndMeasuresNothing) {
    cProfileGroup a("A");
    Capture(10);
    cLogCapture log;
    std::thread worker([&a] { cProfileScope scope(&a); });
    // The worker uses a by reference and writes to the log, so it has to finish before either is
    // checked.
    worker.join();
    EXPECT_TRUE(log.Asserted("cThread::InPrimary( )"));
    EXPECT_EQ(a.GetBlocks().GetSize(), 0);
    {
        cProfileScope scope(&a);  // the primary thread's chain is untouched
        StepMs(1);
    }
    EXPECT_EQ(Block(&a)->GetRun().m_nInclusive, Ms(1));
}

// A null group or block is reported and then ignored: GetBlock returns null, and neither the scope
// nor AddSample may go on to use the pointer.
TEST_F(ProfilerTest, MissingGroupOrBlockAsserts) {
    cLogCapture log;
    Capture(10);
    EXPECT_EQ(cProfiler::GetBlock(nullptr, nullptr, nullptr), nullptr);
    EXPECT_TRUE(log.Asserted("pBlock != NULL"));
    { cProfileScope scope(nullptr); }
    cProfiler::AddSample(nullptr, 1, 1);
    EXPECT_TRUE(log.Asserted("pBlockInfo != NULL"));
}

// A capture that ends, or is reset, while scopes are open: they leave the chain of open scopes and
// record nothing into the freed blocks (the sanitizer build catches any touch).
TEST_F(ProfilerTest, ScopesOutliveTheirCapture) {
    cProfileGroup outer("Outer"), inner("Inner"), later("Later");
    cProfiler::StartCapture(1, &cProfiler::LogTimings, 0);
    cProfiler::NextFrame();
    {
        cLogCapture log;
        cProfileScope a(&outer);
        {
            cProfileScope b(&inner);
            StepMs(1);
            // Ends the one-frame capture while a and b are open. Their blocks are freed here, so
            // the two destructors that follow have nothing left to write to.
            cProfiler::NextFrame();  // the capture's last frame: reported and reset
        }
        EXPECT_FALSE(cProfiler::IsEnabled());
        Capture(10);
        {
            cProfileScope c(&later);  // a new capture under the old, still open scope
            StepMs(2);
        }
        cProfiler::ResetCapture();
        // When a closes below, a capture is running again, but not the one a was opened in. It
        // must not record into this one, which the empty outer group confirms.
        Capture(10);
        StepMs(1);
    }
    EXPECT_EQ(outer.GetBlocks().GetSize(), 0);
    {
        cProfileScope d(&later);
        StepMs(3);
    }
    // A stale chain would have made d a child of a dead scope; its figures are its own.
    EXPECT_EQ(Block(&later)->GetRun().m_nInclusive, Ms(3));
    // One call, not two: the sample of c belonged to the capture that was reset before this one.
    EXPECT_EQ(Block(&later)->GetRun().m_nCalls, 1u);
    {
        cProfileScope e(&outer);
        cProfiler::ResetCapture();  // reset inside an open scope frees its block
    }
    EXPECT_EQ(outer.GetBlocks().GetSize(), 0);
}

// AddSample takes exclusive, then inclusive time. The block a holds 1 and 5 from one call, b holds
// 4 and 6 from two, so b comes first by each figure. It also comes first by name, since the
// variable b carries the name "a".
TEST(ProfileCompare, OrdersByNameOrLargerFigureFirst) {
    cProfileBlock a("b", nullptr), b("a", nullptr);
    a.AddSample(1, 5);
    b.AddSample(2, 3);
    b.AddSample(2, 3);
    EXPECT_TRUE(cProfileCompare(cProfileCompare::SORT_NAME)(&b, &a));
    EXPECT_TRUE(cProfileCompare(cProfileCompare::SORT_RUN_INCLUSIVE)(&b, &a));  // 6 before 5
    EXPECT_TRUE(cProfileCompare(cProfileCompare::SORT_RUN_CALLS)(&b, &a));
    EXPECT_FALSE(cProfileCompare(cProfileCompare::SORT_RUN_CALLS)(&a, &b));
    // The peaks are filled from the finished frame, so EndFrame must run before the two peak
    // orders are compared.
    a.EndFrame();
    b.EndFrame();
    EXPECT_TRUE(cProfileCompare(cProfileCompare::SORT_PEAK_EXCLUSIVE)(&b, &a));
    EXPECT_TRUE(cProfileCompare(cProfileCompare::SORT_PEAK_INCLUSIVE)(&b, &a));
}

// Copying and assigning add a share and destruction gives one back; a text without a buffer counts
// 0 and still reads as "".
TEST(SharedText, CopiesShareOneBuffer) {
    cSharedText empty;
    EXPECT_STREQ(empty.c_str(), "");
    EXPECT_EQ(empty.GetRefCount(), 0);
    cSharedText a("name");
    {
        cSharedText b(a);
        cSharedText c;
        c = b;
        cSharedText& self = c;
        // Assigning c to itself must neither gain nor lose a share: a, b and c still make 3.
        c = self;
        EXPECT_EQ(a.GetRefCount(), 3);
        EXPECT_EQ(c.c_str(), a.c_str());
    }
    EXPECT_EQ(a.GetRefCount(), 1);
    a = empty;
    EXPECT_STREQ(a.c_str(), "");
    EXPECT_STREQ(cSharedText(nullptr).c_str(), "");
}

}  // namespace
