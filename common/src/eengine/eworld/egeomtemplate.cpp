/*
 * Gives the geom template classes their runtime types and makes one slot hold a geom built from a
 * given template. The template pointer kept in the geom decides whether it can stay or must be
 * deleted and replaced. Either way, the geom that ends up in the slot is initialised.
 */
#include "eengine/eworld/egeomtemplate.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/crecord.h"
#include "ccore/ctype.h"
#include "eengine/eworld/egeom.h"

cCLASS_NOCOPY(eGeomTemplate, "Geom Template", 32,
              cRecord<eGeomTemplate, cObject, eGeomTemplate::VERSION, eGeomTemplate::VERSION>);
cCLASS_NOCOPY(eStaticGeomTemplate, "Static Geom Template", 33,
              cRecord<eStaticGeomTemplate, eGeomTemplate, eGeomTemplate::VERSION, eGeomTemplate::VERSION>);
cCLASS(eDynamicGeomTemplate, "Dynamic Geom Template", 34,
       cRecord<
           eDynamicGeomTemplate, eGeomTemplate, eDynamicGeomTemplate::VERSION, eDynamicGeomTemplate::OLDEST,
           cField<&eDynamicGeomTemplate::m_fFarFadeStart, 2>,
           cField<&eDynamicGeomTemplate::m_fNearFadeEnd, 3>, cField<&eDynamicGeomTemplate::m_bCameraYCull, 3>,
           cField<&eDynamicGeomTemplate::m_nFadeAxes, 4>, cField<&eDynamicGeomTemplate::m_fFadeRange, 5>>);
cCLASS_STARTUP(eGeomTemplateGroup);

namespace {

void DeleteInstance(eGeom** slot) {
    delete *slot;
    *slot = nullptr;
}

// A new geom of the template's instance class; null when the class is no geom or cannot be made.
eGeom* NewInstance(cMemPool* pool, cBase* owner, const eGeomTemplate* geomTemplate) {
    const cType* type = geomTemplate->GetInstanceType();
    const bool isGeom = type && type->IsDerivedFrom(eGeom::Type());
    cASSERTEXPR(isGeom, "pType->IsDerivedFrom( eGeom::Type( ) )", nullptr);
    if (!isGeom || !type->CanCreate()) return nullptr;
    cBase* object = type->New(pool, owner);
    eGeom* geom = DynamicCast<eGeom>(object);
    // Nothing else holds the object at this point, so a failed cast has to free it.
    if (!geom) delete object;
    return geom;
}

}  // namespace

void eGeomTemplate::CreateInstance(cMemPool* pool, cBase* owner, eGeomTemplate* geomTemplate, eGeom** slot) {
    if (!geomTemplate) {
        if (*slot) DeleteInstance(slot);
        return;
    }
    // The templates are compared, not the classes: two templates with the same instance class
    // still force a rebuild.
    if (!*slot || (*slot)->m_pTemplate != geomTemplate) {
        if (*slot) DeleteInstance(slot);
        *slot = NewInstance(pool, owner, geomTemplate);
        // Without this the next call with the same template would delete the geom and build it
        // again.
        if (*slot) (*slot)->m_pTemplate = geomTemplate;
    }
    if (*slot) (*slot)->Initialize(pool, true);
}
