#pragma once
// Where a renderer's thread stands, for the tests that wait for it (PlatMovieWaitForRenderers): the
// video renderer and the sound renderer of a graph each keep one. A thread waits for its next
// piece of work on the same condition, so a waiting test wakes it to look at the counter again.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "win32/wintypes.h"

struct PlatRendererProgress {
    std::mutex lock;
    std::condition_variable change;
    bool bStop = false;
    bool bWaiting = false;
    LONGLONG nSeen = 0;  // the counter it last waited at
    // Each wait of a test asks once; a thread answers the asks it saw before it last looked at its
    // work, so an answer means that work was done after the ask.
    uint64_t nAsked = 0;
    uint64_t nAnswered = 0;
    bool bDone = false;

    // With the lock held: the thread has done what was due at the counter for the asks up to
    // asked, and waits (at most a millisecond) for a change.
    void Idle(std::unique_lock<std::mutex>& held, LONGLONG counter, uint64_t asked);
    // The thread has ended.
    void Finish();
};

// A renderer's progress, listed for the tests until it is removed.
std::shared_ptr<PlatRendererProgress> PlatAddRendererProgress();
void PlatRemoveRendererProgress(const std::shared_ptr<PlatRendererProgress>& progress);
// Asks the renderer's thread to stop, waits for it and removes its progress; nothing when no
// thread runs.
void PlatStopRendererThread(std::thread& thread, std::shared_ptr<PlatRendererProgress>& progress);
// The performance counter now.
LONGLONG PlatMovieCounter();
// Counts of the performance counter in 100-ns units.
LONGLONG PlatMovieUnits(LONGLONG counts);
