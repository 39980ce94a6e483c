#pragma once
// Light from the sky dome: eight stratified, cosine-weighted directions over the upper hemisphere,
// narrowed by the spread (180: the whole hemisphere). Type "eStaticSkyLight", "Skylight", id 78.
// Its record is a version-2 block (version 2 only): the eStaticLight block, then the spread
// (float, degrees).

#include "eengine/eworld/estaticlight.h"

class eStaticSkyLight : public eStaticLight {
public:
    static constexpr uint32_t VERSION = 2;
    static constexpr int NUM_SAMPLES = 8;

    static cType* Type();

    // A spread of 180.
    explicit eStaticSkyLight(cBase* owner = nullptr) : eStaticLight(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // rgb x (d x intensity); no falloff.
    void ComputeLight(mVector3& color, const mVector3& normal, const eStaticLightSample& sample,
                      const mVector3& emitterNormal) const override;
    // The next of the eight strata (two pitch bands by four heading quarters), counted by one
    // counter that every sky light shares, with a point in it drawn from the game-state generator.
    void PrepareSample(eStaticLightSample& sample, mVector3& emitterNormal,
                       const mVector3& point) const override;
    int GetNumSamples() const override;

    // The shared stratum counter, 0..7; nothing resets it but this.
    static int GetSampleCounter() { return s_nSampleCounter; }
    static void SetSampleCounter(int counter) { s_nSampleCounter = counter & (NUM_SAMPLES - 1); }

    float m_fSpread = 180.0f;

private:
    struct Record;

    static inline int s_nSampleCounter = 0;
};
