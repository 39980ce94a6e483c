/*
 * Stores the settings of one piece of sub-geometry: its template, node, start delay, offset,
 * rotation and whether it is controllable. Saving, loading and copying are written by hand, so a
 * new field has to be added to Write, Read and CopyFrom, at the same place in the first two. A
 * change of layout also concerns VERSION, which Read checks before it touches a field.
 */
#include "gcgamecore/gcentity/gcentitygeomconfig.h"

#include <cstdio>

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cobject.h"
#include "ccore/crecord.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstrutil.h"
#include "eengine/eworld/egeomtemplate.h"

// The offset and rotation are plain float triples, which the record kit has no field form for.
cCLASS_TYPE(gcEntityGeomConfig, "Generic SubGeom", 160, cBase);

#if !defined(KG_FINAL)
void gcEntityGeomConfig::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cBase::Write(file);
    block << m_hTemplate << m_NodeName << m_tStartDelay;
    WriteArray(block, 3, m_aOffset);
    WriteArray(block, 3, m_aRotation);
    block << m_bControllable;
    block.End();
}

void gcEntityGeomConfig::GetName(char* out, int size) const {
    if (!out || size <= 0) return;
    const eGeomTemplate* geomTemplate = m_hTemplate.Get();
    // A missing template and a template with an empty name get different texts, so the two cases
    // can be told apart in a list.
    const char* name =
        !geomTemplate ? "<none>" : (geomTemplate->GetName()[0] ? geomTemplate->GetName() : "( Unnamed )");
    if (m_bControllable)
        std::snprintf(out, static_cast<size_t>(size), "%s [Controllable]", name);
    else
        cStrCopyN(out, name, size);
}
#endif

bool gcEntityGeomConfig::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    // On a version mismatch or a failed base read, no field of this class is changed. A failure
    // later in the block can leave some fields already overwritten.
    bool ok = block.IsVersion(VERSION) && cBase::Read(file, pool);
    if (ok) {
        block >> m_hTemplate >> m_NodeName >> m_tStartDelay;
        ReadArray(block, 3, m_aOffset);
        ReadArray(block, 3, m_aRotation);
        block >> m_bControllable;
        ok = !block.HasFailed();
    }
    if (!ok) cRecordReadFailed(block, Type(), VERSION);
    // The block is ended on the failure path too, after the failure has been reported.
    block.End();
    return ok;
}

bool gcEntityGeomConfig::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                                 uint32_t options) {
    const bool result = cBase::ForEach(mark, parent, visitor, userValue, options);
    // The template handle is the one reference this class adds to the visit; the base's result is
    // returned unchanged.
    cRecordVisit(mark, this, visitor, userValue, options).Reference(m_hTemplate);
    return result;
}

void gcEntityGeomConfig::CopyFrom(const cBase* source) {
    const gcEntityGeomConfig* from = DynamicCast<gcEntityGeomConfig>(source);
    // A source of another type, or the object itself, changes nothing.
    if (!from || from == this) return;
    m_hTemplate = from->m_hTemplate;
    m_NodeName = from->m_NodeName;
    m_tStartDelay = from->m_tStartDelay;
    for (int i = 0; i < 3; ++i) {
        m_aOffset[i] = from->m_aOffset[i];
        m_aRotation[i] = from->m_aRotation[i];
    }
    m_bControllable = from->m_bControllable;
}

const cType* gcEntityGeomConfig::GetControllerType() const { return nullptr; }
