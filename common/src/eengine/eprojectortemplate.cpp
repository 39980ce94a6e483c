/*
 * Registers the template from which eProjector objects are made, with its projection settings and
 * redraw materials as record fields. The constructor also sets a far fade start, which isn't among
 * the fields listed here.
 */
#include "eengine/eprojectortemplate.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/ematerial.h"
#include "eengine/eprojector.h"

using T = eProjectorTemplate;

cCLASS(eProjectorTemplate, "Projector Template", 89,
       cRecord<T, eDynamicGeomTemplate, T::VERSION, T::VERSION, cField<&T::hRedrawMaterials>,
               cField<&T::bOrthographic>, cField<&T::fFieldOfView>, cField<&T::vOrthoSize>, cField<&T::fNear>,
               cField<&T::fFar>>);
cCLASS_FOREACH(eProjectorTemplate);

eProjectorTemplate::eProjectorTemplate(cBase* owner) : eDynamicGeomTemplate(owner) {
    m_fFarFadeStart = 20.0f;
}

cType* eProjectorTemplate::GetInstanceType() const { return eProjector::Type(); }
