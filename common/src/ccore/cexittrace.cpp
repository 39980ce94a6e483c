/*
 * Holds one process-wide sink in an atomic pointer; notes are dropped while no sink is set.
 */
#include "ccore/cexittrace.h"

#include <atomic>

namespace {
constinit std::atomic<cExitTraceFunc> s_pSink{nullptr};
}  // namespace

cExitTraceFunc cExitTraceSetSink(cExitTraceFunc sink) { return s_pSink.exchange(sink); }

void cExitTraceNote(const char* what, const char* name) {
    if (cExitTraceFunc sink = s_pSink.load()) sink(what, name);
}
