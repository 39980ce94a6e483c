#pragma once
// A rectangle centred on the placement's position, spanning its width along the X axis and its
// height along the Z axis, emitting toward the Y axis; each sample takes a random point of it.
// Type "eStaticSurfaceLight", "Surface Light", id 77. Its record is a version-1 block (version 1
// only): the eStaticLight block, then the size (width, then height; floats).

#include "eengine/eworld/estaticlight.h"
#include "mmath/mvector2.h"

class eStaticSurfaceLight : public eStaticLight {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    // 1 x 1.
    explicit eStaticSurfaceLight(cBase* owner = nullptr) : eStaticLight(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // rgb x (intensity x d x e / (pi r^2) x 100), e the cosine between the emitter normal and the
    // ray from the rectangle; black behind the rectangle or the surface.
    void ComputeLight(mVector3& color, const mVector3& normal, const eStaticLightSample& sample,
                      const mVector3& emitterNormal) const override;
    // Toward a point of the rectangle drawn from the game-state generator (across, then up); the
    // emitter normal is the Y axis.
    void PrepareSample(eStaticLightSample& sample, mVector3& emitterNormal,
                       const mVector3& point) const override;

    mVector2 m_size{1.0f, 1.0f};

private:
    struct Record;
};
