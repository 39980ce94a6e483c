// The texture map's PC part: the platform block into a managed Direct3D 9 texture, binding with the
// sampler states, and the writer that reads the levels back.
#include <algorithm>
#include <cstring>
#include <new>

#include "ccore/cassert.h"
#include "ccore/cfile.h"
#include "ccore/cfixedstring.h"
#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/cmempoolscope.h"
#include "ccore/creadblock.h"
#include "ccore/cthread.h"
#include "ccore/cwriteblock.h"
#include "d3d9/d3d9.h"
#include "eengine/ebase/eplatformblock.h"
#include "eengine/erender/etexturemap.h"
#include "eengine/erender/etexturemapdata.h"
#include "eengine/erender/evideo_pc.h"

namespace {

// UNKNOWN marks a format that cannot be loaded, which ReadImage tests before it creates anything
// on the device.
D3DFORMAT DeviceFormat(int format) {
    switch (format) {
        case eTexture::FORMAT_DXT5:
            return D3DFMT_DXT5;
        case eTexture::FORMAT_DXT1:
            return D3DFMT_DXT1;
        case eTexture::FORMAT_A8R8G8B8:
        case eTexture::FORMAT_A8R8G8B8_ALT:
            return D3DFMT_A8R8G8B8;
        default:
            return D3DFMT_UNKNOWN;
    }
}

// One level in device memory and in the file.
struct eLevelLayout {
    uint32_t nRowBytes;  // one row of texels, or of 4 x 4 blocks
    uint32_t nRows;      // rows of texels or of blocks
    uint32_t nStored;    // what the file holds: ((bits x W) >> 3) x H, kept as files have it
};

// DXT sizes round up to whole 4 x 4 blocks on the device, but the stored size does not. A 10 x 6
// DXT1 level has 3 blocks of 8 bytes to a row and 2 rows, so 48 bytes, while at 4 bits a texel the
// file holds (40 >> 3) x 6 = 30.
eLevelLayout LayoutOf(int format, uint32_t width, uint32_t height) {
    const uint32_t bits = static_cast<uint32_t>(eTexture::GetBitsPerTexel(format));
    eLevelLayout layout;
    if (format == eTexture::FORMAT_DXT1 || format == eTexture::FORMAT_DXT5) {
        layout.nRowBytes = std::max(1u, (width + 3) / 4) * (format == eTexture::FORMAT_DXT1 ? 8u : 16u);
        layout.nRows = std::max(1u, (height + 3) / 4);
    } else {
        layout.nRowBytes = width * 4;
        layout.nRows = height;
    }
    layout.nStored = ((bits * width) >> 3) * height;
    return layout;
}

void SkipBytes(cReadBlock& block, uint32_t bytes) {
    cFile& file = block.GetFile();
    file.Seek(file.GetCurrentPos() + bytes);
}

// The stored bytes of a level into the locked surface row by row at its pitch, bounded by the
// surface and by the bytes left in the block; the rest of the surface is zero, and stored bytes
// that do not fit are passed over.
void ReadLevel(cReadBlock& block, const eLevelLayout& layout, uint8_t* bits, uint32_t pitch) {
    // A block that ends early shortens the read, and the missing part of the level becomes zero.
    const uint32_t stored = std::min(layout.nStored, block.GetBytesLeft());
    const uint32_t capacity = layout.nRowBytes * layout.nRows;
    uint32_t take = std::min(stored, capacity);
    // With no padding between rows the level is read in one piece.
    if (pitch == layout.nRowBytes) {
        block.ReadRaw(static_cast<int>(take), bits);
        std::memset(bits + take, 0, capacity - take);
    } else {
        // With padded rows each one is placed at its pitch. For 30 bytes, rows of 24 and a pitch
        // of 32, the first row takes 24 bytes and 8 zeros, the second 6 bytes and 26 zeros.
        for (uint32_t row = 0; row < layout.nRows; ++row) {
            uint8_t* out = bits + static_cast<size_t>(row) * pitch;
            const uint32_t n = std::min(take, layout.nRowBytes);
            block.ReadRaw(static_cast<int>(n), out);
            std::memset(out + n, 0, pitch - n);
            take -= n;
        }
    }
    // Moves past the surplus so that the next level starts at its own first byte.
    if (stored > capacity) SkipBytes(block, stored - capacity);
}

}  // namespace

