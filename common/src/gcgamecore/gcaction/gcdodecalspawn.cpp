/*
 * Spawns a decal at the running event's location through the current map's decal system. Execute
 * checks the location, the map, the material and the size in that order; unusable data is reported
 * and returns 0, and nothing is spawned.
 */
#include "gcgamecore/gcaction/gcdodecalspawn.h"

#include <cmath>
#include <cstdio>

#include "ccore/cassert.h"
#include "eengine/emodels/edecalsystem.h"
#include "eengine/erender/eparticlesystemmtl.h"
#include "gcgamecore/gcaction/gcentityaction.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"

cCLASS_STARTUP(gcDoDecalSpawn);

float gcDoDecalSpawn::Execute() {
    const gcEventParams* params = gcScriptContext::GetEventParams();
    if (!params || !params->pTransform) {
        cREPORT("No event location available, cannot spawn decal");
        return 0.0f;
    }
    gcMap* map = gcMap::Get();
    eDecalSystem* decals = map ? map->GetDecalSystem() : nullptr;
    // A missing map or decal system is no error: the action returns 1 without a report, before
    // material and size are looked at.
    if (!decals) return 1.0f;
    // The decal system asserts on any other material: data must not reach it.
    const eMaterial* material = m_hMaterial.Get();
    if (!material || !material->IsA(eParticleSystemMtl::Type())) {
        char text[192];
        std::snprintf(text, sizeof(text),
                      "DecalSpawn: material [%s] is not a particle system material, decal not spawned",
                      m_hMaterial.GetName());
        cREPORT(text);
        return 0.0f;
    }
    // Both tests are needed: the first stops infinity and NaN, the second 0 and negative sizes. A
    // size of 0.5 passes.
    if (!std::isfinite(m_fSize) || !(m_fSize > 0.0f)) {
        char text[128];
        std::snprintf(text, sizeof(text), "DecalSpawn: size [%g] is not a positive number, decal not spawned",
                      static_cast<double>(m_fSize));
        cREPORT(text);
        return 0.0f;
    }
    // The rotation is read this late so that a refused decal does not evaluate it.
    decals->SpawnDecal(*params->pTransform, m_fSize, m_bRandomRotation, gcEntityAction::Number(m_pRotation),
                       m_hMaterial);
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoDecalSpawn::Describe(cTextWriter& text) const {
    text.Append("DecalSpawn( ");
    text.Append(m_hMaterial.GetName());
    text.Append(" )");
}
#endif
