#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "win32/windows.h"

namespace {

LONGLONG Counter() {
    LARGE_INTEGER c;
    EXPECT_TRUE(QueryPerformanceCounter(&c));
    return c.QuadPart;
}

TEST(Win32Time, CounterRunsOnTheMonotonicClock) {
    LARGE_INTEGER f;
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    EXPECT_EQ(f.QuadPart, 1000000000);
    LONGLONG a = Counter();
    Sleep(2);
    EXPECT_GE(Counter() - a, 2 * f.QuadPart / 1000);
}

TEST(Win32Time, FrozenCounterStepsOnlyWhenToldAndResumesFromWhereItStood) {
    EXPECT_FALSE(PlatIsPerformanceCounterHeld());
    PlatFreezePerformanceCounter(TRUE);
    EXPECT_TRUE(PlatIsPerformanceCounterHeld());
    LONGLONG a = Counter();
    EXPECT_EQ(Counter(), a);
    PlatStepPerformanceCounter(100);
    EXPECT_EQ(Counter(), a + 100);
    Sleep(1500);  // returns at once and moves the held counter on
    EXPECT_EQ(Counter(), a + 100 + 1500000000);
    PlatFreezePerformanceCounter(FALSE);
    EXPECT_FALSE(PlatIsPerformanceCounterHeld());
    LONGLONG b = Counter();
    EXPECT_GE(b, a + 100 + 1500000000);
    EXPECT_LT(b, a + 100 + 1500000000 + 1000000000);  // no jump back to the real clock
    PlatStepPerformanceCounter(1000000000000);        // ignored while running
    EXPECT_LT(Counter(), b + 1000000000);
}

TEST(Win32Time, FrequencyQueryCanBeMadeToFail) {
    PlatFailPerformanceFrequency(TRUE);
    LARGE_INTEGER f;
    f.QuadPart = 7;
    EXPECT_FALSE(QueryPerformanceFrequency(&f));
    EXPECT_EQ(f.QuadPart, 0);
    PlatFailPerformanceFrequency(FALSE);
    EXPECT_TRUE(QueryPerformanceFrequency(&f));
}

// Each read of the calendar time, as a run of this program on the stepped clock sees it (the child
// of CalendarTimeIsFixedUnderTheSteppedClock), or as time() gives it in a normal run.
TEST(Win32Time, CalendarTimeFollowsTheRunsClock) {
    if (std::getenv("KG_STEPPED_CLOCK")) {
        LONGLONG stored = 0;
        const LONGLONG first = _time64(&stored);
        EXPECT_EQ(stored, first);
        EXPECT_EQ(_time64(nullptr), first);  // the held counter has not moved
        Sleep(3000);                         // moves it by three seconds at once
        EXPECT_EQ(_time64(nullptr), first + 3);
        std::printf("calendar %lld\n", static_cast<long long>(first));
        return;
    }
    const LONGLONG before = static_cast<LONGLONG>(time(nullptr));
    LONGLONG stored = 0;
    const LONGLONG now = _time64(&stored);
    EXPECT_EQ(stored, now);
    EXPECT_GE(now, before);
    EXPECT_LE(now, static_cast<LONGLONG>(time(nullptr)));
}

// Runs the test above in a child of this program on the stepped clock; returns the calendar time it
// read, or -1 when it failed.
long long SteppedCalendarTime() {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0) return -1;
    exe[n] = 0;
    const std::string command = "KG_TEST_RUN=1 KG_STEPPED_CLOCK=1000000 '" + std::string(exe) +
                                "' --gtest_filter=Win32Time.CalendarTimeFollowsTheRunsClock 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    long long seconds = -1;
    char line[1024];
    while (std::fgets(line, sizeof(line), pipe)) std::sscanf(line, "calendar %lld", &seconds);
    const int status = pclose(pipe);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

TEST(Win32Time, CalendarTimeIsFixedUnderTheSteppedClock) {
    const long long first = SteppedCalendarTime();
    EXPECT_EQ(first, 1293840000);  // 2011-01-01, whatever the day of the run
    EXPECT_EQ(SteppedCalendarTime(), first);
}

}  // namespace
