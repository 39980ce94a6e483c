#pragma once
// The blur: four samples of the input taken m_fRadius output texels away along the diagonals,
// each weighted by a quarter of m_fIntensity, tinted by m_color and added over transparent black.
// With shaders one quad takes the four samples; without them four shifted quads add up. Type
// "eBlurFilter", "Blur Filter", id 317. Its record is a version-3 block (only 3 read): the
// eTextureFilter part, radius, intensity (floats) and the colour.

#include "eengine/erender/etexturefilter.h"
#include "mmath/mcolor.h"

class ePixelShader;
class eVertexShader;

class eBlurFilter : public eTextureFilter {
public:
    static constexpr uint32_t VERSION = 3;

    static cType* Type();

    explicit eBlurFilter(cBase* owner = nullptr) : eTextureFilter(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // Nothing without an output or an input.
    void Apply(cHandle output, eCamera* camera, eWorld* world) override;

    // The built-in programs of the shader path (vertex format 0).
    static eVertexShader* GetVertexShader();
    static ePixelShader* GetPixelShader();

    float m_fRadius = 0.5f;
    float m_fIntensity = 1.0f;
    mColor m_color{0xFFFFFFFFu};

private:
    struct Record;
    // Stage, shader and blend set-up of step 2 to 6, and the constants.
    void SetUpStates(eCamera* camera, eWorld* world, float tu, float tv) const;
    void DrawPasses(float tu, float tv) const;
};

// The start-up routine that puts the blur's programs into their registries.
void eBlurFilterShaderRegister();
