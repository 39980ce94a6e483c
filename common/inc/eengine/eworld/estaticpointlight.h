#pragma once
// A light at the placement's position shining in every direction, falling off as 100 / (pi r^2).
// Type "eStaticPointLight", "Omni/Point Light", id 75. Its record is a version-1 block (version 1
// only) around the eStaticLight block.

#include "eengine/eworld/estaticlight.h"

class eStaticPointLight : public eStaticLight {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit eStaticPointLight(cBase* owner = nullptr) : eStaticLight(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // rgb x (d x intensity x 100 / (pi r^2)), d the cosine between the normal and the sample.
    void ComputeLight(mVector3& color, const mVector3& normal, const eStaticLightSample& sample,
                      const mVector3& emitterNormal) const override;
    // Toward the position, at its distance.
    void PrepareSample(eStaticLightSample& sample, mVector3& emitterNormal,
                       const mVector3& point) const override;

private:
    struct Record;
};
