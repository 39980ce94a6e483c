#pragma once
// A bump-offset image: stored and read on this platform, never drawn. Type "eBumpOffsetMap",
// "Bump Offset Map", id 483, made by id.
//
// Its record is a version-2 block (only 2 read): the eTexture part, the bump flag (bool), the bump
// scale (float), then a platform block of version 1 whose content this platform skips.

#include <cstdint>

#include "eengine/erender/etexture.h"

class cFixedString;

class eBumpOffsetMap : public eTexture {
public:
    static constexpr uint32_t VERSION = 2;
    static constexpr uint32_t PLATFORM_VERSION = 1;

    static cType* Type();

    explicit eBumpOffsetMap(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The eTexture part and both fields.
    void CopyFrom(const cBase* source) override;

    // Reports "Bump offset not supported on DTW" and leaves the stage without a texture.
    void Bind(int stage, eCamera* camera, eWorld* world) override;

    // The image path; the argument is not used.
    void GetDataFilePath(int unused, cFixedString& out) const;
    // "" for an unnamed map, else "HiResTGAs/" name ".tga".
    void GetImagePath(cFixedString& out) const;
    // The data root, "/" and the image path.
    void GetImageFullPath(cFixedString& out) const;
    bool NeedsDataFile() const;

    // Called when the record changed the map; nothing on this platform.
    void OnDataChanged() {}
    // Skips the platform block (reporting a missing one).
    void ReadPlatformData(cFile& file);
#if !defined(KG_FINAL)
    // An empty platform block.
    void WritePlatformData(cFile& file) const;
#endif

    bool m_bBumpFlag = true;
    float m_fBumpScale = 0.1f;

private:
    struct Record;
    void AfterFields(cReadBlock& block);

    void* m_pData = nullptr;  // no platform record on this platform
};
