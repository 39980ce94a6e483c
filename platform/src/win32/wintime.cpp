#include "win32/wintime.h"

#include <sched.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "winclock.h"

namespace {

constexpr LONGLONG COUNTS_PER_SECOND = 1000000000;

std::mutex s_clockMutex;
bool s_bFrozen = false;
LONGLONG s_nFrozenValue = 0;
LONGLONG s_nAutoStep = 0;
LONGLONG s_nOffset = 0;  // keeps the counter continuous across a freeze
std::atomic<bool> s_bFailFrequency{false};

LONGLONG MonotonicNow() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<LONGLONG>(ts.tv_sec) * COUNTS_PER_SECOND + ts.tv_nsec;
}

LONGLONG s_nPumpStep = 0;             // the stepped clock's counts per pump and yield; 0 when it is off
std::atomic<bool> s_bStepped{false};  // s_nPumpStep != 0, read without the lock
std::thread::id s_pumpThread;         // the thread whose pumps and yields move the stepped clock
LONGLONG s_nSteppedStart = 0;         // the held counter when the stepped clock began

// The calendar time a stepped run starts at (2011-01-01 00:00:00 UTC), the same in every run.
constexpr LONGLONG STEPPED_CALENDAR_START = 1293840000;

// A test run (KG_TEST_RUN) with KG_STEPPED_CLOCK=N runs on a held counter from the start, which
// only the thread that pumps messages moves: by N counts at each pump and each yield, and by the
// time asked at each sleep. Each pump and each hand-over of work first lets the other threads
// finish what they were given (winclock.h). Every frame loop and present wait then sees the same
// times in every run, so that two runs draw and mix the same frames. Other threads sleep on the
// real clock and leave the counter alone. The calendar time starts at a fixed time and moves on with
// the held counter. A value that is no positive number is ignored.
void ReadEnvironmentClock() {
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        const char* step = std::getenv("KG_STEPPED_CLOCK");
        if (!step || !std::getenv("KG_TEST_RUN")) return;
        char* end = nullptr;
        const long long counts = std::strtoll(step, &end, 10);
        if (end == step || *end || counts <= 0) return;
        std::lock_guard<std::mutex> lock(s_clockMutex);
        s_nPumpStep = counts;
        s_pumpThread = std::this_thread::get_id();  // the program's first thread, until one pumps
        s_bFrozen = true;
        s_nFrozenValue = MonotonicNow();
        s_nSteppedStart = s_nFrozenValue;
        s_bStepped.store(true);
    });
}

// Read as the program loads, before any thread starts: the threads' work is counted from the first.
[[maybe_unused]] const bool s_bEnvironmentRead = (ReadEnvironmentClock(), true);

LONGLONG CounterLocked() { return s_bFrozen ? s_nFrozenValue : MonotonicNow() + s_nOffset; }

}  // namespace

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    if (s_bFailFrequency.load()) {
        frequency->QuadPart = 0;
        return FALSE;
    }
    frequency->QuadPart = COUNTS_PER_SECOND;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count) return FALSE;
    ReadEnvironmentClock();
    std::lock_guard<std::mutex> lock(s_clockMutex);
    count->QuadPart = CounterLocked();
    if (s_bFrozen) s_nFrozenValue += s_nAutoStep;
    return TRUE;
}

void Sleep(DWORD milliseconds) {
    ReadEnvironmentClock();
    {
        std::lock_guard<std::mutex> lock(s_clockMutex);
        const bool stepped = s_nPumpStep != 0;
        if (stepped && std::this_thread::get_id() == s_pumpThread) {
            s_nFrozenValue +=
                milliseconds ? static_cast<LONGLONG>(milliseconds) * (COUNTS_PER_SECOND / 1000) : s_nPumpStep;
            milliseconds = 0;
        } else if (s_bFrozen && !stepped) {
            s_nFrozenValue += static_cast<LONGLONG>(milliseconds) * (COUNTS_PER_SECOND / 1000);
            milliseconds = 0;
        }
    }
    // A sleeping thread stays busy for the stepped clock: it goes on by itself when it wakes.
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

LONGLONG _time64(LONGLONG* destTime) {
    LONGLONG seconds;
    if (PlatIsClockStepped()) {
        std::lock_guard<std::mutex> lock(s_clockMutex);
        seconds = STEPPED_CALENDAR_START + (CounterLocked() - s_nSteppedStart) / COUNTS_PER_SECOND;
    } else {
        seconds = static_cast<LONGLONG>(time(nullptr));
    }
    if (destTime) *destTime = seconds;
    return seconds;
}

void PlatFreezePerformanceCounter(BOOL freeze) {
    std::lock_guard<std::mutex> lock(s_clockMutex);
    if (freeze && !s_bFrozen) s_nFrozenValue = CounterLocked();
    if (!freeze && s_bFrozen) s_nOffset = s_nFrozenValue - MonotonicNow();
    s_bFrozen = freeze != FALSE;
}

void PlatStepPerformanceCounter(LONGLONG counts) {
    std::lock_guard<std::mutex> lock(s_clockMutex);
    if (s_bFrozen) s_nFrozenValue += counts;
}

void PlatSetPerformanceCounterAutoStep(LONGLONG counts) {
    std::lock_guard<std::mutex> lock(s_clockMutex);
    s_nAutoStep = counts;
}

void PlatFailPerformanceFrequency(BOOL fail) { s_bFailFrequency.store(fail != FALSE); }

BOOL PlatIsPerformanceCounterHeld() {
    ReadEnvironmentClock();
    std::lock_guard<std::mutex> lock(s_clockMutex);
    return s_bFrozen ? TRUE : FALSE;
}

bool PlatIsClockStepped() {
    ReadEnvironmentClock();
    return s_bStepped.load(std::memory_order_relaxed);
}

void PlatSettleAfterHandOff() {
    if (!PlatIsClockStepped()) return;
    {
        std::lock_guard<std::mutex> lock(s_clockMutex);
        if (std::this_thread::get_id() != s_pumpThread) return;
    }
    PlatWaitForSettledThreads();
}

void PlatMoveSteppedClock() {
    if (!PlatIsClockStepped()) return;
    PlatWaitForSettledThreads();
    std::lock_guard<std::mutex> lock(s_clockMutex);
    s_pumpThread = std::this_thread::get_id();
    s_nFrozenValue += s_nPumpStep;
}
