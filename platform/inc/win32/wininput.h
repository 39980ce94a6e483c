#pragma once
// The window system's side of keyboard and mouse input: lock-key toggles, the cursor's shape and
// position, the foreground window and the client area. With no display these answer what tests set.

#include "win32/wintypes.h"
#include "win32/winuser.h"
#include "win32/winwindow.h"

struct POINT {
    LONG x;
    LONG y;
};

#define VK_CAPITAL 0x14
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91

// Bit 0 set while the key's toggle is on; only VK_CAPITAL, VK_NUMLOCK and VK_SCROLL keep one.
SHORT GetKeyState(int virtualKey);
// The window that has the user's input; null when none of ours has.
HWND GetForegroundWindow();
// The cursor's screen position.
BOOL GetCursorPos(POINT* point);
// Screen to client coordinates of the window (its creation position is its client origin).
BOOL ScreenToClient(HWND window, POINT* point);

// Test hooks.
void PlatSetKeyToggle(int virtualKey, bool on);
void PlatSetCursorPos(LONG x, LONG y);
void PlatSetForegroundWindow(HWND window);
