#include "eengine/egeommtl.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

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

eGeomMtlSet::eGeomMtlSet(cBase* owner) : eMaterialSet(owner) {}
