#pragma once
// The sprite material of every textured screen quad: texture x vertex colour x the tint, blended,
// its texture coordinates optionally animated by an owned generator. Type "eStandardSpriteMtl",
// "Standard Sprite Material", id 66. Its record is a version-2 block (only 2 read): the eSpriteMtl
// part, both texture handles, the coordinate mode (32-bit), the owned generator (type id, -1 for
// none, then its record), then an empty platform block of version 1 (1 and later read).

#include <cstdint>

#include "eengine/erender/espritemtl.h"

class eTexCoordGen;

class eStandardSpriteMtl : public eSpriteMtl {
public:
    static constexpr uint32_t VERSION = 2;
    static constexpr int32_t TEXCOORD_GENERATED = 1;

    static cType* Type();

    // The defaults, prepared.
    explicit eStandardSpriteMtl(cBase* owner = nullptr);
    // Deletes the generator.
    ~eStandardSpriteMtl() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Prepared again after a successful read.
    bool Read(cFile& file, cMemPool* pool) override;
    // The eSpriteMtl part, the mode and a clone of the other's generator in this material's pool.
    void CopyFrom(const cBase* source) override;
    // The eMaterial visit, then the generator.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    // The state block, no culling, the programs, the texture and its coordinates.
    void Begin(eCamera* camera, eWorld* world) override;
    // The state block restored.
    void End() override;
    // The quads' transform (a null camera draws in screen space), c23 = colour x m_color and
    // c24 = (alpha scale, 1, 1, 0); on the fixed path that colour, its alpha scaled, as the
    // texture factor.
    void BeginSprite(eCamera* camera, const mMatrix4& world, const mColor& color, float alphaScale) override;

    // The generator made for mode 1 and deleted otherwise; the state block from the sprite flags
    // (depth comparison less); the programs. Asserts "pVideoPool != NULL" without a video pool.
    void BuildPlatformData();

    int32_t m_nTexCoordMode = 0;
    eTexCoordGen* m_pTexCoordGen = nullptr;  // owned
};
