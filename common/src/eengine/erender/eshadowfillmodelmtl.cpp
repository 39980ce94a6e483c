/*
 * Saves and loads a model material that adds no fields of its own: its record is the base
 * material's data followed by an empty platform block. PrepareForPlatform runs at construction and
 * again after each successful read.
 */
#include "eengine/erender/eshadowfillmodelmtl.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "ccore/cwriteblock.h"

struct eShadowFillModelMtl::Record
    : cRecord<eShadowFillModelMtl, eModelMtl, eShadowFillModelMtl::VERSION, eShadowFillModelMtl::VERSION,
              cOnRead<&eShadowFillModelMtl::ReadPlatformBlockV1>> {};
cCLASS_TYPE(eShadowFillModelMtl, "ShadowFill Model Material", 298, eModelMtl);

eShadowFillModelMtl::eShadowFillModelMtl(cBase* owner) : eModelMtl(owner) { PrepareForPlatform(); }

#if !defined(KG_FINAL)
void eShadowFillModelMtl::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    eModelMtl::Write(file);
    WriteEmptyPlatformBlock(file, PLATFORM_VERSION);
    block.End();
}
#endif

bool eShadowFillModelMtl::Read(cFile& file, cMemPool* pool) {
    if (!Record::Read(*this, file, pool)) return false;
    // The base read may have replaced what the constructor prepared, so the preparation is
    // repeated.
    PrepareForPlatform();
    return true;
}

void eShadowFillModelMtl::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }
