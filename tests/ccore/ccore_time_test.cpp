/*
 * Checks that conversions between seconds and ticks truncate, saturate and cope with odd input,
 * for cTime at 600 ticks a second and for cCore through the performance counter. The counter tests
 * freeze or fail the platform's counter through switches and turn them off again before they
 * finish, so that later tests meet a running counter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ccore/ccore.h"
#include "ccore/ctime.h"
#include "common/logcapture.h"
#include "win32/windows.h"

namespace {

TEST(CoreTime, FromSecondsTruncatesTowardZero) {
    // 0.0025 s is 1.5 ticks and gives 1, and its negative gives -1 where rounding down would give
    // -2; 1e10 s exceeds 32 bits and stops at INT32_MAX.
    const struct {
        float seconds;
        int32_t ticks;
    } cases[] = {{0.5f, 300}, {0.0025f, 1}, {-0.0025f, -1}, {1.0f, 600}, {0.0f, 0}, {1e10f, INT32_MAX}};
    for (const auto& c : cases) EXPECT_EQ(cTime::FromSeconds(c.seconds).GetTicks(), c.ticks) << c.seconds;
    cTime t(600);
    t += 300;
    t -= 30;
    EXPECT_EQ(t.GetTicks(), 870);
    EXPECT_FLOAT_EQ(t.GetSeconds(), 1.45f);
    t.SetSeconds(-2.0f);
    EXPECT_EQ(t.GetTicks(), -1200);
}

TEST(CoreTime, TicksConvertThroughTheCounterFrequency) {
    PlatFreezePerformanceCounter(TRUE);
    uint64_t a = cCore::GetTicks();
    PlatStepPerformanceCounter(cCore::SecondsToTicks(0.25));
    EXPECT_NEAR(cCore::TicksToSeconds(cCore::GetTicks() - a), 0.25, 1e-9);
    PlatFreezePerformanceCounter(FALSE);

    // Seconds over seconds per tick, truncated toward zero: 1 / (1 / 1e9) is a hair below 1e9.
    EXPECT_EQ(cCore::SecondsToTicks(1.0), 999999999);
    EXPECT_EQ(cCore::SecondsToTicks(-1.5e-9), -1);
    // Out-of-range and NaN input must be caught before the cast to an integer, which C++ leaves
    // undefined for both.
    EXPECT_EQ(cCore::SecondsToTicks(1e300), INT64_MAX);
    EXPECT_EQ(cCore::SecondsToTicks(NAN), 0);
    double top = cCore::TicksToSeconds(0x8000000000000005ull);  // an unsigned count, so positive
    EXPECT_GT(top, 0.0);
    EXPECT_NEAR(top, 9223372036.854775808, 1e-3);
}

TEST(CoreTime, MissingCounterIsReported) {
    cLogCapture log;
    PlatFailPerformanceFrequency(TRUE);
    double secondsPerTick = cCore::InitTimer();
    PlatFailPerformanceFrequency(FALSE);
    EXPECT_TRUE(std::isinf(secondsPerTick));  // start-up goes on with a frequency of 0
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LOG_WARNING);
    EXPECT_EQ(log.Lines()[0].text, "No performance counter available!");
    log.Clear();
    EXPECT_DOUBLE_EQ(cCore::InitTimer(), 1e-9);
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
