/*
 * Saves and loads a heightmap material through the base's WriteMember and ReadMember. Both calls
 * must get the same version and texture count, or a written record would not read back.
 */
#include "eengine/erender/estandardheightmapmtl.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"

cCLASS_TYPE(eStandardHeightmapMtl, "Standard Heightmap Material", 82, eHeightmapMtl);

eStandardHeightmapMtl::eStandardHeightmapMtl(cBase* owner) : eHeightmapMtl(owner) { PrepareForPlatform(); }

#if !defined(KG_FINAL)
void eStandardHeightmapMtl::Write(cFile& file) const { WriteMember(file, VERSION, NUM_RECORD_TEXTURES); }
#endif

bool eStandardHeightmapMtl::Read(cFile& file, cMemPool* pool) {
    if (!ReadMember(file, pool, VERSION, NUM_RECORD_TEXTURES, nullptr)) return false;
    // Reading replaces the state prepared in the constructor, so it is prepared again.
    PrepareForPlatform();
    return true;
}

void eStandardHeightmapMtl::CopyFrom(const cBase* source) {
    if (DynamicCast<eStandardHeightmapMtl>(source)) eHeightmapMtl::CopyFrom(source);
}
