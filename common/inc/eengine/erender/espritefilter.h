#pragma once
// The sprite filter: one sprite material drawn over the whole output render target, which may be
// cleared first; it turns any sprite material (an animated texture, a tinted image) into a texture.
// Type "eSpriteFilter", "Sprite Filter", id 99. Its record is a version-4 block (1 to 4 read): the
// eTextureFilter part, the material's reference, then clear and write-alpha (bools) and the clear
// colour; version 1 holds only the material, 2 adds clear, 3 write-alpha and 4 the colour.

#include "ccore/chandle.h"
#include "eengine/erender/etexturefilter.h"
#include "mmath/mcolor.h"

class eSpriteMtl;

class eSpriteFilter : public eTextureFilter {
public:
    static constexpr uint32_t VERSION = 4;

    static cType* Type();

    explicit eSpriteFilter(cBase* owner = nullptr) : eTextureFilter(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;
    // Also visits the material.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    // The material's image over the whole target, through an orthographic camera of the target's
    // size. Nothing without a camera, an output or a material; the camera's transforms and fog come
    // back afterwards.
    void Apply(cHandle output, eCamera* camera, eWorld* world) override;

    cHandleT<eSpriteMtl> m_hMaterial;
    bool m_bClear = false;
    mColor m_clearColor{0xFF000000u};
    bool m_bWriteAlpha = false;

private:
    struct Record;
};
