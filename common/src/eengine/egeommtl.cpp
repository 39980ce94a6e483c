/*
 * Registers the geom material and its set, looks up override materials by index and type, and
 * handles a platform block without content. The record fills in values that older data lacks, and
 * the block's reader and writer must agree on its layout.
 */
#include "eengine/egeommtl.h"

#include "ccore/cclass.h"
#include "ccore/creadblock.h"
#include "ccore/crecord.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "eengine/eplatformblock.h"

// The double-sided field is read from version 7 on; version 6 data goes through SingleSided
// instead.
cCLASS(eGeomMtl, "Geom Material", 18,
       cRecord<eGeomMtl, eMaterial, eGeomMtl::VERSION, eGeomMtl::OLDEST, cField<&eGeomMtl::m_nLayer>,
               cField<&eGeomMtl::m_nFlags>, cField<&eGeomMtl::m_nBinBits>,
               cField<&eGeomMtl::m_nDoubleSided, 7>, cOnRead<&eGeomMtl::SingleSided, 6, 6>,
               cField<&eGeomMtl::m_hOverrides>, cField<&eGeomMtl::m_hMultipass>>);
cCLASS_FOREACH(eGeomMtl);

cCLASS(eGeomMtlSet, "Geom Material Set", 36,
       cRecord<eGeomMtlSet, eMaterialSet, eGeomMtlSet::VERSION, eGeomMtlSet::VERSION>);

eGeomMtl::eGeomMtl(cBase* owner) : eMaterial(owner) {}

// Version 6 knew no double-sided materials.
void eGeomMtl::SingleSided() { m_nDoubleSided = 0; }

eGeomMtl* eGeomMtl::GetOverride(int index, const cType* type) const {
    if (index < 0 || index >= m_hOverrides.GetSize()) return nullptr;
    eMaterial* material = m_hOverrides[index].Get();
    // The second IsA check makes the cast below valid, since the requested type may be one that is
    // not an eGeomMtl, such as eMaterial.
    if (!material || !material->IsA(type) || !material->IsA(eGeomMtl::Type())) return nullptr;
    return static_cast<eGeomMtl*>(material);
}

eGeomMtlSet::eGeomMtlSet(cBase* owner) : eMaterialSet(owner) {}

// The fit check comes before the block is opened. Unreadable content is not skipped, but End still
// closes the block, and the result tells the caller which case it was.
bool eGeomMtl::ReadEmptyPlatformBlock(cReadBlock& block, uint32_t current) {
    const char* typeName = GetType()->GetTypeName();
    if (block.HasFailed() || !ePlatformBlockFits(block.GetFile(), typeName, current)) return false;
    cReadBlock platform(block.GetFile(), current, true);
    const bool readable = ePlatformBlockReadable(platform, typeName, 1, current);
    if (readable) platform.Skip();
    platform.End();
    return readable;
}

#if !defined(KG_FINAL)
void eGeomMtl::WriteEmptyPlatformBlock(cFile& file, uint32_t version) {
    cWriteBlock platform(file, version);
    platform.End();
}
#endif
