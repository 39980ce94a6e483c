#pragma once
// The program's one fixed-step frame loop. A pass reads the performance counter and adds the
// elapsed time; once a tick (1/30 s, or 1/60 s with a 60-frame configuration) has gathered, the
// subject updates with all of it (one update per pass, no catch-up), runs its post-update step
// and draws, and the frame is presented. Pacing is the present's; a pass with no tick due waits for
// the rest of the tick (gcFrameLoop::Wait) rather than spinning into the next pass.
//
// T needs `bool Update(cTime)` (false ends the loop), `void PostUpdate()` and `void Draw()`.

#include <cstdint>

#include "ccore/ccore.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofiler.h"
#include "ccore/cprofilescope.h"
#include "ccore/ctime.h"
#include "eengine/einput/einput.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "win32/wintime.h"

// True without an engine configuration or with its frame-rate mode 0; false for any other mode.
bool IsThirtyHzFrameRate();

namespace gcFrameLoop {
// Seconds per count of the performance counter; 0.0 when it has none.
double CounterPeriod();
// The counter's value now.
int64_t ReadCounter();
// The loop's tick in seconds.
inline double GetTick() { return IsThirtyHzFrameRate() ? 1.0 / 30.0 : 1.0 / 60.0; }

// What a pass with no tick due calls with the seconds left to the tick.
using WaitFunc = void (*)(double seconds);
// Whole milliseconds that a wait of the seconds sleeps: all but its last millisecond, never more
// than a tick at 30 Hz; 0 when less is left.
uint32_t SleepMilliseconds(double seconds);
// On the real clock, sleeps SleepMilliseconds(seconds), or yields when that is 0: the tick is
// reached in passes that yield, since a pass late for its tick would make the present late and
// restart its cadence. Nothing while the counter is held (a test's or a stepped run's clock), whose
// passes and steps stay as they were.
void WaitOnRealClock(double seconds);
// Installs the wait (null: WaitOnRealClock again).
void SetWait(WaitFunc wait);
// Calls the installed wait.
void Wait(double seconds);
}  // namespace gcFrameLoop

// Runs until the message pump or the subject's update says stop, then clears both buffers to black
// and runs the video layer's idle step.
template <class T>
void RunFrameLoop(T* subject) {
    static const double s_fPeriod = gcFrameLoop::CounterPeriod();
    static cProfileGroup s_profile("Frame");
    const double tick = gcFrameLoop::GetTick();
    int64_t last = gcFrameLoop::ReadCounter();
    double accumulated = 0.0;
    eInput::Reset();
    while (cCore::PumpMessages()) {
        const int64_t now = gcFrameLoop::ReadCounter();
        accumulated += static_cast<double>(now - last) * s_fPeriod;
        last = now;
        cProfiler::NextFrame();
        if (!(tick <= accumulated)) {
            gcFrameLoop::Wait(tick - accumulated);
            continue;
        }
        cProfileScope scope(&s_profile);
        cTime step;
        step.SetSeconds(static_cast<float>(accumulated));
        if (!subject->Update(step)) break;
        subject->PostUpdate();
        subject->Draw();
        eVideoPlatform::Present();
        accumulated = 0.0;
    }
    eVideo::ResetFrame();
    eVideoPlatform::Update();
}
