/*
 * Carries out device calls against a stored state. The state setters check their arguments, write
 * into m_state and mark a dirty group; Clear and Present push the dirty state to the backend
 * through Flush before they act. Create and Reset share Start, which checks the parameters, drops
 * the old bindings and builds the back buffer and the automatic depth surface. References that are
 * given up go into a releaser, declared ahead of the lock so that it is destroyed after it.
 * Present can also write each finished frame to a PNG file.
 */
#include "d3d9device.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "d3d9buffer.h"
#include "d3d9declaration.h"
#include "d3d9devicecall.h"
#include "d3d9settings.h"
#include "d3d9shader.h"
#include "d3d9texture.h"
#include "win32/winframe.h"

namespace {

// The identity ramp in 16 bits: multiplying by 257 repeats the byte in both halves, so 0 stays 0,
// 128 becomes 32896 (0x8080) and 255 becomes 65535.
void Ramp(D3DGAMMARAMP* ramp) {
    for (int i = 0; i < 256; ++i) ramp->red[i] = ramp->green[i] = ramp->blue[i] = static_cast<WORD>(i * 257);
}

// The formats Start accepts for the automatic depth surface; of these, Clear allows a stencil
// clear on D24S8 alone.
bool DepthFormat(D3DFORMAT format) {
    return format == D3DFMT_D16 || format == D3DFMT_D24S8 || format == D3DFMT_D24X8;
}

}  // namespace

// Takes a reference on the Direct3D object for the life of the device, given back in
// OnFinalRelease. The surfaces are left to Start, because making them can be refused and a
// constructor has no result to return.
PlatD3D9Device::PlatD3D9Device(PlatD3D9CoreRef core, IDirect3D9* direct3D, const D3DCAPS9& caps,
                               DWORD behavior)
    : PlatD3D9Object("CreateDevice"),
      m_core(std::move(core)),
      m_pDirect3D(direct3D),
      m_caps(caps),
      m_nBehavior(behavior) {
    m_pDirect3D->AddRef();
    Ramp(&m_gamma);
}

namespace {

// The first frame a test run dumps (KG_FRAMEDUMP_FIRST, honoured with KG_TEST_RUN set), so that a
// test that reads only late frames does not pay for writing the early ones; 1 otherwise.
UINT FirstDumpedFrame() {
    const char* first = std::getenv("KG_FRAMEDUMP_FIRST");
    if (!first || !*first || !std::getenv("KG_TEST_RUN")) return 1;
    char* end = nullptr;
    const unsigned long n = std::strtoul(first, &end, 10);
    // The whole text must be a number from 1 to 999999, the range that fits the six digits of the
    // file name. "12x", "0" and "1000000" all fall back to 1.
    return *end == '\0' && n >= 1 && n <= 999999 ? static_cast<UINT>(n) : 1;
}

}  // namespace

// Makes the core and its backend first, so an unknown backend name is refused before a device
// exists. The caller's pointer is written on success only.
HRESULT PlatD3D9Device::Create(IDirect3D9* direct3D, const D3DCAPS9& caps, DWORD behavior, HWND focusWindow,
                               D3DPRESENT_PARAMETERS* parameters, const char* backend,
                               const std::string& frameDump, IDirect3DDevice9** device) {
    PlatD3D9CoreRef core = std::make_shared<PlatD3D9Core>();
    core->backend = PlatD3D9MakeBackend(backend);
    if (!core->backend) return PlatD3D9Log("CreateDevice", "no backend \"%s\"", backend), D3DERR_NOTAVAILABLE;
    PlatD3D9Device* created = new PlatD3D9Device(core, direct3D, caps, behavior);
    created->m_frameDump = frameDump;
    created->m_nFirstDumped = FirstDumpedFrame();
    created->m_hFocusWindow = focusWindow;
    HRESULT hr;
    {
        // Declared before the guard and so destroyed after it: the mutex is already free when the
        // releaser goes.
        PlatD3D9Releaser releaser;
        std::lock_guard<std::mutex> guard(core->mutex);
        hr = created->Start(parameters, &releaser);
        // The core learns of the device only once Start has succeeded, so a device that failed to
        // start is never reachable through it.
        if (hr == D3D_OK) core->pDevice = created;
    }
    if (hr != D3D_OK) {
        // Must stay outside the block above: the final release runs OnFinalRelease, which locks
        // the same mutex, and std::mutex cannot be locked twice by one thread.
        created->Release();
        return hr;
    }
    *device = created;
    return D3D_OK;
}

