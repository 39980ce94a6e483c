/*
 * Keeps window classes, windows and message queues in process memory, so that a Win32 message loop
 * runs without a window system. Registering a class stores its procedure, creating a window copies
 * that procedure and ties the window to the creating thread's queue, posting appends to that
 * queue, and peeking followed by dispatching hands the message to the procedure. One mutex guards
 * the class and window tables and each queue has its own; the two kinds are not held together.
 * Procedures run with neither held, so they may call back in.
 */
#include "win32/winwindow.h"

#include <signal.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win32/winentry.h"
#include "win32/winerror.h"
#include "win32/wininput.h"
#include "win32/winmodule.h"
#include "win32/winthread.h"
#include "win32/winuser.h"
#include "winclock.h"
#include "winpath.h"

namespace {

// The owning thread reads the queue while other threads may post to it, hence its own mutex. A
// quit request sits in bQuit and nQuitCode, not in messages, so that PeekMessageA can hand out
// what is already queued before WM_QUIT.
struct MessageQueue {
    std::mutex mutex;
    std::deque<MSG> messages;
    bool bQuit = false;
    int nQuitCode = 0;
};

struct WindowClass {
    std::string name;
    WNDPROC proc;
};

// proc is a copy, so a window keeps working after its class is unregistered. bDestroying is set
// while WM_DESTROY is being handled: IsWindow and WithWindow then treat the window as gone, but
// posting and dispatching still find it.
struct Window {
    WNDPROC proc;
    std::shared_ptr<MessageQueue> queue;
    DWORD nThread;
    std::string title;
    DWORD nStyle;
    DWORD nExStyle;
    int x, y, width, height;
    HINSTANCE instance;
    bool bDestroying;
    int nInvalidates = 0;
};

constexpr int MAIN_ICON_ID = 101;
HICON const MAIN_ICON = reinterpret_cast<HICON>(static_cast<uintptr_t>(0x00410065));

std::mutex s_tableMutex;  // guards the classes and the windows, never held while a procedure runs
std::vector<WindowClass> s_classes;
std::map<uintptr_t, Window> s_windows;
uintptr_t s_nNextWindow = 0;

// A thread's queue lives as long as the thread or a window that posts into it.
const std::shared_ptr<MessageQueue>& ThreadQueue() {
    thread_local std::shared_ptr<MessageQueue> t_queue = std::make_shared<MessageQueue>();
    return t_queue;
}

uintptr_t Key(HWND window) { return reinterpret_cast<uintptr_t>(window); }

// Handles are never reused, so a stale one stays invalid.
HWND NewHandle() { return reinterpret_cast<HWND>(0x10000 + 16 * ++s_nNextWindow); }

// Monotonic time cut to 32 bits: 5 s and 250,000,000 ns give 5250. The value wraps to 0 after
// about 49.7 days, so compare two stamps by their unsigned difference.
DWORD NowMilliseconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<DWORD>(static_cast<uint64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}

HWND const DESKTOP = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10010));
thread_local HWND t_focus = nullptr;

// Call with s_tableMutex held. The result points into s_classes and is good only until the lock is
// released or the vector changes.
const WindowClass* FindClassLocked(LPCSTR name) {
    for (const WindowClass& c : s_classes)
        if (PlatNamesEqualNoCase(c.name.c_str(), name)) return &c;
    return nullptr;
}

// Copies the procedure out under the lock so that the caller can run it unlocked; null for a
// handle that is not in the table.
WNDPROC ProcOf(HWND window) {
    std::lock_guard<std::mutex> lock(s_tableMutex);
    auto it = s_windows.find(Key(window));
    return it == s_windows.end() ? nullptr : it->second.proc;
}

void Push(MessageQueue& queue, const MSG& msg) {
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.messages.push_back(msg);
}

