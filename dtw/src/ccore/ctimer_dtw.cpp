/*
 * Converts between performance counter ticks and seconds. InitTimer stores the start tick and the
 * seconds per tick; a conversion that still finds a factor of 0 calls InitTimer itself, which sets
 * the start tick as well.
 */
#include <atomic>

#include "ccore/cassert.h"
#include "ccore/ccore.h"
#include "win32/wintime.h"

namespace {

// Start-up sets both; 0 until then. Read from any thread.
constinit std::atomic<uint64_t> s_nTimerStart{0};
constinit std::atomic<double> s_fSecondsPerTick{0.0};

double SecondsPerTick() {
    double secondsPerTick = s_fSecondsPerTick.load(std::memory_order_relaxed);
    return secondsPerTick != 0.0 ? secondsPerTick : cCore::InitTimer();  // a run without start-up
}

}  // namespace

double cCore::InitTimer() {
    LARGE_INTEGER frequency;
    if (!QueryPerformanceFrequency(&frequency)) {
        frequency.QuadPart = 0;
        cREPORT("No performance counter available!");
    }
    // A frequency of 10,000,000 makes a tick 1e-7 seconds. A frequency of 0 gives infinity, with
    // which SecondsToTicks returns 0 for finite seconds.
    double secondsPerTick = 1.0 / static_cast<double>(static_cast<uint64_t>(frequency.QuadPart));
    s_nTimerStart.store(GetTicks(), std::memory_order_relaxed);
    s_fSecondsPerTick.store(secondsPerTick, std::memory_order_relaxed);
    return secondsPerTick;
}

uint64_t cCore::GetTimerStart() { return s_nTimerStart.load(std::memory_order_relaxed); }

double cCore::GetSecondsPerTick() { return s_fSecondsPerTick.load(std::memory_order_relaxed); }

uint64_t cCore::GetTicks() {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return static_cast<uint64_t>(count.QuadPart);
}

double cCore::TicksToSeconds(uint64_t ticks) {
    // Unsigned: the value without its top bit, plus 2^63 when that bit is set.
    double value = static_cast<double>(static_cast<int64_t>(ticks & 0x7FFFFFFFFFFFFFFFull));
    if (ticks & 0x8000000000000000ull) value += 9223372036854775808.0;
    return value * SecondsPerTick();
}

int64_t cCore::SecondsToTicks(double seconds) {
    double ticks = seconds / SecondsPerTick();
    // Only NaN differs from itself; it would pass both range tests below and reach a cast that is
    // undefined for it.
    if (!(ticks == ticks)) return 0;
    // As a double this limit rounds up to 2^63, the first value too large for the cast, hence the
    // equal case.
    if (ticks >= 9223372036854775807.0) return INT64_MAX;
    if (ticks <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(ticks);
}
