#pragma once
// The performance counter and sleeping, on the monotonic clock, and the calendar time.

#include "win32/wintypes.h"

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    };
    LONGLONG QuadPart;
};

// Counts per second of the performance counter (nanoseconds here); FALSE and 0 when it is missing.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
// The counter's current value; never goes backwards.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
// Suspends the calling thread for at least the milliseconds; 0 gives up the rest of the time slice.
void Sleep(DWORD milliseconds);
// The calendar time in seconds since 1970 (UTC), also stored through destTime unless it is null.
// With a test run's stepped clock (KG_STEPPED_CLOCK) it starts at the same fixed time in every run
// and moves on only with the held counter, so that what a run draws from it repeats.
LONGLONG _time64(LONGLONG* destTime);

// Test hook: holds the performance counter at its current value (TRUE) or lets it run again from
// where it stands (FALSE). While it is held, Sleep returns at once and moves it on by the time asked.
void PlatFreezePerformanceCounter(BOOL freeze);
// Test hook: moves a held counter on by the counts (nothing when it runs).
void PlatStepPerformanceCounter(LONGLONG counts);
// Test hook: while the counter is held, every QueryPerformanceCounter read moves it on by the counts
// after reading it (0 stops that), so that each pass of a loop sees a chosen elapsed time.
void PlatSetPerformanceCounterAutoStep(LONGLONG counts);
// Test hook: makes QueryPerformanceFrequency fail as on a machine without a counter (TRUE).
void PlatFailPerformanceFrequency(BOOL fail);
// TRUE while the counter is held, by a test or by a test run's stepped clock: it then moves only as
// they move it, so that a wait for it to reach a time must not sleep on the real clock.
BOOL PlatIsPerformanceCounterHeld();
