/*
 * Keeps each surface's pixels in one host byte vector and gives callers locked access to them. A
 * lock checks flags, usage and rectangle, then hands out a pointer into that vector and remembers
 * the byte range; the unlock passes that range to the backend unless the lock was read-only. A
 * texture's level forwards its reference counting to the texture that owns it. The lock entry
 * points take the core mutex and log the call, while LockLocked and UnlockLocked expect both to be
 * done, because the mutex is not recursive.
 */
#include "d3d9surface.h"

#include <algorithm>
#include <cstring>

#include "d3d9texture.h"

// GetContainer compares the requested id with this one byte for byte, so a caller has to pass the
// same constant.
const IID IID_IDirect3DTexture9 = {0x4B475854, 0x0009, 0x0001, {'K', 'G', 'T', 'E', 'X', 'T', 'R', '9'}};

namespace {
// A lock with a bit outside this mask, such as D3DLOCK_DISCARD, fails instead of having the bit
// ignored.
const DWORD SURFACE_LOCK_FLAGS = D3DLOCK_READONLY | D3DLOCK_NOSYSLOCK;
}  // namespace

UINT PlatD3D9FormatBytes(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_D24S8:
        case D3DFMT_D24X8:
            return 4;
        case D3DFMT_D16:
            return 2;
        case D3DFMT_DXT1:
            return 8;
        case D3DFMT_DXT5:
            return 16;
        default:
            return 0;
    }
}

bool PlatD3D9IsBlockFormat(D3DFORMAT format) { return format == D3DFMT_DXT1 || format == D3DFMT_DXT5; }

PlatD3D9Surface::PlatD3D9Surface(PlatD3D9CoreRef core, std::string creator, UINT width, UINT height,
                                 D3DFORMAT format, DWORD usage, D3DPOOL pool, PlatD3D9Texture* container,
                                 bool counted)
    : PlatD3D9Resource(std::move(core), std::move(creator), D3DRTYPE_SURFACE, pool, usage,
                       container == nullptr, counted && container == nullptr),
      m_nWidth(width),
      m_nHeight(height),
      m_eFormat(format),
      m_pContainer(container) {
    UINT rows = height;
    if (PlatD3D9IsBlockFormat(format)) {
        // Sides round up to whole 4 x 4 blocks: a 10 x 6 DXT1 surface has 3 blocks a row, so a
        // pitch of 24, and 2 block rows, 48 bytes in all.
        m_nPitch = std::max(1u, (width + 3) / 4) * PlatD3D9FormatBytes(format);
        rows = std::max(1u, (height + 3) / 4);
    } else {
        m_nPitch = width * PlatD3D9FormatBytes(format);
    }
    m_bytes.resize(static_cast<size_t>(m_nPitch) * rows);
}

void PlatD3D9Surface::FillLater(uint32_t value) {
    // A 2-byte format keeps only the low 16 bits, so GetUniform reports the value that WriteFill
    // will store.
    m_nUniform = PlatD3D9FormatBytes(m_eFormat) == 2 ? (value & 0xFFFFu) : value;
    m_bUniform = m_bFillPending = true;
}

void PlatD3D9Surface::WriteFill() {
    // The flag goes first and the vector is used directly: going through Bytes() here would call
    // back into this method.
    m_bFillPending = false;
    if (PlatD3D9FormatBytes(m_eFormat) == 2) {
        const uint16_t value = static_cast<uint16_t>(m_nUniform);
        std::fill_n(reinterpret_cast<uint16_t*>(m_bytes.data()), m_bytes.size() / 2, value);
    } else {
        std::fill_n(reinterpret_cast<uint32_t*>(m_bytes.data()), m_bytes.size() / 4, m_nUniform);
    }
}

PlatD3D9Object* PlatD3D9Surface::Holder() {
    if (m_pContainer) return m_pContainer;
    return this;
}

ULONG PlatD3D9Surface::AddRef() { return m_pContainer ? m_pContainer->AddRef() : AddRefObject(); }

ULONG PlatD3D9Surface::Release() { return m_pContainer ? m_pContainer->Release() : ReleaseObject(); }

HRESULT PlatD3D9Surface::GetDesc(D3DSURFACE_DESC* desc) {
    std::lock_guard<std::mutex> guard(Core().mutex);
    if (HRESULT hr = Core().log.Enter(D3D9M_GetDesc)) return hr;
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{m_eFormat, D3DRTYPE_SURFACE, Usage(),  Pool(), D3DMULTISAMPLE_NONE,
                            0,         m_nWidth,         m_nHeight};
    return D3D_OK;
}

bool PlatD3D9Surface::CheckRect(const RECT* rect, RECT* out) const {
    RECT whole = {0, 0, static_cast<LONG>(m_nWidth), static_cast<LONG>(m_nHeight)};
    if (!rect) return *out = whole, true;
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        rect->right > whole.right || rect->bottom > whole.bottom)
        return false;
    // Only the left and top edges have to lie on a block boundary; the right and bottom may cut a
    // block, and LockLocked rounds the rows up.
    if (PlatD3D9IsBlockFormat(m_eFormat) && ((rect->left | rect->top) & 3)) return false;
    *out = *rect;
    return true;
}

