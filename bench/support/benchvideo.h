#pragma once
// The video start-up the drawing benchmarks share: the core and engine start-up lists, the null
// backend (draws are accepted and counted, nothing is rasterised) and a small windowed device, made
// once per process. A benchmark without a device measures nothing, so a failed start ends the run.

#include <cstdlib>
#include <cstring>

#include "ccore/ccore.h"
#include "ccore/cstartup.h"
#include "d3d9/d3d9plat.h"
#include "eengine/ebase/estartup.h"
#include "eengine/erender/evideo_pc.h"

// commandLine: the device's options (at most 127 characters); lock: take the device lock for the
// whole run, as a frame holds it.
inline void StartBenchVideo(const char* commandLine = "/windowed /width 64 /height 48", bool lock = false) {
    static bool s_bStarted = [&] {
        cStartup::Run(cStartup::GetCoreList());
        cStartup::Run(eStartup::GetEngineList());
        PlatD3D9SetBackend("null");
        static char line[128];
        std::strncpy(line, commandLine, sizeof(line) - 1);
        cCore::SetCommandLine(line);
        const bool started = eVideoPlatform::Init(nullptr, DefWindowProcA);
        if (started && lock) eVideoPlatform::Lock(true);
        return started;
    }();
    if (!s_bStarted) std::abort();
}
