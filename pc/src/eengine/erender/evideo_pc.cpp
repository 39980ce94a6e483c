// The video layer's start-up, device creation, capability check, default states, lock, reset,
// gamma and settings.
#include "eengine/erender/evideo_pc.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "ccore/cassert.h"
#include "ccore/ccore.h"
#include "ccore/ccoreconfig.h"
#include "ccore/ccriticalsection.h"
#include "ccore/cfixedstring.h"
#include "ccore/clog.h"
#include "ccore/coption.h"
#include "ccore/cregistrykey.h"
#include "ccore/cthread.h"
#include "d3d9/d3d9.h"
#include "d3d9/d3d9plat.h"
#include "eengine/ebase/eengineconfig.h"
#include "eengine/ebase/evideoslots.h"
#include "eengine/erender/erendertarget.h"
#include "eengine/erender/evideo.h"
#include "win32/winmodule.h"
#include "win32/winuser.h"

namespace {

// Has no sizing border, which is why SizeWindow measures with the fixed-frame metrics. ApplyStyle
// adds and removes exactly these bits.
const DWORD WINDOW_STYLE = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
const char* const VIDEO_KEY = "Video";
const char* const CANNOT_INIT = "Cannot Initialize video: ";

// Filled by CreateDirect3D and read by the size, capability, shader and gamma checks, so it means
// nothing before that call. If the query fails it is all zeros, and CheckCaps then stops the
// start-up.
D3DCAPS9 s_caps;

// A local static is built on first use, so the lock is ready even for a caller that runs during
// static initialisation.
cCriticalSection& DeviceLock() {
    static cCriticalSection s_lock;
    return s_lock;
}

// The attribute is a promise that cFatalError does not come back. Callers depend on it:
// CreateDirect3D, for one, uses the interface right after its null check.
[[noreturn]] void Fatal(const char* text) { cFatalError(text); }

const char* DeviceError(HRESULT hr) {
    switch (hr) {
        case D3DERR_OUTOFVIDEOMEMORY:
            return "Out of video memory";
        case D3DERR_NOTAVAILABLE:
            return "Not Available";
        case D3DERR_INVALIDCALL:
            return "Invalid Call";
        default:
            return "Unknown";
    }
}

// Version at least 1.1.
bool AtLeast11(DWORD version) {
    DWORD major = D3DSHADER_VERSION_MAJOR(version), minor = D3DSHADER_VERSION_MINOR(version);
    // The minor number counts only for major version 1: 2.0 passes, 1.0 does not.
    return major > 1 || (major == 1 && minor >= 1);
}

bool HasAll(DWORD caps, DWORD wanted) { return (caps & wanted) == wanted; }

// Support is asked for the first adapter's hardware device with an X8R8G8B8 display mode.
bool FormatSupported(IDirect3D9* d3d, DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format) {
    return SUCCEEDED(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, usage, type, format));
}

}  // namespace

// Brings up the window and then the device, which needs the window's handle. Size and gamma are
// gathered from the weakest source to the strongest: current values, configuration, registry,
// command line. Returns false when the run options cannot be read or the window cannot be made;
// device failures end in a fatal error instead.
bool eVideoPlatform::Init(HICON icon, WNDPROC windowProc) {
    int width = s_nWidth, height = s_nHeight;
    eConfigBase* config = eConfigBase::Instance();
    if (config) config->GetDisplaySize(&width, &height);
    float gamma = 0.5f;
    {
        cRegistryKey key(VIDEO_KEY);
        key.ReadInt("Width", &width);
        key.ReadInt("Height", &height);
        key.ReadFloat("Gamma", &gamma);
    }
    // A malformed value is reported and the size or gamma from before it kept; numbers outside the
    // range are SetGamma's and CheckSize's to bring back.
    cCore::GetOptionFloat("gamma", -FLT_MAX, FLT_MAX, &gamma);
    cCore::GetOptionInt("width", INT_MIN, INT_MAX, &width);
    cCore::GetOptionInt("height", INT_MIN, INT_MAX, &height);
    s_fGamma = std::isnan(gamma) ? 0.5f : gamma;
    if (!ReadRunOptions()) return false;

    char caption[512];  // a product name of up to 255 characters fits
    std::snprintf(caption, sizeof(caption), "%s (%s) [%s] %s",
                  cConfigBase::Get() ? cConfigBase::Get()->GetProduct() : cConfigBase::DEFAULT_PRODUCT,
                  cCore::GetPlatformName(cCore::GetPlatform()), cCore::GetBuildDate(),
                  cCore::GetOption("demo") ? " (demo)" : "");
    // Comes before the window is created, because CreateMainWindow takes its client size from
    // these fields. The numbers are still unchecked here.
    SetBackBufferSize(width, height);
    HWND window = CreateMainWindow(icon, windowProc, caption);
    if (!window) return false;
    cCore::SetWindow(window);
    s_hWnd = window;

    // Either command line option overrides the configuration, and "fullscreen" wins when both are
    // given.
    bool fullscreen = config && config->m_bFullScreen;
    if (cCore::GetOption("fullscreen"))
        fullscreen = true;
    else if (cCore::GetOption("windowed"))
        fullscreen = false;
    bool created = fullscreen ? CreateFullscreen() : CreateWindowed();
    // Has to follow device creation: without a device SetGamma stores the value but loads no ramp.
    SetGamma(s_fGamma);
    return created;
}

