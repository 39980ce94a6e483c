/*
 * Formats printf-style messages and hands them to a replaceable output function. The public
 * functions pass their level and arguments to LogV, which drops lines below the lowest level, then
 * formats and writes under a lock. That lock also guards the output function and its user value,
 * which cLogSetOutput changes as a pair.
 */
#include "ccore/clog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "ccore/clogfilter.h"
#include "ccore/cscopedlock.h"
#include "ccore/cstaticlock.h"
#include "win32/windebug.h"

namespace {

// Made at the first log line; a leak report or an assertion after exit destroyed it logs unlocked.
cCriticalSection* LogLock() {
    // Needs no code to set up or destroy, so it can still be read after s_lock is gone.
    static constinit std::atomic<bool> s_bGone{false};
    static cStaticLock s_lock("log", &s_bGone);
    return cStaticLock::Get(s_lock, s_bGone);
}

#if defined(KG_FINAL)
// Final builds have no debugger output.
void cLogOutputNothing(uint32_t, int, const char*) {}
cLogOutputFunc s_pOutput = cLogOutputNothing;
#else
cLogOutputFunc s_pOutput = cLogOutputDebugString;
#endif
uint32_t s_nOutputUser = 0;
// Read before the lock: a line below it takes no lock and no formatting.
std::atomic<int> s_nLowestLevel{LOG_INFO};

// Includes the terminating zero: text past 511 characters is cut.
constexpr int LOG_BUFFER_SIZE = 512;

void LogV(int level, const char* format, va_list args) {
    if (level < s_nLowestLevel.load(std::memory_order_relaxed)) return;
    cScopedLock lock(LogLock());
    char buffer[LOG_BUFFER_SIZE];
    std::vsnprintf(buffer, LOG_BUFFER_SIZE, format, args);
    buffer[LOG_BUFFER_SIZE - 1] = 0;
    // A null output function silences the log.
    if (s_pOutput) s_pOutput(s_nOutputUser, level, buffer);
}

}  // namespace

// A macro, because va_start must run in the variadic function itself and names its last fixed
// parameter, format.
#define cLOG_BODY(level)       \
    va_list args;              \
    va_start(args, format);    \
    LogV(level, format, args); \
    va_end(args)

void cLogInfo(const char* format, ...) { cLOG_BODY(LOG_INFO); }
void cLogWarning(const char* format, ...) { cLOG_BODY(LOG_WARNING); }
void cLogError(const char* format, ...) { cLOG_BODY(LOG_ERROR); }
void cLogRaw(const char* format, ...) { cLOG_BODY(LOG_RAW); }
void cLog(int level, const char* format, ...) { cLOG_BODY(level); }

// Gives back the previous function but not its user value; a caller that wants to restore both
// must keep the value itself.
cLogOutputFunc cLogSetOutput(cLogOutputFunc output, uint32_t userValue) {
    cScopedLock lock(LogLock());
    cLogOutputFunc previous = s_pOutput;
    s_pOutput = output;
    s_nOutputUser = userValue;
    return previous;
}

// Returns the old level, so that a caller can put it back later.
int cLogSetLowestLevel(int level) { return s_nLowestLevel.exchange(level, std::memory_order_relaxed); }
int cLogGetLowestLevel() { return s_nLowestLevel.load(std::memory_order_relaxed); }

void cLogOutputDebugString(uint32_t, int level, const char* text) {
    static const char* const PREFIXES[] = {"[Info   ] ", "[Warning] ", "[Error]   ", ""};
    // The level is the index into PREFIXES, so their order must match the level constants; a level
    // outside the range gets no prefix.
    OutputDebugStringA(level >= LOG_INFO && level <= LOG_RAW ? PREFIXES[level] : "");
    OutputDebugStringA(text);
    OutputDebugStringA("\n");
}

#undef cLOG_BODY
