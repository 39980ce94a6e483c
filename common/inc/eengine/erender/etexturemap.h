#pragma once
// An image whose texels the data file stores as a platform block and the PC layer uploads into a
// managed Direct3D 9 texture. Type "eTextureMap", "Texture Map", id 12, made by id.
//
// Its record is a version-3 block (only 3 read): the eTexture part, mip-mapped and reserved (a byte
// each), then the platform block (version 1): has-image (bool); with an image, the 32-bit level count
// and each level's bytes from the largest down, ((bits per texel x W) >> 3) x H of them for a level
// of W x H texels as the device reports it (DXT blocks block row by block row, or 32-bit texels row
// by row).

#include <cstdint>

#include "eengine/erender/etexture.h"

class cFixedString;
class cWriteBlock;
struct IDirect3DDevice9;
struct IDirect3DSurface9;
struct IDirect3DTexture9;
struct eTextureMapData;

class eTextureMap : public eTexture {
public:
    static constexpr uint32_t VERSION = 3;
    static constexpr uint32_t PLATFORM_VERSION = 1;
    // Index values that name no language or platform folder.
    static constexpr int NO_LANGUAGE = 11;
    static constexpr int NO_PLATFORM = 9;

    static cType* Type();

    explicit eTextureMap(cBase* owner = nullptr);
    // Releases the platform record first.
    ~eTextureMap() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The eTexture part, mip-mapped and reserved, then OnDataChanged; the platform record stays.
    void CopyFrom(const cBase* source) override;

    // The device texture on the stage with the map's sampler states; no texture without image data.
    void Bind(int stage, eCamera* camera, eWorld* world) override;

    // The source image path with the current text language (object flag 0x100) and the platform
    // (platform-specific flag); the argument is not used.
    void GetDataFilePath(int unused, cFixedString& out) const;
    // "" for an unnamed map, else "TGAs/" [language code "/"] [platform name "/"] name ".tga", the
    // language below NO_LANGUAGE and the platform below NO_PLATFORM.
    void GetImagePath(int platform, int language, cFixedString& out) const;
    // "" for an unnamed map, else the data root, "/" and the image path with neither folder.
    void GetImageFullPath(cFixedString& out) const;
    // True for a named map.
    bool NeedsDataFile() const;
    // Names the map after the file's title (folders and extension removed), then OnDataChanged.
    void SetNameFromFile(const char* path);

    // Called when the record or a copy changed the map; nothing on this platform.
    void OnDataChanged() {}
    // Reads the platform block that follows the fields (the PC layer's).
    void ReadPlatformData(cFile& file, cMemPool* pool);
    // Releases the device texture and returns the record to its pool.
    void ReleasePlatformData();
#if !defined(KG_FINAL)
    // Writes the platform block: the texture's levels read back from the device, or has-image false.
    void WritePlatformData(cFile& file) const;
#endif

    eTextureMapData* GetData() const { return m_pData; }

    bool m_bMipMapped = true;
    uint8_t m_nReserved = 255;

private:
    struct Record;
    void AfterFields(cReadBlock& block);
    // The platform read's steps (the PC layer's): the record, then the texture and its levels.
    void ReadImage(cReadBlock& block, cMemPool* pool);
    bool SizeFits(IDirect3DDevice9* device) const;
    void FillTexture(IDirect3DDevice9* device, cReadBlock& block, uint32_t storedLevels);
    bool FillLevel(IDirect3DSurface9* surface, cReadBlock& block) const;
#if !defined(KG_FINAL)
    void WriteLevel(cWriteBlock& block, IDirect3DTexture9* texture, uint32_t level) const;
#endif

    eTextureMapData* m_pData = nullptr;
};