// Runs before the window and device are made, so a bad frame count ends the start-up early.
// Without the option the limit stays at -1, which stands for a run with no end.
bool eVideoPlatform::ReadRunOptions() {
    cFixedString folder;
    // A folder on disk: its name keeps the case it was typed in, a relative one is where it was typed.
    if (cCore::GetOptionPath("framedump", &folder) && folder.GetLength() > 0)
        PlatD3D9SetFrameDump(folder.c_str());
    int frames = -1;
    // An endless run is no stand-in for a count that could not be read.
    if (cCore::GetOptionInt("frames", 0, INT_MAX, &frames) == cCore::OPTION_INVALID) return false;
    s_nFrameLimit = frames;
    s_nPresentCount = 0;
    return true;
}

// The caption also serves as the class name, so registering fails while a class of the same
// caption exists. The window is created with size 0 and sized afterwards, when SizeWindow adds the
// frame to the client area.
HWND eVideoPlatform::CreateMainWindow(HICON icon, WNDPROC windowProc, const char* caption) {
    WNDCLASSA wc{};
    wc.style = CS_CLASSDC;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hIcon = icon;
    wc.lpszClassName = caption;
    if (!RegisterClassA(&wc)) return nullptr;
    HWND window = CreateWindowExA(0, caption, caption, WINDOW_STYLE, 0, 0, 0, 0, GetDesktopWindow(), nullptr,
                                  wc.hInstance, nullptr);
    if (!window) return nullptr;
    SizeWindow(window, s_nWidth, s_nHeight, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    ShowWindow(window, SW_SHOWDEFAULT);
    UpdateWindow(window);
    SetFocus(window);
    return window;
}

// The outer size of a captioned window whose client area is width x height.
void eVideoPlatform::SizeWindow(HWND window, int width, int height, UINT flags) {
    // With a 3 pixel frame and a 23 pixel caption, a 640 x 480 client area needs a window of 646 x
    // 509. The position 0, 0 passed below counts only when the flags lack SWP_NOMOVE.
    int outerWidth = width + 2 * GetSystemMetrics(SM_CXFIXEDFRAME);
    int outerHeight = height + 2 * GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION);
    SetWindowPos(window, nullptr, 0, 0, outerWidth, outerHeight, flags);
}

// Changes only the caption, system menu and minimise bits; other bits, such as visibility, are
// kept.
void eVideoPlatform::ApplyStyle(HWND window, bool fullscreen) {
    LONG style = GetWindowLongA(window, GWL_STYLE);
    style =
        fullscreen ? (style & ~static_cast<LONG>(WINDOW_STYLE)) : (style | static_cast<LONG>(WINDOW_STYLE));
    SetWindowLongA(window, GWL_STYLE, style);
}

// The scissor rectangle follows the size, so it never reaches beyond a smaller back buffer.
// Nothing is sent to the device here.
void eVideoPlatform::SetBackBufferSize(int width, int height) {
    s_nWidth = width;
    s_nHeight = height;
    s_scissor = eViewport{0, 0, width, height};
}

