#pragma once
// What every Direct3D object reports and every new device starts with: capabilities, formats,
// adapters, display mode, backend and frame-dump folder, as tests set them.

#include <string>

#include "d3d9/d3d9.h"

struct PlatD3D9Settings {
    D3DCAPS9 caps;
    UINT nAdapters;
    D3DDISPLAYMODE mode;
    std::string backend;  // empty: KG_D3D9_BACKEND, else "gl"
    std::string frameDump;
    bool bFrameDumpSet;
};

// A copy taken under the settings' lock.
PlatD3D9Settings PlatD3D9CurrentSettings();
// True when the format is accepted for the usage (0, D3DUSAGE_RENDERTARGET or D3DUSAGE_DEPTHSTENCIL).
bool PlatD3D9FormatSupported(D3DFORMAT format, DWORD usage);
// Remembers that a frame could not be dumped (PlatD3D9FrameDumpFailed answers it).
void PlatD3D9NoteFrameDumpFailed();
// KG_D3D9_FAIL's failures, queued once per process.
void PlatD3D9QueueEnvironmentFailures();
