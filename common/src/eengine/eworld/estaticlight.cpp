/*
 * Turns a static light and a surface point into a colour, in two steps that subclasses pick from.
 * A sample is first aimed at a position with AimAt or along a fixed direction with AimAlong, then
 * lit by the matching LightFromPoint or LightFromInfinity. Both finish in Deliver, which applies
 * the light's own colour and intensity.
 */
#include "eengine/eworld/estaticlight.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS_NOCOPY(eStaticLight, "Static Light", 74,
              cRecord<eStaticLight, cObject, eStaticLight::VERSION, eStaticLight::OLDEST,
                      cField<&eStaticLight::m_fIntensity>, cField<&eStaticLight::m_color>,
                      cDropped<uint32_t, 3, 3>, cField<&eStaticLight::m_localToWorld>>);
cCLASS_STARTUP(eStaticLightGroup);

eStaticLight::eStaticLight(cBase* owner) : cObject(owner) { m_localToWorld.SetIdentity(); }

void eStaticLight::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }

int eStaticLight::GetNumSamples() const { return 1; }

void eStaticLight::AimAt(eStaticLightSample& sample, const mVector3& point, const mVector3& target) {
    sample.m_position = point;
    sample.m_direction.Sub(target, point);
    sample.m_fDistance = sample.m_direction.Normalize();
}

void eStaticLight::AimAlong(eStaticLightSample& sample, const mVector3& point, const mVector3& direction) {
    sample.m_position = point;
    sample.m_direction = direction;
    // A negative distance marks a sample with no position. LightFromInfinity ignores it, whereas
    // LightFromPoint would square it to 1.
    sample.m_fDistance = -1.0f;
}

void eStaticLight::Deliver(mVector3& color, float amount) const {
    m_color.GetRGB(color);
    color.Scale(amount * m_fIntensity);
}

void eStaticLight::LightFromPoint(mVector3& color, const mVector3& normal,
                                  const eStaticLightSample& sample) const {
    const float d = sample.m_direction.Dot(normal);
    if (d <= 0.0f) return Black(color);
    const float r = sample.m_fDistance;
    // Inverse-square falloff: a surface squarely facing the light at distance 10 gets 100 / (PI *
    // 100), about 0.32.
    Deliver(color, d * (100.0f / (PI * r * r)));
}

void eStaticLight::LightFromInfinity(mVector3& color, const mVector3& normal,
                                     const eStaticLightSample& sample) const {
    const float d = sample.m_direction.Dot(normal);
    if (d <= 0.0f) return Black(color);
    Deliver(color, d);
}
