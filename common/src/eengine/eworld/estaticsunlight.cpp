/*
 * Lights the world from one fixed direction, given by a heading and a pitch, with no falloff over
 * distance. The same direction serves whatever point is sampled, so only the angle to the surface
 * normal changes the result.
 */
#include "eengine/eworld/estaticsunlight.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/crecord.h"

cCLASS_NOCOPY(eStaticSunLight, "Directional Light", 79,
              cRecord<eStaticSunLight, eStaticLight, eStaticSunLight::VERSION, eStaticSunLight::VERSION,
                      cField<&eStaticSunLight::m_fHeading>, cField<&eStaticSunLight::m_fPitch>,
                      cField<&eStaticSunLight::m_hLensFlare>>);
cCLASS_FOREACH(eStaticSunLight);

void eStaticSunLight::CopyFrom(const cBase* source) {
    Record::CopyFrom(*this, source);
    // This flag is not among the record's fields, so Record::CopyFrom leaves it out. The cast
    // guards against a source of another type.
    if (const eStaticSunLight* from = DynamicCast<eStaticSunLight>(source)) m_bLensFlare = from->m_bLensFlare;
}

mVector3 eStaticSunLight::GetDirection() const {
    mVector3 direction(0.0f, 0.0f, 0.0f);
    direction.SetHeadingPitch(m_fHeading, m_fPitch);
    return direction;
}

void eStaticSunLight::PrepareSample(eStaticLightSample& sample, mVector3&, const mVector3& point) const {
    // Samples point from the surface towards the light, the reverse of the way the sunlight
    // travels.
    AimAlong(sample, point, -GetDirection());
}

void eStaticSunLight::ComputeLight(mVector3& color, const mVector3& normal, const eStaticLightSample& sample,
                                   const mVector3&) const {
    LightFromInfinity(color, normal, sample);
}
