/*
 * Implements a model material with two textures and an empty platform block. Write and Read must
 * keep the same order: base record, texture 0, texture 1, platform block.
 */
#include "eengine/erender/eprojectedmodelmtl.h"

#include "ccore/cclass.h"
#include "ccore/creadblock.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "eengine/erender/etexture.h"

cCLASS_TYPE(eProjectedModelMtl, "Projected Model Material", 94, eModelMtl);

eProjectedModelMtl::eProjectedModelMtl(cBase* owner) : eModelMtl(owner) { PrepareForPlatform(); }

#if !defined(KG_FINAL)
void eProjectedModelMtl::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    eModelMtl::Write(file);
    block << m_hTextures[0];
    block << m_hTextures[1];
    WriteEmptyPlatformBlock(file, PLATFORM_VERSION);
    block.End();
}
#endif

bool eProjectedModelMtl::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(VERSION) && eModelMtl::Read(file, pool);
    if (ok) {
        block >> m_hTextures[0];
        block >> m_hTextures[1];
        // The result is ignored: a platform block that cannot be read does not by itself make the
        // material fail.
        ReadEmptyPlatformBlock(block, PLATFORM_VERSION);
        ok = !block.HasFailed();
    }
    if (!ok) block.ReadFailed(Type());
    block.End();
    if (!ok) return false;
    PrepareForPlatform();
    return true;
}

void eProjectedModelMtl::CopyFrom(const cBase* source) {
    // The class has no further fields to copy here; the cast just refuses sources of other
    // classes, and copying onto itself does nothing.
    if (!DynamicCast<eProjectedModelMtl>(source) || source == this) return;
    eModelMtl::CopyFrom(source);
}
