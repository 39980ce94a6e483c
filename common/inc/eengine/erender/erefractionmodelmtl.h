#pragma once
// A model material that maps a view-dependent texture (the frame buffer, say) at the point seen
// through the surface, bent by a refraction ratio, combined with a second, animated layer; it may
// own console settings. Type "eRefractionModelMtl", "Refraction Model Material", id 314. Its record
// is a version-3 block (only 3 read): the eModelMtl part, both texture handles, the generator's
// record in place, the coordinate and combine modes (32-bit each), f32 refraction ratio, the layer
// colour, then a platform block of version 2 (2 and later read) holding the owned settings object.

#include <cstdint>

#include "eengine/erender/eviewtexturemodelmtl.h"

class eRefractionModelMtl : public eViewTextureModelMtl {
public:
    static constexpr uint32_t VERSION = 3;
    static constexpr uint32_t PLATFORM_VERSION = 2;

    static cType* Type();

    // The defaults, prepared.
    explicit eRefractionModelMtl(cBase* owner = nullptr);
    // Deletes the settings object.
    ~eRefractionModelMtl() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // After a successful read: the settings report, then the preparation.
    bool Read(cFile& file, cMemPool* pool) override;
    // The shared layers, the ratio and a clone of the settings object.
    void CopyFrom(const cBase* source) override;
    // The layers' visit, then the settings object.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    // See eViewTextureModelMtl::PrepareLayers; the settings may supply the shaders.
    void PrepareForPlatform();

    float m_fRefraction = 0.75f;                       // its reciprocal bends the view vector
    eMaterialXboxSettings* m_pXboxSettings = nullptr;  // owned

protected:
    // c25 = (1 / ratio, 1 / ratio squared, 0, 0).
    void LoadExtraConstants() override;
};
