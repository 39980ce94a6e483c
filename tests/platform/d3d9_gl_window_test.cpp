// The OpenGL backend with a display: under an Xvfb the test starts itself, a presented frame shows
// in a window with the device window's title, through the gamma ramp, and closing that window posts
// WM_CLOSE; the window opens centred and wholly on the screen, and a display that does not answer
// is said and drawn without. Skipped where Xvfb cannot start.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "d3d9fixture.h"
#include "d3d9png.h"
#include "win32/winwindow.h"

// Last: Xlib's macros (None, Bool, True) would reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Set once the window system is in use (d3d9_gl_test.cpp reads it for the leak check).
extern bool g_bWindowSystemUsed;

namespace {

const char TITLE[] = "Kelgrin window test";

// An Xvfb on a display number it picks itself, ended with the test.
class VirtualDisplay {
public:
    bool Start(const char* screen = "320x240x24") {
        int fds[2];
        if (pipe(fds) != 0) return false;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (m_pid < 0) return close(fds[0]), false;
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        // Xvfb writes the number once it accepts clients; a generous wait for a loaded machine.
        while (poll(&p, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return false;
        m_name = ":" + number;
        return true;
    }
    ~VirtualDisplay() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    const std::string& Name() const { return m_name; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return message == WM_CLOSE ? 0 : DefWindowProcA(window, message, wParam, lParam);
}

// The top-level window with the name, searched below the root.
Window FindWindow(Display* display, Window parent) {
    Window root, up, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name && std::string(name) == TITLE)
            found = children[i];
        if (name) XFree(name);
        if (!found) found = FindWindow(display, children[i]);
    }
    if (children) XFree(children);
    return found;
}

// The window's pixels as the screen shows them, read from the root window.
Png Screen(Display* display, Window window) {
    XWindowAttributes a;
    XGetWindowAttributes(display, window, &a);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    Png png{static_cast<UINT>(a.width), static_cast<UINT>(a.height), {}};
    if (!image) return png;
    for (int j = 0; j < a.height; ++j)
        for (int i = 0; i < a.width; ++i) {
            unsigned long p = XGetPixel(image, i, j);
            png.rgb.push_back(static_cast<BYTE>(p >> 16));
            png.rgb.push_back(static_cast<BYTE>(p >> 8));
            png.rgb.push_back(static_cast<BYTE>(p));
        }
    XDestroyImage(image);
    return png;
}

// Presents until the screen shows the image (the X server copies the swap in its own time).
::testing::AssertionResult PresentUntilShown(IDirect3DDevice9* device, Display* display, Window window,
                                             const Png& expected) {
    ::testing::AssertionResult last = ::testing::AssertionFailure() << "never presented";
    for (int i = 0; i < 100; ++i) {
        if (device->Present(nullptr, nullptr, nullptr, nullptr) != D3D_OK)
            return ::testing::AssertionFailure() << "Present failed";
        XSync(display, False);
        last = ImagesMatch(Screen(display, window), expected);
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
    Window shown = FindWindow(display, DefaultRootWindow(display));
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
        Window shown = FindWindow(display, DefaultRootWindow(display));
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