// Takes no lock of its own; Create calls it with the mutex held. All the refusals come before
// DropAll, so bad parameters leave the present surfaces, bindings and states as they were.
HRESULT PlatD3D9Device::Start(D3DPRESENT_PARAMETERS* p, PlatD3D9Releaser* releaser) {
    if (!p) D3D9_REFUSE(Reset, "no present parameters");
    // These defaults are written into the caller's structure, which therefore shows what was
    // chosen. A full-screen request with an unknown format is not filled in and is refused by the
    // format check below.
    if (p->BackBufferFormat == D3DFMT_UNKNOWN && p->Windowed) p->BackBufferFormat = D3DFMT_X8R8G8B8;
    if (p->BackBufferCount == 0) p->BackBufferCount = 1;
    // A zero size is refused, not taken from the window.
    if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0 || p->BackBufferWidth > 16384 ||
        p->BackBufferHeight > 16384)
        D3D9_REFUSE(Reset, "back buffer of %u x %u", p->BackBufferWidth, p->BackBufferHeight);
    if (p->BackBufferFormat != D3DFMT_A8R8G8B8 && p->BackBufferFormat != D3DFMT_X8R8G8B8)
        D3D9_REFUSE(Reset, "not supported: back-buffer format %u", p->BackBufferFormat);
    if (p->BackBufferCount > 1 || p->MultiSampleType != D3DMULTISAMPLE_NONE)
        D3D9_REFUSE(Reset, "not supported: %u back buffers, multisampling %u", p->BackBufferCount,
                    p->MultiSampleType);
    if (p->SwapEffect < D3DSWAPEFFECT_DISCARD || p->SwapEffect > D3DSWAPEFFECT_COPY)
        D3D9_REFUSE(Reset, "swap effect %u", p->SwapEffect);
    if (p->EnableAutoDepthStencil && !DepthFormat(p->AutoDepthStencilFormat))
        D3D9_REFUSE(Reset, "depth format %u", p->AutoDepthStencilFormat);
    if (p->PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT &&
        p->PresentationInterval != D3DPRESENT_INTERVAL_ONE &&
        p->PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE)
        D3D9_REFUSE(Reset, "not supported: presentation interval 0x%X", p->PresentationInterval);
    // From here on nothing is refused. The old surfaces must go before m_pBackBuffer and
    // m_pAutoDepth are overwritten, or their references would be lost.
    DropAll(releaser);
    m_params = *p;
    m_pBackBuffer =
        new PlatD3D9Surface(m_core, "the back buffer", p->BackBufferWidth, p->BackBufferHeight,
                            p->BackBufferFormat, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, nullptr, false);
    m_core->backend->CreateMirror(m_pBackBuffer);
    if (p->EnableAutoDepthStencil) {
        m_pAutoDepth = new PlatD3D9Surface(m_core, "the automatic depth surface", p->BackBufferWidth,
                                           p->BackBufferHeight, p->AutoDepthStencilFormat,
                                           D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, nullptr, false);
        m_core->backend->CreateMirror(m_pAutoDepth);
    }
    // Runs on a reset as well, so states set by the application do not outlive it. The gamma ramp
    // is kept apart from m_state and is not touched here.
    PlatD3D9SetDefaultStates(&m_state, p->EnableAutoDepthStencil != 0, p->BackBufferWidth,
                             p->BackBufferHeight);
    // The binding holds a reference besides the one the device holds through m_pBackBuffer, and
    // the depth surface is treated the same way. ImplicitSurfacesHeld and DropAll both count on
    // this pairing.
    m_state.pRenderTarget = m_pBackBuffer;
    m_pBackBuffer->AddRefObject();
    m_state.pDepthStencil = m_pAutoDepth;
    if (m_pAutoDepth) m_pAutoDepth->AddRefObject();
    m_bInScene = false;
    m_eLost = LOST_NO;
    // The focus window serves when the parameters name no device window. The last argument is true
    // for the default interval as well as for ONE; only IMMEDIATE makes it false.
    m_core->backend->ShowIn(p->hDeviceWindow ? p->hDeviceWindow : m_hFocusWindow, p->BackBufferWidth,
                            p->BackBufferHeight, p->PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE);
    return D3D_OK;
}

