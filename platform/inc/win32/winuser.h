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
