/*
 * Stores the settings of a particle system and, for instanced systems, the particle pool and state
 * kept on the template itself. Reading goes through the record, which ends by limiting the
 * settings, and then through Initialize, which sizes the shared pool from them. Copying takes the
 * record's fields and then the runtime state that the record does not list.
 */
#include "eengine/eparticlesystemtemplate.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/ematerial.h"
#include "eengine/eparticlesystem.h"

using T = eParticleSystemTemplate;

// The shared particles, the shared state, the cached radius and the last update frame are not
// listed here, so CopyFrom has to carry them over itself. A new runtime member needs a line there
// as well.
struct eParticleSystemTemplate::Record
    : cRecord<T, eDynamicGeomTemplate, T::VERSION, T::OLDEST, cField<&T::m_bLocal>, cField<&T::m_bInstanced>,
              cField<&T::m_nMaxParticles>, cField<&T::m_emissionDuration>, cField<&T::m_vSpawnBox>,
              cField<&T::m_hMaterial>, cField<&T::m_bAnimatedFrames>, cField<&T::m_bRandomStartFrame>,
              cField<&T::m_nFrameColumns>, cField<&T::m_nFrameRows>, cField<&T::m_nFrameRate>,
              cField<&T::m_nFirstFrame>, cField<&T::m_nLastFrame>, cField<&T::m_nOrientation>,
              cField<&T::m_bRotateToVelocity>, cField<&T::m_fReservedAngle>, cField<&T::m_fStretchFactor>,
              cField<&T::m_fMinStretch>, cField<&T::m_fMaxStretch>, cField<&T::m_lifetime>,
              cField<&T::m_fLifetimeVariance>, cField<&T::m_nEmissionRate>, cField<&T::m_fRateVariance>,
              cField<&T::m_fHeadingSpread>, cField<&T::m_fPitchSpread>, cField<&T::m_fGravityFactor>,
              cField<&T::m_fWindFactor>, cField<&T::m_fStartSpeed>, cField<&T::m_fSpeedVariance>,
              cField<&T::m_fEndSpeed>, cField<&T::m_fMaxSpeed>, cField<&T::m_bRandomStartRotation>,
              cField<&T::m_fRotationSpeed>, cField<&T::m_fRotationSpeedVariance>,
              cField<&T::m_nRotationDirection>, cField<&T::m_pulsePeriod>, cField<&T::m_pulseRamp>,
              cField<&T::m_startColor>, cField<&T::m_endColor>, cField<&T::m_fStartSize>,
              cField<&T::m_fSizeVariance>, cField<&T::m_fEndSize>, cField<&T::m_fWidthFactor, 6>,
              cField<&T::m_fadeInTime>, cField<&T::m_fadeOutTime>, cField<&T::m_bJitter>,
              cField<&T::m_vJitterAmount>, cField<&T::m_jitterInterval>, cField<&T::m_bAttractor>,
              cField<&T::m_fAttractorStrength>, cField<&T::m_vAttractorPosition>,
              cOnRead<&T::SkipTrailingData, 7, 8>, cOnRead<&T::ClampSettings>> {};

cCLASS_TYPE(eParticleSystemTemplate, "Particle System Template", 49, eDynamicGeomTemplate);
cCLASS_FOREACH(eParticleSystemTemplate);

eParticleSystemTemplate::eParticleSystemTemplate(cBase* owner) : eDynamicGeomTemplate(owner) {
    m_fFarFadeStart = DEFAULT_FADE_DISTANCE;
}

eParticleSystemTemplate::~eParticleSystemTemplate() { m_sharedParticles.SetSize(0, eParticle()); }

#if !defined(KG_FINAL)
void eParticleSystemTemplate::Write(cFile& file) const { Record::Write(*this, file); }
#endif

bool eParticleSystemTemplate::Read(cFile& file, cMemPool* pool) {
    // A failed read returns before Initialize, so the shared pool is not rebuilt from half-read
    // settings.
    if (!Record::Read(*this, file, pool)) return false;
    Initialize(pool, false);
    return true;
}

void eParticleSystemTemplate::SkipTrailingData(cReadBlock& block) { block.Skip(); }

// Brings the settings into the range that the rest of the code can hold. An excessive particle
// count is reported, while times and frame numbers are corrected silently.
void eParticleSystemTemplate::ClampSettings() {
    if (m_nMaxParticles > MAX_PARTICLES) {
        char text[160];
        std::snprintf(text, sizeof(text), "Particle system template [%s]: max particles %u clamped to %u",
                      GetName(), m_nMaxParticles, MAX_PARTICLES);
        cREPORT(text);
        m_nMaxParticles = MAX_PARTICLES;
    }
    // A stored tick count beyond the signed range means longer than any run.
    for (cTime* time : {&m_emissionDuration, &m_lifetime, &m_pulsePeriod, &m_pulseRamp, &m_fadeInTime,
                        &m_fadeOutTime, &m_jitterInterval})
        if (time->GetTicks() < 0) *time = cTime(INT32_MAX);
    // Both ends are cut to the same limit, so a first frame that was not after the last one is
    // still not after it.
    if (m_nFirstFrame > MAX_FRAME) m_nFirstFrame = MAX_FRAME;
    if (m_nLastFrame > MAX_FRAME) m_nLastFrame = MAX_FRAME;
}

// Applies the limit again for a count that did not come through a read. The comparison is made
// before the cast, so a huge count cannot turn into a negative size.
int32_t eParticleSystemTemplate::GetPoolSize() const {
    return static_cast<int32_t>(m_nMaxParticles < MAX_PARTICLES ? m_nMaxParticles : MAX_PARTICLES);
}

void eParticleSystemTemplate::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) cBase::Initialize(pool, callBase);
    // Only instanced systems share particles through the template; for the others the pool is
    // emptied. The shared state starts afresh in both cases, with the attractor at its template
    // position.
    m_sharedParticles.SetSize(m_bInstanced ? GetPoolSize() : 0, eParticle());
    m_sharedState = eParticleSystemState();
    m_sharedState.m_attractorPosition = m_vAttractorPosition;
    // Instancing overrides two stored settings: the emission duration becomes zero and the system
    // becomes local. These are record fields, so a template written after this carries the
    // overridden values, and clearing m_bInstanced later does not bring the old ones back.
    if (m_bInstanced) {
        m_emissionDuration = cTime();
        m_bLocal = true;
    }
}

void eParticleSystemTemplate::CopyFrom(const cBase* source) {
    Record::CopyFrom(*this, source);
    const auto* from = DynamicCast<eParticleSystemTemplate>(source);
    if (!from || from == this) return;
    // Taken from the source as they are instead of through Initialize, so the copy continues from
    // the source's particles and state, not from a reset pool.
    m_sharedParticles = from->m_sharedParticles;
    m_sharedState = from->m_sharedState;
    m_fCachedRadius = from->m_fCachedRadius;
    m_nLastUpdateFrame = from->m_nLastUpdateFrame;
}

// Instances of this template are created as this class.
cType* eParticleSystemTemplate::GetInstanceType() const { return eParticleSystem::Type(); }

eMaterial* eParticleSystemTemplate::GetMaterial() const { return m_hMaterial.Get(); }