// Sampler states belong to the stage and not to the texture, so they are set again with each bind.
void eSamplerSettings::Apply(int stage) const {
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    const DWORD s = static_cast<DWORD>(stage);
    device->SetSamplerState(s, D3DSAMP_ADDRESSU, m_nAddressU);
    device->SetSamplerState(s, D3DSAMP_ADDRESSV, m_nAddressV);
    device->SetSamplerState(s, D3DSAMP_MAGFILTER, m_nMagFilter);
    device->SetSamplerState(s, D3DSAMP_MINFILTER, m_nMinFilter);
    device->SetSamplerState(s, D3DSAMP_MIPFILTER, m_nMipFilter);
}

// Any earlier image is released first, so reading again replaces it. When the block does not fit,
// nothing is read and the map stays without data.
void eTextureMap::ReadPlatformData(cFile& file, cMemPool* pool) {
    cMemPoolScope scope(pool);
    ReleasePlatformData();
    if (!ePlatformBlockFits(file, "eTextureMap")) return;
    cReadBlock block(file, PLATFORM_VERSION, true);
    // The leading flag tells whether an image follows, matching what WritePlatformData puts first.
    if (ePlatformBlockReadable(block, "eTextureMap") && block.ReadBool()) ReadImage(block, pool);
    block.End();
}

// Each way out skips what is left of the block, so the caller can end it wherever reading stopped.
// The data block stays even when no texture could be made; Bind then finds a null texture.
void eTextureMap::ReadImage(cReadBlock& block, cMemPool* pool) {
    void* memory = pool->GetAllocator()->Alloc(sizeof(eTextureMapData), alignof(eTextureMapData),
                                               cSOURCE_FILE, __LINE__);
    if (!memory) return block.Skip();
    m_pData = new (memory) eTextureMapData{};
    const uint32_t levels = block.ReadU32();
    cFixedString text;
    if (DeviceFormat(m_nFormat) == D3DFMT_UNKNOWN) {
        text.Format("Unknown texture format: %s", GetName());
        cREPORT(text.c_str());
        return block.Skip();
    }
    // Nothing between the two Lock calls returns from this method, so the lock is always given
    // back; failures inside FillTexture come back here first.
    eVideoPlatform::Lock(true);
    if (IDirect3DDevice9* device = eVideoPlatform::GetDevice()) {
        if (SizeFits(device))
            FillTexture(device, block, levels);
        else
            cLogError("Texture size %i x %i is outside what the device takes: %s", m_nWidth, m_nHeight,
                      GetName());
    } else {
        cLogWarning("No video device for the texels of %s", GetName());
    }
    eVideoPlatform::Lock(false);
    // Set outside the device branch, so the sampler is ready whether or not the texels were
    // loaded.
    m_pData->m_sampler.Set(m_nAddressMode, m_bFilter != 0, m_bMipMapped);
    block.Skip();
}

bool eTextureMap::SizeFits(IDirect3DDevice9*) const {
    return eVideoPlatform::TextureSizeFits(m_nWidth, m_nHeight);
}

void eTextureMap::FillTexture(IDirect3DDevice9* device, cReadBlock& block, uint32_t storedLevels) {
    const UINT width = static_cast<UINT>(m_nWidth), height = static_cast<UINT>(m_nHeight);
    // Counts the halvings of the longer side down to 1: 256 x 64 gives 256, 128, 64, 32, 16, 8, 4,
    // 2, 1, so 9 levels.
    UINT chain = 1;
    for (UINT size = std::max(width, height); size > 1; size >>= 1) ++chain;
    // A stored count beyond the chain the size allows asks for levels no device makes.
    const UINT create = m_bMipMapped ? std::clamp<UINT>(storedLevels, 1, chain) : 1;
    // Direct3D keeps its own copy of managed textures, so they survive a device reset, unlike the
    // default-pool render targets that have to be made again.
    if (FAILED(device->CreateTexture(width, height, create, 0, DeviceFormat(m_nFormat), D3DPOOL_MANAGED,
                                     &m_pData->pD3DTexture, nullptr)))
        m_pData->pD3DTexture = nullptr;
    cASSERTEXPR(m_pData->pD3DTexture != NULL, "m_pData->pD3DTexture != NULL", nullptr);
    IDirect3DTexture9* texture = m_pData->pD3DTexture;
    if (!texture) return;
    // Stored levels beyond those of the texture are not read here; ReadImage's final Skip passes
    // over them.
    const uint32_t count = std::min<uint32_t>(storedLevels, texture->GetLevelCount());
    for (uint32_t i = 0; i < count; ++i) {
        // Each level halves both sides but stops at 1: level 2 of an 8 x 2 texture is 2 x 1.
        const eLevelLayout layout = LayoutOf(m_nFormat, std::max(1u, width >> i), std::max(1u, height >> i));
        IDirect3DSurface9* pSurface = nullptr;
        if (FAILED(texture->GetSurfaceLevel(i, &pSurface))) pSurface = nullptr;
        cASSERTEXPR(pSurface != NULL, "pSurface != NULL", nullptr);
        // A level that could not be filled still has its bytes passed over; otherwise the next
        // level would begin with this one's texels.
        if (!pSurface || !FillLevel(pSurface, block))
            SkipBytes(block, std::min(layout.nStored, block.GetBytesLeft()));
        if (pSurface) pSurface->Release();
    }
}

