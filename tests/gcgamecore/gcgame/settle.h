#pragma once
// Test kit: steps a background job until it is done, bounded by wall time rather than a count of
// steps (on a busy machine the loader thread may need many more of them).

#include <chrono>

#include "ccore/cthread.h"

// Runs step, yielding after each, until pending() turns false, and answers whether it did within a
// minute.
template <class Pending, class Step>
bool Settle(Pending pending, Step step) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (pending()) {
        if (std::chrono::steady_clock::now() > end) return false;
        step();
        cThread::Yield();
    }
    return true;
}
