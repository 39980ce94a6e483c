/*
 * A point light restricted to a cone around the transform's second axis. Points inside the cone
 * get the full point-light result, with no softening towards the edge.
 */
#include "eengine/eworld/estaticspotlight.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "mmath/mscalar.h"

cCLASS(eStaticSpotLight, "Spot Light", 76,
       cRecord<eStaticSpotLight, eStaticLight, eStaticSpotLight::VERSION, eStaticSpotLight::VERSION,
               cField<&eStaticSpotLight::m_fConeAngle>>);

void eStaticSpotLight::PrepareSample(eStaticLightSample& sample, mVector3&, const mVector3& point) const {
    AimAt(sample, point, m_localToWorld[3]);
}

void eStaticSpotLight::ComputeLight(mVector3& color, const mVector3& normal, const eStaticLightSample& sample,
                                    const mVector3&) const {
    // The cosine between the spot's axis and the ray from the light to the point.
    const float s = -m_localToWorld[1].Dot(sample.m_direction);
    // The angle spans the whole cone, hence the half: 60 degrees lights points less than 30
    // degrees off the axis, where the cosine exceeds 0.866.
    if (s <= mCos(m_fConeAngle * 0.5f)) return Black(color);
    LightFromPoint(color, normal, sample);
}
