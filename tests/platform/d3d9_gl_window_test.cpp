// The OpenGL backend with a display: under an Xvfb the test starts itself, a presented frame shows
// in a window with the device window's title, through the gamma ramp, and closing that window posts
// WM_CLOSE; the window opens centred and wholly on the screen, and a display that does not answer
// is said and drawn without. Skipped where Xvfb cannot start.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "d3d9fixture.h"
#include "d3d9png.h"
#include "win32/winwindow.h"

// Last: it brings Xlib, whose macros (None, Bool, True) would reach the headers above.
#include "support/virtualdisplay.h"

// Set once the window system is in use (d3d9_gl_test.cpp reads it for the leak check).
extern bool g_bWindowSystemUsed;

namespace {

const char TITLE[] = "Kelgrin window test";

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return message == WM_CLOSE ? 0 : DefWindowProcA(window, message, wParam, lParam);
}

// Presents until the screen shows the image (the X server copies the swap in its own time).
::testing::AssertionResult PresentUntilShown(IDirect3DDevice9* device, Display* display, Window window,
                                             const Png& expected) {
    ::testing::AssertionResult last = ::testing::AssertionFailure() << "never presented";
    for (int i = 0; i < 100; ++i) {
        if (device->Present(nullptr, nullptr, nullptr, nullptr) != D3D_OK)
            return ::testing::AssertionFailure() << "Present failed";
        XSync(display, False);
        last = ImagesMatch(ScreenOf(display, window), expected);
        if (last) return last;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return last;
}

TEST(D3D9GLWindow, PresentedFramesShowInTheWindowAndClosingItPostsWmClose) {
    g_bWindowSystemUsed = true;
    VirtualDisplay xvfb;
    if (!xvfb.Start()) GTEST_SKIP() << "Xvfb cannot start here";
    setenv("DISPLAY", xvfb.Name().c_str(), 1);
    Display* display = XOpenDisplay(xvfb.Name().c_str());
    ASSERT_NE(display, nullptr);
    PlatD3D9ResetHooks();
    D3D9TestLog().clear();
    PlatDebugSink previous = PlatSetDebugOutputSink(D3D9TestSink);
    char folder[] = "/tmp/kg_d3d9_window_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    PlatD3D9SetFrameDump(folder);

    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "D3D9GLWindowTest";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND window =
        CreateWindowExA(0, wc.lpszClassName, TITLE, 0, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p = D3D9TestParameters();
    p.hDeviceWindow = window;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, 0x44, &p, &device), D3D_OK);
    ASSERT_FALSE(D3D9TestLog().find("no window") != std::string::npos) << D3D9TestLog();
    Window shown = FindWindowNamed(display, DefaultRootWindow(display), TITLE);
    ASSERT_NE(shown, 0u) << "no window titled " << TITLE;

    // Top and bottom differ, so a frame upside down would not match its dump.
    const D3DRECT top = {0, 0, 64, 12}, corner = {40, 30, 64, 48};
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF2050A0, 1.0f, 0);
    device->Clear(1, &top, D3DCLEAR_TARGET, 0xFFE0C010, 1.0f, 0);
    device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF10F080, 1.0f, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    Png dump;
    ASSERT_TRUE(ReadPng(std::string(folder) + "/frame-000001.png", &dump));
    EXPECT_TRUE(PresentUntilShown(device, display, shown, dump));

    // The ramp reaches only the window: inverted there, the dumps keep the back buffer.
    D3DGAMMARAMP ramp;
    for (int i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<WORD>((255 - i) * 257);
    device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
    Png inverted = dump;
    for (BYTE& c : inverted.rgb) c = static_cast<BYTE>(255 - c);
    EXPECT_TRUE(PresentUntilShown(device, display, shown, inverted));
    Png later;
    ASSERT_TRUE(ReadPng(std::string(folder) + "/frame-000002.png", &later));
    EXPECT_TRUE(ImagesMatch(later, dump));

    // The close button: the window manager's delete request.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = shown;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, shown, False, NoEventMask, &close);
    XSync(display, False);
    bool closed = false;
    for (int i = 0; i < 200 && !closed; ++i) {
        device->Present(nullptr, nullptr, nullptr, nullptr);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            closed |= msg.message == WM_CLOSE && msg.hwnd == window;
        if (!closed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(closed);

    PlatD3D9SetFrameDump(nullptr);
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
    DestroyWindow(window);
    UnregisterClassA(wc.lpszClassName, nullptr);
    XCloseDisplay(display);
    unsetenv("DISPLAY");
    PlatSetDebugOutputSink(previous);
    PlatD3D9ResetHooks();
    std::filesystem::remove_all(folder);
}

// The window's rectangle on the root window, once the server has mapped it.
bool WindowRectangle(Display* display, Window window, int* x, int* y, int* width, int* height) {
    for (int i = 0; i < 100; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display, window, &a) && a.map_state == IsViewable) {
            Window child;
            XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, x, y, &child);
            *width = a.width;
            *height = a.height;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(D3D9GLWindow, TheWindowOpensAtTheBackBuffersSizeCentredAndWhollyOnTheScreen) {
    g_bWindowSystemUsed = true;
    VirtualDisplay xvfb;
    if (!xvfb.Start("1024x768x24")) GTEST_SKIP() << "Xvfb cannot start here";
    setenv("DISPLAY", xvfb.Name().c_str(), 1);
    Display* display = XOpenDisplay(xvfb.Name().c_str());
    ASSERT_NE(display, nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "D3D9GLWindowPlacement";
    ASSERT_NE(RegisterClassA(&wc), 0);
    const struct { UINT width, height; } sizes[] = {{1024, 768}, {640, 480}};
    for (const auto& size : sizes) {
        PlatD3D9ResetHooks();
        HWND window =
            CreateWindowExA(0, wc.lpszClassName, TITLE, 0, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
        IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS p = D3D9TestParameters(size.width, size.height);
        p.hDeviceWindow = window;
        IDirect3DDevice9* device = nullptr;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, 0x44, &p, &device), D3D_OK);
        device->Present(nullptr, nullptr, nullptr, nullptr);
        XSync(display, False);
        Window shown = FindWindowNamed(display, DefaultRootWindow(display), TITLE);
        ASSERT_NE(shown, 0u) << "no window titled " << TITLE;
        int x = -1, y = -1, width = 0, height = 0;
        ASSERT_TRUE(WindowRectangle(display, shown, &x, &y, &width, &height));
        EXPECT_EQ(width, static_cast<int>(size.width));
        EXPECT_EQ(height, static_cast<int>(size.height));
        EXPECT_GE(x, 0) << size.width;
        EXPECT_GE(y, 0) << size.width;
        EXPECT_LE(x + width, 1024) << size.width;
        EXPECT_LE(y + height, 768) << size.width;
        EXPECT_NEAR(x, (1024 - width) / 2, 1) << size.width;
        EXPECT_NEAR(y, (768 - height) / 2, 1) << size.width;
        EXPECT_EQ(device->Release(), 0u);
        EXPECT_EQ(d3d->Release(), 0u);
        DestroyWindow(window);
    }
    UnregisterClassA(wc.lpszClassName, nullptr);
    XCloseDisplay(display);
    unsetenv("DISPLAY");
    PlatD3D9ResetHooks();
}

// A display named but not answering: said in the log, and the device draws headless.
TEST(D3D9GLWindow, ADisplayThatDoesNotAnswerIsSaidAndDrawnWithout) {
    g_bWindowSystemUsed = true;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const std::string keptWayland = wayland ? wayland : "";
    unsetenv("WAYLAND_DISPLAY");
    setenv("DISPLAY", ":4093", 1);  // no server listens there
    PlatD3D9ResetHooks();
    D3D9TestLog().clear();
    PlatDebugSink previous = PlatSetDebugOutputSink(D3D9TestSink);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p = D3D9TestParameters();
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &p, &device), D3D_OK);
    EXPECT_NE(D3D9TestLog().find("no window ("), std::string::npos) << D3D9TestLog();
    EXPECT_NE(D3D9TestLog().find("): drawing headless"), std::string::npos) << D3D9TestLog();
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
    PlatSetDebugOutputSink(previous);
    unsetenv("DISPLAY");
    if (!keptWayland.empty()) setenv("WAYLAND_DISPLAY", keptWayland.c_str(), 1);
    PlatD3D9ResetHooks();
}

}  // namespace
