/*
 * Lights a point from the sky around it, one direction per sample. The directions are stratified:
 * a counter that outlives the call steps through the cells of a heading and pitch grid, and random
 * numbers place the direction within its cell.
 */
#include "eengine/eworld/estaticskylight.h"

#include "ccore/cclass.h"
#include "ccore/crandom.h"
#include "ccore/crecord.h"
#include "mmath/mscalar.h"

cCLASS(eStaticSkyLight, "Skylight", 78,
       cRecord<eStaticSkyLight, eStaticLight, eStaticSkyLight::VERSION, eStaticSkyLight::VERSION,
               cField<&eStaticSkyLight::m_fSpread>>);

int eStaticSkyLight::GetNumSamples() const { return NUM_SAMPLES; }

void eStaticSkyLight::PrepareSample(eStaticLightSample& sample, mVector3&, const mVector3& point) const {
    const int k = s_nSampleCounter;
    const float band = static_cast<float>(k % 2);
    const float quarter = static_cast<float>(k / 2);
    const float u1 = cGameRandFloat();
    const float u2 = cGameRandFloat();
    // Counter 5 gives band 1 and quarter 2: the heading falls between 180 and 270 and, at a spread
    // of 180, the pitch between 45 and 0.
    const float pitch = 90.0f - mAsin(mSqrt((u1 + band) * 0.5f)) * (m_fSpread / 180.0f);
    const float heading = (u2 + quarter) / 4.0f * 360.0f;
    mVector3 direction(0.0f, 0.0f, 0.0f);
    direction.SetHeadingPitch(heading, pitch);
    AimAlong(sample, point, direction);
    s_nSampleCounter = (k + 1) % NUM_SAMPLES;
}

void eStaticSkyLight::ComputeLight(mVector3& color, const mVector3& normal, const eStaticLightSample& sample,
                                   const mVector3&) const {
    LightFromInfinity(color, normal, sample);
}
