#pragma once
// User-interface calls that work with no display.

#include "win32/wintypes.h"

#define MB_OK 0x00000000u
#define MB_ICONEXCLAMATION 0x00000030u
#define IDOK 1

// Writes the caption and the text to standard error (there is no display) and answers IDOK.
// Only MB_OK with or without MB_ICONEXCLAMATION is supported.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// Display counter of the cursor: +1 to show, -1 to hide; returns the new count.
int ShowCursor(BOOL show);

using HCURSOR = HICON;

// System metrics of the frame a captioned window gets, in pixels; fixed without a display.
#define SM_CYCAPTION 4
#define SM_CXFIXEDFRAME 7
#define SM_CYFIXEDFRAME 8
// SM_CXFIXEDFRAME 3, SM_CYFIXEDFRAME 3, SM_CYCAPTION 19; 0, with the name logged, for others.
int GetSystemMetrics(int index);

#define IDC_ARROW (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32512)))
// Only the system's arrow (null instance, IDC_ARROW) exists.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// The cursor shape shown (null shows none); returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
// The shape the last SetCursor chose; a test hook.
HCURSOR PlatGetCursor();
// The display counter ShowCursor keeps; a test hook.
int PlatGetCursorCount();
