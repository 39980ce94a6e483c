#pragma once
// The video layer of the tests that draw a game's frames: started on a backend at a size with its
// own registry file and unpaced presents, and shut down again with its window and window class.

#include <cstdlib>
#include <string>

#include "ccore/ccore.h"
#include "ccore/ccoreconfig.h"
#include "d3d9/d3d9plat.h"
#include "eengine/erender/evideo_pc.h"
#include "win32/windows.h"

// The command line must outlive the video layer; false when it did not start.
inline bool StartTestVideo(const char* backend, const std::string& registry, const char* commandLine) {
    PlatD3D9ResetHooks();
    PlatD3D9SetBackend(backend);
    setenv("KG_REGISTRY_FILE", registry.c_str(), 1);
    eVideoPlatform::SetMinPresentInterval(0.0);
    cCore::SetCommandLine(commandLine);
    return eVideoPlatform::Init(nullptr, DefWindowProcA);
}

// Shuts down what StartTestVideo started (started: whether it did) and puts the defaults back.
inline void StopTestVideo(bool started) {
    if (started) {
        eVideoPlatform::Shutdown();
        DestroyWindow(eVideoPlatform::GetWindow());
        const std::string caption =
            std::string(cConfigBase::DEFAULT_PRODUCT) + " (dtw) [" + cCore::GetBuildDate() + "] ";
        UnregisterClassA(caption.c_str(), nullptr);
        cCore::SetWindow(nullptr);
        eVideoPlatform::ResetState();
    }
    eVideoPlatform::SetMinPresentInterval(1.0 / 29.97);
    cCore::SetCommandLine(nullptr);
    unsetenv("KG_REGISTRY_FILE");
    PlatD3D9ResetHooks();
}
