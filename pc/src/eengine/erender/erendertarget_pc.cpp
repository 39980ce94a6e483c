// The render target's PC part: its default-pool surfaces, selecting it as the device's render
// target, binding it, and the walk over every target around a device reset.
#include <new>

#include "ccore/cassert.h"
#include "ccore/ccriticalsection.h"
#include "ccore/cdynamiccast.h"
#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/cobject.h"
#include "d3d9/d3d9.h"
#include "eengine/erender/erendertarget.h"
#include "eengine/erender/erendertargetdata.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"

namespace {

// Setting the pointer to null after the release lets a second call on the same pointer do nothing
// instead of releasing twice.
template <class T>
void ReleaseAndClear(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// Every live render target, under the handle table's lock.
template <class F>
void ForEachTarget(F&& f) {
    // The lock is held while f runs on each target. GetNext steps on from the object f has just
    // handled, so f must not destroy its target.
    cCriticalSection& lock = cManager::GetLock();
    lock.Enter();
    for (cObject* object = cManager::GetFirst(); object; object = cManager::GetNext(object))
        if (eRenderTarget* target = DynamicCast<eRenderTarget>(object)) f(*target);
    lock.Leave();
}

}  // namespace

// Gives null when there is no data block or no texture, so callers test the result before they
// touch m_pData.
IDirect3DTexture9* eRenderTarget::GetD3DTexture() const {
    if (!m_pData) return nullptr;
    if (!m_bUseStencilTarget) return m_pData->pD3DTexture;
    // The stenciling target is made again whenever the viewport's size changes: never kept.
    IDirect3DTexture9* stencil = nullptr;
    eVideoPlatform::GetStencilTarget(&stencil, nullptr, nullptr);
    return stencil;
}

// The screen's int sizes are narrowed to the 16-bit members, so this holds for sizes up to 32767.
void eRenderTarget::TakeScreenSize() {
    int width = 0, height = 0;
    eVideoPlatform::GetScreenSize(&width, &height);
    m_nWidth = static_cast<int16_t>(width);
    m_nHeight = static_cast<int16_t>(height);
}

// The block is built by placement new in memory from the video pool, which is why FreeData calls
// the destructor itself and then cMemFree instead of delete.
bool eRenderTarget::AllocData() {
    cMemPool* pool = eVideo::GetVideoPool(this);
    void* memory = pool->GetAllocator()->Alloc(sizeof(eRenderTargetData), alignof(eRenderTargetData),
                                               cSOURCE_FILE, __LINE__);
    if (!memory) return false;
    m_pData = new (memory) eRenderTargetData{};
    return true;
}

// Can be called again at any time, as RestoreAll does: the data block is kept and the surfaces are
// made anew. The sampler is set before the size checks, so it follows the address mode and filter
// even when no texture comes of the call.
void eRenderTarget::CreateSurfaces() {
    if (!eVideoPlatform::HasDevice()) return;
    if (!m_pData && !AllocData()) return;
    m_pData->m_sampler.Set(m_nAddressMode, m_bFilter != 0, false);
    eVideoLockScope lock;
    // A target on the stenciling target owns no surfaces of its own; it only follows the screen's
    // size.
    if (m_bUseStencilTarget) return TakeScreenSize();
    // The old surfaces must go first, since the create calls below overwrite their pointers and
    // the references would be lost.
    ReleaseSurfaces();
    if (m_nWidth <= 0 || m_nHeight <= 0) return;
    if (!eVideoPlatform::TextureSizeFits(m_nWidth, m_nHeight)) {
        cLogError("Render target size %i x %i is outside what the device takes: %s", m_nWidth, m_nHeight,
                  GetName());
        return;
    }
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    const UINT width = static_cast<UINT>(m_nWidth), height = static_cast<UINT>(m_nHeight);
    // On failure the pointer is null, and Select, Deselect and Bind read that as no texture.
    if (FAILED(device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                     D3DPOOL_DEFAULT, &m_pData->pD3DTexture, nullptr)))
        m_pData->pD3DTexture = nullptr;
    // A failed depth surface does not undo the texture: Select then sets a null depth surface and
    // the target draws without depth.
    if (m_bDepthBuffer &&
        FAILED(device->CreateDepthStencilSurface(width, height, D3DFMT_D24X8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                                 &m_pData->pDepthSurface, nullptr)))
        m_pData->pDepthSurface = nullptr;
}

// Deselect has to run while the texture still exists, because it returns early without one and
// would leave the saved surfaces referenced and the device drawing into this target.
void eRenderTarget::ReleaseSurfaces() {
    if (!m_pData || m_bUseStencilTarget || (!m_pData->pD3DTexture && !m_pData->pDepthSurface)) return;
    eVideoLockScope lock;
    if (m_bSelected) Deselect();
    // A stage holds its own reference to a bound texture, so without the unbinding the release
    // below would not free it.
    if (m_pData->pD3DTexture) eVideoPlatform::UnbindTexture(m_pData->pD3DTexture);
    ReleaseAndClear(m_pData->pD3DTexture);
    ReleaseAndClear(m_pData->pDepthSurface);
}

