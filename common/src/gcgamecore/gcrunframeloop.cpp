/*
 * Reads the frame rate setting and wraps the performance counter; a tick difference times
 * CounterPeriod gives seconds.
 */
#include "gcgamecore/gcrunframeloop.h"

#include "eengine/eengineconfig.h"

bool IsThirtyHzFrameRate() {
    const eConfigBase* config = eConfigBase::Instance();
    // Without a configuration, thirty hertz is assumed.
    return !config || config->m_nFrameRateMode == 0;
}

double gcFrameLoop::CounterPeriod() {
    LARGE_INTEGER frequency;
    frequency.QuadPart = 0;
    // Returning 0.0 avoids a division by zero. A frequency of 10,000,000 gives 0.0000001 seconds
    // per tick.
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) return 0.0;
    return 1.0 / static_cast<double>(frequency.QuadPart);
}

int64_t gcFrameLoop::ReadCounter() {
    LARGE_INTEGER count;
    count.QuadPart = 0;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}
