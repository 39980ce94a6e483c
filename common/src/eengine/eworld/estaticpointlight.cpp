/*
 * Shines equally in all directions from the translation row of its transform: samples aim at that
 * one position, and the base class applies the facing term and the inverse-square falloff.
 */
#include "eengine/eworld/estaticpointlight.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(eStaticPointLight, "Omni/Point Light", 75,
       cRecord<eStaticPointLight, eStaticLight, eStaticPointLight::VERSION, eStaticPointLight::VERSION>);

void eStaticPointLight::PrepareSample(eStaticLightSample& sample, mVector3&, const mVector3& point) const {
    AimAt(sample, point, m_localToWorld[3]);
}

void eStaticPointLight::ComputeLight(mVector3& color, const mVector3& normal,
                                     const eStaticLightSample& sample, const mVector3&) const {
    LightFromPoint(color, normal, sample);
}
