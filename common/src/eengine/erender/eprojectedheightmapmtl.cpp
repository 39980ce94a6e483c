/*
 * Builds a projected heightmap material on the shared heightmap reading and writing, adding a flag
 * change and platform preparation after the read.
 */
#include "eengine/erender/eprojectedheightmapmtl.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"

cCLASS_TYPE(eProjectedHeightmapMtl, "Projected Heightmap Material", 95, eHeightmapMtl);

eProjectedHeightmapMtl::eProjectedHeightmapMtl(cBase* owner) : eHeightmapMtl(owner) { PrepareForPlatform(); }

#if !defined(KG_FINAL)
void eProjectedHeightmapMtl::Write(cFile& file) const { WriteMember(file, VERSION, NUM_RECORD_TEXTURES); }
#endif

bool eProjectedHeightmapMtl::Read(cFile& file, cMemPool* pool) {
    bool platform = false;
    if (!ReadMember(file, pool, VERSION, NUM_RECORD_TEXTURES, &platform)) return false;
    // A readable platform block makes the material drawable again, whatever the stored flags said;
    // the other flag bits stay.
    if (platform) m_nFlags &= uint8_t(~GMF_NEVERDRAWN);
    PrepareForPlatform();
    return true;
}

void eProjectedHeightmapMtl::CopyFrom(const cBase* source) {
    if (DynamicCast<eProjectedHeightmapMtl>(source)) eHeightmapMtl::CopyFrom(source);
}
