/*
 * Builds a texture as a row of surfaces, each half the size of the one before, and forwards
 * per-level calls to them. Each call here takes the core mutex and logs itself once, then uses the
 * surface's LockLocked and UnlockLocked, since the surface's public versions would take the same
 * mutex again.
 */
#include "d3d9texture.h"

#include <algorithm>

// Halves the larger side until it is 1: 256 x 64 takes 8 halvings and so has 9 levels.
UINT PlatD3D9FullChain(UINT width, UINT height) {
    UINT levels = 1;
    for (UINT size = std::max(width, height); size > 1; size >>= 1) ++levels;
    return levels;
}

PlatD3D9Texture::PlatD3D9Texture(PlatD3D9CoreRef core, std::string creator, UINT width, UINT height,
                                 UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : PlatD3D9Resource(core, creator, D3DRTYPE_TEXTURE, pool, usage) {
    if (levels == 0) levels = PlatD3D9FullChain(width, height);
    for (UINT i = 0; i < levels; ++i) {
        // A side that has reached 1 stays there while the other goes on halving: level 7 of 256 x
        // 64 is 2 x 1.
        UINT w = std::max(1u, width >> i), h = std::max(1u, height >> i);
        m_levels.push_back(std::make_unique<PlatD3D9Surface>(core, creator, w, h, format, usage, pool, this));
    }
}

HRESULT PlatD3D9Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    std::lock_guard<std::mutex> guard(Core().mutex);
    if (HRESULT hr = Core().log.Enter(D3D9M_GetLevelDesc)) return hr;
    PlatD3D9Surface* surface = Level(level);
    if (!surface || !desc) return PlatD3D9Log("GetLevelDesc", "no level %u", level), D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{surface->Format(), D3DRTYPE_SURFACE, Usage(), Pool(), D3DMULTISAMPLE_NONE, 0,
                            surface->Width(),  surface->Height()};
    return D3D_OK;
}

HRESULT PlatD3D9Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
    std::lock_guard<std::mutex> guard(Core().mutex);
    if (HRESULT hr = Core().log.Enter(D3D9M_GetSurfaceLevel)) return hr;
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = Level(level);
    if (!*surface) return PlatD3D9Log("GetSurfaceLevel", "no level %u", level), D3DERR_INVALIDCALL;
    // The surface's Release goes to the texture's count, so the reference is added there. A level
    // past the end has already left null in the caller's pointer.
    AddRefObject();
    return D3D_OK;
}

HRESULT PlatD3D9Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    std::lock_guard<std::mutex> guard(Core().mutex);
    if (HRESULT hr = Core().log.Enter(D3D9M_LockRect)) return hr;
    if (Core().log.TextOn()) Core().log.Line("LockRect(%u, 0x%X)", level, flags);
    PlatD3D9Surface* surface = Level(level);
    if (!surface) return PlatD3D9Log("LockRect", "no level %u", level), D3DERR_INVALIDCALL;
    return surface->LockLocked(locked, rect, flags);
}

HRESULT PlatD3D9Texture::UnlockRect(UINT level) {
    std::lock_guard<std::mutex> guard(Core().mutex);
    if (HRESULT hr = Core().log.Enter(D3D9M_UnlockRect)) return hr;
    if (Core().log.TextOn()) Core().log.Line("UnlockRect(%u)", level);
    PlatD3D9Surface* surface = Level(level);
    if (!surface) return PlatD3D9Log("UnlockRect", "no level %u", level), D3DERR_INVALIDCALL;
    return surface->UnlockLocked();
}
