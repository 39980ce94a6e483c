#pragma once
// An OpenGL 3.3 core context. Headless it is EGL on Mesa's surfaceless platform; with a display it
// belongs to the SDL window that shows the frames. Either way the device's back buffer is a
// framebuffer object of the backend.

#include <memory>
#include <string>

#include "d3d9glapi.h"
#include "win32/wintypes.h"

class PlatD3D9GLContext {
public:
    // With a display (DISPLAY or WAYLAND_DISPLAY set and SDL's video working) the windowed context,
    // else the headless one; current on the calling thread with its entry points loaded. Null with
    // the reason when neither can be made; a window that could not be made is logged.
    static std::unique_ptr<PlatD3D9GLContext> Create(std::string* reason);
    // The headless context alone.
    static std::unique_ptr<PlatD3D9GLContext> CreateHeadless(std::string* reason);
    virtual ~PlatD3D9GLContext();

    // Makes the context current on the calling thread if it is not; false when it is refused.
    virtual bool MakeCurrent();
    // Lets it go on the calling thread, so that another thread can make it current.
    virtual void Release();
    const PlatD3D9GLApi& Api() const { return m_api; }

    // True when frames are shown in a window: its default framebuffer is that window.
    virtual bool HasWindow() const { return false; }
    // Gives the window the device window's title and the size, shows it, and sets the swap interval.
    virtual void Show(HWND /*window*/, UINT /*width*/, UINT /*height*/, bool /*vsync*/) {}
    // The window's drawable size in pixels.
    virtual void DrawableSize(int* width, int* height) const { *width = *height = 0; }
    // Swaps the window, applies the cursor's display count and handles the window's events (a close
    // request posts WM_CLOSE to the device window).
    virtual void Swap() {}

protected:
    PlatD3D9GLContext() = default;
    PlatD3D9GLApi m_api;

private:
    void* m_pDisplay = nullptr;
    void* m_pContext = nullptr;
};

// The windowed context, null with the reason when there is no display or SDL cannot make it.
std::unique_ptr<PlatD3D9GLContext> PlatD3D9MakeWindowContext(std::string* reason);
