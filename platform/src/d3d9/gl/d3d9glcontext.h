#pragma once
// An OpenGL 3.3 core context without a window: EGL on Mesa's surfaceless platform. The device's
// back buffer is a framebuffer object of the backend, so no surface is needed.

#include <memory>
#include <string>

#include "d3d9glapi.h"

class PlatD3D9GLContext {
public:
    // The context, current on the calling thread with its entry points loaded; null with the
    // reason when none can be made.
    static std::unique_ptr<PlatD3D9GLContext> Create(std::string* reason);
    ~PlatD3D9GLContext();

    // Makes the context current on the calling thread if it is not; false when EGL refuses.
    bool MakeCurrent();
    // Lets it go on the calling thread, so that another thread can make it current.
    void Release();
    const PlatD3D9GLApi& Api() const { return m_api; }

private:
    PlatD3D9GLContext() = default;

    void* m_pDisplay = nullptr;
    void* m_pContext = nullptr;
    PlatD3D9GLApi m_api;
};
