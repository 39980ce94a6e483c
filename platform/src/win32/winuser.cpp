/*
 * Answers a few Win32 user calls without a display: a message box becomes one line on standard
 * error, and the cursor is just a handle and a counter kept in atomics. Requests outside the
 * supported subset go to PlatUnsupported and return zero or null. The Plat getters read back what
 * SetCursor and ShowCursor stored.
 */
#include "win32/winuser.h"
#include <cstdio>

#include <atomic>
#include <string>

#include "win32/windebug.h"
#include "win32/winerror.h"

namespace {
std::atomic<int> s_nCursorCount{0};
std::atomic<HCURSOR> s_hCursor{nullptr};
HCURSOR const ARROW = reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(0x00417F00));
}  // namespace

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    if ((type & ~MB_ICONEXCLAMATION) != MB_OK) {
        PlatUnsupported("MessageBoxA", "styles other than MB_OK and MB_ICONEXCLAMATION");
        return 0;
    }
    std::string box = "[";
    box += caption ? caption : "Error";
    box += "] ";
    box += text ? text : "";
    box += "\n";
    // Straight to standard error: with no display this is the box the user sees.
    std::fputs(box.c_str(), stderr);
    std::fflush(stderr);
    return IDOK;
}

// Returns the count after the change: from 0, hiding gives -1 and showing again gives 0.
int ShowCursor(BOOL show) { return show ? ++s_nCursorCount : --s_nCursorCount; }

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXFIXEDFRAME:
        case SM_CYFIXEDFRAME:
            return 3;
        case SM_CYCAPTION:
            return 19;
        default:
            return PlatUnsupported("GetSystemMetrics", "metrics other than the fixed frame and the caption"),
                   0;
    }
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (instance || name != IDC_ARROW) {
        PlatUnsupported("LoadCursorA", "cursors other than the system's IDC_ARROW");
        return nullptr;
    }
    return ARROW;
}

// One atomic swap, so the handle returned is exactly the one replaced.
HCURSOR SetCursor(HCURSOR cursor) { return s_hCursor.exchange(cursor); }

HCURSOR PlatGetCursor() { return s_hCursor.load(); }

int PlatGetCursorCount() { return s_nCursorCount.load(); }
