#include "win32/wintime.h"

#include <sched.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <mutex>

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
    std::lock_guard<std::mutex> lock(s_clockMutex);
    count->QuadPart = CounterLocked();
    if (s_bFrozen) s_nFrozenValue += s_nAutoStep;
    return TRUE;
}

void Sleep(DWORD milliseconds) {
    {
        std::lock_guard<std::mutex> lock(s_clockMutex);
        if (s_bFrozen) {
            s_nFrozenValue += static_cast<LONGLONG>(milliseconds) * (COUNTS_PER_SECOND / 1000);
            milliseconds = 0;
        }
    }
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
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
