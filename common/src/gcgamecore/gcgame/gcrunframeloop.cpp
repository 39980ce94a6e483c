#include "gcgamecore/gcgame/gcrunframeloop.h"

#include <cmath>

#include "ccore/cthread.h"
#include "eengine/ebase/eengineconfig.h"

namespace {

gcFrameLoop::WaitFunc s_pWait = &gcFrameLoop::WaitOnRealClock;

// A wait is never longer than a tick at the slower rate, whatever it is asked.
constexpr double LONGEST_WAIT_SECONDS = 1.0 / 30.0;
// A sleep ends this long before the tick at the latest, so that a late wake-up of the scheduler
// does not make the tick late.
constexpr double SLEEP_MARGIN_SECONDS = 0.001;

}  // namespace

bool IsThirtyHzFrameRate() {
    const eConfigBase* config = eConfigBase::Instance();
    return !config || config->m_nFrameRateMode == 0;
}

double gcFrameLoop::CounterPeriod() {
    LARGE_INTEGER frequency;
    frequency.QuadPart = 0;
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) return 0.0;
    return 1.0 / static_cast<double>(frequency.QuadPart);
}

int64_t gcFrameLoop::ReadCounter() {
    LARGE_INTEGER count;
    count.QuadPart = 0;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

uint32_t gcFrameLoop::SleepMilliseconds(double seconds) {
    const double milliseconds =
        std::floor((std::fmin(seconds, LONGEST_WAIT_SECONDS) - SLEEP_MARGIN_SECONDS) * 1000.0);
    return milliseconds > 0.0 ? static_cast<uint32_t>(milliseconds) : 0;
}

void gcFrameLoop::WaitOnRealClock(double seconds) {
    if (PlatIsPerformanceCounterHeld()) return;
    const uint32_t milliseconds = SleepMilliseconds(seconds);
    if (milliseconds > 0)
        Sleep(milliseconds);
    else
        cThread::Yield();
}

void gcFrameLoop::SetWait(WaitFunc wait) { s_pWait = wait ? wait : &WaitOnRealClock; }

void gcFrameLoop::Wait(double seconds) { s_pWait(seconds); }
