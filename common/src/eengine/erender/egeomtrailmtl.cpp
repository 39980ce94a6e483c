/*
 * Lets ribbon drawing work with two unrelated material classes, trail and particle system, by
 * casting to one and then the other.
 */
#include "eengine/erender/egeomtrailmtl.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/crecord.h"
#include "eengine/erender/eparticlesystemmtl.h"

cCLASS_NOCOPY(eGeomTrailMtl, "Geom Trail Material", 54,
              cRecord<eGeomTrailMtl, eGeomMtl, eGeomTrailMtl::VERSION, eGeomTrailMtl::VERSION,
                      cField<&eGeomTrailMtl::m_color>>);

void eGeomTrailMtl::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }

// Gives null for a material of neither class. It accepts the same two classes as SetupRibbonDraw,
// so a new ribbon material class has to be added to both.
eGeomMtl* eGeomTrailMtl::AsRibbonMaterial(eMaterial* material) {
    if (auto* trail = DynamicCast<eGeomTrailMtl>(material)) return trail;
    return DynamicCast<eParticleSystemMtl>(material);
}

// False means that the material is of neither class and nothing was set up for the draw.
bool eGeomTrailMtl::SetupRibbonDraw(eMaterial* material, eCamera* camera, const mMatrix4& localToWorld,
                                    float scale, float alpha) {
    if (auto* trail = DynamicCast<eGeomTrailMtl>(material)) {
        trail->SetupDraw(camera, localToWorld, scale, alpha);
        return true;
    }
    if (auto* particles = DynamicCast<eParticleSystemMtl>(material)) {
        particles->SetupDraw(camera, localToWorld, scale, alpha);
        return true;
    }
    return false;
}
