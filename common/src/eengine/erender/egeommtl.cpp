/*
 * Registers the base of the drawable materials and its set class, and looks up the material that
 * replaces another under a given override index.
 */
#include "eengine/erender/egeommtl.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

// Double-sidedness is read from version 7 on; a version 6 record runs SingleSided instead, so the
// member is set either way.
cCLASS(eGeomMtl, "Geom Material", 18,
       cRecord<eGeomMtl, eMaterial, eGeomMtl::VERSION, eGeomMtl::OLDEST, cField<&eGeomMtl::m_nLayer>,
               cField<&eGeomMtl::m_nFlags>, cField<&eGeomMtl::m_nBinBits>,
               cField<&eGeomMtl::m_nDoubleSided, 7>, cOnRead<&eGeomMtl::SingleSided, 6, 6>,
               cField<&eGeomMtl::m_hOverrides>, cField<&eGeomMtl::m_hMultipass>>);
cCLASS_FOREACH(eGeomMtl);

cCLASS(eGeomMtlSet, "Geom Material Set", 36,
       cRecord<eGeomMtlSet, eMaterialSet, eGeomMtlSet::VERSION, eGeomMtlSet::VERSION>);

eGeomMtl::eGeomMtl(cBase* owner) : eMaterial(owner) {}

// Version 6 knew no double-sided materials.
void eGeomMtl::SingleSided() { m_nDoubleSided = 0; }

eGeomMtl* eGeomMtl::GetOverride(int index, const cType* type) const {
    if (index < 0 || index >= m_hOverrides.GetSize()) return nullptr;
    eMaterial* material = m_hOverrides[index].Get();
    // An empty slot or a material of another type counts as no override. The second IsA makes the
    // static_cast valid whatever type the caller passes.
    if (!material || !material->IsA(type) || !material->IsA(eGeomMtl::Type())) return nullptr;
    return static_cast<eGeomMtl*>(material);
}

eGeomMtlSet::eGeomMtlSet(cBase* owner) : eMaterialSet(owner) {}