void eRenderTarget::FreeData() {
    if (!m_pData) return;
    m_pData->~eRenderTargetData();
    cMemFree(m_pData);
    m_pData = nullptr;
}

// Direct3D 9 refuses a device reset while default-pool resources are alive, so this has to run
// before one.
void eRenderTarget::ReleaseAll() {
    ForEachTarget([](eRenderTarget& target) { target.ReleaseSurfaces(); });
}

// The surfaces come back with undefined contents; what was drawn into them has to be drawn again.
void eRenderTarget::RestoreAll() {
    ForEachTarget([](eRenderTarget& target) { target.CreateSurfaces(); });
}

// Saves the device's target, depth surface and both viewports in m_pData, then puts this target in
// their place. Selected targets form a chain through m_pPrevSelected, so selections can nest and
// have to be undone in reverse order. Without a texture nothing is changed, and the matching
// Deselect returns early too.
void eRenderTarget::Select(cHandle owner, bool clearColor, bool clearDepth, uint32_t color,
                           const eViewport* viewport) {
    if (m_pData && m_bUseStencilTarget) TakeScreenSize();
    IDirect3DTexture9* texture = GetD3DTexture();
    if (!texture) return;
    cASSERT(!m_bSelected);
    if (m_bSelected) return;
    m_bSelected = true;
    m_pPrevSelected = s_pSelected;
    s_pSelected = this;
    if (cObject* previous = m_hOwner.Get()) eVideoPlatform::UnbindTexture(previous);
    MarkUpdated(owner);
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    // Both Get calls add a reference, which is held until Deselect releases it.
    device->GetRenderTarget(0, &m_pData->pSavedTarget);
    device->GetDepthStencilSurface(&m_pData->pSavedDepth);
    device->GetViewport(&m_pData->savedViewport);
    eVideoPlatform::GetViewport(&m_pData->savedCachedViewport);
    // Drawing into the texture while a stage samples it is undefined.
    eVideoPlatform::UnbindTexture(texture);
    IDirect3DSurface9* level = nullptr;
    if (SUCCEEDED(texture->GetSurfaceLevel(0, &level))) {
        // Setting a render target also resets the device's viewport to the whole surface, so the
        // cached viewport is brought in line: a 256 x 128 target gives 0, 0, 256, 128.
        device->SetRenderTarget(0, level);
        D3DSURFACE_DESC desc{};
        level->GetDesc(&desc);
        eVideoPlatform::SyncViewport(
            eViewport{0, 0, static_cast<int32_t>(desc.Width), static_cast<int32_t>(desc.Height)});
        // The device keeps its own reference to the level, so this one can go at once.
        level->Release();
    }
    device->SetDepthStencilSurface(m_pData->pDepthSurface);
    // The clear is limited by the viewport, so it runs while that still spans the whole target;
    // the caller's smaller viewport is set only afterwards.
    if (clearColor || clearDepth)
        device->Clear(0, nullptr, (clearColor ? D3DCLEAR_TARGET : 0u) | (clearDepth ? D3DCLEAR_ZBUFFER : 0u),
                      color, 1.0f, 0);
    if (viewport) eVideoPlatform::SetViewport(viewport);
}

void eRenderTarget::Deselect() {
    if (!GetD3DTexture()) return;
    cASSERT(m_bSelected);
    if (!m_bSelected) return;
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    // The target goes back before the viewport, because setting it resets the viewport and would
    // undo the saved one.
    device->SetRenderTarget(0, m_pData->pSavedTarget);
    device->SetDepthStencilSurface(m_pData->pSavedDepth);
    device->SetViewport(&m_pData->savedViewport);
    eVideoPlatform::SyncViewport(m_pData->savedCachedViewport);
    ReleaseAndClear(m_pData->pSavedTarget);
    ReleaseAndClear(m_pData->pSavedDepth);
    m_bSelected = false;
    // The chain steps back only if this target is at its head.
    if (s_pSelected == this) s_pSelected = m_pPrevSelected;
    m_pPrevSelected = nullptr;
}

void eRenderTarget::Bind(int stage, eCamera*, eWorld*) {
    if (m_bSelected) cREPORT("Attempting to use currently selected render target.");
    IDirect3DTexture9* texture = GetD3DTexture();
    // A null texture is passed on as well and empties the stage, so nothing bound earlier is
    // sampled. The sampler is applied only with a texture, since m_pData may be null without one.
    eVideoPlatform::GetDevice()->SetTexture(static_cast<DWORD>(stage), texture);
    if (texture) m_pData->m_sampler.Apply(stage);
}
