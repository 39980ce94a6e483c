#include "d3d9glcontext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "../d3d9calllog.h"

#if defined(__SANITIZE_ADDRESS__)
#define PLAT_D3D9_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLAT_D3D9_ASAN 1
#endif
#endif

#if defined(PLAT_D3D9_ASAN)
// The driver reaches its LLVM's thread-locals through __tls_get_addr, and the loader keeps each such
// block on the heap. The sanitizer runtime that we build with guesses a block's bounds from the
// words before it whenever the block starts 16 bytes into a page; there those words are the
// allocator's own chunk header, so it records a range that is no memory at all, and the leak check
// at exit faults scanning it. Where the block falls depends only on what was allocated before it
// (registering more shader programs at start-up moved it there). The loader's vector points at each
// block, so the leak check still reaches what they hold without the guess. An ASAN_OPTIONS setting
// still overrides this default.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

namespace {

// One display for the process: initialising EGL loads the driver, which costs far more than a
// context, and devices come and go.
struct Display {
    EGLDisplay display = EGL_NO_DISPLAY;
    std::string reason;
};

const Display& TheDisplay() {
    static Display s_display;
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) {
            s_display.reason = "EGL has no eglGetPlatformDisplayEXT";
            return;
        }
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
            char text[96];
            std::snprintf(text, sizeof(text), "no surfaceless EGL display (error 0x%X)", eglGetError());
            s_display.reason = text;
            return;
        }
        s_display.display = display;
    });
    return s_display;
}

void* LoadEntry(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

std::string EglFailure(const char* what) {
    char text[96];
    std::snprintf(text, sizeof(text), "%s failed (error 0x%X)", what, eglGetError());
    return text;
}

}  // namespace

std::unique_ptr<PlatD3D9GLContext> PlatD3D9GLContext::Create(std::string* reason) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x11 && *x11) || (wayland && *wayland)) {
        std::string why;
        if (std::unique_ptr<PlatD3D9GLContext> windowed = PlatD3D9MakeWindowContext(&why)) return windowed;
        PlatD3D9Log("CreateDevice", "no window (%s): drawing headless", why.c_str());
    }
    return CreateHeadless(reason);
}

std::unique_ptr<PlatD3D9GLContext> PlatD3D9GLContext::CreateHeadless(std::string* reason) {
    const Display& display = TheDisplay();
    if (display.display == EGL_NO_DISPLAY) return *reason = display.reason, nullptr;
    if (!eglBindAPI(EGL_OPENGL_API)) return *reason = EglFailure("eglBindAPI"), nullptr;
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 3,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    EGLContext context = eglCreateContext(display.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) return *reason = EglFailure("eglCreateContext (OpenGL 3.3 core)"), nullptr;
    std::unique_ptr<PlatD3D9GLContext> created(new PlatD3D9GLContext);
    created->m_pDisplay = display.display;
    created->m_pContext = context;
    if (!created->MakeCurrent()) return *reason = EglFailure("eglMakeCurrent"), nullptr;
    if (const char* missing = created->m_api.Load(LoadEntry))
        return *reason = std::string("no entry point ") + missing, nullptr;
    return created;
}

PlatD3D9GLContext::~PlatD3D9GLContext() {
    if (!m_pContext) return;
    if (eglGetCurrentContext() == m_pContext)
        eglMakeCurrent(m_pDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(m_pDisplay, m_pContext);
}

bool PlatD3D9GLContext::MakeCurrent() {
    if (eglGetCurrentContext() == m_pContext) return true;
    return eglMakeCurrent(m_pDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, m_pContext) == EGL_TRUE;
}

void PlatD3D9GLContext::Release() {
    if (eglGetCurrentContext() == m_pContext)
        eglMakeCurrent(m_pDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

#undef PLAT_D3D9_ASAN