void DropMessagesOf(MessageQueue& queue, HWND window) {
    std::lock_guard<std::mutex> lock(queue.mutex);
    std::erase_if(queue.messages, [window](const MSG& m) { return m.hwnd == window; });
}

}  // namespace

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (windowClass->cbClsExtra || windowClass->cbWndExtra || windowClass->lpszMenuName) {
        PlatUnsupported("RegisterClassA", "extra bytes and menus");
        return 0;
    }
    // An atom is a small integer passed as a pointer; it must be turned away before
    // FindClassLocked reads it as a string.
    if (IS_INTRESOURCE(windowClass->lpszClassName)) {
        PlatUnsupported("RegisterClassA", "class atoms as names");
        return 0;
    }
    std::lock_guard<std::mutex> lock(s_tableMutex);
    if (FindClassLocked(windowClass->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    s_classes.push_back({windowClass->lpszClassName, windowClass->lpfnWndProc});
    return static_cast<ATOM>(0xC000 + s_classes.size());
}

// Stores the window without calling its procedure. The window belongs to the calling thread:
// messages posted to it land in that thread's queue, and DestroyWindow refuses other threads.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    if ((parent && parent != DESKTOP) || menu || param) {
        PlatUnsupported("CreateWindowExA",
                        "parent windows other than the desktop, menus and creation parameters");
        return nullptr;
    }
    if (!className || IS_INTRESOURCE(className)) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // Held to the end, since it protects the class pointer, NewHandle's counter and the insertion
    // alike.
    std::lock_guard<std::mutex> lock(s_tableMutex);
    const WindowClass* windowClass = FindClassLocked(className);
    if (!windowClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    HWND window = NewHandle();
    s_windows[Key(window)] = {windowClass->proc,
                              ThreadQueue(),
                              GetCurrentThreadId(),
                              windowName ? windowName : "",
                              style,
                              exStyle,
                              x,
                              y,
                              width,
                              height,
                              instance,
                              false};
    return window;
}

// Marks the window under the lock, sends WM_DESTROY unlocked, then erases the entry and its queued
// messages. The mark makes a nested DestroyWindow from inside the procedure fail instead of
// recursing.
BOOL DestroyWindow(HWND window) {
    WNDPROC proc;
    std::shared_ptr<MessageQueue> queue;
    {
        std::lock_guard<std::mutex> lock(s_tableMutex);
        auto it = s_windows.find(Key(window));
        if (it == s_windows.end() || it->second.bDestroying) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (it->second.nThread != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        it->second.bDestroying = true;
        proc = it->second.proc;
        // This reference keeps the queue within reach once the entry is erased.
        queue = it->second.queue;
    }
    proc(window, WM_DESTROY, 0, 0);
    {
        std::lock_guard<std::mutex> lock(s_tableMutex);
        s_windows.erase(Key(window));
    }
    // Comes after the erase, so that messages the procedure posted during WM_DESTROY go as well.
    DropMessagesOf(*queue, window);
    return TRUE;
}

BOOL IsWindow(HWND window) {
    std::lock_guard<std::mutex> lock(s_tableMutex);
    auto it = s_windows.find(Key(window));
    return it != s_windows.end() && !it->second.bDestroying;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    std::lock_guard<std::mutex> lock(s_tableMutex);
    auto it = s_windows.find(Key(window));
    if (it == s_windows.end() || !point) return FALSE;
    point->x -= it->second.x;
    point->y -= it->second.y;
    return TRUE;
}

// A null window means the calling thread's own queue; DispatchMessageA ignores such a message, so
// the loop must handle it itself. Otherwise the queue is that of the thread that created the
// window, whichever thread posts.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{window, message, wParam, lParam, NowMilliseconds()};
    if (!window) {
        Push(*ThreadQueue(), msg);
        return TRUE;
    }
    std::shared_ptr<MessageQueue> queue;
    {
        std::lock_guard<std::mutex> lock(s_tableMutex);
        auto it = s_windows.find(Key(window));
        if (it == s_windows.end()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // Shared ownership lets the table lock go before the push, even if the window and its
        // thread end in between.
        queue = it->second.queue;
    }
    Push(*queue, msg);
    return TRUE;
}

namespace {

std::atomic<bool> s_bQuitSignal{false};  // a signal's only work: lock-free and safe in a handler

void OnQuitSignal(int) { s_bQuitSignal.store(true); }

}  // namespace

// SIGINT and SIGTERM then surface through PeekMessageA as WM_QUIT with code 0. sa_flags stays
// zero, without SA_RESTART, so a blocking system call that the signal interrupts may fail with
// EINTR.
void PlatQuitOnSignals() {
    struct sigaction action {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM}) sigaction(signal, &action, nullptr);
}