// Hands every reference the device holds on bindings and implicit surfaces to the releaser and
// clears the pointers, so a second call finds nothing left to give up. The caller owns the
// releaser and decides when it ends.
void PlatD3D9Device::DropAll(PlatD3D9Releaser* releaser) {
    PlatD3D9State& s = m_state;
    for (PlatD3D9Texture*& t : s.textures) releaser->Add(t), t = nullptr;
    for (PlatD3D9Stream& stream : s.streams) releaser->Add(stream.pBuffer), stream = PlatD3D9Stream{};
    // The back buffer can appear twice, as the bound target and as m_pBackBuffer, because each
    // stands for a reference of its own; the same goes for the depth surface. A render target's
    // reference is given back through its Holder().
    PlatD3D9Object* bound[] = {s.pIndices,
                               s.pDeclaration,
                               s.pVertexShader,
                               s.pPixelShader,
                               s.pRenderTarget ? s.pRenderTarget->Holder() : nullptr,
                               s.pDepthStencil,
                               m_pBackBuffer,
                               m_pAutoDepth};
    for (PlatD3D9Object* object : bound) releaser->Add(object);
    s.pIndices = nullptr;
    s.pDeclaration = nullptr;
    s.pVertexShader = s.pPixelShader = nullptr;
    s.pRenderTarget = s.pDepthStencil = m_pBackBuffer = m_pAutoDepth = nullptr;
}

// Clears the core's pointer under the lock, so that code reaching the device through the core no
// longer finds it. The block has to end before the delete: the guard must unlock the mutex while
// m_core still keeps the core alive.
void PlatD3D9Device::OnFinalRelease() {
    {
        PlatD3D9Releaser releaser;
        std::lock_guard<std::mutex> guard(m_core->mutex);
        DropAll(&releaser);
        m_core->pDevice = nullptr;
    }
    m_pDirect3D->Release();
    delete this;
}

// Only records the loss. Present then answers D3DERR_DEVICELOST for either kind, while Reset is
// refused for LOST_YES alone, so the device has to become resettable before it can recover. A
// successful Start clears the flag.
void PlatD3D9Device::Lose(bool resettable) {
    std::lock_guard<std::mutex> guard(m_core->mutex);
    m_eLost = resettable ? LOST_RESETTABLE : LOST_YES;
}

// Counts the sharers and tells the backend whether one is left: after two calls with true and one
// with false, sharing stays on. The count stops at 0, so a surplus call with false does not cancel
// a later true.
void PlatD3D9Device::Share(bool shared) {
    std::lock_guard<std::mutex> guard(m_core->mutex);
    m_nSharers = shared ? m_nSharers + 1 : std::max(0, m_nSharers - 1);
    m_core->backend->SetShared(m_nSharers > 0);
}

// The implicit surfaces count references from the device and its bindings only.
bool PlatD3D9Device::ImplicitSurfacesHeld() const {
    // One reference is the device's and one more the binding's. A back buffer that is also the
    // render target may thus stand at 2; a count of 3 means somebody else still holds it.
    ULONG own = 1 + (m_state.pRenderTarget == m_pBackBuffer);
    if (m_pBackBuffer && m_pBackBuffer->RefCount() > own) return true;
    own = 1 + (m_state.pDepthStencil == m_pAutoDepth);
    return m_pAutoDepth && m_pAutoDepth->RefCount() > own;
}

HRESULT PlatD3D9Device::TestCooperativeLevel() {
    D3D9_ENTER(TestCooperativeLevel);
    D3D9_LINE("TestCooperativeLevel()");
    if (m_eLost == LOST_YES) return D3DERR_DEVICELOST;
    if (m_eLost == LOST_RESETTABLE) return D3DERR_DEVICENOTRESET;
    return D3D_OK;
}

