/*
 * Saves, loads and copies a trail material with one texture, a texture coordinate mode and a
 * generator that it owns. Read and Write must keep the same order of values, ending with the
 * platform block. Platform data is built at construction and rebuilt after a successful read.
 */
#include "eengine/erender/estandardgeomtrailmtl.h"

#include "ccore/cclass.h"
#include "ccore/creadblock.h"
#include "ccore/crecordmember.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "eengine/erender/emodelmtl.h"
#include "eengine/erender/etexcoordgen.h"
#include "eengine/erender/etexture.h"

cCLASS_TYPE(eStandardGeomTrailMtl, "Standard Geom Trail Material", 55, eGeomTrailMtl);

eStandardGeomTrailMtl::eStandardGeomTrailMtl(cBase* owner) : eGeomTrailMtl(owner) { BuildPlatformData(); }

eStandardGeomTrailMtl::~eStandardGeomTrailMtl() { delete m_pTexCoordGen; }

#if !defined(KG_FINAL)
void eStandardGeomTrailMtl::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    eGeomTrailMtl::Write(file);
    block << m_hTextures[0];
    block.WriteU32(static_cast<uint32_t>(m_nTexCoordMode));
    block.WriteObjectRef(m_pTexCoordGen);
    WriteEmptyPlatformBlock(file, 1);
    block.End();
}
#endif

bool eStandardGeomTrailMtl::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    // A wrong version stops here, before the base material reads anything from the block.
    bool ok = block.IsVersion(VERSION) && eGeomTrailMtl::Read(file, pool);
    if (ok) {
        block >> m_hTextures[0];
        m_nTexCoordMode = static_cast<int32_t>(block.ReadU32());
        eReadOwnedObject(block, pool, this, m_pTexCoordGen);
        ReadEmptyPlatformBlock(block, 1);
        // The reads above are not checked one by one; the block keeps its failed state, so one
        // test at the end covers them.
        ok = !block.HasFailed();
    }
    // The failure is reported while the block is still open; End then closes it on both paths.
    if (!ok) block.ReadFailed(Type());
    block.End();
    if (ok) BuildPlatformData();
    return ok;
}

void eStandardGeomTrailMtl::CopyFrom(const cBase* source) {
    const eStandardGeomTrailMtl* from = DynamicCast<eStandardGeomTrailMtl>(source);
    if (!from || from == this) return;
    eGeomTrailMtl::CopyFrom(source);
    m_nTexCoordMode = from->m_nTexCoordMode;
    // The destructor deletes the generator, so two materials must not hold the same pointer. The
    // copy therefore goes through cRecordMember with this object as owner, not through a plain
    // assignment.
    cRecordMember<eTexCoordGen*>::Copy(m_pTexCoordGen, from->m_pTexCoordGen, *this);
}

bool eStandardGeomTrailMtl::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                                    uint32_t options) {
    const bool result = eGeomTrailMtl::ForEach(mark, parent, visitor, userValue, options);
    const cRecordVisit visit(mark, this, visitor, userValue, options);
    visit.Child(m_pTexCoordGen);
    return result;
}
