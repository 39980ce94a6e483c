#pragma once
// A point light limited to a cone about the placement's Y axis, with a hard edge. Type
// "eStaticSpotLight", "Spot Light", id 76. Its record is a version-1 block (version 1 only): the
// eStaticLight block, then the cone's full opening angle (float, degrees).

#include "eengine/eworld/estaticlight.h"

class eStaticSpotLight : public eStaticLight {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    // A cone of 90 degrees.
    explicit eStaticSpotLight(cBase* owner = nullptr) : eStaticLight(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // As the point light inside the cone; black on and outside its edge.
    void ComputeLight(mVector3& color, const mVector3& normal, const eStaticLightSample& sample,
                      const mVector3& emitterNormal) const override;
    // Toward the position, at its distance.
    void PrepareSample(eStaticLightSample& sample, mVector3& emitterNormal,
                       const mVector3& point) const override;

    float m_fConeAngle = 90.0f;

private:
    struct Record;
};