HRESULT PlatD3D9Device::Reset(D3DPRESENT_PARAMETERS* parameters) {
    // Declared ahead of the entry macro, so it outlives whatever that sets up in this scope; Start
    // fills it with the old bindings.
    PlatD3D9Releaser releaser;
    D3D9_ENTER(Reset);
    D3D9_LINE("Reset(%u x %u)", parameters ? parameters->BackBufferWidth : 0,
              parameters ? parameters->BackBufferHeight : 0);
    if (m_eLost == LOST_YES)
        return PlatD3D9Log("Reset", "the device is lost and cannot be reset yet"), D3DERR_DEVICELOST;
    // Resources of the default pool do not survive a reset in Direct3D 9, so the application has
    // to release them first. The implicit surfaces get their own test below.
    if (m_core->nDefaultPool > 0)
        D3D9_REFUSE(Reset, "%d resources of the default pool are still alive", m_core->nDefaultPool);
    if (ImplicitSurfacesHeld())
        D3D9_REFUSE(Reset, "the back buffer or the depth surface is still referenced");
    if (m_bInScene) D3D9_REFUSE(Reset, "inside a scene");
    // The refusals above return with m_eLost unchanged; only a failure inside Start marks the
    // device as waiting for another reset.
    HRESULT hr = Start(parameters, &releaser);
    if (hr != D3D_OK) m_eLost = LOST_RESETTABLE;  // a failed reset leaves the device to be reset again
    return hr;
}

// The window argument is ignored: the picture goes to the window chosen in Start.
HRESULT PlatD3D9Device::Present(const RECT* source, const RECT* dest, HWND window, const void* dirtyRegion) {
    (void)window;
    D3D9_ENTER(Present);
    D3D9_LINE("Present()");
    if (source || dest || dirtyRegion)
        D3D9_REFUSE(Present, "not supported: source, destination or dirty region");
    if (m_eLost != LOST_NO) return D3DERR_DEVICELOST;
    // State changed since the last flush reaches the backend before the frame is shown.
    Flush();
    HRESULT hr = m_core->backend->Present(m_pBackBuffer);
    if (hr != D3D_OK) return hr;
    // Reached only after a successful present, so a failed one neither advances the frame number
    // nor notifies the frame code.
    DumpFrame();
    PlatNotifyFramePresented();
    return hr;
}

// Asked anew for each frame, so a folder in the current settings overrides the one given at
// creation while the program runs. A setting that is present but empty turns the dump off.
std::string PlatD3D9Device::FrameDumpFolder() const {
    PlatD3D9Settings settings = PlatD3D9CurrentSettings();
    return settings.bFrameDumpSet ? settings.frameDump : m_frameDump;
}

void PlatD3D9Device::DumpFrame() {
    const std::string folder = FrameDumpFolder();
    // Returns before the counter moves, so frames are numbered only while a usable folder is in
    // force.
    if (folder.empty() || folder == m_failedFolder) return;
    char name[32];
    // With a first frame of 10, nine calls return here and the tenth writes frame-000010.png.
    if (++m_nFrame < m_nFirstDumped) return;
    std::snprintf(name, sizeof(name), "/frame-%06u.png", m_nFrame);
    std::string reason;
    // The folder is made once and remembered in m_madeFolder; another folder in the settings is
    // made when it first turns up.
    bool ok = folder == m_madeFolder || PlatD3D9MakeFolders(folder, &reason);
    if (ok) m_madeFolder = folder;
    if (ok) {
        // Has to come before the PNG is written, since the writer takes its pixels from the
        // surface and not from the backend.
        m_core->backend->ReadBack(m_pBackBuffer);
        ok = PlatD3D9WritePng(folder + name, m_pBackBuffer, &reason);
    }
    if (ok) return;
    // Said once: every later frame would fail the same way.
    PlatD3D9Log("Present", "frame dump: cannot write \"%s%s\" (%s); no more frames are written",
                folder.c_str(), name, reason.c_str());
    // Gives up on this folder alone: if the settings later name a different one, dumping is tried
    // again.
    m_failedFolder = folder;
    PlatD3D9NoteFrameDumpFailed();
}

HRESULT PlatD3D9Device::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                      IDirect3DSurface9** surface) {
    D3D9_ENTER(GetBackBuffer);
    if (!surface) D3D9_REFUSE(GetBackBuffer, "no surface pointer");
    *surface = nullptr;
    // Start allows a single back buffer, so index 0 of swap chain 0 is the only one there is.
    if (swapChain || index || type != D3DBACKBUFFER_TYPE_MONO)
        D3D9_REFUSE(GetBackBuffer, "swap chain %u, back buffer %u, type %u", swapChain, index, type);
    // The caller receives a reference of its own and must release it before Reset, which otherwise
    // finds the surface held. The pointer is set once Create has succeeded, because Start refuses
    // bad parameters before it drops the old buffer.
    m_pBackBuffer->AddRefObject();
    *surface = m_pBackBuffer;
    return D3D_OK;
}

