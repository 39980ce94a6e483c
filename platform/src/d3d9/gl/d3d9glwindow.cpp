// The windowed context: an SDL2 window with an OpenGL 3.3 core context, shown at CreateDevice with
// the device window's title and the back buffer's size.

#include <SDL.h>

#include <cstdlib>

#include "d3d9glcontext.h"
#include "win32/winuser.h"
#include "win32/winwindow.h"

namespace {

void* LoadWindowEntry(const char* name) { return SDL_GL_GetProcAddress(name); }

class PlatD3D9GLWindow final : public PlatD3D9GLContext {
public:
    static std::unique_ptr<PlatD3D9GLContext> Make(std::string* reason);
    ~PlatD3D9GLWindow() override;

    bool MakeCurrent() override;
    void Release() override;
    bool HasWindow() const override { return true; }
    void Show(HWND window, UINT width, UINT height, bool vsync) override;
    void DrawableSize(int* width, int* height) const override {
        SDL_GL_GetDrawableSize(m_pWindow, width, height);
    }
    void Swap() override;

private:
    PlatD3D9GLWindow() = default;
    void HandleEvents();
    // Centres the window of that client size on the screen it opens on.
    void Place(int width, int height);

    SDL_Window* m_pWindow = nullptr;
    SDL_GLContext m_context = nullptr;
    HWND m_hWindow = nullptr;
};

std::unique_ptr<PlatD3D9GLContext> PlatD3D9GLWindow::Make(std::string* reason) {
    // Ctrl-C and SIGTERM keep ending the program as they did; SDL would turn them into quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Only the display the environment names: left to itself SDL would try other video drivers
    // (off-screen, the console) when that display does not answer. SDL_VIDEODRIVER still wins.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    const bool hasWayland = wayland && *wayland, hasX11 = x11 && *x11;
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, hasWayland ? (hasX11 ? "wayland,x11" : "wayland") : "x11",
                            SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return *reason = SDL_GetError(), nullptr;
    std::unique_ptr<PlatD3D9GLWindow> created(new PlatD3D9GLWindow);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // depth lives in the backend's framebuffers
    created->m_pWindow = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!created->m_pWindow) return *reason = SDL_GetError(), nullptr;
    created->m_context = SDL_GL_CreateContext(created->m_pWindow);
    if (!created->m_context)
        return *reason = std::string("SDL_GL_CreateContext (OpenGL 3.3 core): ") + SDL_GetError(), nullptr;
    if (const char* missing = created->m_api.Load(LoadWindowEntry))
        return *reason = std::string("no entry point ") + missing, nullptr;
    return created;
}

PlatD3D9GLWindow::~PlatD3D9GLWindow() {
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_pWindow) SDL_DestroyWindow(m_pWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last part of SDL in use: what it keeps for the process (hints, the desktop bus) goes too.
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

bool PlatD3D9GLWindow::MakeCurrent() {
    if (SDL_GL_GetCurrentContext() == m_context) return true;
    return SDL_GL_MakeCurrent(m_pWindow, m_context) == 0;
}

void PlatD3D9GLWindow::Release() {
    if (SDL_GL_GetCurrentContext() == m_context) SDL_GL_MakeCurrent(m_pWindow, nullptr);
}

void PlatD3D9GLWindow::Show(HWND window, UINT width, UINT height, bool vsync) {
    m_hWindow = window;
    char title[256] = "";
    if (window) GetWindowTextA(window, title, sizeof(title));
    SDL_SetWindowTitle(m_pWindow, title);
    SDL_SetWindowSize(m_pWindow, static_cast<int>(width), static_cast<int>(height));
    Place(static_cast<int>(width), static_cast<int>(height));
    SDL_ShowWindow(m_pWindow);
    // Not every driver has a swap interval; frames are then swapped at once.
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
}

void PlatD3D9GLWindow::Place(int width, int height) {
    int display = SDL_GetWindowDisplayIndex(m_pWindow);
    if (display < 0) display = 0;
    SDL_Rect area;
    if (SDL_GetDisplayUsableBounds(display, &area) != 0 && SDL_GetDisplayBounds(display, &area) != 0) {
        SDL_SetWindowPosition(m_pWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        return;
    }
    // The frame around the client area, where the window manager has told it (0 before the first show).
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(m_pWindow, &top, &left, &bottom, &right);
    const int outerWidth = width + left + right, outerHeight = height + top + bottom;
    // Centred; a window larger than the screen keeps its top-left corner (and its title) on it.
    int x = area.x + (area.w - outerWidth) / 2, y = area.y + (area.h - outerHeight) / 2;
    if (x < area.x) x = area.x;
    if (y < area.y) y = area.y;
    SDL_SetWindowPosition(m_pWindow, x + left, y + top);
}

void PlatD3D9GLWindow::Swap() {
    SDL_GL_SwapWindow(m_pWindow);
    SDL_ShowCursor(PlatGetCursorCount() >= 0 ? SDL_ENABLE : SDL_DISABLE);
    HandleEvents();
}

void PlatD3D9GLWindow::HandleEvents() {
    SDL_PumpEvents();
    SDL_Event events[16];
    int n;
    while ((n = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT)) > 0)
        for (int i = 0; i < n; ++i) {
            const SDL_WindowEvent& e = events[i].window;
            if (e.event == SDL_WINDOWEVENT_CLOSE && e.windowID == SDL_GetWindowID(m_pWindow) && m_hWindow &&
                IsWindow(m_hWindow))
                PostMessageA(m_hWindow, WM_CLOSE, 0, 0);
        }
    // Keys and the mouse are read as states; the input layer takes the pad arrivals itself. The rest
    // would only pile up.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_JOYDEVICEADDED - 1);
    SDL_FlushEvents(SDL_JOYDEVICEREMOVED + 1, SDL_LASTEVENT);
}

}  // namespace

std::unique_ptr<PlatD3D9GLContext> PlatD3D9MakeWindowContext(std::string* reason) {
    return PlatD3D9GLWindow::Make(reason);
}