HRESULT PlatD3D9Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    std::lock_guard<std::mutex> guard(Core().mutex);
    if (HRESULT hr = Core().log.Enter(D3D9M_LockRect)) return hr;
    if (Core().log.TextOn()) Core().log.Line("LockRect(0x%X)", flags);
    return LockLocked(locked, rect, flags);
}

HRESULT PlatD3D9Surface::UnlockRect() {
    std::lock_guard<std::mutex> guard(Core().mutex);
    if (HRESULT hr = Core().log.Enter(D3D9M_UnlockRect)) return hr;
    if (Core().log.TextOn()) Core().log.Line("UnlockRect()");
    return UnlockLocked();
}

HRESULT PlatD3D9Surface::LockLocked(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (!locked) return PlatD3D9Log("LockRect", "no locked rectangle"), D3DERR_INVALIDCALL;
    if (flags & ~SURFACE_LOCK_FLAGS)
        return PlatD3D9Log("LockRect", "not supported: flags 0x%X", flags), D3DERR_INVALIDCALL;
    if (IsRenderTarget() || IsDepth())
        return PlatD3D9Log("LockRect", "render targets and depth surfaces cannot be locked"),
               D3DERR_INVALIDCALL;
    if (m_bLocked) return PlatD3D9Log("LockRect", "the surface is already locked"), D3DERR_INVALIDCALL;
    RECT r;
    if (!CheckRect(rect, &r))
        return PlatD3D9Log("LockRect", "the rectangle leaves the surface"), D3DERR_INVALIDCALL;
    bool block = PlatD3D9IsBlockFormat(m_eFormat);
    // DXT offsets count blocks. With a pitch of 128 and 8-byte blocks, a rectangle at left 16, top
    // 8 starts at row 2, column 4, which is 2 * 128 + 4 * 8 = 288.
    UINT row = block ? static_cast<UINT>(r.top) / 4 : static_cast<UINT>(r.top);
    UINT column = block ? static_cast<UINT>(r.left) / 4 : static_cast<UINT>(r.left);
    UINT rows = block ? (static_cast<UINT>(r.bottom - r.top) + 3) / 4 : static_cast<UINT>(r.bottom - r.top);
    m_nLockOffset = row * m_nPitch + column * PlatD3D9FormatBytes(m_eFormat);
    // The range covers whole rows from the first locked byte, so with a left edge above 0 it would
    // run past the end on the last row; the minimum cuts it off there.
    m_nLockSize = std::min<UINT>(rows * m_nPitch, Size() - m_nLockOffset);
    m_bUpload = !(flags & D3DLOCK_READONLY);
    m_bLocked = true;
    locked->Pitch = static_cast<INT>(m_nPitch);
    locked->pBits = Bytes() + m_nLockOffset;
    return D3D_OK;
}

HRESULT PlatD3D9Surface::UnlockLocked() {
    if (!m_bLocked) return PlatD3D9Log("UnlockRect", "the surface is not locked"), D3DERR_INVALIDCALL;
    m_bLocked = false;
    // Reports the range kept by the lock. The backend is tested because a core may have none.
    if (m_bUpload && Core().backend) Core().backend->Upload(this, m_nLockOffset, m_nLockSize);
    return D3D_OK;
}

HRESULT PlatD3D9Surface::GetContainer(REFIID riid, void** container) {
    std::lock_guard<std::mutex> guard(Core().mutex);
    if (HRESULT hr = Core().log.Enter(D3D9M_GetContainer)) return hr;
    if (!container) return D3DERR_INVALIDCALL;
    *container = nullptr;
    if (!m_pContainer || std::memcmp(&riid, &IID_IDirect3DTexture9, sizeof(IID)) != 0) return E_NOINTERFACE;
    // The reference is taken on the texture, as for any pointer handed out by a COM style getter;
    // the caller releases it.
    m_pContainer->AddRefObject();
    *container = static_cast<IDirect3DTexture9*>(m_pContainer);
    return D3D_OK;
}

bool PlatD3D9Surface::ReadPixels(void* pixels, INT pitch) {
    std::lock_guard<std::mutex> guard(Core().mutex);
    PlatD3D9Surface* surface = this;
    D3DFORMAT format = surface->Format();
    if ((format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) || !pixels ||
        pitch < static_cast<INT>(surface->Width() * 4)) {
        PlatD3D9Log("PlatD3D9ReadSurface", "cannot read format %u into pitch %d", format, pitch);
        return false;
    }
    // Has to come before the copy: what the backend drew reaches the host bytes only through this
    // call.
    if (Core().backend) Core().backend->ReadBack(surface);
    for (UINT y = 0; y < surface->Height(); ++y) {
        BYTE* row = static_cast<BYTE*>(pixels) + static_cast<size_t>(y) * pitch;
        std::memcpy(row, surface->Bytes() + static_cast<size_t>(y) * surface->Pitch(), surface->Width() * 4);
        // The X byte carries no alpha, so it is set to opaque for a caller that reads the rows as
        // A8R8G8B8.
        if (format == D3DFMT_X8R8G8B8)
            for (UINT x = 0; x < surface->Width(); ++x) row[x * 4 + 3] = 0xFF;
    }
    return true;
}