// Only the flag changes and the backend is not told. The flag keeps the calls paired and makes
// Reset refuse inside a scene; Start clears it.
HRESULT PlatD3D9Device::BeginScene() {
    D3D9_ENTER(BeginScene);
    D3D9_LINE("BeginScene()");
    if (m_bInScene) D3D9_REFUSE(BeginScene, "already inside a scene");
    m_bInScene = true;
    return D3D_OK;
}

HRESULT PlatD3D9Device::EndScene() {
    D3D9_ENTER(EndScene);
    D3D9_LINE("EndScene()");
    if (!m_bInScene) D3D9_REFUSE(EndScene, "not inside a scene");
    m_bInScene = false;
    return D3D_OK;
}

// Setters only mark what changed, so many changes between two backend calls cost one ApplyState.
// The dirty marks are cleared after it, because the backend receives them as part of m_state.
void PlatD3D9Device::Flush() {
    if (!m_state.nDirty) return;
    m_core->backend->ApplyState(m_state);
    m_state.nDirty = 0;
    m_state.dirtyRenderStates.reset();
}

HRESULT PlatD3D9Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                              DWORD stencil) {
    D3D9_ENTER(Clear);
    D3D9_LINE("Clear(%u, 0x%X, 0x%08X, %g, %u)", count, flags, color, z, stencil);
    if (!flags || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        D3D9_REFUSE(Clear, "flags 0x%X", flags);
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !m_state.pDepthStencil)
        D3D9_REFUSE(Clear, "no depth surface to clear");
    // The check before this one has made sure that a depth surface is bound.
    if ((flags & D3DCLEAR_STENCIL) && m_state.pDepthStencil->Format() != D3DFMT_D24S8)
        D3D9_REFUSE(Clear, "the depth surface has no stencil");
    if (count && !rects) D3D9_REFUSE(Clear, "%u rectangles without a list", count);
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too. The
    // depth is checked even when the flags do not ask for a depth clear.
    if (!(z >= 0.0f && z <= 1.0f)) D3D9_REFUSE(Clear, "depth %g outside 0..1", z);
    // Clearing is limited to the viewport. With a 640 x 480 viewport at the origin, the rectangle
    // (600, -10)-(700, 50) becomes (600, 0)-(640, 50), and one that starts at x = 640 comes out
    // empty and is dropped.
    const D3DVIEWPORT9& v = m_state.viewport;
    D3DRECT port = {static_cast<LONG>(v.X), static_cast<LONG>(v.Y), static_cast<LONG>(v.X + v.Width),
                    static_cast<LONG>(v.Y + v.Height)};
    std::vector<D3DRECT> clipped;
    if (!count) clipped.push_back(port);
    for (DWORD i = 0; i < count; ++i) {
        D3DRECT r = {std::max(rects[i].x1, port.x1), std::max(rects[i].y1, port.y1),
                     std::min(rects[i].x2, port.x2), std::min(rects[i].y2, port.y2)};
        if (r.x1 < r.x2 && r.y1 < r.y2) clipped.push_back(r);
    }
    // Rectangles that all miss the viewport are no error; the dirty state then waits for the next
    // flush.
    if (clipped.empty()) return D3D_OK;
    Flush();
    return m_core->backend->Clear(m_state, static_cast<DWORD>(clipped.size()), clipped.data(), flags, color,
                                  z, stencil);
}

// Has no result to return, so a failure queued for this method is taken from the queue by Enter
// and has no effect. The ramp goes straight to the backend and does not wait for Flush.
void PlatD3D9Device::SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) {
    std::lock_guard<std::mutex> guard(m_core->mutex);
    m_core->log.Enter(D3D9M_SetGammaRamp);
    D3D9_LINE("SetGammaRamp(%u, %u)", swapChain, flags);
    if (swapChain || flags > 1 || !ramp) {
        PlatD3D9Log("SetGammaRamp", "swap chain %u, flags %u", swapChain, flags);
        return;
    }
    m_gamma = *ramp;
    m_core->backend->SetGamma(m_gamma);
}