void eVideoPlatform::CreateDirect3D() {
    cASSERT(s_pD3D == NULL);
    s_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!s_pD3D) Fatal("Direct3D interface unavailable!");
    if (FAILED(s_pD3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &s_caps))) s_caps = D3DCAPS9{};
}

// Sizes from the registry and the command line are checked once the largest texture is known.
void eVideoPlatform::CheckSize() {
    int maxWidth = static_cast<int>(s_caps.MaxTextureWidth),
        maxHeight = static_cast<int>(s_caps.MaxTextureHeight);
    // One bad dimension replaces both: 5000 x 600 with a 4096 limit becomes 640 x 480, not 4096 x
    // 600.
    if (s_nWidth >= MIN_SIZE && s_nHeight >= MIN_SIZE && s_nWidth <= maxWidth && s_nHeight <= maxHeight)
        return;
    cLogWarning("Video size %i x %i is outside 4 x 4 to %i x %i; using 640 x 480.", s_nWidth, s_nHeight,
                maxWidth, maxHeight);
    SetBackBufferSize(DEFAULT_WIDTH, DEFAULT_HEIGHT);
    // The window already has the rejected size, so it must follow the new one. In fullscreen
    // CreateFullscreen sizes it after this check. Both creators therefore set s_bFullscreen before
    // calling here.
    if (!s_bFullscreen) SizeWindow(s_hWnd, s_nWidth, s_nHeight, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

// The order matters: the interface supplies the limits, CheckSize may change the size, and only
// then do the window and the present parameters take it over.
bool eVideoPlatform::CreateFullscreen() {
    CreateDirect3D();
    cASSERT(s_hWnd != NULL);
    s_bFullscreen = true;
    CheckSize();
    ApplyStyle(s_hWnd, true);
    SetWindowPos(s_hWnd, nullptr, 0, 0, s_nWidth, s_nHeight, SWP_NOZORDER);
    SetCursor(nullptr);
    D3DPRESENT_PARAMETERS p;
    BuildPresentParameters(&p, true, true);
    StartDevice(&p);
    return true;
}

bool eVideoPlatform::CreateWindowed() {
    SetBackBufferSize(s_nWidth, s_nHeight);
    CreateDirect3D();
    cASSERT(s_hWnd != NULL);
    s_bFullscreen = false;
    CheckSize();
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    D3DDISPLAYMODE mode;
    if (FAILED(s_pD3D->GetAdapterDisplayMode(0, &mode))) Fatal("Unable to retrive current display mode!");
    D3DPRESENT_PARAMETERS p;
    BuildPresentParameters(&p, false, true);
    StartDevice(&p);
    return true;
}

// The lock is held throughout, because CreateStencil and the registered objects created by
// CreateDevice reach the device through GetDevice, which asserts that the calling thread owns it.
void eVideoPlatform::StartDevice(D3DPRESENT_PARAMETERS* p) {
    Lock(true);
    CreateDevice(p);
    CreateStencil();
    Lock(false);
}

void eVideoPlatform::BuildPresentParameters(D3DPRESENT_PARAMETERS* p, bool fullscreen, bool firstCreation) {
    *p = D3DPRESENT_PARAMETERS{};
    p->BackBufferWidth = static_cast<UINT>(s_nWidth);
    p->BackBufferHeight = static_cast<UINT>(s_nHeight);
    p->BackBufferFormat = D3DFMT_A8R8G8B8;
    p->BackBufferCount = 1;
    p->SwapEffect = D3DSWAPEFFECT_DISCARD;
    p->hDeviceWindow = s_hWnd;
    p->Windowed = fullscreen ? FALSE : TRUE;
    p->EnableAutoDepthStencil = TRUE;
    // The "z16" option gives up the stencil bits, since D16 holds depth alone.
    p->AutoDepthStencilFormat = cCore::GetOption("z16") ? D3DFMT_D16 : D3DFMT_D24S8;
    // Direct3D requires 0 in a window. In fullscreen 60 Hz is requested for the first creation
    // only; after a reset, 0 leaves the rate to the default.
    p->FullScreen_RefreshRateInHz = fullscreen && firstCreation ? 60 : 0;
    p->PresentationInterval = fullscreen ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
}

// Tries hardware vertex processing on the chosen adapter, then software processing on the first
// one, and is fatal if both fail. The device has to exist before the states are set and the
// registered objects are created.
void eVideoPlatform::CreateDevice(D3DPRESENT_PARAMETERS* parameters) {
    cASSERT(s_pD3D != NULL);
    cASSERT(s_pD3DDevice == NULL);
    UINT adapter = 0;
    int option = 0;
    // Numbers outside the adapters are the report below; only a malformed one is the option's error.
    if (cCore::GetOptionInt("adapter", INT_MIN, INT_MAX, &option) == cCore::OPTION_SET) {
        int count = static_cast<int>(s_pD3D->GetAdapterCount());
        // The option counts from 1: 1 selects adapter 0, and with two adapters 3 is reported.
        // After a report the first adapter is used.
        if (option - 1 >= 0 && option - 1 < count) {
            adapter = static_cast<UINT>(option - 1);
        } else {
            char text[128];
            std::snprintf(text, sizeof(text),
                          "Invalid video adapter [%i].  Your machine only has [%i] adapters.", option, count);
            cREPORT(text);
        }
    }
    if (!CheckCaps()) Fatal("Required video capablities are not present!");
    HRESULT hardware = s_pD3D->CreateDevice(adapter, D3DDEVTYPE_HAL, s_hWnd,
                                            D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
                                            parameters, &s_pD3DDevice);
    if (!s_pD3DDevice) {
        HRESULT software = s_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, s_hWnd,
                                                D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
                                                parameters, &s_pD3DDevice);
        if (!s_pD3DDevice) {
            char text[160];
            std::snprintf(text, sizeof(text), "Direct3D device creation failed! HWERR = %s, SWERR = %s",
                          DeviceError(hardware), DeviceError(software));
            Fatal(text);
        }
    }
    ReportOutput();
    // The flags are settled before CreateAll, because the registered objects ask for the path: the
    // vertex buffer picks its format by it and the vertex shaders their declarations.
    s_nVideoFlags = 0;
    if (AtLeast11(s_caps.VertexShaderVersion)) {
        s_nVideoFlags |= VIDEO_VERTEX_SHADERS;
        // Nested on purpose: pixel shaders are used only together with vertex shaders, so fixed
        // vertex processing never meets a pixel program.
        if (AtLeast11(s_caps.PixelShaderVersion)) s_nVideoFlags |= VIDEO_PIXEL_SHADERS;
    }
    // Forces the fixed-function path whatever the device can do.
    if (cCore::GetOption("ffp")) s_nVideoFlags = 0;
    SetDefaultRenderStates();
    if (!eVideo::CreateAll()) Fatal("Unable to initialize rendering system!");
}

void eVideoPlatform::ReportOutput() {
    // With no window, the log is the only place a person learns where the frames went.
    const PlatD3D9Output output = PlatD3D9GetOutput(s_pD3DDevice);
    if (output.bWindow) return;
    if (output.frameDump.empty())
        cLogInfo("Drawing headless with the \"%s\" backend", output.backend.c_str());
    else
        cLogInfo("Drawing headless with the \"%s\" backend; frames are written to %s", output.backend.c_str(),
                 output.frameDump.c_str());
}

// Returns true or does not return at all, as a missing capability is fatal.
bool eVideoPlatform::CheckCaps() {
    const D3DCAPS9& c = s_caps;
    IDirect3D9* d3d = s_pD3D;
    // All conditions are evaluated while the table is built, so s_caps and s_pD3D must be ready.
    // The order decides which message appears when several fail. For render targets of any size,
    // it is enough that the power-of-two restriction is absent or only conditional.
    const struct {
        bool ok;
        const char* message;
    } checks[] = {
        {HasAll(c.PresentationIntervals, D3DPRESENT_INTERVAL_IMMEDIATE),
         "Presentation interval immediate is not supported."},
        {HasAll(c.PresentationIntervals, D3DPRESENT_INTERVAL_ONE),
         "Presentation interval one is not supported."},
        {HasAll(c.PrimitiveMiscCaps, D3DPMISCCAPS_COLORWRITEENABLE), "Color write masks are not supported"},
        {HasAll(c.PrimitiveMiscCaps, D3DPMISCCAPS_BLENDOP), "Blendop is not supported"},
        {HasAll(c.RasterCaps, D3DPRASTERCAPS_SCISSORTEST), "Scissor test is not available"},
        {HasAll(c.ZCmpCaps, 0xDE), "Z Compare functions are not fully supported"},
        {HasAll(c.SrcBlendCaps, 0x3FF), "SrcFunc functions are not fully supported"},
        {HasAll(c.DestBlendCaps, 0x3FF), "DstFunc functions are not fully supported"},
        {HasAll(c.AlphaCmpCaps, 0xDE), "Alpha Compare are not fully supported"},
        {HasAll(c.TextureCaps, 0x4405), "Texture ops are not fully supported"},
        {!(c.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY), "Non square textures are not supported"},
        {!(c.TextureCaps & D3DPTEXTURECAPS_POW2) || (c.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL),
         "Non power 2 render targets are not available"},
        {HasAll(c.TextureFilterCaps, 0x03030300), "Texture Filters are not fully supported"},
        {HasAll(c.TextureAddressCaps, 0x15), "Texture address modes are not fully supported"},
        {c.MaxTextureWidth >= 256 && c.MaxTextureHeight >= 256, "256 textures are not supported"},
        {HasAll(c.TextureOpCaps, 0x125F), "Texture stage ops are not fully supported"},
        {c.MaxTextureBlendStages >= 2, "Not enough blend stages"},
        {c.MaxSimultaneousTextures >= 2, "Not enough simultaneous textures"},
        {HasAll(c.VertexProcessingCaps, 0x19), "Fixed function pipeline not fully supported"},
        {c.MaxActiveLights >= 1, "Not enough hardware lights"},
        {c.MaxPrimitiveCount >= 0xFFFF, "Prim count < 64K"},
        {c.MaxVertexIndex >= 0xFFFF, "Index count < 64K"},
        {c.MaxStreams >= 2, "Not enough vertex streams"},
        {FormatSupported(d3d, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT1), "Texture format DXT1 not supported"},
        {FormatSupported(d3d, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT5), "Texture format DXT5 not supported"},
        {FormatSupported(d3d, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8), "Texture format A8R8G8B8 not supported"},
        {FormatSupported(d3d, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_A8R8G8B8),
         "Render target format A8R8G8B8 not supported"},
        {FormatSupported(d3d, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X8),
         "Depth texture not supported"},
    };
    for (const auto& check : checks) {
        if (check.ok) continue;
        char text[160];
        std::snprintf(text, sizeof(text), "%s%s", CANNOT_INIT, check.message);
        Fatal(text);
    }
    return true;
}

// Works without a device too: then only the fog camera and the frame limit are reset. Otherwise
// everything made from the device goes first, then the device, then the interface that created it,
// all under the lock because the release functions use GetDevice.
void eVideoPlatform::Shutdown() {
    ForgetFogCamera(nullptr);
    s_nFrameLimit = -1;
    if (!s_pD3D) return;
    Lock(true);
    ReleaseStencil();
    // Targets that outlive the device keep no surfaces of it.
    eRenderTarget::ReleaseAll();
    eVideo::ReleaseAll();
    if (s_pD3DDevice) {
        SetDefaultRenderStates();
        s_pD3DDevice->Release();
        s_pD3DDevice = nullptr;
    }
    s_pD3D->Release();
    s_pD3D = nullptr;
    Lock(false);
}

// Puts the static state back to its starting values for another Init, and asserts that Shutdown
// has already released the interface and device. The window handle is left alone; Init replaces
// it.
void eVideoPlatform::ResetState() {
    cASSERT(!s_pD3D && !s_pD3DDevice);
    s_nWidth = s_nStencilWidth = DEFAULT_WIDTH;
    s_nHeight = s_nStencilHeight = DEFAULT_HEIGHT;
    s_bFullscreen = false;
    s_nVideoFlags = 0;
    s_fGamma = 0.5f;
    s_nVideoMode = 0;
    s_nFrameLimit = -1;
    s_nPresentCount = 0;
    s_realClock = cTime();
    s_gameClock = cTime();
    s_viewport = eViewport();
    s_scissor = eViewport{0, 0, DEFAULT_WIDTH, DEFAULT_HEIGHT};
    s_bMirrored = false;
    s_bAlphaBlend = false;
    s_bColorWriteAlpha = true;
    ForgetFogCamera(nullptr);
    for (const void*& texture : s_pStageTextures) texture = nullptr;
}

// Rebuilds the device's surfaces for a new size, mode or window. Returns true when there is no
// device or nothing has changed, unless forced; a failing device reset is fatal.
bool eVideoPlatform::Reset(HWND window, int width, int height, bool fullscreen, bool force,
                           bool resizeWindow) {
    if (!s_pD3D || !s_pD3DDevice) return true;
    // A change of mode at the same size still needs new surfaces.
    if (width == s_nWidth && height == s_nHeight && fullscreen == s_bFullscreen && !force) return true;
    if (resizeWindow) SizeWindow(window, width, height, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    ApplyStyle(window, fullscreen);
    width = width < MIN_SIZE ? MIN_SIZE : width;
    height = height < MIN_SIZE ? MIN_SIZE : height;
    SetBackBufferSize(width, height);
    // CreateStencil reads its size from these fields, so they must change before it runs below.
    s_nStencilWidth = width;
    s_nStencilHeight = height;
    s_hWnd = window;
    s_bFullscreen = fullscreen;
    cASSERT(s_hWnd != NULL);
    D3DPRESENT_PARAMETERS p;
    BuildPresentParameters(&p, fullscreen, false);
    // The lock comes first: unbinding the stenciling target touches the device.
    Lock(true);
    // Direct3D refuses to reset while any default-pool resource is alive. The stenciling target,
    // the render targets and the registered objects all have to be released first, and anything
    // new in that pool must join one of these steps.
    ReleaseStencil();
    eRenderTarget::ReleaseAll();
    eVideo::ReleaseAll();
    if (FAILED(s_pD3DDevice->Reset(&p))) Fatal("Unable to reinitialize Direct3D Device!");
    // The reset has also cleared the device's states, so objects are remade first, then the
    // default states, the render targets and the stenciling target.
    eVideo::CreateAll();
    SetDefaultRenderStates();
    eRenderTarget::RestoreAll();
    CreateStencil();
    Lock(false);
    InvalidateRect(s_hWnd, nullptr, FALSE);
    return true;
}

// Needs the lock and no existing target. Being in the default pool, the texture has to be released
// before each device reset.
void eVideoPlatform::CreateStencil() {
    cASSERT(s_pStencil == NULL);
    if (FAILED(GetDevice()->CreateTexture(static_cast<UINT>(s_nStencilWidth),
                                          static_cast<UINT>(s_nStencilHeight), 1, D3DUSAGE_RENDERTARGET,
                                          D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &s_pStencil, nullptr)))
        Fatal("Unable to create stenciling render target.");
}

void eVideoPlatform::ReleaseStencil() {
    if (!s_pStencil) return;
    // A texture stage keeps a reference to what is bound to it, so releasing alone would leave the
    // texture alive and block a device reset.
    UnbindTexture(s_pStencil);
    s_pStencil->Release();
    s_pStencil = nullptr;
}

// Uses the key and value names that Init reads, so the size and gamma carry over to the next run
// unless the command line overrides them.
void eVideoPlatform::SaveSettings() {
    cRegistryKey key(VIDEO_KEY);
    key.WriteInt("Width", static_cast<int32_t>(s_nWidth));
    key.WriteInt("Height", static_cast<int32_t>(s_nHeight));
    key.WriteFloat("Gamma", s_fGamma);
}

bool eVideoPlatform::SupportsGamma() { return (s_caps.Caps2 & D3DCAPS2_FULLSCREENGAMMA) != 0; }

// Stores the gamma clamped to 0 to 1 even when the ramp cannot be set, so that SaveSettings still
// keeps it. Must not be called with the lock held, as it takes the lock itself.
void eVideoPlatform::SetGamma(float gamma) {
    // Not-a-number fails both comparisons of the clamp below and would pass through it unchanged.
    if (std::isnan(gamma)) gamma = 0.5f;
    s_fGamma = gamma < 0.0f ? 0.0f : (gamma > 1.0f ? 1.0f : gamma);
    if (!SupportsGamma() || !s_pD3DDevice) return;
    // Narrows the range to 0.1 to 0.9, so the exponent runs from 1.8, dark, to 0.2, bright. A
    // gamma of 0.5 gives exponent 1 and a straight ramp. At gamma 1, entry 128 becomes (128 / 255)
    // ^ 0.2, about 0.87 of full brightness.
    float g = s_fGamma * 0.8f + 0.1f;
    float exponent = 2.0f - 2.0f * g;
    D3DGAMMARAMP ramp;
    for (int i = 0; i < 256; ++i) {
        float value = std::pow(static_cast<float>(i) / 255.0f, exponent);
        value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<WORD>(value * 65535.0f);
    }
    Lock(true);
    GetDevice()->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
    Lock(false);
}

void eVideoPlatform::SetVideoMode(int mode) {
    if (mode == s_nVideoMode) return;
    s_nVideoMode = mode;
    cLogInfo("Video Mode set to [%s]", "???");
}

bool eVideoPlatform::IsWidescreenMode() {
    // An exact list, not a ratio test: 1920 x 1080 has the same shape but returns false.
    const int sizes[][2] = {{1280, 720}, {1024, 576}, {800, 450}, {640, 360}};
    for (const auto& size : sizes)
        if (s_nWidth == size[0] && s_nHeight == size[1]) return true;
    return false;
}

// Either pointer may be null when only one dimension is wanted.
void eVideoPlatform::GetScreenSize(int* width, int* height) {
    if (width) *width = s_nWidth;
    if (height) *height = s_nHeight;
}

// Takes or gives back the device lock and records its owner for GetDevice. It does not nest: a
// second take on the same thread trips the assertion, so code that may already hold the lock uses
// eVideoLockScope.
void eVideoPlatform::Lock(bool take) {
    if (take) {
        DeviceLock().Enter();
        cASSERTEXPR(s_nLockedThreadId == UNLOCKED, "s_nLockedThreadId == 0xFFFFFFFF", nullptr);
        s_nLockedThreadId = cThread::GetCurrentThreadId();
        return;
    }
    cASSERTEXPR(s_nLockedThreadId != UNLOCKED, "s_nLockedThreadId != 0xFFFFFFFF", nullptr);
    cASSERT(s_nLockedThreadId == cThread::GetCurrentThreadId());
    // Cleared before leaving. Afterwards another thread might already have entered and stored its
    // id, which this line would wipe out.
    s_nLockedThreadId = UNLOCKED;
    DeviceLock().Leave();
}

bool eVideoPlatform::TextureSizeFits(int width, int height) {
    D3DCAPS9 caps{};
    // The sign is tested before the casts below, where a negative number would turn into a huge
    // unsigned one. The caller must hold the lock, since GetDevice is used.
    if (width <= 0 || height <= 0 || FAILED(GetDevice()->GetDeviceCaps(&caps))) return false;
    return static_cast<DWORD>(width) <= caps.MaxTextureWidth &&
           static_cast<DWORD>(height) <= caps.MaxTextureHeight;
}

// Takes the lock only when this thread does not hold it yet, so scopes can be nested. The owner
// can be read without the lock: only this thread ever stores its own id, so another thread's
// change cannot make the comparison come out wrong.
eVideoLockScope::eVideoLockScope()
    : m_bTaken(eVideoPlatform::GetLockedThreadId() != cThread::GetCurrentThreadId()) {
    if (m_bTaken) eVideoPlatform::Lock(true);
}

eVideoLockScope::~eVideoLockScope() {
    // Only the scope that took the lock gives it back; an inner one leaves it to the outer holder.
    if (m_bTaken) eVideoPlatform::Lock(false);
}

// The one place where lock ownership is asserted for device users. The result is null before the
// device is created and after Shutdown.
IDirect3DDevice9* eVideoPlatform::GetDevice() {
    cASSERTEXPR(s_nLockedThreadId == cThread::GetCurrentThreadId(),
                "s_nLockedThreadId == cThread::GetCurrentThreadId( )", nullptr);
    return s_pD3DDevice;
}

// The video layer's start-up: the engine libraries below it read the screen size and set the present
// interval through their slots.
void eVideoSlotsFill() {
    // Handing over function addresses lets the lower libraries reach the video layer without
    // depending on it. No window or device is needed for this.
    eVideoSlots::Fill(&eVideoPlatform::GetScreenSize, &eVideoPlatform::SetMinPresentInterval);
    eVideoSlots::FillMore(&eVideo::GetVirtualScreenSize, &eVideoPlatform::IsFullscreen,
                          &eVideoPlatform::ForgetFogCamera);
}
