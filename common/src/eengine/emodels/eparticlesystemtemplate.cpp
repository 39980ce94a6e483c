/*
 * Stores the settings of a particle system, limits them when they are read, and prepares a shared
 * particle pool when m_bInstanced is set. Record lists the stored fields once and serves Write,
 * Read and CopyFrom alike. A read passes through Record and its ClampSettings hook before
 * Initialize sizes the shared pool, so the pool is sized from a limited count. Members outside the
 * record, such as the shared particles and the cached radius, have to be copied by hand in
 * CopyFrom.
 */
#include "eengine/emodels/eparticlesystemtemplate.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/emodels/eparticlesystem.h"
#include "eengine/erender/ematerial.h"

using ePST = eParticleSystemTemplate;

// A new setting has to be listed here to be stored, loaded and copied, since all three go through
// this type. ClampSettings stands last, after the fields it limits.
struct eParticleSystemTemplate::Record
    : cRecord<ePST, eDynamicGeomTemplate, ePST::VERSION, ePST::OLDEST, cField<&ePST::m_bLocal>,
              cField<&ePST::m_bInstanced>, cField<&ePST::m_nMaxParticles>, cField<&ePST::m_emissionDuration>,
              cField<&ePST::m_vSpawnBox>, cField<&ePST::m_hMaterial>, cField<&ePST::m_bAnimatedFrames>,
              cField<&ePST::m_bRandomStartFrame>, cField<&ePST::m_nFrameColumns>, cField<&ePST::m_nFrameRows>,
              cField<&ePST::m_nFrameRate>, cField<&ePST::m_nFirstFrame>, cField<&ePST::m_nLastFrame>,
              cField<&ePST::m_nOrientation>, cField<&ePST::m_bRotateToVelocity>,
              cField<&ePST::m_fReservedAngle>, cField<&ePST::m_fStretchFactor>, cField<&ePST::m_fMinStretch>,
              cField<&ePST::m_fMaxStretch>, cField<&ePST::m_lifetime>, cField<&ePST::m_fLifetimeVariance>,
              cField<&ePST::m_nEmissionRate>, cField<&ePST::m_fRateVariance>, cField<&ePST::m_fHeadingSpread>,
              cField<&ePST::m_fPitchSpread>, cField<&ePST::m_fGravityFactor>, cField<&ePST::m_fWindFactor>,
              cField<&ePST::m_fStartSpeed>, cField<&ePST::m_fSpeedVariance>, cField<&ePST::m_fEndSpeed>,
              cField<&ePST::m_fMaxSpeed>, cField<&ePST::m_bRandomStartRotation>,
              cField<&ePST::m_fRotationSpeed>, cField<&ePST::m_fRotationSpeedVariance>,
              cField<&ePST::m_nRotationDirection>, cField<&ePST::m_pulsePeriod>, cField<&ePST::m_pulseRamp>,
              cField<&ePST::m_startColor>, cField<&ePST::m_endColor>, cField<&ePST::m_fStartSize>,
              cField<&ePST::m_fSizeVariance>, cField<&ePST::m_fEndSize>, cField<&ePST::m_fWidthFactor, 6>,
              cField<&ePST::m_fadeInTime>, cField<&ePST::m_fadeOutTime>, cField<&ePST::m_bJitter>,
              cField<&ePST::m_vJitterAmount>, cField<&ePST::m_jitterInterval>, cField<&ePST::m_bAttractor>,
              cField<&ePST::m_fAttractorStrength>, cField<&ePST::m_vAttractorPosition>,
              cOnRead<&ePST::SkipTrailingData, 7, 8>, cOnRead<&ePST::ClampSettings>> {};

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
    // On failure Initialize is not run, so the shared pool and state stay as they were.
    if (!Record::Read(*this, file, pool)) return false;
    Initialize(pool, false);
    return true;
}

void eParticleSystemTemplate::SkipTrailingData(cReadBlock& block) { block.Skip(); }

// Limits read values in place. A tick count of -1, for example, becomes INT32_MAX, while 0 stays
// 0.
void eParticleSystemTemplate::ClampSettings() {
    if (m_nMaxParticles > MAX_PARTICLES) {
        char text[160];
        // Built before the assignment so that the text holds the count that was read; snprintf
        // cuts a long name to fit the buffer.
        std::snprintf(text, sizeof(text), "Particle system template [%s]: max particles %u clamped to %u",
                      GetName(), m_nMaxParticles, MAX_PARTICLES);
        cREPORT(text);
        m_nMaxParticles = MAX_PARTICLES;
    }
    // A stored tick count beyond the signed range means longer than any run.
    for (cTime* time : {&m_emissionDuration, &m_lifetime, &m_pulsePeriod, &m_pulseRamp, &m_fadeInTime,
                        &m_fadeOutTime, &m_jitterInterval})
        if (time->GetTicks() < 0) *time = cTime(INT32_MAX);
    if (m_nFirstFrame > MAX_FRAME) m_nFirstFrame = MAX_FRAME;
    if (m_nLastFrame > MAX_FRAME) m_nLastFrame = MAX_FRAME;
}

// Applies the limit again, so a count that did not pass through ClampSettings cannot oversize the
// pool. The comparison comes before the cast, which could turn a huge count negative.
int32_t eParticleSystemTemplate::GetPoolSize() const {
    return static_cast<int32_t>(m_nMaxParticles < MAX_PARTICLES ? m_nMaxParticles : MAX_PARTICLES);
}

// Resets the run-time state from the settings: without m_bInstanced the pool is emptied, with it
// the pool holds GetPoolSize() default particles.
void eParticleSystemTemplate::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) cBase::Initialize(pool, callBase);
    m_sharedParticles.SetSize(m_bInstanced ? GetPoolSize() : 0, eParticle());
    m_sharedState = eParticleSystemState();
    m_sharedState.m_attractorPosition = m_vAttractorPosition;
    if (m_bInstanced) {
        // Instanced templates lose their own emission duration and are forced to m_bLocal,
        // whatever was read.
        m_emissionDuration = cTime();
        m_bLocal = true;
    }
}

void eParticleSystemTemplate::CopyFrom(const cBase* source) {
    Record::CopyFrom(*this, source);
    const auto* from = DynamicCast<eParticleSystemTemplate>(source);
    // Copying from itself or from another type stops here, since the rest needs a second
    // eParticleSystemTemplate.
    if (!from || from == this) return;
    m_sharedParticles = from->m_sharedParticles;
    m_sharedState = from->m_sharedState;
    m_fCachedRadius = from->m_fCachedRadius;
    m_nLastUpdateFrame = from->m_nLastUpdateFrame;
}

cType* eParticleSystemTemplate::GetInstanceType() const { return eParticleSystem::Type(); }

eMaterial* eParticleSystemTemplate::GetMaterial() const { return m_hMaterial.Get(); }
