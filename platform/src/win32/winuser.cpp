#include "win32/winuser.h"
#include <cstdio>

#include <atomic>
#include <string>

#include "win32/windebug.h"
#include "win32/winerror.h"

namespace {
std::atomic<int> s_nCursorCount{0};
}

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

int ShowCursor(BOOL show) { return show ? ++s_nCursorCount : --s_nCursorCount; }
