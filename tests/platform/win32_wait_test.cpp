/*
 * Tests events, waits and threads through the Win32 calls, with real threads where a wait must be
 * ended from outside. Thread handles are waited on with the same call as events and stay signalled
 * once the routine has returned. Hooks such as PlatFailNextWait arm a single failure, so they are
 * set just before the call that is to fail. Messages about unsupported arguments gather in
 * s_waitSink while a cSinkScope is alive. Routine works on state that lives on the test's stack,
 * so a test must wait for its thread before it returns.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "win32/windows.h"

namespace {

std::string s_waitSink;
void WaitSink(const char* text) { s_waitSink += text; }

// Captures the stand-in's "not supported" lines for the scope.
class cSinkScope {
public:
    // Text from an earlier scope is dropped, so a search cannot match an old message.
    cSinkScope() : m_previous(PlatSetDebugOutputSink(WaitSink)) { s_waitSink.clear(); }
    ~cSinkScope() { PlatSetDebugOutputSink(m_previous); }

private:
    PlatDebugSink m_previous;
};

TEST(Win32Event, ManualResetStaysSignalledAutoResetReleasesOneWait) {
    // The second argument selects manual reset and the third the initial state, so this event
    // starts signalled and the next one does not.
    HANDLE manual = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    HANDLE automatic = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(manual, nullptr);
    ASSERT_NE(automatic, nullptr);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);

    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(SetEvent(automatic));
    // This wait uses up the signal, so the next one runs into its timeout.
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 10), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(manual));
    EXPECT_TRUE(CloseHandle(automatic));
}

TEST(Win32Event, WaitAnyGivesLowestSignalledIndexAndWakesAcrossThreads) {
    HANDLE events[3] = {CreateEventA(nullptr, FALSE, FALSE, nullptr),
                        CreateEventA(nullptr, FALSE, FALSE, nullptr),
                        CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    // Signalled in the order 2, 1, so the result cannot come from the order of signalling. Index 1
    // wins and resets itself, which leaves index 2 for the next wait.
    SetEvent(events[2]);
    SetEvent(events[1]);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, INFINITE), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, INFINITE), WAIT_OBJECT_0 + 2);  // manual: stays
    // Otherwise the wait below would return index 2 if it ran before the setter's SetEvent.
    ResetEvent(events[2]);

    std::thread setter([&] {
        // The delay gives the main thread time to be waiting already. The result is the same if it
        // is late, because the event keeps its signal until a wait takes it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        SetEvent(events[0]);
    });
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, INFINITE), WAIT_OBJECT_0);
    setter.join();
    for (HANDLE h : events) CloseHandle(h);
}

TEST(Win32Event, TimeoutWaitsAtLeastTheTime) {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(event, 30), WAIT_TIMEOUT);
    // Only a lower bound is checked, since a busy machine may take longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    CloseHandle(event);
}

TEST(Win32Event, BadHandlesAndUnsupportedModesFail) {
    cSinkScope sink;
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x7ff0));
    HANDLE pair[2] = {event, bogus};
    // One unknown handle makes the whole wait fail, although the other one is good.
    EXPECT_EQ(WaitForMultipleObjects(2, pair, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // A count of zero is reported as a bad parameter, before the bad handle in pair can matter.
    EXPECT_EQ(WaitForMultipleObjects(0, pair, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(WaitForMultipleObjects(1, pair, TRUE, 0), WAIT_FAILED);
    EXPECT_NE(s_waitSink.find("WaitForMultipleObjects: not supported"), std::string::npos);
    EXPECT_EQ(CreateEventA(nullptr, FALSE, FALSE, "named"), nullptr);
    EXPECT_NE(s_waitSink.find("CreateEventA: not supported"), std::string::npos);
    EXPECT_FALSE(SetEvent(bogus));
    // The current thread's handle is valid but not an event, so SetEvent has to check the kind of
    // object too.
    EXPECT_FALSE(SetEvent(GetCurrentThread()));

    EXPECT_TRUE(CloseHandle(event));
    EXPECT_FALSE(CloseHandle(event));  // a closed handle is not open again
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(SetEvent(event));
    EXPECT_TRUE(CloseHandle(GetCurrentThread()));
}

TEST(Win32Event, FaultHooksFailOnceThenWork) {
    HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    // The event is signalled and resets only by hand, so nothing but the hook can make the first
    // wait fail.
    PlatFailNextWait();
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_FAILED);
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
    CloseHandle(event);

    PlatFailNextCreateEvent();
    EXPECT_EQ(CreateEventA(nullptr, FALSE, FALSE, nullptr), nullptr);
    HANDLE again = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    EXPECT_NE(again, nullptr);
    CloseHandle(again);
}

// Hands the wait result out as the thread's exit code, where the test can read it.
UINT WaitOnce(void* event) { return WaitForSingleObject(static_cast<HANDLE>(event), INFINITE); }

TEST(Win32Event, FirstWaitOfNextThreadFailsOnThatThreadOnly) {
    HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    // Armed before either thread is created, so it falls to first. The wait on the main thread
    // must not use it up.
    PlatFailFirstWaitOfNextThread();
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);  // not this thread
    HANDLE first = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, WaitOnce, event, 0, nullptr));
    HANDLE second = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, WaitOnce, event, 0, nullptr));
    WaitForSingleObject(first, INFINITE);
    WaitForSingleObject(second, INFINITE);
    DWORD code = 0;
    // Read only after both waits; a thread still running would give STILL_ACTIVE.
    GetExitCodeThread(first, &code);
    EXPECT_EQ(code, WAIT_FAILED);
    GetExitCodeThread(second, &code);
    EXPECT_EQ(code, WAIT_OBJECT_0);
    CloseHandle(first);
    CloseHandle(second);
    CloseHandle(event);
}

// Filled by Routine on the new thread and checked by the test. The plain fields need no atomics:
// release is set before the thread starts, and stackBytes is read after the wait for its end.
struct cRoutineState {
    std::atomic<int> runs{0};
    std::atomic<DWORD> id{0};
    // 99 is not a priority used here, so a value that was never written stands out from
    // THREAD_PRIORITY_NORMAL, which is 0.
    std::atomic<int> priority{99};
    size_t stackBytes = 0;
    HANDLE release = nullptr;
};

UINT Routine(void* argument) {
    auto* state = static_cast<cRoutineState*>(argument);
    state->id = GetCurrentThreadId();
    state->priority = GetThreadPriority(GetCurrentThread());
    pthread_attr_t attr;
    // Reads the attributes of the running thread, so the size is the one it really got. The
    // attributes must be destroyed afterwards.
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &state->stackBytes);
    pthread_attr_destroy(&attr);
    // Holds the thread until the test sets the event, so that the test can observe it as still
    // running. With a null handle the routine runs straight through.
    if (state->release) WaitForSingleObject(state->release, INFINITE);
    ++state->runs;
    return 42;
}

TEST(Win32Thread, RunsRoutineAndSignalsHandleWithExitCode) {
    cRoutineState state;
    state.release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    UINT id = 0;
    HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 256 * 1024, Routine, &state, 0, &id));
    ASSERT_NE(thread, nullptr);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    SetEvent(state.release);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);  // stays signalled
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(state.runs, 1);
    EXPECT_EQ(state.id, id);
    EXPECT_NE(id, GetCurrentThreadId());
    // At least the requested size, as the system may give more.
    EXPECT_GE(state.stackBytes, 256u * 1024u);
    CloseHandle(thread);
    CloseHandle(state.release);
}

TEST(Win32Thread, SuspendedThreadWaitsForResume) {
    cRoutineState state;
    HANDLE thread =
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, Routine, &state, CREATE_SUSPENDED, nullptr));
    ASSERT_NE(thread, nullptr);
    // Set before the resume, so the routine already sees it when it reads its own priority.
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_ABOVE_NORMAL));
    EXPECT_EQ(WaitForSingleObject(thread, 30), WAIT_TIMEOUT);
    EXPECT_EQ(state.runs, 0);
    // Gives the suspend count from before the call: 1 here, 0 once the thread is no longer
    // suspended, and 0xFFFFFFFF for a closed handle.
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(state.runs, 1);
    EXPECT_EQ(state.priority, THREAD_PRIORITY_ABOVE_NORMAL);  // seen by the thread itself
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_ABOVE_NORMAL);
    EXPECT_EQ(ResumeThread(thread), 0u);
    CloseHandle(thread);
    EXPECT_EQ(ResumeThread(thread), 0xFFFFFFFFu);
}

TEST(Win32Thread, PrioritiesAreRecordedPerThreadAndOthersRefused) {
    cSinkScope sink;
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_BELOW_NORMAL);
    int other = 99;
    // A new thread starts at normal although its creator is below normal, so the priority is not
    // inherited. The join makes other ready to read.
    std::thread([&] { other = GetThreadPriority(GetCurrentThread()); }).join();
    EXPECT_EQ(other, THREAD_PRIORITY_NORMAL);
    // An unsupported level is refused and must leave the recorded one as it was.
    EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), 15));
    EXPECT_NE(s_waitSink.find("SetThreadPriority: not supported"), std::string::npos);
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_BELOW_NORMAL);
    // Later tests run on this same thread and expect it at normal.
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL));
    EXPECT_EQ(GetThreadPriority(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x7ff0))),
              THREAD_PRIORITY_ERROR_RETURN);
}

TEST(Win32Thread, UnsupportedArgumentsFail) {
    cSinkScope sink;
    cRoutineState state;
    int security = 0;
    // A non-null security pointer is refused; what it points to does not matter. The next two
    // calls try an unknown flag and a null routine.
    EXPECT_EQ(_beginthreadex(&security, 0, Routine, &state, 0, nullptr), 0u);
    EXPECT_EQ(_beginthreadex(nullptr, 0, Routine, &state, 0x10000u, nullptr), 0u);
    EXPECT_EQ(_beginthreadex(nullptr, 0, nullptr, &state, 0, nullptr), 0u);
    EXPECT_NE(s_waitSink.find("_beginthreadex: not supported"), std::string::npos);
    // None of the refused calls may have started the routine.
    EXPECT_EQ(state.runs, 0);
}

}  // namespace
