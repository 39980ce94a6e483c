/*
 * A heightmap material for dynamic light, drawn blended and without depth writes. Reading and
 * writing use the base's member helpers with this class's version and texture count.
 */
#include "eengine/erender/edynamiclightheightmapmtl.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"

cCLASS_TYPE(eDynamicLightHeightmapMtl, "DynamicLight Heightmap Material", 9, eHeightmapMtl);

eDynamicLightHeightmapMtl::eDynamicLightHeightmapMtl(cBase* owner) : eHeightmapMtl(owner) {
    m_nBlendMode = 2;
    m_nFlags |= GMF_NODEPTHWRITE;
    PrepareForPlatform();
}

#if !defined(KG_FINAL)
void eDynamicLightHeightmapMtl::Write(cFile& file) const { WriteMember(file, VERSION, NUM_RECORD_TEXTURES); }
#endif

bool eDynamicLightHeightmapMtl::Read(cFile& file, cMemPool* pool) {
    if (!ReadMember(file, pool, VERSION, NUM_RECORD_TEXTURES, nullptr)) return false;
    // The constructor prepared the default state; the values just read need it done again.
    PrepareForPlatform();
    return true;
}

void eDynamicLightHeightmapMtl::CopyFrom(const cBase* source) {
    // Any other source type is ignored.
    if (DynamicCast<eDynamicLightHeightmapMtl>(source)) eHeightmapMtl::CopyFrom(source);
}
