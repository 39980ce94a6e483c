#include "eengine/elensflare.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/crecord.h"

cCLASS_TYPE(eLensFlare, "Lens Flare", 411, cObject);

#if !defined(KG_FINAL)
void eLensFlare::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cObject::Write(file);
    block.WriteU32(0);   // sprites
    block.WriteInt(-1);  // collision mask: every category
    block.End();
}
#endif

bool eLensFlare::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    const bool ok = block.IsVersion(VERSION) && cObject::Read(file, pool);
    if (!ok) cRecordReadFailed(block, Type(), VERSION);
    // TODO(effects): the sprites and the collision mask.
    block.End();
    return ok;
}

void eLensFlare::CopyFrom(const cBase* source) {
    if (const eLensFlare* from = DynamicCast<eLensFlare>(source)) cObject::CopyFrom(from);
}

// TODO(effects): project the source, cast the occlusion ray and draw the sprites.
void eLensFlare::Draw(eWorld*, eCamera*, eCamera*, const mVector3& source, const mVector3& direction) {
    ++m_nDrawCount;
    m_lastSource = source;
    m_lastDirection = direction;
}
