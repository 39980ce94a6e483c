/*
 * Lights a point from a flat rectangle, picking a random spot on it for each sample. PrepareSample
 * also hands out the rectangle's normal, which ComputeLight needs to weigh how squarely the
 * emitter faces the point.
 */
#include "eengine/eworld/estaticsurfacelight.h"

#include "ccore/cclass.h"
#include "ccore/crandom.h"
#include "ccore/crecord.h"

cCLASS(eStaticSurfaceLight, "Surface Light", 77,
       cRecord<eStaticSurfaceLight, eStaticLight, eStaticSurfaceLight::VERSION, eStaticSurfaceLight::VERSION,
               cField<&eStaticSurfaceLight::m_size>>);

void eStaticSurfaceLight::PrepareSample(eStaticLightSample& sample, mVector3& emitterNormal,
                                        const mVector3& point) const {
    // The spot is measured from the rectangle's centre, so half the size bounds it on either side.
    const float u = cGameRandSigned() * m_size.x * 0.5f;
    const float v = cGameRandSigned() * m_size.y * 0.5f;
    mVector3 target = m_localToWorld[3];
    target.AddScaled(m_localToWorld[0], u);
    target.AddScaled(m_localToWorld[2], v);
    AimAt(sample, point, target);
    emitterNormal = m_localToWorld[1];
}

void eStaticSurfaceLight::ComputeLight(mVector3& color, const mVector3& normal,
                                       const eStaticLightSample& sample,
                                       const mVector3& emitterNormal) const {
    const float d = sample.m_direction.Dot(normal);
    // The sample direction runs towards the emitter, so it is negated here; a point behind the
    // emitting face gets e <= 0 and stays black.
    const float e = -sample.m_direction.Dot(emitterNormal);
    if (d <= 0.0f || e <= 0.0f) return Black(color);
    const float r = sample.m_fDistance;
    // With d = 1, e = 0.5 and r = 10 the factor is about 0.16.
    Deliver(color, d * e / (r * PI * r) * 100.0f);
}
