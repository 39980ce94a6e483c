/*
 * Checks a Win32 window layer from the caller's side: classes, message queues, destruction,
 * placement, focus and cursor. The test windows share one recording procedure, which appends each
 * message to a file-wide list; tests that read the list clear it once their window exists, so
 * traffic from creation is not counted. A second file-wide string gathers debug text while a test
 * has its sink installed, which shows that refused calls are also reported. Tests that register a
 * class use a name of their own, since a registration outlives the windows made from it.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "win32/windows.h"

namespace {

std::vector<UINT> s_seen;
std::string s_windowDebug;
void DebugSink(const char* text) { s_windowDebug += text; }

// Returning wParam + 1 lets a test tie a dispatch result to the message it sent. Nothing is passed
// on to DefWindowProcA, so default handling happens only where a test calls that function itself.
LRESULT CALLBACK RecordingProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    s_seen.push_back(message);
    return static_cast<LRESULT>(wParam) + 1;
}

// The registration result is not checked, so a failure would show up as a null window. Call it on
// the thread that is to read the window's messages, because the queue goes with the creating
// thread.
HWND MakeWindow(const char* className) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = className;
    RegisterClassA(&wc);
    return CreateWindowExA(0, className, "title", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
}

TEST(Win32Window, ClassesAreFoundByNameWithoutCase) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "CaseClass";
    EXPECT_NE(RegisterClassA(&wc), 0);
    wc.lpszClassName = "CASECLASS";
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    HWND window = CreateWindowExA(0, "caseclass", "t", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "t", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    EXPECT_TRUE(DestroyWindow(window));
}

TEST(Win32Window, PostedMessagesComeInOrderAndQuitComesLast) {
    HWND window = MakeWindow("OrderClass");
    s_seen.clear();
    // Quit is posted first yet expected last: it is held back until the posted messages have been
    // taken.
    PostQuitMessage(3);
    PostMessageA(window, WM_USER + 1, 41, 0);
    PostMessageA(nullptr, WM_USER + 2, 0, 0);  // a thread message: no procedure
    PostMessageA(window, WM_USER + 3, 0, 0);
    MSG msg;
    std::vector<UINT> order;
    // WM_QUIT makes PeekMessageA return true like other messages, so the loop runs on until the
    // queue is empty, and a quit delivered twice would show in the order list.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(msg.message);
        TranslateMessage(&msg);
        LRESULT result = DispatchMessageA(&msg);
        // wParam 41 goes through RecordingProc, which returns 41 + 1 = 42, so the dispatch hands
        // back the procedure's own result.
        if (msg.message == WM_USER + 1) {
            EXPECT_EQ(result, 42);
        }
        if (msg.message == WM_QUIT) {
            EXPECT_EQ(msg.wParam, 3u);
        }
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_QUIT}));
    // WM_USER + 2 and WM_QUIT have no window, so dispatching them leaves no trace here.
    EXPECT_EQ(s_seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 3}));
    DestroyWindow(window);
}

TEST(Win32Window, QueuesBelongToTheWindowsThread) {
    HWND window = MakeWindow("ThreadClass");
    MSG msg;
    // The lambda shares msg and window by reference; joining at once means the two threads never
    // use msg together.
    std::thread([&] {
        EXPECT_TRUE(PostMessageA(window, WM_USER, 7, 0));
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // the poster's queue is empty
        EXPECT_FALSE(DestroyWindow(window));                         // only its own thread may
    }).join();
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, window);
    EXPECT_EQ(msg.wParam, 7u);
    DestroyWindow(window);
}

TEST(Win32Window, DestroySendsDestroyAndDropsQueuedMessages) {
    HWND window = MakeWindow("DestroyClass");
    s_seen.clear();
    // Left undispatched on purpose: the destroy below must discard it, while WM_DESTROY reaches
    // the procedure directly, without a message loop.
    PostMessageA(window, WM_USER, 0, 0);
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(s_seen, std::vector<UINT>{WM_DESTROY});
    EXPECT_FALSE(IsWindow(window));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
    EXPECT_FALSE(DestroyWindow(nullptr));
}

TEST(Win32Window, DefaultProcedureDestroysOnClose) {
    HWND window = MakeWindow("CloseClass");
    // RecordingProc would answer 1 for a wParam of 0, so the 0 shows that the default procedure
    // replied itself.
    EXPECT_EQ(DefWindowProcA(window, WM_USER, 0, 0), 0);
    EXPECT_TRUE(IsWindow(window));
    DefWindowProcA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
}

TEST(Win32Window, UnsupportedFormsFailLoudly) {
    s_windowDebug.clear();
    PlatDebugSink previous = PlatSetDebugOutputSink(DebugSink);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, 0));
    // A message range is refused as well, even with PM_REMOVE given; only the unfiltered, removing
    // form is used successfully in these tests.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(102)), nullptr);
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), "name"), nullptr);
    EXPECT_EQ(GetModuleHandleA("other.dll"), nullptr);
    PlatSetDebugOutputSink(previous);
    // Each refused function must have put its own name into the captured text.
    for (const char* name : {"PeekMessageA", "LoadIconA", "GetModuleHandleA"})
        EXPECT_NE(s_windowDebug.find(name), std::string::npos) << name;
    EXPECT_NE(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101)), nullptr);
}

TEST(Win32Window, PlacementStyleFocusAndCursor) {
    WNDCLASSA wc{};
    wc.style = CS_CLASSDC;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "PlacedClass";
    ASSERT_NE(RegisterClassA(&wc), 0);
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    EXPECT_EQ(style, 0x00CA0000u);
    // The outer size is the client size plus the frame: 640 + 2 * 3 = 646 wide, and 480 + 2 * 3 +
    // 19 = 505 high, with the metrics checked near the end of this test.
    HWND window = CreateWindowExA(0, "PlacedClass", "Caption", style, 10, 20, 646, 505, GetDesktopWindow(),
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // Five bytes hold four characters and the terminator, so "Caption" is cut to "Capt" and the
    // count returned leaves the terminator out.
    char title[5] = "xxxx";
    EXPECT_EQ(GetWindowTextA(window, title, sizeof(title)), 4);
    EXPECT_STREQ(title, "Capt");
    RECT r;
    ASSERT_TRUE(GetClientRect(window, &r));
    // Packs both numbers into one comparison; 640 by 480 gives 6400480.
    EXPECT_EQ(r.right * 10000 + r.bottom, 640 * 10000 + 480);
    ASSERT_TRUE(GetWindowRect(window, &r));
    EXPECT_EQ(r.left * 10000 + r.top, 10 * 10000 + 20);
    // Without its caption the whole window is client area; a move-less resize keeps the corner.
    EXPECT_EQ(SetWindowLongA(window, GWL_STYLE, 0), static_cast<LONG>(style));
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE), 0);
    // SWP_NOMOVE makes the call ignore the position 0, 0, so the corner stays at 10, 20.
    EXPECT_TRUE(SetWindowPos(window, nullptr, 0, 0, 320, 200, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE));
    ASSERT_TRUE(GetWindowRect(window, &r));
    EXPECT_EQ(r.left * 10000 + r.top, 10 * 10000 + 20);
    ASSERT_TRUE(GetClientRect(window, &r));
    EXPECT_EQ(r.right * 10000 + r.bottom, 320 * 10000 + 200);
    // The result tells whether the window was visible before. The style was set to 0 above, so the
    // WS_VISIBLE bit found next comes from this call.
    EXPECT_FALSE(ShowWindow(window, SW_SHOWDEFAULT));
    EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(UpdateWindow(window));
    SetFocus(window);
    EXPECT_EQ(GetFocus(), window);
    EXPECT_TRUE(InvalidateRect(window, nullptr, FALSE));
    EXPECT_EQ(PlatGetInvalidateCount(window), 1);
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    SetCursor(arrow);
    EXPECT_EQ(SetCursor(nullptr), arrow);
    EXPECT_EQ(PlatGetCursor(), nullptr);
    EXPECT_TRUE(DestroyWindow(window));
    // For a destroyed window the buffer is still written: it becomes an empty string rather than
    // keeping "Capt".
    EXPECT_EQ(GetWindowTextA(window, title, sizeof(title)), 0);
    EXPECT_STREQ(title, "");
    // Removal ignores case too. The window is destroyed first, as a class still in use can't be
    // unregistered, and afterwards the name is free to register again.
    EXPECT_TRUE(UnregisterClassA("placedclass", nullptr));
    EXPECT_FALSE(UnregisterClassA("PlacedClass", nullptr));
    EXPECT_NE(RegisterClassA(&wc), 0);
    EXPECT_FALSE(SetWindowPos(window, nullptr, 0, 0, 1, 1, SWP_NOZORDER));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(GetFocus(), nullptr);
    // The frame metrics are fixed; anything else is refused loudly.
    EXPECT_EQ(GetSystemMetrics(SM_CXFIXEDFRAME) * 100 + GetSystemMetrics(SM_CYFIXEDFRAME) * 10, 330);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
    s_windowDebug.clear();
    PlatDebugSink previous = PlatSetDebugOutputSink(DebugSink);
    EXPECT_EQ(GetSystemMetrics(0), 0);
    EXPECT_EQ(LoadCursorA(nullptr, "hand"), nullptr);
    EXPECT_FALSE(ShowWindow(window, 3));
    PlatSetDebugOutputSink(previous);
    for (const char* name : {"GetSystemMetrics", "LoadCursorA", "ShowWindow"})
        EXPECT_NE(s_windowDebug.find(name), std::string::npos) << name;
}

}  // namespace
