/*
 * Hands the video renderer (VMR9) surfaces on the game's own Direct3D device and shows the frames
 * it presents as a full-screen quad. AdviseNotify has to come before InitializeDevice, which
 * allocates through the notify interface. PresentImage then passes the frame to DrawTexture, which
 * draws the quad, runs the movie's frame callback over it and calls Present. m_cs guards the
 * surfaces, and a method that needs both locks takes it before the device lock. Whether
 * m_pPrivateTexture exists picks between copying a frame first and drawing its texture directly.
 */
#include "eengine/emovie/emovieallocator.h"

#include <sched.h>

#include <cstring>

#include "ccore/cassert.h"
#include "ccore/cscopedlock.h"
#include "eengine/emovie/emovie.h"
#include "eengine/erender/evideo_pc.h"

namespace {

constexpr D3DCOLOR CLEAR_COLOUR = 0x00FF0000;
constexpr D3DCOLOR WHITE = 0xFFFFFFFF;
constexpr DWORD QUAD_FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// Formats above this are four-character codes.
constexpr DWORD FOURCC_FLOOR = 0x30303030;
// The top edge samples just inside the frame, so no row of the next frame's padding shows.
constexpr float TOP_V = 0.001f;

// The members stand in the order that QUAD_FVF fixes: position, diffuse colour, one pair of
// texture coordinates. The two must change together.
struct QuadVertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};

// The device lock for one scope.
struct DeviceLock {
    DeviceLock() { eVideoPlatform::Lock(true); }
    ~DeviceLock() { eVideoPlatform::Lock(false); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;
};

// 720 becomes 1024, 1024 stays and 0 becomes 1. The second test in the loop stops at the top bit,
// where another shift would give 0 and the loop would not end.
DWORD RoundUpToPowerOfTwo(DWORD value) {
    DWORD rounded = 1;
    while (rounded < value && rounded < 0x80000000u) rounded <<= 1;
    return rounded;
}

// Render and stage states the quad sets, restored after it.
const D3DRENDERSTATETYPE QUAD_RENDER_STATES[] = {
    D3DRS_ZENABLE,   D3DRS_ZWRITEENABLE, D3DRS_ALPHATESTENABLE, D3DRS_CULLMODE,
    D3DRS_FOGENABLE, D3DRS_LIGHTING,     D3DRS_STENCILENABLE,   D3DRS_ALPHABLENDENABLE};
const DWORD QUAD_RENDER_VALUES[] = {FALSE, FALSE, FALSE, D3DCULL_NONE, FALSE, FALSE, FALSE, FALSE};
struct StageState {
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE type;
    DWORD value;
};
// Stage 0 multiplies the frame by the vertex colour, which is white and so leaves it as it is;
// stage 1 is turned off to end the chain.
const StageState QUAD_STAGE_STATES[] = {
    {0, D3DTSS_COLOROP, D3DTOP_MODULATE}, {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE}, {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    {1, D3DTSS_COLOROP, D3DTOP_DISABLE},  {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE}};
const D3DTRANSFORMSTATETYPE QUAD_TRANSFORMS[] = {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION};
constexpr size_t NUM_RENDER = sizeof(QUAD_RENDER_STATES) / sizeof(QUAD_RENDER_STATES[0]);
constexpr size_t NUM_STAGE = sizeof(QUAD_STAGE_STATES) / sizeof(QUAD_STAGE_STATES[0]);
constexpr size_t NUM_TRANSFORMS = sizeof(QUAD_TRANSFORMS) / sizeof(QUAD_TRANSFORMS[0]);

// What the quad changes on the device, kept to be put back.
struct SavedStates {
    DWORD render[NUM_RENDER];
    DWORD stage[NUM_STAGE];
    D3DMATRIX transforms[NUM_TRANSFORMS];
    DWORD fvf = 0;
    IDirect3DVertexBuffer9* pStream = nullptr;
    UINT nOffset = 0, nStride = 0;

    void Save(IDirect3DDevice9* device) {
        for (size_t i = 0; i < NUM_RENDER; ++i) device->GetRenderState(QUAD_RENDER_STATES[i], &render[i]);
        for (size_t i = 0; i < NUM_STAGE; ++i)
            device->GetTextureStageState(QUAD_STAGE_STATES[i].stage, QUAD_STAGE_STATES[i].type, &stage[i]);
        for (size_t i = 0; i < NUM_TRANSFORMS; ++i) device->GetTransform(QUAD_TRANSFORMS[i], &transforms[i]);
        device->GetFVF(&fvf);
        // GetStreamSource adds a reference to the buffer it returns; Restore drops it, so each
        // Save needs one Restore.
        device->GetStreamSource(0, &pStream, &nOffset, &nStride);
    }
    void Restore(IDirect3DDevice9* device) {
        for (size_t i = 0; i < NUM_RENDER; ++i) device->SetRenderState(QUAD_RENDER_STATES[i], render[i]);
        for (size_t i = 0; i < NUM_STAGE; ++i)
            device->SetTextureStageState(QUAD_STAGE_STATES[i].stage, QUAD_STAGE_STATES[i].type, stage[i]);
        for (size_t i = 0; i < NUM_TRANSFORMS; ++i) device->SetTransform(QUAD_TRANSFORMS[i], &transforms[i]);
        if (fvf) device->SetFVF(fvf);
        device->SetStreamSource(0, pStream, nOffset, nStride);
        eMovieRelease(pStream);
    }
};

}  // namespace

// Keeps a reference to the render target that is current at this moment. It later serves as the
// target of the quad and as the source of the display format.
eMovieAllocator::eMovieAllocator(eMoviePlatform* owner) : m_pOwner(owner) {
    DeviceLock lock;
    if (IDirect3DDevice9* device = eVideoPlatform::GetDevice()) device->GetRenderTarget(0, &m_pRenderTarget);
}

eMovieAllocator::~eMovieAllocator() {
    {
        cScopedLock guard(&m_cs);
        DeviceLock lock;
        ReleaseSurfaces();
        eMovieRelease(m_pRenderTarget);
        eMovieRelease(m_pQuad);
    }
    // This reference goes after both locks are dropped, so whatever its release sets off runs
    // without them held.
    eMovieRelease(m_pNotify);
}

HRESULT eMovieAllocator::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IVMRSurfaceAllocator9 || riid == IID_IUnknown)
        *object = static_cast<IVMRSurfaceAllocator9*>(this);
    else if (riid == IID_IVMRImagePresenter9)
        *object = static_cast<IVMRImagePresenter9*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG eMovieAllocator::AddRef() { return static_cast<ULONG>(++m_nRefCount); }

