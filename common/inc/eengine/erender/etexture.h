#pragma once
// Every image a material samples. Type "eTexture", "Texture", id 10, folder "Textures", extension
// "txr", flags 5 (own files); abstract: texture maps, bump offset maps and the render targets derive
// from it. Its record is a version-2 block (only 2 read): the cObject part, then format, address
// mode and filter (a byte each) and width and height (signed 16-bit).
//
// The five sampler states a texture applies when it is bound live in eSamplerSettings.

#include <cstdint>

#include "ccore/cgroupt.h"
#include "ccore/cobject.h"

class cFile;
class cReadBlock;
class eCamera;
class eWorld;

// Address U, address V, magnification, minification and mip filter, as device values.
class eSamplerSettings {
public:
    // Device values of the address modes and filters.
    static constexpr uint32_t ADDRESS_WRAP = 1;
    static constexpr uint32_t ADDRESS_CLAMP = 3;
    static constexpr uint32_t FILTER_POINT = 1;
    static constexpr uint32_t FILTER_LINEAR = 2;

    // Address mode 0 wraps both axes, 1 clamps both, 2 clamps U and wraps V, 3 wraps U and clamps V;
    // any other code clamps both. Filter and mip: linear when set, else point.
    void Set(int addressMode, bool filter, bool mip);
    // Sets ADDRESSU, ADDRESSV, MAGFILTER, MINFILTER and MIPFILTER of the stage, in that order. The
    // caller holds the device lock.
    void Apply(int stage) const;

    uint32_t m_nAddressU = ADDRESS_WRAP;
    uint32_t m_nAddressV = ADDRESS_WRAP;
    uint32_t m_nMagFilter = FILTER_LINEAR;
    uint32_t m_nMinFilter = FILTER_LINEAR;
    uint32_t m_nMipFilter = FILTER_LINEAR;
};

class eTexture : public cObject {
public:
    static constexpr uint32_t VERSION = 2;
    static constexpr const char* TYPE_DIRECTORY = "Textures";
    static constexpr const char* TYPE_EXTENSION = "txr";
    static constexpr uint32_t TYPE_FLAGS = 5;

    // Format codes.
    static constexpr int8_t FORMAT_DXT5 = 0;
    static constexpr int8_t FORMAT_DXT1 = 1;
    static constexpr int8_t FORMAT_A8R8G8B8 = 2;
    static constexpr int8_t FORMAT_A8R8G8B8_ALT = 3;
    static constexpr int NUM_FORMATS = 4;
    // m_nTextureFlags: the content is drawn at run time, for the camera being drawn.
    static constexpr uint8_t TEXTUREFLAG_VIRTUAL = 0x1;

    static cType* Type();

    explicit eTexture(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;

    // The cObject part and the six texture fields, the texture flags included.
    eTexture& operator=(const eTexture& other);
    // Each class copies itself; this base copy is the assignment from a texture source.
    void CopyFrom(const cBase* source) override = 0;

    // Makes this texture the one sampled on the stage (0..3). Only the video layer's stage cache
    // calls it (eVideoPlatform::SetTexture), and only when the stage holds another texture.
    virtual void Bind(int stage, eCamera* camera, eWorld* world) = 0;
    // The part of the texture holding the image as (u0, v0, u1, v1): the whole, (0, 0, 1, 1).
    virtual void GetTexCoordRect(float rect[4]) const;

    // Bits per texel of a texture map's format (8 DXT5, 4 DXT1, 32 the others); 0 for an unknown code.
    static int GetBitsPerTexel(int format);
    bool IsVirtual() const { return (m_nTextureFlags & TEXTUREFLAG_VIRTUAL) != 0; }

    // The fields, public for the writers that build records.
    int8_t m_nFormat = FORMAT_DXT1;
    uint8_t m_nAddressMode = 0;
    uint8_t m_bFilter = 1;
    uint8_t m_nTextureFlags = 0;  // not stored
    int16_t m_nWidth = 0;
    int16_t m_nHeight = 0;

private:
    struct Record;
};

// The group of eTexture: id 11, "TextureGroup".
cGROUP_CLASS(eTextureGroup, eTexture, 11);
