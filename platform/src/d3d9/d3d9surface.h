#pragma once
// Surfaces in host memory: a texture's levels, render targets, depth surfaces and the back buffer.

#include <cstdint>
#include <vector>

#include "d3d9resource.h"

class PlatD3D9Texture;

class PlatD3D9Surface final : public IDirect3DSurface9, public PlatD3D9Resource {
public:
    // A level of a texture shares the texture's count and is not listed on its own.
    PlatD3D9Surface(PlatD3D9CoreRef core, std::string creator, UINT width, UINT height, D3DFORMAT format,
                    DWORD usage, D3DPOOL pool, PlatD3D9Texture* container = nullptr, bool counted = true);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override { return DeviceOf(device); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;
    HRESULT GetContainer(REFIID riid, void** container) override;

    // The same, for a caller that holds the device's lock and has counted the call.
    HRESULT LockLocked(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockLocked();

    UINT Width() const { return m_nWidth; }
    UINT Height() const { return m_nHeight; }
    D3DFORMAT Format() const { return m_eFormat; }
    // Bytes from one row (of 4 x 4 blocks for DXT formats) to the next.
    UINT Pitch() const { return m_nPitch; }
    // Every reader and writer of the pixels goes through here: a pending fill is written first.
    BYTE* Bytes() {
        if (m_bFillPending) WriteFill();
        m_bUniform = false;
        return m_bytes.data();
    }
    // True when every pixel holds the same value (the value's low bytes, 2 or 4 of them).
    bool GetUniform(uint32_t* value) const {
        if (m_bUniform) *value = m_nUniform;
        return m_bUniform;
    }
    // Every pixel takes the value, written when the pixels are next reached (a full clear that
    // nothing reads costs nothing); for 2- and 4-byte formats only.
    void FillLater(uint32_t value);
    UINT Size() const { return static_cast<UINT>(m_bytes.size()); }
    bool IsRenderTarget() const { return (Usage() & D3DUSAGE_RENDERTARGET) != 0; }
    bool IsDepth() const { return (Usage() & D3DUSAGE_DEPTHSTENCIL) != 0; }
    PlatD3D9Texture* Container() const { return m_pContainer; }
    // The object whose count the surface's references use: its texture, or itself.
    PlatD3D9Object* Holder();
    // The pixels as the backend drew them, as A8R8G8B8 rows; false for other formats.
    bool ReadPixels(void* pixels, INT pitch);
    // Whole rectangle when null; false when it leaves the surface or splits a DXT block.
    bool CheckRect(const RECT* rect, RECT* out) const;

private:
    void WriteFill();

    UINT m_nWidth;
    UINT m_nHeight;
    D3DFORMAT m_eFormat;
    UINT m_nPitch;
    std::vector<BYTE> m_bytes;
    // The pixels are all m_nUniform (zero when made); m_bFillPending when m_bytes do not hold it yet.
    bool m_bUniform = true;
    bool m_bFillPending = false;
    uint32_t m_nUniform = 0;
    PlatD3D9Texture* m_pContainer;
    bool m_bLocked = false;
    bool m_bUpload = false;
    UINT m_nLockOffset = 0;
    UINT m_nLockSize = 0;
};

// Bytes per pixel, or per 4 x 4 block for DXT1 (8) and DXT5 (16); 0 for a format not held.
UINT PlatD3D9FormatBytes(D3DFORMAT format);
bool PlatD3D9IsBlockFormat(D3DFORMAT format);

inline PlatD3D9Surface* PlatD3D9SurfaceOf(IDirect3DSurface9* surface) {
    return static_cast<PlatD3D9Surface*>(surface);
}