// Marks the calling thread's queue. A second call before WM_QUIT is fetched replaces the exit code
// and still yields one WM_QUIT.
void PostQuitMessage(int exitCode) {
    MessageQueue& queue = *ThreadQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.bQuit = true;
    queue.nQuitCode = exitCode;
}

// Takes the oldest message, and WM_QUIT once the queue has run dry. With two messages waiting and
// a quit pending, three calls return the two messages and then WM_QUIT, and a fourth returns
// FALSE.
BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (window || filterMin || filterMax || removeFlags != PM_REMOVE) {
        PlatUnsupported("PeekMessageA", "window or range filters, and peeking without PM_REMOVE");
        return FALSE;
    }
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    MessageQueue& queue = *ThreadQueue();
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        // exchange clears the flag as it reads it, so a signal reaches the queue of the first
        // thread to peek; its code 0 replaces one set by PostQuitMessage.
        if (s_bQuitSignal.exchange(false)) {
            queue.bQuit = true;
            queue.nQuitCode = 0;
        }
        if (!queue.messages.empty()) {
            *msg = queue.messages.front();
            queue.messages.pop_front();
            return TRUE;
        }
        if (queue.bQuit) {
            queue.bQuit = false;
            *msg = {nullptr, WM_QUIT, static_cast<WPARAM>(queue.nQuitCode), 0, NowMilliseconds()};
            return TRUE;
        }
    }
    PlatMoveSteppedClock();  // a pump that emptied the queue ends one pass of the caller's loop
    return FALSE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

// Looks the procedure up at dispatch time, so a message whose window was destroyed after the fetch
// yields 0 instead of a call.
LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    WNDPROC proc = ProcOf(msg->hwnd);
    return proc ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

// For WM_CLOSE, DestroyWindow calls the window's procedure again with WM_DESTROY before this
// returns. A procedure that wants to keep its window open must handle WM_CLOSE itself.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM) {
    if (message == WM_CLOSE) DestroyWindow(window);
    return 0;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    if (instance != GetModuleHandleA(nullptr) || !IS_INTRESOURCE(name) ||
        reinterpret_cast<uintptr_t>(name) != MAIN_ICON_ID) {
        PlatUnsupported("LoadIconA", "icons other than resource 101 of the program's module");
        return nullptr;
    }
    return MAIN_ICON;
}

HWND GetDesktopWindow() { return DESKTOP; }

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    std::lock_guard<std::mutex> lock(s_tableMutex);
    const WindowClass* windowClass =
        className && !IS_INTRESOURCE(className) ? FindClassLocked(className) : nullptr;
    if (!windowClass) return SetLastError(ERROR_CANNOT_FIND_WND_CLASS), FALSE;
    // The pointer's distance from the start of the vector is the index to erase; it still holds
    // because the lock has been kept since the lookup.
    s_classes.erase(s_classes.begin() + (windowClass - s_classes.data()));
    return TRUE;
}

namespace {

// Runs f on the live window under the table lock; false with ERROR_INVALID_WINDOW_HANDLE otherwise.
template <class F>
bool WithWindow(HWND window, F&& f) {
    // The mutex is not recursive: f must not call anything here that takes it, such as IsWindow,
    // or the thread blocks on itself.
    std::lock_guard<std::mutex> lock(s_tableMutex);
    auto it = s_windows.find(Key(window));
    if (it == s_windows.end() || it->second.bDestroying) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    f(it->second);
    return true;
}

}  // namespace

// 0 can be a real style as well as a failure, so a caller that cares has to look at the last
// error.
LONG GetWindowLongA(HWND window, int index) {
    if (index != GWL_STYLE) return PlatUnsupported("GetWindowLongA", "indices other than GWL_STYLE"), 0;
    LONG style = 0;
    WithWindow(window, [&](Window& w) { style = static_cast<LONG>(w.nStyle); });
    return style;
}

