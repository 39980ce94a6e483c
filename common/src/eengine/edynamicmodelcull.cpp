// The dynamic model's ambient light, distance fade, culling and shadow extrusion, and the seams of
// its drawing half.
#include "eengine/edynamicmodel.h"

void eDynamicModel::UpdateLocalToWorld() { eDynamicGeom::UpdateLocalToWorld(); }

float eDynamicModel::ComputeFade(const eCamera* camera, float fade) {
    return eDynamicGeom::ComputeFade(camera, fade);
}

void eDynamicModel::Cull(int, eCamera*, const mFrustum*, eCameraBins*, uint32_t, int, eMaterial* const*,
                         float) {}

void eDynamicModel::ShadowExtrude(const mMatrix4*, const eDynamicMesh&) {}

// TODO(model drawing): the drawing half's entries, platform block, colour stream and skinning.
void eDynamicModel::Draw(const eDrawInfo&) {}

bool eDynamicModel::PlatformRead(cFile&, cMemPool*) { return true; }

#if !defined(KG_FINAL)
void eDynamicModel::PlatformWrite(cFile&) const {}
#endif

void eDynamicModel::UpdateColorStream() {}

void eDynamicModel::FreeColorStream() {}

void eDynamicModel::MorphSkin(const eDynamicMesh&, const mMatrix4*, int) {}

bool eDynamicModel::NeedsSkinning() const { return true; }

// TODO(debug helpers): the collider shapes' debug drawing.
void eDynamicModel::DrawColliders(eCamera*) {}