// Answers from the stored copy, which is the identity ramp until another is set and which a reset
// leaves alone.
void PlatD3D9Device::GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) {
    std::lock_guard<std::mutex> guard(m_core->mutex);
    m_core->log.Enter(D3D9M_GetGammaRamp);
    if (swapChain || !ramp) return PlatD3D9Log("GetGammaRamp", "swap chain %u", swapChain);
    *ramp = m_gamma;
}

HRESULT PlatD3D9Device::GetDeviceCaps(D3DCAPS9* caps) {
    D3D9_ENTER(GetDeviceCaps);
    if (!caps) D3D9_REFUSE(GetDeviceCaps, "no caps pointer");
    *caps = m_caps;
    return D3D_OK;
}

// States.

HRESULT PlatD3D9Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    D3D9_ENTER(SetRenderState);
    D3D9_LINE("SetRenderState(%s, %u)", PlatD3D9RenderStateName(state) ? PlatD3D9RenderStateName(state) : "?",
              value);
    // Must precede the lines below, which use the state number directly as an index. The value is
    // stored as given.
    if (!PlatD3D9IsRenderState(state)) D3D9_REFUSE(SetRenderState, "unknown state %u", state);
    m_state.renderStates[state] = value;
    // Render states are tracked one by one besides the group bit; Flush clears both together, so
    // they stay in step.
    m_state.dirtyRenderStates.set(state);
    m_state.nDirty |= PlatD3D9State::DIRTY_RENDER;
    return D3D_OK;
}

// Reads m_state and not the backend, so a value shows up here even before it has been flushed. The
// other state getters work the same way.
HRESULT PlatD3D9Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    D3D9_ENTER(GetRenderState);
    if (!PlatD3D9IsRenderState(state) || !value) D3D9_REFUSE(GetRenderState, "unknown state %u", state);
    *value = m_state.renderStates[state];
    return D3D_OK;
}

HRESULT PlatD3D9Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    D3D9_ENTER(SetSamplerState);
    D3D9_LINE("SetSamplerState(%u, %u, %u)", sampler, type, value);
    if (sampler >= PLAT_D3D9_SAMPLERS) D3D9_REFUSE(SetSamplerState, "sampler %u out of range", sampler);
    if (!PlatD3D9IsSamplerState(type)) D3D9_REFUSE(SetSamplerState, "unknown state %u", type);
    m_state.samplerStates[sampler][type] = value;
    // One bit covers all samplers and their states; which of them changed is not recorded.
    m_state.nDirty |= PlatD3D9State::DIRTY_SAMPLER;
    return D3D_OK;
}

HRESULT PlatD3D9Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    D3D9_ENTER(GetSamplerState);
    if (sampler >= PLAT_D3D9_SAMPLERS) D3D9_REFUSE(GetSamplerState, "sampler %u out of range", sampler);
    if (!PlatD3D9IsSamplerState(type) || !value) D3D9_REFUSE(GetSamplerState, "unknown state %u", type);
    *value = m_state.samplerStates[sampler][type];
    return D3D_OK;
}

HRESULT PlatD3D9Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    D3D9_ENTER(SetTextureStageState);
    D3D9_LINE("SetTextureStageState(%u, %u, %u)", stage, type, value);
    // Stages have a limit of their own, separate from the sampler limit that SetTexture and
    // SetSamplerState use.
    if (stage >= PLAT_D3D9_STAGES) D3D9_REFUSE(SetTextureStageState, "stage %u out of range", stage);
    if (!PlatD3D9IsStageState(type)) D3D9_REFUSE(SetTextureStageState, "unknown state %u", type);
    m_state.stageStates[stage][type] = value;
    m_state.nDirty |= PlatD3D9State::DIRTY_STAGE;
    return D3D_OK;
}

HRESULT PlatD3D9Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    D3D9_ENTER(GetTextureStageState);
    if (stage >= PLAT_D3D9_STAGES) D3D9_REFUSE(GetTextureStageState, "stage %u out of range", stage);
    if (!PlatD3D9IsStageState(type) || !value) D3D9_REFUSE(GetTextureStageState, "unknown state %u", type);
    *value = m_state.stageStates[stage][type];
    return D3D_OK;
}

