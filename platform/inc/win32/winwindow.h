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

#define ERROR_INVALID_WINDOW_HANDLE 1400u
#define ERROR_CANNOT_FIND_WND_CLASS 1407u
#define ERROR_CLASS_ALREADY_EXISTS 1410u

#define MAKEINTRESOURCEA(id) (reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<WORD>(id))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)

// Registers a class by name (compared case-insensitively); 0 with ERROR_CLASS_ALREADY_EXISTS for a
// name in use. Class and window extra bytes and menus are not supported.
ATOM RegisterClassA(const WNDCLASSA* windowClass);
// A window of a registered class, owned by the calling thread; null with ERROR_CANNOT_FIND_WND_CLASS
// for an unknown class. Parent windows, menus and creation parameters are not supported.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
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
