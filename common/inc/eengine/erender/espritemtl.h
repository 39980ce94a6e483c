#pragma once
// The base of the materials that draw screen quads (sprites, font pages, camera effects). Type
// "eSpriteMtl", "Sprite Material", id 63, abstract. Its record is a version-2 block (only 2 read):
// the eMaterial part, then the sprite flags and the tint (32-bit each).

#include <cstdint>

#include "eengine/erender/ematerial.h"
#include "mmath/mcolor.h"

class mMatrix4;

class eSpriteMtl : public eMaterial {
public:
    static constexpr uint32_t VERSION = 2;

    // m_nSpriteFlags.
    static constexpr uint32_t SMF_ALPHATEST = 0x01;
    static constexpr uint32_t SMF_NODEPTHWRITE = 0x08;
    static constexpr uint32_t SMF_NODEPTHTEST = 0x10;

    static cType* Type();

    explicit eSpriteMtl(cBase* owner = nullptr) : eMaterial(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Each concrete class copies through this one: the eMaterial copy, the flags and the tint.
    void CopyFrom(const cBase* source) override = 0;

    // The quads drawn next, after Select: their world matrix, the colour (tinted by m_color) and the
    // alpha factor.
    virtual void BeginSprite(eCamera* camera, const mMatrix4& world, const mColor& color,
                             float alphaScale) = 0;

    uint32_t m_nSpriteFlags = SMF_NODEPTHWRITE | SMF_NODEPTHTEST;
    mColor m_color{0xFFFFFFFFu};

private:
    struct Record;
};
