#include "d3d9settings.h"

#include <cstdlib>
#include <mutex>
#include <set>
#include <utility>

#include "d3d9/d3d9plat.h"
#include "d3d9backend.h"
#include "d3d9calllog.h"

namespace {

struct Settings {
    std::mutex mutex;
    PlatD3D9Settings values;
    std::set<std::pair<DWORD, DWORD>> formats;  // (format, usage)
    bool bFrameDumpFailed = false;              // for the whole process, until the hooks reset
    Settings() { Reset(); }
    void Reset();
};

Settings& TheSettings() {
    static Settings s_settings;
    return s_settings;
}

const D3DDISPLAYMODE s_defaultMode = {1024, 768, 60, D3DFMT_X8R8G8B8};

void Settings::Reset() {
    PlatD3D9GetDefaultCaps(&values.caps);
    values.nAdapters = 1;
    values.mode = s_defaultMode;
    values.backend.clear();
    values.frameDump.clear();
    values.bFrameDumpSet = false;
    formats = {{D3DFMT_A8R8G8B8, 0},
               {D3DFMT_X8R8G8B8, 0},
               {D3DFMT_DXT1, 0},
               {D3DFMT_DXT5, 0},
               {D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET},
               {D3DFMT_D24X8, D3DUSAGE_DEPTHSTENCIL},
               {D3DFMT_D24S8, D3DUSAGE_DEPTHSTENCIL},
               {D3DFMT_D16, D3DUSAGE_DEPTHSTENCIL}};
}

}  // namespace

void PlatD3D9GetDefaultCaps(D3DCAPS9* caps) {
    if (!caps) return;
    *caps = D3DCAPS9{};
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->Caps2 = D3DCAPS2_FULLSCREENGAMMA;
    caps->PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    caps->PrimitiveMiscCaps = D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_BLENDOP;
    caps->RasterCaps = D3DPRASTERCAPS_SCISSORTEST;
    caps->ZCmpCaps = caps->AlphaCmpCaps = 0xFF;  // every comparison
    caps->SrcBlendCaps = caps->DestBlendCaps = 0x3FF;
    caps->TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                        D3DPTEXTURECAPS_MIPMAP;
    caps->TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                              D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR |
                              D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    caps->TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                               D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV;
    caps->MaxTextureWidth = caps->MaxTextureHeight = 4096;
    caps->TextureOpCaps = 0x3FFF;  // DISABLE through BLENDCURRENTALPHA
    caps->MaxTextureBlendStages = 8;
    caps->MaxSimultaneousTextures = 8;
    caps->VertexProcessingCaps =
        D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_DIRECTIONALLIGHTS | D3DVTXPCAPS_POSITIONALLIGHTS;
    caps->MaxActiveLights = 8;
    caps->MaxPrimitiveCount = 0xFFFFF;
    caps->MaxVertexIndex = 0xFFFFF;
    caps->MaxStreams = 16;
    caps->MaxStreamStride = 255;
    caps->VertexShaderVersion = D3DVS_VERSION(1, 1);
    caps->MaxVertexShaderConst = 96;
    caps->PixelShaderVersion = D3DPS_VERSION(1, 1);
}

PlatD3D9Settings PlatD3D9CurrentSettings() {
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.values;
}

bool PlatD3D9FormatSupported(D3DFORMAT format, DWORD usage) {
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.formats.count({format, usage}) != 0;
}

void PlatD3D9SetCaps(const D3DCAPS9* caps) {
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (caps)
        s.values.caps = *caps;
    else
        PlatD3D9GetDefaultCaps(&s.values.caps);
}

void PlatD3D9SetFormatSupported(D3DFORMAT format, DWORD usage, BOOL supported) {
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (supported)
        s.formats.insert({format, usage});
    else
        s.formats.erase({format, usage});
}

void PlatD3D9SetAdapterCount(UINT count) {
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.values.nAdapters = count;
}

void PlatD3D9SetDisplayMode(const D3DDISPLAYMODE* mode) {
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.values.mode = mode ? *mode : s_defaultMode;
}

BOOL PlatD3D9SetBackend(const char* name) {
    if (!PlatD3D9IsBackendName(name)) {
        PlatD3D9Log("PlatD3D9SetBackend", "no backend \"%s\"", name ? name : "(null)");
        return FALSE;
    }
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.values.backend = name;
    return TRUE;
}

void PlatD3D9SetFrameDump(const char* folder) {
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.values.frameDump = folder ? folder : "";
    s.values.bFrameDumpSet = true;
}

void PlatD3D9NoteFrameDumpFailed() {
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.bFrameDumpFailed = true;
}

BOOL PlatD3D9FrameDumpFailed() {
    Settings& s = TheSettings();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.bFrameDumpFailed ? TRUE : FALSE;
}

void PlatD3D9ResetHooks() {
    {
        Settings& s = TheSettings();
        std::lock_guard<std::mutex> guard(s.mutex);
        s.Reset();
        s.bFrameDumpFailed = false;
    }
    PlatD3D9ClearFailures();
    PlatD3D9SetGLWrap(nullptr);
}

void PlatD3D9QueueEnvironmentFailures() {
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        if (const char* failures = std::getenv("KG_D3D9_FAIL")) PlatD3D9QueueFailures(failures);
    });
}
