#include <gtest/gtest.h>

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

}  // namespace
