/*
 * Saves and loads a model material with two stored switches, and sets its draw flags, layer and
 * bin from code. On a read, Record takes the switches, calls AfterFields and then reads the
 * platform block; PrepareForPlatform follows only if all of this succeeded.
 */
#include "eengine/erender/eshadowvolumemodelmtl.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "ccore/cwriteblock.h"

struct eShadowVolumeModelMtl::Record
    : cRecord<eShadowVolumeModelMtl, eModelMtl, eShadowVolumeModelMtl::VERSION,
              eShadowVolumeModelMtl::VERSION, cField<&eShadowVolumeModelMtl::m_bCullBackFaces>,
              cField<&eShadowVolumeModelMtl::m_bFirstLayer>, cOnRead<&eShadowVolumeModelMtl::AfterFields>,
              cOnRead<&eShadowVolumeModelMtl::ReadPlatformBlockV1>> {};
cCLASS_TYPE(eShadowVolumeModelMtl, "ShadowVolume Model Material", 531, eModelMtl);

eShadowVolumeModelMtl::eShadowVolumeModelMtl(cBase* owner) : eModelMtl(owner) {
    PrepareForPlatform();
    // Set after the preparation, which therefore leaves a new material drawable.
    m_nFlags = DRAW_FLAGS;
    m_nLayer = FIRST_LAYER;
}

#if !defined(KG_FINAL)
void eShadowVolumeModelMtl::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    eModelMtl::Write(file);
    block << m_bCullBackFaces << m_bFirstLayer;
    WriteEmptyPlatformBlock(file, PLATFORM_VERSION);
    block.End();
}
#endif

bool eShadowVolumeModelMtl::Read(cFile& file, cMemPool* pool) {
    if (!Record::Read(*this, file, pool)) return false;
    PrepareForPlatform();
    return true;
}

void eShadowVolumeModelMtl::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }

// Flags and layer are set again after the fields, replacing whatever the base read left. The layer
// depends on m_bFirstLayer, which must therefore be read first.
void eShadowVolumeModelMtl::AfterFields() {
    m_nFlags = DRAW_FLAGS;
    m_nLayer = m_bFirstLayer ? FIRST_LAYER : NEXT_LAYER;
    // The bit is added, so bins chosen by the base material stay set.
    m_nBinBits |= BIN_SHADOW_VOLUMES;
}
