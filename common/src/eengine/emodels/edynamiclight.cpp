/*
 * Puts a light into the world as a geom that draws no mesh of its own. The template gives it the
 * radius used for bounds, Update refreshes its world matrix when flagged, and Cull queues one
 * light entry after the visibility and fade checks.
 */
#include "eengine/emodels/edynamiclight.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/crecord.h"
#include "eengine/emodels/edynamiclighttemplate.h"
#include "eengine/erender/evideo.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"

cCLASS_NOCOPY(eDynamicLight, "Dynamic Light", 90,
              cRecord<eDynamicLight, eDynamicGeom, eDynamicLight::VERSION, eDynamicLight::VERSION>);

const eDynamicLightTemplate* eDynamicLight::GetSettings() const {
    return DynamicCast<eDynamicLightTemplate>(GetTemplate());
}

void eDynamicLight::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) eDynamicGeom::Initialize(pool, callBase);
    SetBinMask(1);
    const eDynamicLightTemplate* settings = GetSettings();
    // A light without a usable template gets a negative radius, and Cull later turns it away.
    SetRadius(settings ? settings->fRadius : -1.0f);
}

void eDynamicLight::CopyFrom(const cBase* source) {
    const auto* from = DynamicCast<eDynamicLight>(source);
    if (from && from != this) eDynamicGeom::operator=(*from);
}

void eDynamicLight::Update(float) {
    if (GetGeomFlags() & GF_NEEDSLOCALTOWORLDUPDATE) UpdateLocalToWorld();
}

void eDynamicLight::Cull(int stamp, eCamera* camera, const mFrustum*, eCameraBins* bins, uint32_t clipFlags,
                         int redrawCount, eMaterial* const* redrawMaterials, float fade) {
    if (!BeginRedrawCull(RENDER_DYNAMIC_LIGHTS, stamp, bins, clipFlags, redrawCount, redrawMaterials)) return;
    if (GetFade() == 0.0f || !GetSettings()) return;
    const float alpha = ComputeFade(camera, fade);
    if (alpha == 0.0f) return;
    // The distance to the light's position gives its sort depth in the bins.
    const float depth = camera->GetSortDistance(GetLocalToWorld().m_pos);
    // A light has no material or shader of its own, hence the two nulls. The statistic counts just
    // the lights the bins accepted.
    if (bins->AddDrawInfo(nullptr, nullptr, DRAW_BINS, eDrawInfo::SF_LIGHT, camera, this, 0, depth, 1.0f,
                          alpha))
        ++eVideo::s_nStats[eVideo::STAT_DYNAMIC_LIGHTS];
}
