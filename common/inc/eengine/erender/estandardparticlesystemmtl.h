#pragma once
// The particle material: texture x vertex colour x the colour, blended without depth writes. Type
// "eStandardParticleSystemMtl", "Standard Particle System Material", id 51. Its record is a
// version-1 block (only 1 read): the eParticleSystemMtl part, the texture (first handle), then an
// empty platform block of version 1 (1 and later read).

#include <cstdint>

#include "eengine/erender/eparticlesystemmtl.h"

class eStandardParticleSystemMtl : public eParticleSystemMtl {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    // Flag 0x08 (no depth writes), prepared.
    explicit eStandardParticleSystemMtl(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Prepared again after a successful read.
    bool Read(cFile& file, cMemPool* pool) override;
    // The eParticleSystemMtl part.
    void CopyFrom(const cBase* source) override;

    // The state block, the cull mode of the sidedness, the programs and the texture (its
    // coordinates untransformed on the fixed path).
    void Begin(eCamera* camera, eWorld* world) override;
    // The state block restored.
    void End() override;
    // c0-c3 from the local-to-world matrix and c24 = (alpha, scale, 1, 0); on the fixed path the
    // matrix scaled and white, its alpha scaled, as the texture factor.
    void SetupDraw(eCamera* camera, const mMatrix4& localToWorld, float scale, float alpha) override;

    // The state block from the flags (depth comparison less or equal) with c23 = m_color; the
    // programs. Asserts "pVideoPool != NULL" without a video pool.
    void BuildPlatformData();
};
