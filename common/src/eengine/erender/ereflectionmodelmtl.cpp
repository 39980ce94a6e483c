/*
 * Implements the reflection variant of the view-texture model material. Write and Read store the
 * base record, the layers, the layer colour and an empty platform block, in that order. The layer
 * work is shared with the base class, and PrepareForPlatform passes it this variant's arguments.
 */
#include "eengine/erender/ereflectionmodelmtl.h"

#include "ccore/cclass.h"
#include "ccore/creadblock.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"

cCLASS_TYPE(eReflectionModelMtl, "Reflection Model Material", 287, eModelMtl);

eReflectionModelMtl::eReflectionModelMtl(cBase* owner) : eViewTextureModelMtl(owner) { PrepareForPlatform(); }

#if !defined(KG_FINAL)
void eReflectionModelMtl::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    eModelMtl::Write(file);
    WriteLayers(block, file);
    block << m_layerColor;
    WriteEmptyPlatformBlock(file, PLATFORM_VERSION);
    block.End();
}
#endif

bool eReflectionModelMtl::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(VERSION) && eModelMtl::Read(file, pool);
    if (ok) {
        ReadLayers(block, file, pool);
        block >> m_layerColor;
        // The result is ignored, so an unreadable platform block alone does not fail the read.
        ReadEmptyPlatformBlock(block, PLATFORM_VERSION);
        ok = !block.HasFailed();
    }
    if (!ok) block.ReadFailed(Type());
    block.End();
    if (!ok) return false;
    PrepareForPlatform();
    return true;
}

void eReflectionModelMtl::CopyFrom(const cBase* source) {
    const eReflectionModelMtl* from = DynamicCast<eReflectionModelMtl>(source);
    if (!from || from == this) return;
    CopyLayers(*from);
}

// Passes null because this class holds no Xbox settings; the constructor and Read both come
// through here.
void eReflectionModelMtl::PrepareForPlatform() { PrepareLayers(false, nullptr); }
