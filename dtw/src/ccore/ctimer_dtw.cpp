#include "ccore/cassert.h"
#include "ccore/ccore.h"
#include "win32/wintime.h"

namespace {

double SecondsPerTick() {
    static const double s_fSecondsPerTick = cCore::InitTimer();
    return s_fSecondsPerTick;
}

// The clock starts during static initialisation.
const double s_fStartSecondsPerTick = SecondsPerTick();

}  // namespace

double cCore::InitTimer() {
    LARGE_INTEGER frequency;
    if (!QueryPerformanceFrequency(&frequency)) {
        frequency.QuadPart = 0;
        cREPORT("No performance counter available!");
    }
    return 1.0 / static_cast<double>(static_cast<uint64_t>(frequency.QuadPart));
}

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
    if (!(ticks == ticks)) return 0;
    if (ticks >= 9223372036854775807.0) return INT64_MAX;
    if (ticks <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(ticks);
}
