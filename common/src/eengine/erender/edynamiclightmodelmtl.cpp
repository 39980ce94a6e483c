/*
 * A model material for dynamic light, blended and without depth writes. Its file block holds the
 * base material and then a platform block, which Write leaves empty and the record reads through
 * ReadPlatformBlockV1.
 */
#include "eengine/erender/edynamiclightmodelmtl.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "ccore/cwriteblock.h"

struct eDynamicLightModelMtl::Record
    : cRecord<eDynamicLightModelMtl, eModelMtl, eDynamicLightModelMtl::VERSION,
              eDynamicLightModelMtl::VERSION, cOnRead<&eDynamicLightModelMtl::ReadPlatformBlockV1>> {};
cCLASS_TYPE(eDynamicLightModelMtl, "DynamicLight Model Material", 96, eModelMtl);

eDynamicLightModelMtl::eDynamicLightModelMtl(cBase* owner) : eModelMtl(owner) {
    m_nBlendMode = 2;
    m_nFlags |= GMF_NODEPTHWRITE;
    PrepareForPlatform();
}

#if !defined(KG_FINAL)
void eDynamicLightModelMtl::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    eModelMtl::Write(file);
    // Written even though it is empty, because the record reads a platform block after the base.
    WriteEmptyPlatformBlock(file, PLATFORM_VERSION);
    block.End();
}
#endif

bool eDynamicLightModelMtl::Read(cFile& file, cMemPool* pool) {
    // On failure the platform setup is skipped and the caller gets false.
    if (!Record::Read(*this, file, pool)) return false;
    PrepareForPlatform();
    return true;
}

void eDynamicLightModelMtl::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }
