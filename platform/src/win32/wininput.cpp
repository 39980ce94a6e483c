/*
 * Answers key, cursor and foreground-window queries from stored values instead of real devices:
 * the Plat setters write atomics and the Windows calls read them back. Nothing has to be set
 * first, as the toggles start off, the cursor at 0,0 and the window null.
 */
#include "win32/wininput.h"

#include <atomic>

#include "win32/winerror.h"

namespace {

// Set by tests and read by the main thread; atomics keep a test's other threads safe.
std::atomic<bool> s_bCapsLock{false};
std::atomic<bool> s_bNumLock{false};
std::atomic<bool> s_bScrollLock{false};
std::atomic<LONG> s_nCursorX{0};
std::atomic<LONG> s_nCursorY{0};
std::atomic<HWND> s_foreground{nullptr};

std::atomic<bool>* ToggleOf(int virtualKey) {
    switch (virtualKey) {
        case VK_CAPITAL:
            return &s_bCapsLock;
        case VK_NUMLOCK:
            return &s_bNumLock;
        case VK_SCROLL:
            return &s_bScrollLock;
        default:
            return nullptr;
    }
}

}  // namespace

SHORT GetKeyState(int virtualKey) {
    std::atomic<bool>* toggle = ToggleOf(virtualKey);
    // Bit 0 is the toggle state; the high bit, for a key held down, is never set.
    return toggle && toggle->load() ? 1 : 0;
}

HWND GetForegroundWindow() {
    HWND window = s_foreground.load();
    // The stored window may have been destroyed since, so it is checked at each query.
    return window && IsWindow(window) ? window : nullptr;
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    *point = POINT{s_nCursorX.load(), s_nCursorY.load()};
    return TRUE;
}

void PlatSetKeyToggle(int virtualKey, bool on) {
    std::atomic<bool>* toggle = ToggleOf(virtualKey);
    if (toggle) toggle->store(on);
}

void PlatSetCursorPos(LONG x, LONG y) {
    s_nCursorX.store(x);
    s_nCursorY.store(y);
}

void PlatSetForegroundWindow(HWND window) { s_foreground.store(window); }
