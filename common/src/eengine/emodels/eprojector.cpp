/*
 * Places a projected light in the world and queues it for drawing. Its settings come from the
 * template through GetSettings, which yields null when the template is of another type. Initialize
 * takes the radius from the template's far distance, and Cull adds a light entry to the camera
 * bins once the redraw, settings and fade checks have passed.
 */
#include "eengine/emodels/eprojector.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/crecord.h"
#include "eengine/emodels/eprojectortemplate.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"

cCLASS_NOCOPY(eProjector, "Projector", 88,
              cRecord<eProjector, eDynamicGeom, eProjector::VERSION, eProjector::VERSION>);

const eProjectorTemplate* eProjector::GetSettings() const {
    return DynamicCast<eProjectorTemplate>(GetTemplate());
}

void eProjector::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) eDynamicGeom::Initialize(pool, callBase);
    SetBinMask(1);
    const eProjectorTemplate* settings = GetSettings();
    // Without settings the radius is -1, and Cull adds no entry.
    SetRadius(settings ? settings->fFar : -1.0f);
}

void eProjector::CopyFrom(const cBase* source) {
    const auto* from = DynamicCast<eProjector>(source);
    if (from && from != this) eDynamicGeom::operator=(*from);
}

void eProjector::Update(float) {
    if (GetGeomFlags() & GF_NEEDSLOCALTOWORLDUPDATE) UpdateLocalToWorld();
}

void eProjector::Cull(int stamp, eCamera* camera, const mFrustum*, eCameraBins* bins, uint32_t clipFlags,
                      int redrawCount, eMaterial* const* redrawMaterials, float fade) {
    if (!BeginRedrawCull(RENDER_PROJECTORS, stamp, bins, clipFlags, redrawCount, redrawMaterials)) return;
    if (!GetSettings()) return;
    float depth = 0.0f;
    // Also fills depth, which the draw entry needs.
    const float alpha = ComputeProjectionFade(camera, fade, depth);
    if (alpha == 0.0f) return;
    bins->AddDrawInfo(nullptr, nullptr, DRAW_BINS, eDrawInfo::SF_LIGHT, camera, this, 0, depth, 1.0f, alpha);
}
