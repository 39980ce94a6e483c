#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "win32/windebug.h"
#include "winclock.h"

namespace {

// Never destroyed: threads still work and wait while the program's statics go.
std::mutex& s_workMutex = *new std::mutex;
std::condition_variable& s_workChanged = *new std::condition_variable;
int s_nBusyThreads = 0;  // under s_workMutex
thread_local bool t_bStandInThread = false;
thread_local int t_nPaused = 0;  // nesting of waits inside a sleep hook and the like

// Long enough for any load of a test's content on a loaded machine (a map's load in a sanitized
// build took 3.5 s at a load average of 20); a thread that never rests only slows the run.
constexpr auto SETTLE_LIMIT = std::chrono::seconds(60);

// A pass that moves on with a thread still busy may not repeat: the log says so, once. Outside the
// work lock: the line's memory comes from the pools, whose sections settle again.
void ReportUnsettled() {
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        const std::string line = "[platform] stepped clock: a thread was still busy after " +
                                 std::to_string(SETTLE_LIMIT.count()) + " s; the run may not repeat\n";
        OutputDebugStringA(line.c_str());
    });
}

void AddBusy(int delta) {
    if (!PlatIsClockStepped()) return;
    std::lock_guard<std::mutex> lock(s_workMutex);
    s_nBusyThreads += delta;
    if (s_nBusyThreads == 0) s_workChanged.notify_all();
}

}  // namespace

void PlatWaitForSettledThreads() {
    const auto limit = std::chrono::steady_clock::now() + SETTLE_LIMIT;
    std::unique_lock<std::mutex> lock(s_workMutex);
    for (;;) {
        if (!s_workChanged.wait_until(lock, limit, [] { return s_nBusyThreads <= 0; })) {
            lock.unlock();
            ReportUnsettled();
            return;
        }
        // A thread signalled but not yet awake is still about to work.
        lock.unlock();
        const bool waking = PlatAnyRestingWaitSignalled() || PlatAnyRestingSectionFree();
        lock.lock();
        if (!waking) return;
        if (std::chrono::steady_clock::now() >= limit) {
            lock.unlock();
            ReportUnsettled();
            return;
        }
        s_workChanged.wait_for(lock, std::chrono::microseconds(100));
    }
}

void PlatAdoptThreadWork() {
    if (!PlatIsClockStepped()) return;
    t_bStandInThread = true;
    t_nPaused = 0;
}

void PlatEndThreadWork() {
    if (!t_bStandInThread) return;
    t_bStandInThread = false;
    if (t_nPaused == 0) AddBusy(-1);
}

void PlatPauseThreadWork() {
    if (t_bStandInThread && t_nPaused++ == 0) AddBusy(-1);
}

void PlatResumeThreadWork() {
    if (t_bStandInThread && t_nPaused > 0 && --t_nPaused == 0) AddBusy(1);
}

void PlatCountPendingWork(int delta) { AddBusy(delta); }