HRESULT PlatD3D9Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    PlatD3D9Releaser releaser;
    D3D9_ENTER(SetTexture);
    D3D9_LINE("SetTexture(%u, %p)", stage, static_cast<void*>(texture));
    if (stage >= PLAT_D3D9_SAMPLERS) D3D9_REFUSE(SetTexture, "stage %u out of range", stage);
    PlatD3D9Texture* t = PlatD3D9TextureOf(texture);
    // Each device has its own core, so comparing cores tells whether the texture was made by this
    // one.
    if (t && &t->Core() != m_core.get()) D3D9_REFUSE(SetTexture, "a texture of another device");
    // The new reference is taken before the old one is given up, so binding the texture that is
    // already bound cannot destroy it. A null texture simply empties the stage.
    if (t) t->AddRefObject();
    releaser.Add(m_state.textures[stage]);
    m_state.textures[stage] = t;
    m_state.nDirty |= PlatD3D9State::DIRTY_TEXTURE;
    return D3D_OK;
}

HRESULT PlatD3D9Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
    D3D9_ENTER(GetTexture);
    if (stage >= PLAT_D3D9_SAMPLERS || !texture) D3D9_REFUSE(GetTexture, "stage %u out of range", stage);
    PlatD3D9Texture* t = m_state.textures[stage];
    // The caller gets its own reference to release. An empty stage yields a null pointer and still
    // D3D_OK.
    if (t) t->AddRefObject();
    *texture = t;
    return D3D_OK;
}

HRESULT PlatD3D9Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    D3D9_ENTER(SetTransform);
    D3D9_LINE("SetTransform(%u)", state);
    // Finds the slot inside m_state for this transform number, or null for an unknown one.
    // GetTransform uses the same lookup, so both accept the same numbers.
    D3DMATRIX* target = PlatD3D9Transform(&m_state, state);
    if (!target || !matrix) D3D9_REFUSE(SetTransform, "unknown transform %u", state);
    *target = *matrix;
    m_state.nDirty |= PlatD3D9State::DIRTY_TRANSFORM;
    return D3D_OK;
}

HRESULT PlatD3D9Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    D3D9_ENTER(GetTransform);
    D3DMATRIX* source = PlatD3D9Transform(&m_state, state);
    if (!source || !matrix) D3D9_REFUSE(GetTransform, "unknown transform %u", state);
    *matrix = *source;
    return D3D_OK;
}

HRESULT PlatD3D9Device::SetLight(DWORD index, const D3DLIGHT9* light) {
    D3D9_ENTER(SetLight);
    D3D9_LINE("SetLight(%u)", index);
    if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL || light->Range < 0.0f)
        D3D9_REFUSE(SetLight, "bad light %u", index);
    // Lights live in a map keyed by index, so indices may be sparse. A new entry starts switched
    // off, and setting an existing light again keeps its on or off state.
    m_state.lights[index].light = *light;
    m_state.nDirty |= PlatD3D9State::DIRTY_LIGHT;
    return D3D_OK;
}

HRESULT PlatD3D9Device::GetLight(DWORD index, D3DLIGHT9* light) {
    D3D9_ENTER(GetLight);
    auto it = m_state.lights.find(index);
    if (it == m_state.lights.end() || !light) D3D9_REFUSE(GetLight, "light %u was never set", index);
    *light = it->second.light;
    return D3D_OK;
}

HRESULT PlatD3D9Device::LightEnable(DWORD index, BOOL enable) {
    D3D9_ENTER(LightEnable);
    D3D9_LINE("LightEnable(%u, %d)", index, enable);
    auto it = m_state.lights.find(index);
    // The limit matters only when a light goes from off to on. With a maximum of 8 and 8 lights
    // on, a ninth is refused, but enabling one of the 8 again or switching one off succeeds.
    if (enable && (it == m_state.lights.end() || !it->second.bEnabled)) {
        UINT active = 0;
        for (const auto& l : m_state.lights) active += l.second.bEnabled;
        if (active >= m_caps.MaxActiveLights)
            D3D9_REFUSE(LightEnable, "more than %u lights", m_caps.MaxActiveLights);
    }
    // Disabling an unset light creates the entry as well, after which GetLight and GetLightEnable
    // find it.
    if (it == m_state.lights.end()) {
        // An unset light enabled is the default white directional light along +z.
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        light.Direction = {0.0f, 0.0f, 1.0f};
        // Inserted as off; the assignment below gives it the requested state.
        it = m_state.lights.emplace(index, PlatD3D9Light{light, false}).first;
    }
    it->second.bEnabled = enable != 0;
    m_state.nDirty |= PlatD3D9State::DIRTY_LIGHT;
    return D3D_OK;
}

