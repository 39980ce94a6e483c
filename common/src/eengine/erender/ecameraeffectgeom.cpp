/*
 * Stands in the bins for a camera effect and passes each draw on to the eCameraEffect that owns
 * it. Cull adds nothing, because the effect queues its own entries in AddToBins.
 */
#include "eengine/erender/ecameraeffectgeom.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/erender/ecameraeffect.h"

using G = eCameraEffectGeom;

cCLASS(eCameraEffectGeom, "Camera Effect Geom", 441, cRecord<G, eGeom, G::VERSION, G::VERSION>);

void eCameraEffectGeom::Cull(int, eCamera*, const mFrustum*, eCameraBins*, uint32_t, int, eMaterial* const*,
                             float) {}

void eCameraEffectGeom::Draw(const eDrawInfo& entry) {
    const cBase* owner = GetOwner();
    const bool owned = owner && owner->IsA(eCameraEffect::Type());
    cASSERTEXPR(owned, "m_pOwner->IsA( eCameraEffect::Type( ) )", nullptr);
    // Checked again after the assertion, so a geom with another owner, or none, draws nothing.
    if (owned) static_cast<const eCameraEffect*>(owner)->DrawLayer(entry);
}
