#pragma once
// Window classes, windows and per-thread message queues with no display. A window belongs to the
// thread that created it; messages posted to it wait in that thread's queue until it peeks.

#include "win32/wintypes.h"

struct HBRUSH__;
struct HMENU__;
using HBRUSH = HBRUSH__*;
using HMENU = HMENU__*;
using HCURSOR = HICON;
using ATOM = WORD;

using WNDPROC = LRESULT(CALLBACK*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
};

#define WM_NULL 0x0000u
#define WM_DESTROY 0x0002u
#define WM_CLOSE 0x0010u
#define WM_QUIT 0x0012u
#define WM_ACTIVATEAPP 0x001Cu
#define WM_DEVICECHANGE 0x0219u
#define WM_USER 0x0400u

#define PM_REMOVE 0x0001u

// Class and window styles.
#define CS_CLASSDC 0x0040u
#define WS_VISIBLE 0x10000000u
#define WS_CAPTION 0x00C00000u
#define WS_SYSMENU 0x00080000u
#define WS_MINIMIZEBOX 0x00020000u
#define GWL_STYLE (-16)

// ShowWindow commands and SetWindowPos flags.
#define SW_HIDE 0
#define SW_SHOW 5
#define SW_SHOWDEFAULT 10
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOACTIVATE 0x0010u

#define ERROR_INVALID_WINDOW_HANDLE 1400u
#define ERROR_CANNOT_FIND_WND_CLASS 1407u
#define ERROR_CLASS_ALREADY_EXISTS 1410u

#define MAKEINTRESOURCEA(id) (reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<WORD>(id))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)

// Registers a class by name (compared case-insensitively); 0 with ERROR_CLASS_ALREADY_EXISTS for a
// name in use. Class and window extra bytes and menus are not supported.
ATOM RegisterClassA(const WNDCLASSA* windowClass);
// A window of a registered class, owned by the calling thread; null with ERROR_CANNOT_FIND_WND_CLASS
// for an unknown class. The desktop is the only parent accepted (as the owner); menus and creation
// parameters are not supported. The size given is the outer size.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Forgets the class (its windows keep their procedure); FALSE with ERROR_CANNOT_FIND_WND_CLASS for an
// unknown name.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
// The desktop: the only owner a window may be given; it is no window of its own.
HWND GetDesktopWindow();
// Sends WM_DESTROY to the window's procedure, drops the messages still queued for it and ends it;
// FALSE with ERROR_INVALID_WINDOW_HANDLE for a handle that is not a live window.
BOOL DestroyWindow(HWND window);
// TRUE while the handle names a live window.
BOOL IsWindow(HWND window);
// Queues a message for the window's thread, or for the calling thread when the window is null.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Asks the calling thread's queue for WM_QUIT with the exit code, delivered once no posted message is left.
void PostQuitMessage(int exitCode);
// Takes the oldest message of the calling thread's queue (then a pending quit); FALSE when there is none.
// Only the whole queue (no window, no range) with PM_REMOVE is supported.
BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Character translation of key messages; no key messages exist without a display, so always FALSE.
BOOL TranslateMessage(const MSG* msg);
// Calls the procedure of the message's window and returns its result; 0 for a thread message.
LRESULT DispatchMessageA(const MSG* msg);
// Default handling: WM_CLOSE destroys the window; every other message gives 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The icon resource of the program's own module; only icon 101 exists.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);

// Placement and style. The client area is the outer rectangle less, when the style has WS_CAPTION,
// the fixed frame on each side and the caption at the top. Each fails with
// ERROR_INVALID_WINDOW_HANDLE for a handle that is not a live window.
// Only GWL_STYLE is supported; the previous style, 0 on failure.
LONG GetWindowLongA(HWND window, int index);
LONG SetWindowLongA(HWND window, int index, LONG value);
// Any mix of SWP_NOMOVE, SWP_NOZORDER and SWP_NOACTIVATE; insertAfter is not read under SWP_NOZORDER
// and must be null otherwise (there is no z-order without a display).
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// The outer rectangle in screen coordinates.
BOOL GetWindowRect(HWND window, RECT* rect);
// The title, cut to size - 1 characters and ended by a zero; the number of characters copied, 0 for
// a handle that is not a live window.
int GetWindowTextA(HWND window, LPSTR text, int size);
// The client area, from (0, 0).
BOOL GetClientRect(HWND window, RECT* rect);
// SW_HIDE, SW_SHOW or SW_SHOWDEFAULT: sets or clears WS_VISIBLE; TRUE when it was visible before.
BOOL ShowWindow(HWND window, int command);
// Nothing to paint without a display: TRUE for a live window.
BOOL UpdateWindow(HWND window);
// Counts a request to repaint (the rectangle, null for the whole client area, is not kept).
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// The number of InvalidateRect calls on the window; a test hook.
int PlatGetInvalidateCount(HWND window);
// Makes the window the calling thread's focus; returns the previous one (null at first or on failure).
HWND SetFocus(HWND window);
// The calling thread's focus window.
HWND GetFocus();
