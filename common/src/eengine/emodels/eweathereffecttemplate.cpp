/*
 * Registers the weather effect template with its stored fields and ties it to the eWeatherEffect
 * class that is created from it. A particle count beyond the limit is cut back when a template is
 * read.
 */
#include "eengine/emodels/eweathereffecttemplate.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/emodels/eweathereffect.h"
#include "eengine/erender/ematerial.h"

using W = eWeatherEffectTemplate;

cCLASS(eWeatherEffectTemplate, "WeatherEffectTemplate", 401,
       cRecord<W, eGeomTemplate, W::VERSION, W::VERSION, cField<&W::m_hMaterial>,
               cField<&W::m_nParticleCount>, cField<&W::m_fVolumeSize>, cField<&W::m_fFallHeading>,
               cField<&W::m_fFallPitch>, cField<&W::m_fFallSpeed>, cField<&W::m_fNearFadeStart>,
               cField<&W::m_fFarFadeLength>, cField<&W::m_fNearFadeLength>, cField<&W::m_fParticleSize>,
               cField<&W::m_fWindFactor>, cField<&W::m_fWindFactorVariance>, cField<&W::m_bStretch>,
               cField<&W::m_fStretchScale>, cField<&W::m_fStretchStart>, cField<&W::m_fStretchFull>,
               cField<&W::m_fStretchLimit>, cOnRead<&W::ClampCount>>);
cCLASS_FOREACH(eWeatherEffectTemplate);

// Counts up to MAX_PARTICLES pass silently; a larger one is reported with its old value before it
// is overwritten. eWeatherEffect::Initialize applies the same limit again, which covers a count
// set in some other way.
void eWeatherEffectTemplate::ClampCount() {
    if (m_nParticleCount <= MAX_PARTICLES) return;
    char text[160];
    std::snprintf(text, sizeof(text), "Weather effect template [%s]: particle count %u clamped to %u",
                  cNamed::GetName(), m_nParticleCount, MAX_PARTICLES);
    cREPORT(text);
    m_nParticleCount = MAX_PARTICLES;
}

// eWeatherSystem::Initialize casts the created instances to eWeatherEffect without a check, so
// this class must be that one or derive from it.
cType* eWeatherEffectTemplate::GetInstanceType() const { return eWeatherEffect::Type(); }

eMaterial* eWeatherEffectTemplate::GetMaterial() const { return m_hMaterial.Get(); }
