#pragma once
// Textures: a chain of level surfaces in host memory.

#include <memory>
#include <vector>

#include "d3d9surface.h"

class PlatD3D9Texture final : public IDirect3DTexture9, public PlatD3D9Resource {
public:
    // Levels 0: the full chain down to 1 x 1. The caller holds the device's lock.
    PlatD3D9Texture(PlatD3D9CoreRef core, std::string creator, UINT width, UINT height, UINT levels,
                    DWORD usage, D3DFORMAT format, D3DPOOL pool);

    ULONG AddRef() override { return AddRefObject(); }
    ULONG Release() override { return ReleaseObject(); }
    HRESULT GetDevice(IDirect3DDevice9** device) override { return DeviceOf(device); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(m_levels.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    PlatD3D9Surface* Level(UINT level) { return level < m_levels.size() ? m_levels[level].get() : nullptr; }

private:
    std::vector<std::unique_ptr<PlatD3D9Surface>> m_levels;
};

// Levels of a full chain for that size.
UINT PlatD3D9FullChain(UINT width, UINT height);

inline PlatD3D9Texture* PlatD3D9TextureOf(IDirect3DBaseTexture9* texture) {
    return static_cast<PlatD3D9Texture*>(static_cast<IDirect3DTexture9*>(texture));
}