ULONG eMovieAllocator::Release() {
    LONG left = --m_nRefCount;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

// Callers hold m_cs and the device lock. With the count at 0, GetSurface refuses every index until
// surfaces are allocated again.
void eMovieAllocator::ReleaseSurfaces() {
    eMovieRelease(m_pPrivateTexture);
    for (IDirect3DSurface9*& surface : m_pSurfaces) eMovieRelease(surface);
    m_nSurfaces = 0;
}

// Sizes and allocates the surfaces, first as textures that can be drawn directly, then through
// AllocateConverted if that fails and no 3D render target was asked for. m_cs is held during the
// allocation, so GetSurface can't see the array half filled.
HRESULT eMovieAllocator::InitializeDevice(DWORD_PTR, VMR9AllocationInfo* info, DWORD* buffers) {
    cASSERTMSG(buffers != NULL, "nBuffers != NULL");
    if (!buffers || !info) return E_POINTER;
    // The surface array holds four: a count beyond it would overflow it.
    if (*buffers < 1 || *buffers > MAX_SURFACES) return E_INVALIDARG;
    if (!m_pNotify) return E_FAIL;
    cScopedLock guard(&m_cs);
    {
        DeviceLock lock;
        D3DCAPS9 caps{};
        eVideoPlatform::GetDevice()->GetDeviceCaps(&caps);
        m_fScaleX = m_fScaleY = 1.0f;
        if (caps.TextureCaps & D3DPTEXTURECAPS_POW2) {
            // A 720 by 576 frame gets 1024 by 1024 surfaces, with scales of about 0.703 and
            // 0.5625. DrawQuad uses the scales as texture coordinates so that the padding stays
            // off the screen.
            DWORD width = RoundUpToPowerOfTwo(info->dwWidth), height = RoundUpToPowerOfTwo(info->dwHeight);
            m_fScaleX = static_cast<float>(info->dwWidth) / static_cast<float>(width);
            m_fScaleY = static_cast<float>(info->dwHeight) / static_cast<float>(height);
            info->dwWidth = width;
            info->dwHeight = height;
        }
        info->dwFlags |= VMR9AllocFlag_TextureSurface;
        ReleaseSurfaces();
    }
    HRESULT hr;
    {
        DeviceLock lock;
        hr = m_pNotify->AllocateSurfaceHelper(info, buffers, m_pSurfaces);
    }
    if (FAILED(hr) && !(info->dwFlags & VMR9AllocFlag_3DRenderTarget)) hr = AllocateConverted(info, buffers);
    if (SUCCEEDED(hr)) m_nSurfaces = *buffers;
    return hr;
}

// Off-screen surfaces in place of textures; a four-character-code frame is copied into the private
// render-target texture to be drawn.
HRESULT eMovieAllocator::AllocateConverted(VMR9AllocationInfo* info, DWORD* buffers) {
    DeviceLock lock;
    ReleaseSurfaces();
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    // A code such as YUY2 is 0x32595559 and lies above the floor, while D3DFMT_X8R8G8B8 is 22. The
    // private texture takes the display's format, and the copy in PresentImage converts to it.
    if (static_cast<DWORD>(info->Format) > FOURCC_FLOOR) {
        D3DSURFACE_DESC display{};
        m_pRenderTarget->GetDesc(&display);
        HRESULT hr = device->CreateTexture(info->dwWidth, info->dwHeight, 1, D3DUSAGE_RENDERTARGET,
                                           display.Format, D3DPOOL_DEFAULT, &m_pPrivateTexture, nullptr);
        if (FAILED(hr)) return hr;
    }
    info->dwFlags = (info->dwFlags & ~VMR9AllocFlag_TextureSurface) | VMR9AllocFlag_OffscreenSurface;
    info->Format = D3DFMT_UNKNOWN;
    cASSERTMSG(*buffers <= MAX_SURFACES, "*nBuffers <= MAX_SURFACES");
    HRESULT hr = m_pNotify->AllocateSurfaceHelper(info, buffers, m_pSurfaces);
    // This also drops the private texture, which would otherwise send PresentImage down the
    // copying path.
    if (FAILED(hr)) ReleaseSurfaces();
    return hr;
}

// The notify interface, render target and quad are kept, so InitializeDevice can be called again
// afterwards.
HRESULT eMovieAllocator::TerminateDevice(DWORD_PTR) {
    cScopedLock guard(&m_cs);
    DeviceLock lock;
    ReleaseSurfaces();
    return S_OK;
}

// The index is checked against the surfaces allocated, not the size of the array. The caller gets
// its own reference and must release it.
HRESULT eMovieAllocator::GetSurface(DWORD_PTR, DWORD index, DWORD, IDirect3DSurface9** surface) {
    if (!surface) return E_POINTER;
    cScopedLock guard(&m_cs);
    if (index >= m_nSurfaces) return E_FAIL;
    *surface = m_pSurfaces[index];
    (*surface)->AddRef();
    return S_OK;
}

HRESULT eMovieAllocator::AdviseNotify(IVMRSurfaceAllocatorNotify9* notify) {
    cScopedLock guard(&m_cs);
    // The new interface gains its reference before the old one loses its own, so passing the same
    // pointer twice doesn't destroy it.
    if (notify) notify->AddRef();
    eMovieRelease(m_pNotify);
    m_pNotify = notify;
    if (!notify) return S_OK;
    DeviceLock lock;
    // Display adapter 0 is the only monitor the program drives.
    return notify->SetD3DDevice(eVideoPlatform::GetDevice(), nullptr);
}

HRESULT eMovieAllocator::StartPresenting(DWORD_PTR) {
    cScopedLock guard(&m_cs);
    DeviceLock lock;
    return eVideoPlatform::GetDevice() ? S_OK : E_FAIL;
}

HRESULT eMovieAllocator::StopPresenting(DWORD_PTR) {
    cScopedLock guard(&m_cs);
    DeviceLock lock;
    if (m_pRenderTarget) eVideoPlatform::GetDevice()->SetRenderTarget(0, m_pRenderTarget);
    return S_OK;
}

// Holding m_cs until Present has run makes TerminateDevice wait, so the allocator doesn't release
// its surfaces while one is being drawn.
HRESULT eMovieAllocator::PresentImage(DWORD_PTR, VMR9PresentationInfo* info) {
    if (!info || !info->lpSurf) return E_POINTER;
    cScopedLock guard(&m_cs);
    if (m_pPrivateTexture) {
        IDirect3DSurface9* level = nullptr;
        HRESULT hr;
        {
            DeviceLock lock;
            hr = m_pPrivateTexture->GetSurfaceLevel(0, &level);
            if (SUCCEEDED(hr))
                hr = eVideoPlatform::GetDevice()->StretchRect(info->lpSurf, nullptr, level, nullptr,
                                                              D3DTEXF_NONE);
            eMovieRelease(level);
        }
        return FAILED(hr) ? hr : DrawTexture(m_pPrivateTexture);
    }
    IDirect3DTexture9* texture = nullptr;
    HRESULT hr;
    {
        DeviceLock lock;
        // GetContainer adds a reference, which keeps the texture alive through DrawTexture and is
        // dropped after it.
        hr = info->lpSurf->GetContainer(IID_IDirect3DTexture9, reinterpret_cast<void**>(&texture));
    }
    if (FAILED(hr)) return hr;
    hr = DrawTexture(texture);
    texture->Release();
    return hr;
}

HRESULT eMovieAllocator::DrawTexture(IDirect3DTexture9* texture) {
    cASSERTMSG(texture != NULL, "pTexture != NULL");
    if (!texture) return E_POINTER;
    HRESULT hr;
    {
        // The game's overlay drawn by the callback reads what the main thread changes under the
        // frame lock; taken before the scene's device lock, in the order the main thread takes them.
        eMovie::FrameLock frame;
        eVideoPlatform::BeginScene();
        IDirect3DDevice9* device = eVideoPlatform::GetDevice();
        device->SetRenderTarget(0, m_pRenderTarget);
        eVideoPlatform::Clear(true, false, CLEAR_COLOUR, 1.0f, nullptr);
        SavedStates saved;
        // Save has to precede the state changes below. Restore follows the callback, so the
        // callback starts with the quad's states still set.
        saved.Save(device);
        device->SetTexture(0, texture);
        device->SetPixelShader(nullptr);
        device->SetVertexShader(nullptr);
        for (const StageState& s : QUAD_STAGE_STATES) device->SetTextureStageState(s.stage, s.type, s.value);
        for (size_t i = 0; i < NUM_RENDER; ++i)
            device->SetRenderState(QUAD_RENDER_STATES[i], QUAD_RENDER_VALUES[i]);
        hr = DrawQuad(device);
        device->SetTexture(0, nullptr);
        eMovie::CallFrameCallback();
        saved.Restore(device);
        eVideoPlatform::EndScene();
    }
    // Present takes the device lock itself and comes after the frame lock and the scene are let
    // go. Its outcome isn't part of the result, which is that of the quad.
    Present();
    return hr;
}

// One quad over the whole screen in clip space; the frame's top row at the screen's top.
HRESULT eMovieAllocator::DrawQuad(IDirect3DDevice9* device) {
    if (!m_pQuad) {
        HRESULT hr = device->CreateVertexBuffer(4 * sizeof(QuadVertex), D3DUSAGE_WRITEONLY, QUAD_FVF,
                                                D3DPOOL_MANAGED, &m_pQuad, nullptr);
        if (FAILED(hr)) return hr;
    }
    // The strip runs bottom left, top left, bottom right, top right. For 576 rows in a texture
    // 1024 high, v goes from 0.001 at the top to 0.5625 at the bottom.
    const QuadVertex vertices[4] = {{-1.0f, -1.0f, 0.5f, WHITE, 0.0f, m_fScaleY},
                                    {-1.0f, 1.0f, 0.5f, WHITE, 0.0f, TOP_V},
                                    {1.0f, -1.0f, 0.5f, WHITE, m_fScaleX, m_fScaleY},
                                    {1.0f, 1.0f, 0.5f, WHITE, m_fScaleX, TOP_V}};
    void* data = nullptr;
    if (HRESULT hr = m_pQuad->Lock(0, 0, &data, 0)) return hr;
    std::memcpy(data, vertices, sizeof(vertices));
    m_pQuad->Unlock();
    // With identity transforms the corners at -1 and 1 are already clip coordinates, and the depth
    // of 0.5 lies within the 0 to 1 range.
    D3DMATRIX identity{};
    for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
    for (D3DTRANSFORMSTATETYPE t : QUAD_TRANSFORMS) device->SetTransform(t, &identity);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetFVF(QUAD_FVF);
    device->SetStreamSource(0, m_pQuad, 0, sizeof(QuadVertex));
    return device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

void eMovieAllocator::Present() {
    {
        DeviceLock lock;
        IDirect3DDevice9* device = eVideoPlatform::GetDevice();
        // A lost device is the video layer's to reset: the renderer keeps running meanwhile.
        if (device->Present(nullptr, nullptr, eVideoPlatform::GetWindow(), nullptr) == D3DERR_DEVICELOST)
            device->TestCooperativeLevel();
    }
    // The yield comes after the device lock is dropped, so a thread waiting for it can get in.
    sched_yield();
}
