#include "ccore/cassert.h"

#include <atomic>
#include <cstdlib>

#include "ccore/ccore.h"
#include "ccore/clog.h"
#include "ccore/cscopedlock.h"
#include "ccore/cstaticlock.h"
#include "win32/windows.h"

bool gc_bReportEnabled = true;
bool gc_bAssertFalse = false;

namespace {

// Both made at their first use; a report or an assertion after exit destroyed them goes unlocked.
cCriticalSection* ReportLock() {
    static constinit std::atomic<bool> s_bGone{false};
    static cStaticLock s_lock("report", &s_bGone);
    return cStaticLock::Get(s_lock, s_bGone);
}

cCriticalSection* AssertLock() {
    static constinit std::atomic<bool> s_bGone{false};
    static cStaticLock s_lock("assertion", &s_bGone);
    return cStaticLock::Get(s_lock, s_bGone);
}

std::atomic<cAssertHook> s_pAssertHook{nullptr};

}  // namespace

cAssertHook cSetAssertHook(cAssertHook hook) { return s_pAssertHook.exchange(hook); }

void cDebugBreak() { DebugBreak(); }

bool cDebugMessage(bool warning, const char* text, const char*, int, bool*) {
    DWORD lastError = GetLastError();
    {
        cScopedLock lock(ReportLock());
        if (warning)
            cLogWarning("%s", text ? text : "");
        else
            cLogInfo("%s", text ? text : "");
    }
    SetLastError(lastError);
    return true;
}

bool cAssertFailed(const char* expr, const char* msg, const char* file, int line, bool*) {
    DWORD lastError = GetLastError();
    {
        cScopedLock lock(AssertLock());
        cLogError("[Assert Failed!]");
        cLogRaw("%s( %i ) : Assert( %s ) %s", file, line, expr, msg ? msg : "");
        if (cAssertHook hook = s_pAssertHook.load()) hook(expr, msg, file, line);
    }
    SetLastError(lastError);
    return true;
}

void cFatalError(const char* text) {
    ShowCursor(TRUE);
    MessageBoxA(cCore::GetWindow(), text, "Error", MB_OK | MB_ICONEXCLAMATION);
    cLogInfo("Exit code %d", 1);  // the closing line of every run
    // Ends at once, without the shutdown; a fatal error is a failure to whoever started us.
    TerminateProcess(GetCurrentProcess(), 1);
    _Exit(1);
}