HRESULT PlatD3D9Device::GetLightEnable(DWORD index, BOOL* enable) {
    D3D9_ENTER(GetLightEnable);
    auto it = m_state.lights.find(index);
    if (it == m_state.lights.end() || !enable) D3D9_REFUSE(GetLightEnable, "light %u was never set", index);
    *enable = it->second.bEnabled ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT PlatD3D9Device::SetMaterial(const D3DMATERIAL9* material) {
    D3D9_ENTER(SetMaterial);
    D3D9_LINE("SetMaterial()");
    if (!material) D3D9_REFUSE(SetMaterial, "no material");
    m_state.material = *material;
    m_state.nDirty |= PlatD3D9State::DIRTY_MATERIAL;
    return D3D_OK;
}

HRESULT PlatD3D9Device::GetMaterial(D3DMATERIAL9* material) {
    D3D9_ENTER(GetMaterial);
    if (!material) D3D9_REFUSE(GetMaterial, "no material");
    *material = m_state.material;
    return D3D_OK;
}

HRESULT PlatD3D9Device::SetViewport(const D3DVIEWPORT9* viewport) {
    D3D9_ENTER(SetViewport);
    // Comes before the text line, which reads the viewport's fields.
    if (!viewport) D3D9_REFUSE(SetViewport, "no viewport");
    const D3DVIEWPORT9& v = *viewport;
    D3D9_LINE("SetViewport(%u, %u, %u, %u, %g, %g)", v.X, v.Y, v.Width, v.Height, v.MinZ, v.MaxZ);
    // Without a render target both sizes are 0, and every viewport is then refused.
    UINT w = m_state.pRenderTarget ? m_state.pRenderTarget->Width() : 0;
    UINT h = m_state.pRenderTarget ? m_state.pRenderTarget->Height() : 0;
    // Comparing the width with w - v.X avoids an unsigned sum that could wrap, and v.X > w is
    // tested first so that the difference cannot wrap either. On a target 640 wide, X = 600 allows
    // a width of 40 but not 41. The negated depth test refuses NaN.
    if (v.Width == 0 || v.Height == 0 || v.X > w || v.Width > w - v.X || v.Y > h || v.Height > h - v.Y ||
        !(v.MinZ >= 0.0f && v.MinZ <= v.MaxZ && v.MaxZ <= 1.0f))
        D3D9_REFUSE(SetViewport, "viewport outside the %u x %u render target", w, h);
    m_state.viewport = v;
    m_state.nDirty |= PlatD3D9State::DIRTY_VIEWPORT;
    return D3D_OK;
}

HRESULT PlatD3D9Device::GetViewport(D3DVIEWPORT9* viewport) {
    D3D9_ENTER(GetViewport);
    if (!viewport) D3D9_REFUSE(GetViewport, "no viewport");
    *viewport = m_state.viewport;
    return D3D_OK;
}

HRESULT PlatD3D9Device::SetScissorRect(const RECT* rect) {
    D3D9_ENTER(SetScissorRect);
    if (!rect) D3D9_REFUSE(SetScissorRect, "no rectangle");
    D3D9_LINE("SetScissorRect(%d, %d, %d, %d)", rect->left, rect->top, rect->right, rect->bottom);
    // Unlike a viewport, the rectangle may be empty, as when left equals right, and is not
    // compared with the size of the render target.
    if (rect->left < 0 || rect->top < 0 || rect->left > rect->right || rect->top > rect->bottom)
        D3D9_REFUSE(SetScissorRect, "rectangle (%d, %d)-(%d, %d)", rect->left, rect->top, rect->right,
                    rect->bottom);
    m_state.scissor = *rect;
    m_state.nDirty |= PlatD3D9State::DIRTY_SCISSOR;
    return D3D_OK;
}

// Returns the rectangle last accepted, since a refused SetScissorRect leaves the state unchanged,
// or the one in place since the last Start.
HRESULT PlatD3D9Device::GetScissorRect(RECT* rect) {
    D3D9_ENTER(GetScissorRect);
    if (!rect) D3D9_REFUSE(GetScissorRect, "no rectangle");
    *rect = m_state.scissor;
    return D3D_OK;
}
