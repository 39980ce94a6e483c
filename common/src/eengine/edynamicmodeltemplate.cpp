/*
 * Registers the dynamic model template and passes its reading, writing, visiting and copying on to
 * eDynamicGeomTemplate. On top of that it gives access to the mesh and skins it refers to and
 * names eDynamicModel as the type of its instances.
 */
#include "eengine/edynamicmodeltemplate.h"

#include "ccore/cclass.h"
#include "eengine/edynamicmesh.h"
#include "eengine/edynamicmodel.h"
#include "eengine/eskin.h"

cCLASS_TYPE(eDynamicModelTemplate, "Dynamic Model Template", 44, eDynamicGeomTemplate);

eDynamicModelTemplate::eDynamicModelTemplate(cBase* owner)
    : eDynamicGeomTemplate(owner), m_lookAts(this), m_controllers(this) {}

// The template owns this controller. eDynamicModel deletes its own m_pStateController as well, so
// the two must never point at the same object, or it would be deleted twice.
eDynamicModelTemplate::~eDynamicModelTemplate() { delete m_pStateController; }

#if !defined(KG_FINAL)
void eDynamicModelTemplate::Write(cFile& file) const { eDynamicGeomTemplate::Write(file); }
#endif

bool eDynamicModelTemplate::Read(cFile& file, cMemPool* pool) {
    return eDynamicGeomTemplate::Read(file, pool);
}

void eDynamicModelTemplate::Initialize(cMemPool* pool, bool callBase) {
    // With callBase false this does nothing at all.
    if (callBase) eDynamicGeomTemplate::Initialize(pool, true);
}

bool eDynamicModelTemplate::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                                    uint32_t options) {
    return eDynamicGeomTemplate::ForEach(mark, parent, visitor, userValue, options);
}

void eDynamicModelTemplate::CopyFrom(const cBase* source) { eDynamicGeomTemplate::CopyFrom(source); }

cType* eDynamicModelTemplate::GetInstanceType() const { return eDynamicModel::Type(); }

eDynamicMesh* eDynamicModelTemplate::GetMesh() const { return m_hMesh.Get(); }

eSkin* eDynamicModelTemplate::GetSkin(int i) const {
    // Any index is accepted: with three skins, 0 to 2 reach the array, while -1 and 3 give null.
    return i >= 0 && i < m_skins.GetSize() ? m_skins[i].Get() : nullptr;
}

bool eDynamicModelTemplate::ReadBody(cReadBlock&, uint32_t, cMemPool*) { return true; }

void eDynamicModelTemplate::NameLookAts(const eDynamicMesh&) {}

void eDynamicModelTemplate::FindOverrideNodes(const eDynamicMesh&) {}