LONG SetWindowLongA(HWND window, int index, LONG value) {
    if (index != GWL_STYLE) return PlatUnsupported("SetWindowLongA", "indices other than GWL_STYLE"), 0;
    LONG previous = 0;
    WithWindow(window, [&](Window& w) {
        previous = static_cast<LONG>(w.nStyle);
        w.nStyle = static_cast<DWORD>(value);
    });
    return previous;
}

// The size is applied on each accepted call, since SWP_NOSIZE is among the refused flags;
// SWP_NOMOVE leaves x and y alone. A null insertAfter passes without SWP_NOZORDER, but no order is
// stored.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    if ((flags & ~(SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) || (!(flags & SWP_NOZORDER) && insertAfter)) {
        PlatUnsupported("SetWindowPos",
                        "flags other than SWP_NOMOVE, SWP_NOZORDER and SWP_NOACTIVATE, and z-orders");
        return FALSE;
    }
    if (width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WithWindow(window, [&](Window& w) {
        if (!(flags & SWP_NOMOVE)) w.x = x, w.y = y;
        w.width = width;
        w.height = height;
    });
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    if (!rect) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    return WithWindow(window, [&](Window& w) { *rect = RECT{w.x, w.y, w.x + w.width, w.y + w.height}; });
}

// Copies at most size - 1 characters and adds the terminator: the title "Window" with size 4 gives
// "Win" and returns 3. The buffer is emptied first, so a dead handle leaves an empty string.
int GetWindowTextA(HWND window, LPSTR text, int size) {
    if (!text || size <= 0) return SetLastError(ERROR_INVALID_PARAMETER), 0;
    int copied = 0;
    text[0] = '\0';
    WithWindow(window, [&](Window& w) {
        copied = static_cast<int>(std::min(w.title.size(), static_cast<size_t>(size - 1)));
        w.title.copy(text, static_cast<size_t>(copied));
        text[copied] = '\0';
    });
    return copied;
}

// Takes frame and caption off the window size and stops at 0: a captioned 640 by 480 window loses
// 2 * 3 across and 2 * 3 + 19 down, which gives 634 by 455.
BOOL GetClientRect(HWND window, RECT* rect) {
    if (!rect) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    return WithWindow(window, [&](Window& w) {
        int width = w.width, height = w.height;
        // WS_CAPTION combines the bits of WS_BORDER and WS_DLGFRAME, so the test asks for both; a
        // plain border does not count.
        if ((w.nStyle & WS_CAPTION) == WS_CAPTION) {
            width -= 2 * GetSystemMetrics(SM_CXFIXEDFRAME);
            height -= 2 * GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION);
        }
        *rect = RECT{0, 0, width > 0 ? width : 0, height > 0 ? height : 0};
    });
}

// Visibility is just the WS_VISIBLE bit of the style, so GetWindowLongA shows it too. Returns
// whether the window was visible before, and FALSE for a dead handle.
BOOL ShowWindow(HWND window, int command) {
    if (command != SW_HIDE && command != SW_SHOW && command != SW_SHOWDEFAULT) {
        PlatUnsupported("ShowWindow", "commands other than SW_HIDE, SW_SHOW and SW_SHOWDEFAULT");
        return FALSE;
    }
    bool wasVisible = false;
    WithWindow(window, [&](Window& w) {
        wasVisible = (w.nStyle & WS_VISIBLE) != 0;
        w.nStyle = command == SW_HIDE ? w.nStyle & ~WS_VISIBLE : w.nStyle | WS_VISIBLE;
    });
    return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window) { return IsWindow(window); }

// Posts no WM_PAINT; the call is merely counted for PlatGetInvalidateCount.
BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
    return WithWindow(window, [](Window& w) { ++w.nInvalidates; });
}

int PlatGetInvalidateCount(HWND window) {
    int count = 0;
    WithWindow(window, [&](Window& w) { count = w.nInvalidates; });
    return count;
}

HWND SetFocus(HWND window) {
    if (!IsWindow(window)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), nullptr;
    HWND previous = t_focus;
    t_focus = window;
    return previous;
}

// Checked on each read because DestroyWindow does not clear t_focus.
HWND GetFocus() { return IsWindow(t_focus) ? t_focus : nullptr; }
