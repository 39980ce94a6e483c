/*
 * Checks that a cThread runs Execute once for each Run, can be run again, finishes its run before
 * destruction, and asserts when a system call fails. The system thread exists from construction,
 * so its handle can be used before Run. cCountingThread publishes what Execute and OnExit saw
 * through atomics that the tests read after WaitForFinish; cSlowThread only sleeps and counts. The
 * PlatFail calls arm a failure in advance, so they come before the constructor.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ccore/cthread.h"
#include "common/logcapture.h"
#include "win32/windows.h"

namespace {

// Counts runs; a run may be held until released, and records what it saw.
class cCountingThread : public cThread {
public:
    explicit cCountingThread(int priority = PRIORITY_NORMAL, int stack = 0)
        : cThread(priority, stack, nullptr, 0x5) {
        // The release event is manual-reset and starts set, so a run passes straight through
        // unless a test resets it. The started event is auto-reset: one wait uses up one start.
        m_hRelease = CreateEventA(nullptr, TRUE, TRUE, nullptr);
        m_hStarted = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    }
    ~cCountingThread() override {
        // Execute uses both events, so the run must be over before they are closed.
        WaitForFinish();
        CloseHandle(m_hRelease);
        CloseHandle(m_hStarted);
    }
    void Execute() override {
        m_bRunningInExecute = IsRunning();
        m_bInPrimary = InPrimary();
        m_nPriority = GetThreadPriority(GetCurrentThread());
        SetEvent(m_hStarted);
        WaitForSingleObject(m_hRelease, INFINITE);
        ++m_nRuns;
    }
    void OnExit() override { m_bRunningInOnExit = IsRunning(); }

    HANDLE m_hRelease;
    HANDLE m_hStarted;
    std::atomic<int> m_nRuns{0};
    // The starting values are the opposite of what the tests expect, so a run that stored nothing
    // cannot pass.
    std::atomic<bool> m_bRunningInExecute{false}, m_bRunningInOnExit{true}, m_bInPrimary{true};
    std::atomic<int> m_nPriority{99};
};

TEST(Thread, RunExecutesOnceAndSignalsFinish) {
    cCountingThread thread;
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.GetFlags(), 0x5u);
    thread.Run();
    thread.WaitForFinish();
    EXPECT_EQ(thread.m_nRuns, 1);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.m_bRunningInExecute);
    EXPECT_FALSE(thread.m_bRunningInOnExit);  // cleared before OnExit
    EXPECT_FALSE(thread.m_bInPrimary);
    EXPECT_TRUE(cThread::InPrimary());
    thread.Run();
    thread.WaitForFinish();
    EXPECT_EQ(thread.m_nRuns, 2);
}

TEST(Thread, PrioritiesMapToTheSystemsAndOthersLeaveTheDefault) {
    const struct {
        int given, system;
    } cases[] = {{cThread::PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_BELOW_NORMAL},
                 {cThread::PRIORITY_NORMAL, THREAD_PRIORITY_NORMAL},
                 {cThread::PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_ABOVE_NORMAL},
                 {7, THREAD_PRIORITY_NORMAL}};
    for (const auto& c : cases) {
        cCountingThread thread(c.given, 128 * 1024);
        // The priority is already in place before Run; Execute then reads it again from inside the
        // thread.
        EXPECT_EQ(GetThreadPriority(thread.GetThreadHandle()), c.system);
        thread.Run();
        thread.WaitForFinish();
        EXPECT_EQ(thread.m_nPriority, c.system) << c.given;
    }
}

TEST(Thread, RunWhileRunningAssertsAndRunsAgainAfter) {
    cLogCapture log;
    cCountingThread thread;
    ResetEvent(thread.m_hRelease);
    thread.Run();
    WaitForSingleObject(thread.m_hStarted, INFINITE);  // the first run has taken its signal
    thread.Run();
    EXPECT_TRUE(log.Asserted("!IsRunning( )"));
    SetEvent(thread.m_hRelease);
    // The second Run asserted but its request was kept, so another run follows the held one. The
    // deadline turns a lost request into a failed check instead of an endless loop.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (thread.m_nRuns < 2 && std::chrono::steady_clock::now() < deadline) cThread::Yield();
    thread.WaitForFinish();
    EXPECT_EQ(thread.m_nRuns, 2);
}

// Waits in its own destructor, as every derived thread whose run uses the derived part must.
class cSlowThread : public cThread {
public:
    explicit cSlowThread(std::atomic<int>* done) : cThread(PRIORITY_NORMAL, 0, nullptr, 0), m_pDone(done) {}
    ~cSlowThread() override { WaitForFinish(); }
    void Execute() override {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_pDone->fetch_add(1);
    }
    // Owned by the test, so the count can still be read after the thread object is deleted.
    std::atomic<int>* m_pDone;
};

TEST(Thread, DestroyingMidRunWaitsForTheRun) {
    std::atomic<int> done{0};
    cSlowThread* thread = new cSlowThread(&done);
    thread->Run();
    delete thread;  // the run was asked for and may not have begun: it still runs, once
    EXPECT_EQ(done, 1);
}

TEST(Thread, FailedWaitAssertsAndEndsTheThreadWithMinusOne) {
    cLogCapture log;
    PlatFailFirstWaitOfNextThread();
    cCountingThread thread;
    ASSERT_EQ(WaitForSingleObject(thread.GetThreadHandle(), 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread.GetThreadHandle(), &code));
    // The exit code is unsigned, so -1 reads as 0xFFFFFFFF.
    EXPECT_EQ(code, 0xFFFFFFFFu);
    EXPECT_TRUE(log.Asserted("gc_bAssertFalse", "cThread::Start WaitForMultipleObjects( ) failed. "));
}

TEST(Thread, FailedEventCreationAssertsAndTheThreadCannotStart) {
    cLogCapture log;
    PlatFailNextCreateEvent();  // the start event
    std::atomic<int> done{0};
    cSlowThread* thread = new cSlowThread(&done);
    // Its wait fails at once (a null event); read the capture only once the thread has ended.
    EXPECT_EQ(WaitForSingleObject(thread->GetThreadHandle(), 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(log.Asserted("m_hStartEvent != NULL"));
    EXPECT_TRUE(log.Asserted("gc_bAssertFalse", "cThread::Start WaitForMultipleObjects( ) failed. "));
    // Execute never ran, yet the WaitForFinish in the destructor must still return.
    delete thread;
    EXPECT_EQ(done, 0);
}

TEST(Thread, YieldRestoresThePriority) {
    // Raised first, because a Yield that simply reset the thread to normal would otherwise go
    // unnoticed. The last line puts the test thread back for later tests.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    cThread::Yield();
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_ABOVE_NORMAL);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
}

}  // namespace
