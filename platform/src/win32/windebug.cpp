/*
 * Sends debug text to an installed sink, or to stderr when there is none, and answers whether a
 * tracer is attached to the process. DebugBreak relies on that answer, which is read once and then
 * kept.
 */
#include "win32/windebug.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
std::atomic<PlatDebugSink> s_pSink{nullptr};
}

// The sink is loaded once, so a swap by another thread cannot null it between test and call.
void OutputDebugStringA(LPCSTR text) {
    if (!text) return;
    if (PlatDebugSink sink = s_pSink.load()) {
        sink(text);
        return;
    }
    std::fputs(text, stderr);
}

// Returns the previous sink, so a caller can restore it.
PlatDebugSink PlatSetDebugOutputSink(PlatDebugSink sink) { return s_pSink.exchange(sink); }

namespace {

BOOL ReadTracer() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return FALSE;
    char line[256];
    long tracer = 0;
    while (std::fgets(line, sizeof(line), f)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            tracer = std::strtol(line + 10, nullptr, 10);
            break;
        }
    }
    std::fclose(f);
    return tracer != 0 ? TRUE : FALSE;
}

}  // namespace

BOOL IsDebuggerPresent() {
    // Every failed assertion asks, and assertions stay in Release: read the status file once.
    static const BOOL s_bPresent = ReadTracer();
    return s_bPresent;
}

void DebugBreak() {
    // Without a debugger, an unhandled SIGTRAP would end the process.
    if (IsDebuggerPresent()) std::raise(SIGTRAP);
}
