/*
 * Walks, saves, loads and copies the layers of a two-texture material. WriteLayers and ReadLayers
 * handle the same fields in the same order, so a change to one needs the matching change in the
 * other.
 */
#include "eengine/erender/eviewtexturemodelmtl.h"

#include "ccore/creadblock.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "eengine/erender/etexture.h"

bool eViewTextureModelMtl::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                                   uint32_t options) {
    const bool result = eGeomMtl::ForEach(mark, parent, visitor, userValue, options);
    const cRecordVisit visit(mark, this, visitor, userValue, options);
    // The visit to the generator doesn't affect the return value, which is the base class's alone.
    visit.Child(&m_texCoordGen);
    return result;
}

#if !defined(KG_FINAL)
void eViewTextureModelMtl::WriteLayers(cWriteBlock& block, cFile& file) const {
    block << m_hTextures[0];
    block << m_hTextures[1];
    m_texCoordGen.Write(file);
    block.WriteU32(m_nTexCoordMode);
    block.WriteU32(m_nCombineMode);
}
#endif

void eViewTextureModelMtl::ReadLayers(cReadBlock& block, cFile& file, cMemPool* pool) {
    block >> m_hTextures[0];
    block >> m_hTextures[1];
    // The generator reads from the file itself, so its failure has to be passed on to the block by
    // hand.
    if (!m_texCoordGen.Read(file, pool)) block.FailBlock();
    m_nTexCoordMode = block.ReadU32();
    m_nCombineMode = block.ReadU32();
}

void eViewTextureModelMtl::CopyLayers(const eViewTextureModelMtl& from) {
    eModelMtl::CopyFrom(&from);
    m_nTexCoordMode = from.m_nTexCoordMode;
    m_nCombineMode = from.m_nCombineMode;
    m_texCoordGen.CopyFrom(&from.m_texCoordGen);
    m_layerColor = from.m_layerColor;
}
