/*
 * A shadow volume material for extruded models that adds no record fields of its own. It is
 * prepared for the platform on construction and again after each successful read.
 */
#include "eengine/erender/eextrudedshadowvolumemodelmtl.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "ccore/cwriteblock.h"

struct eExtrudedShadowVolumeModelMtl::Record
    : cRecord<eExtrudedShadowVolumeModelMtl, eShadowVolumeModelMtl, eExtrudedShadowVolumeModelMtl::VERSION,
              eExtrudedShadowVolumeModelMtl::VERSION> {};
cCLASS_TYPE(eExtrudedShadowVolumeModelMtl, "Extruded ShadowVolume Model Material", 92, eShadowVolumeModelMtl);

eExtrudedShadowVolumeModelMtl::eExtrudedShadowVolumeModelMtl(cBase* owner) : eShadowVolumeModelMtl(owner) {
    PrepareForPlatform();
    // A plain assignment, not an OR: it drops whatever flags the base constructor or the platform
    // setup left, so it has to come last.
    m_nFlags = DRAW_FLAGS;
}

#if !defined(KG_FINAL)
void eExtrudedShadowVolumeModelMtl::Write(cFile& file) const { Record::Write(*this, file); }
#endif

bool eExtrudedShadowVolumeModelMtl::Read(cFile& file, cMemPool* pool) {
    if (!Record::Read(*this, file, pool)) return false;
    PrepareForPlatform();
    return true;
}

void eExtrudedShadowVolumeModelMtl::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }
