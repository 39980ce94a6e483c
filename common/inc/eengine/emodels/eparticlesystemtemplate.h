#pragma once
// The settings of one kind of particle effect: pool size, emission, spawn box, motion, spin, growth,
// colour ramp, fades, animated frames and how each particle becomes a quad. Every eParticleSystem
// reads them from its template. An instanced template holds one shared pool that every system made
// from it shows at its own place; it is advanced once per video frame.
//
// Type "eParticleSystemTemplate", "Particle System Template", id 49, made with 16-byte alignment.
// Its record is a version-9 block (5 to 9 read) around eDynamicGeomTemplate's, with the settings in
// the order of the Record below; version 5 has no width factor, and 7 and 8 carry trailing data
// that is skipped. Values a file can make dangerous are held in range as they are read.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/chandle.h"
#include "ccore/ctime.h"
#include "eengine/emodels/eparticle.h"
#include "eengine/emodels/eparticlesystemstate.h"
#include "eengine/eworld/egeomtemplate.h"
#include "mmath/mcolor.h"
#include "mmath/mvector3.h"

class cReadBlock;
class eMaterial;

class eParticleSystemTemplate : public eDynamicGeomTemplate {
public:
    static constexpr uint32_t VERSION = 9;
    static constexpr uint32_t OLDEST = 5;
    // Each system allocates its pool from this, so a file cannot ask for more.
    static constexpr uint32_t MAX_PARTICLES = 16384;
    // A particle keeps its frame in 16 bits.
    static constexpr uint32_t MAX_FRAME = 32767;
    static constexpr float DEFAULT_FADE_DISTANCE = 250.0f;

    // m_nOrientation.
    enum : uint32_t { ORIENT_CAMERA, ORIENT_FLAT, ORIENT_UPRIGHT, ORIENT_SYSTEM, ORIENT_STRETCHED };
    // m_nRotationDirection.
    enum : uint32_t { ROTATE_KEEP, ROTATE_REVERSE, ROTATE_RANDOM };

    static cType* Type();

    // The defaults below, and a fade distance of 250.
    explicit eParticleSystemTemplate(cBase* owner = nullptr);
    // Releases the shared pool.
    ~eParticleSystemTemplate() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // The record, then Initialize (pool, no base call) when it read.
    bool Read(cFile& file, cMemPool* pool) override;
    // The shared pool sized to max particles when instanced (else empty), the shared state reset
    // with the attractor position; an instanced template always emits for ever and is local.
    void Initialize(cMemPool* pool, bool callBase) override;
    // Every setting, the shared pool and state, the cached radius and the last update frame.
    void CopyFrom(const cBase* source) override;
    // cObject's visit, then the material.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    cType* GetInstanceType() const override;

    // The material when it resolves; null otherwise.
    eMaterial* GetMaterial() const;
    // The pool size a system allocates: max particles, at most MAX_PARTICLES.
    int32_t GetPoolSize() const;

    bool m_bInstanced = false;
    bool m_bLocal = false;
    uint32_t m_nMaxParticles = 10;
    cTime m_emissionDuration;  // 0: for ever
    mVector3 m_vSpawnBox = mVector3::Zero();
    float m_fGravityFactor = 0.0f;
    float m_fWindFactor = 0.0f;
    cHandleT<eMaterial> m_hMaterial;
    bool m_bAnimatedFrames = false;
    bool m_bRandomStartFrame = false;
    uint32_t m_nFrameColumns = 1;  // 0 counts as 1
    uint32_t m_nFrameRows = 1;     // 0 counts as 1
    uint32_t m_nFrameRate = 1;     // frames a second of age
    uint32_t m_nFirstFrame = 0;
    uint32_t m_nLastFrame = 0;
    bool m_bAttractor = false;
    float m_fAttractorStrength = 0.0f;
    mVector3 m_vAttractorPosition = mVector3::Zero();
    uint32_t m_nOrientation = ORIENT_CAMERA;
    bool m_bRotateToVelocity = false;
    float m_fReservedAngle = 90.0f;  // kept for the files; nothing reads it
    float m_fStretchFactor = 1.0f;
    float m_fMinStretch = 0.1f;
    float m_fMaxStretch = 10.0f;
    cTime m_lifetime{1200};  // 0: immortal
    float m_fLifetimeVariance = 0.0f;
    uint32_t m_nEmissionRate = 30;  // a second; 0 keeps the pool full
    float m_fRateVariance = 0.0f;
    float m_fHeadingSpread = 180.0f;
    float m_fPitchSpread = 90.0f;
    float m_fStartSpeed = 1.0f;
    float m_fEndSpeed = 1.0f;
    float m_fSpeedVariance = 0.0f;
    float m_fMaxSpeed = 1.0f;
    bool m_bRandomStartRotation = false;
    float m_fRotationSpeed = 0.0f;  // degrees a second
    float m_fRotationSpeedVariance = 0.0f;
    uint32_t m_nRotationDirection = ROTATE_RANDOM;
    cTime m_pulsePeriod;
    cTime m_pulseRamp;
    mColor m_startColor{0xFFFFFFFFu};
    mColor m_endColor{0xFFFFFFFFu};
    float m_fStartSize = 1.0f;
    float m_fEndSize = 1.0f;
    float m_fSizeVariance = 0.0f;
    float m_fWidthFactor = 1.0f;
    cTime m_fadeInTime;
    cTime m_fadeOutTime;
    bool m_bJitter = false;
    mVector3 m_vJitterAmount = mVector3::Zero();
    cTime m_jitterInterval;

    // The shared pool of an instanced template, advanced by the first of its systems in a frame.
    cArray<eParticle> m_sharedParticles;
    eParticleSystemState m_sharedState;
    float m_fCachedRadius = -1.0f;
    int32_t m_nLastUpdateFrame = 0;

private:
    struct Record;
    // Versions 7 and 8 end in data of no known use.
    void SkipTrailingData(cReadBlock& block);
    // Reports and clamps what a file can make dangerous.
    void ClampSettings();
};
