#pragma once
// The console's per-pixel specular settings that a one-pass, two-pass or refraction material may
// own: two textures, bound to stages 2 and 3 when asked. They supply no shaders on this platform.
// Type "ePerPixelSpecularModelMtl", "Per Pixel Specular", id 487. Its record is a version-1 block
// (only 1 read): the eMaterialXboxSettings block, texture handle A, texture handle B.

#include <cstdint>

#include "ccore/chandle.h"
#include "eengine/erender/ematerialxboxsettings.h"

class eTexture;

class ePerPixelSpecularModelMtl : public eMaterialXboxSettings {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit ePerPixelSpecularModelMtl(cBase* owner = nullptr) : eMaterialXboxSettings(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;
    // The base visit, then both textures.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    // Texture A to stage 2, texture B to stage 3.
    void BindTextures(eCamera* camera, eWorld* world) override;
    // Acts only for the console's platform and object format (2); here both are 5, so the material
    // keeps its shaders.
    void Configure(eModelMtl* material) override;
    void Reserved() override {}
    // Both handles resolve.
    bool IsConfigured() const override;

    cHandleT<eTexture> m_hTextureA;
    cHandleT<eTexture> m_hTextureB;

private:
    struct Record;
};
