/*
 * Queues a projected shadow for its parent geom. Settings come from an eShadowTemplate, whose far
 * distance becomes the radius in Initialize. Cull goes through the redraw check, the fade,
 * CastsShadow, the settings and the projection fade in turn; passing them all adds a blended draw
 * entry with its own pass mode.
 */
#include "eengine/emodels/eshadow.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/crecord.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/emodels/eshadowtemplate.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"

cCLASS_NOCOPY(eShadow, "Shadow", 86, cRecord<eShadow, eDynamicGeom, eShadow::VERSION, eShadow::VERSION>);

namespace {

constexpr int SHADOW_PASS_MODE = 3;

// A shadow is drawn unless its parent opts out of hierarchy culling, or the parent hangs from a
// dynamic model that does not opt in.
bool CastsShadow(const eDynamicGeom* parent) {
    // No parent means no shadow. Below a dynamic model the flag works both ways: set on the parent
    // it stops the shadow, set on the model above it lets the shadow through.
    if (!parent || (parent->GetDynamicFlags() & eDynamicGeom::DGF_NOHIERARCHYCULL)) return false;
    const eDynamicGeom* upper = parent->GetParent();
    return !upper || !upper->IsA(eDynamicModel::Type()) ||
           (upper->GetDynamicFlags() & eDynamicGeom::DGF_NOHIERARCHYCULL);
}

}  // namespace

eShadow::eShadow(cBase* owner) : eDynamicGeom(owner) { SetDynamicFlags(DGF_POSITIONONLY, 0); }

const eShadowTemplate* eShadow::GetSettings() const { return DynamicCast<eShadowTemplate>(GetTemplate()); }

void eShadow::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) eDynamicGeom::Initialize(pool, callBase);
    SetBinMask(1);
    const eShadowTemplate* settings = GetSettings();
    // Without settings the radius is -1.
    SetRadius(settings ? settings->fFar : -1.0f);
}

void eShadow::CopyFrom(const cBase* source) {
    const auto* from = DynamicCast<eShadow>(source);
    if (from && from != this) eDynamicGeom::operator=(*from);
}

void eShadow::Update(float) {
    if (GetGeomFlags() & GF_NEEDSLOCALTOWORLDUPDATE) UpdateLocalToWorld();
}

void eShadow::Cull(int stamp, eCamera* camera, const mFrustum*, eCameraBins* bins, uint32_t clipFlags,
                   int redrawCount, eMaterial* const* redrawMaterials, float fade) {
    if (!BeginRedrawCull(RENDER_SHADOWS, stamp, bins, clipFlags, redrawCount, redrawMaterials)) return;
    if (GetFade() == 0.0f || !CastsShadow(GetParent())) return;
    if (!GetSettings()) return;
    float depth = 0.0f;
    // Fills depth as well as returning the opacity; zero adds no entry.
    const float alpha = ComputeProjectionFade(camera, fade, depth);
    if (alpha == 0.0f) return;
    eDrawInfo* entry = bins->AddDrawInfo(nullptr, nullptr, DRAW_BINS, eDrawInfo::SF_BLENDED, camera, this, 0,
                                         depth, 1.0f, alpha);
    // AddDrawInfo can give no entry, hence the test.
    if (entry) entry->SetPassMode(SHADOW_PASS_MODE);
}
