#pragma once
// The weather material: texture x vertex colour x the colour, blended without depth writes, faded
// in and out over two depth ranges. Type "eStandardWeatherEffectMtl", "Standard Weather Effect
// Material", id 404. Its record is a version-1 block (only 1 read): the eWeatherEffectMtl part,
// both texture handles, then an empty platform block of version 1 (1 and later read).

#include <cstdint>

#include "eengine/erender/eweathereffectmtl.h"

class eStandardWeatherEffectMtl : public eWeatherEffectMtl {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    // Flag 0x08 (no depth writes), prepared.
    explicit eStandardWeatherEffectMtl(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Prepared again after a successful read.
    bool Read(cFile& file, cMemPool* pool) override;
    // The eWeatherEffectMtl part.
    void CopyFrom(const cBase* source) override;

    // The state block, the cull mode of the sidedness, the programs and the texture.
    void Begin(eCamera* camera, eWorld* world) override;
    // The state block restored.
    void End() override;
    // The cloud's transform and c24 = (a, 1, 1, 0); c25 fades out from d to e and c26 in from c to
    // b (an empty range does not fade). On the fixed path white, its alpha scaled by a, as the
    // texture factor, and no fade.
    void BeginWeather(eCamera* camera, const mMatrix4& world, float a, float b, float c, float d,
                      float e) override;

    // The state block from the flags (depth comparison less or equal) with c23 = m_color; the
    // programs. Asserts "pVideoPool != NULL" without a video pool.
    void BuildPlatformData();

    // The ramp that is 1 at one and 0 at zero as (-k, zero x k, 0, 0) with k = 1 / (zero - one);
    // (0, 1, 0, 0) when the two are equal.
    static void GetFadeRamp(float one, float zero, float out[4]);
};
