#pragma once
// Tests of real windows: an Xvfb on a display number it picks itself (ended with the object), the
// top-level window whose name holds a text, and a window's pixels as the screen shows them. The
// binary links X11.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/d3d9png.h"

// Last: Xlib's macros (None, Bool, True) would reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

class VirtualDisplay {
public:
    // False where Xvfb cannot start (not installed, or no answer within half a minute).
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
    // ":N", the value for DISPLAY.
    const std::string& Name() const { return m_name; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

// The first window below the parent, depth first, whose name holds the text; 0 when there is none.
inline Window FindWindowNamed(Display* display, Window parent, const std::string& text) {
    Window root, up, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name &&
            std::string(name).find(text) != std::string::npos)
            found = children[i];
        if (name) XFree(name);
        if (!found) found = FindWindowNamed(display, children[i], text);
    }
    if (children) XFree(children);
    return found;
}

// The window's pixels as the screen shows them, read from the root window; empty when they cannot
// be read.
inline Png ScreenOf(Display* display, Window window) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a)) return Png{};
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