// Returns false only before a byte has been read, which lets FillTexture skip the whole stored
// level. The size comes from the surface itself, so the layout fits the memory that is locked.
bool eTextureMap::FillLevel(IDirect3DSurface9* surface, cReadBlock& block) const {
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    if (FAILED(surface->GetDesc(&desc)) || FAILED(surface->LockRect(&locked, nullptr, 0))) return false;
    ReadLevel(block, LayoutOf(m_nFormat, desc.Width, desc.Height), static_cast<uint8_t*>(locked.pBits),
              static_cast<uint32_t>(locked.Pitch));
    surface->UnlockRect();
    return true;
}

// The texture's reference is given up before the block that holds its pointer is destroyed, and
// the null at the end makes a second call harmless.
void eTextureMap::ReleasePlatformData() {
    if (!m_pData) return;
    if (m_pData->pD3DTexture) m_pData->pD3DTexture->Release();
    m_pData->pD3DTexture = nullptr;
    m_pData->~eTextureMapData();
    cMemFree(m_pData);
    m_pData = nullptr;
}

void eTextureMap::Bind(int stage, eCamera*, eWorld*) {
    IDirect3DTexture9* texture = m_pData ? m_pData->pD3DTexture : nullptr;
    // A map without a texture still sets null, so the stage does not keep the previous one.
    eVideoPlatform::GetDevice()->SetTexture(static_cast<DWORD>(stage), texture);
    if (texture) m_pData->m_sampler.Apply(stage);
}

#if !defined(KG_FINAL)
// The order must match the reader: the flag, then the level count and levels from the largest
// down. The flag alone is written when there is no texture.
void eTextureMap::WritePlatformData(cFile& file) const {
    cWriteBlock block(file, PLATFORM_VERSION);
    IDirect3DTexture9* texture = m_pData ? m_pData->pD3DTexture : nullptr;
    block.WriteBool(texture != nullptr);
    if (texture) {
        eVideoLockScope lock;
        // The count is the one the texture really has, which can be lower than the count in the
        // file it was read from.
        const DWORD levels = texture->GetLevelCount();
        block.WriteU32(levels);
        for (DWORD i = 0; i < levels; ++i) WriteLevel(block, texture, i);
    }
    block.End();
}

// Writes exactly nStored bytes for a level, which is what FillTexture relies on to find the next
// one.
void eTextureMap::WriteLevel(cWriteBlock& block, IDirect3DTexture9* texture, uint32_t level) const {
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(level, &desc);
    const eLevelLayout layout = LayoutOf(m_nFormat, desc.Width, desc.Height);
    D3DLOCKED_RECT locked{};
    uint32_t left = layout.nStored;
    if (SUCCEEDED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY))) {
        const auto* bits = static_cast<const uint8_t*>(locked.pBits);
        // Stops when either the rows or the stored bytes run out. The 10 x 6 DXT1 level writes 24
        // bytes of its first block row and 6 of its second, 30 in all. The pitch is used only to
        // step through memory, so row padding does not reach the file.
        for (uint32_t row = 0; row < layout.nRows && left; ++row) {
            const uint32_t n = std::min(left, layout.nRowBytes);
            block.WriteRaw(static_cast<int>(n), bits + static_cast<size_t>(row) * locked.Pitch);
            left -= n;
        }
        texture->UnlockRect(level);
    }
    // A level that cannot be read keeps the layout with zeros.
    block.WriteZeros(left);
}
#endif
