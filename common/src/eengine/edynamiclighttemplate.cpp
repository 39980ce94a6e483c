/*
 * Registers the dynamic light template with a record of its redraw materials and radius, starts
 * new templates with a far fade of 50, and names eDynamicLight as the type of their instances.
 */
#include "eengine/edynamiclighttemplate.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/edynamiclight.h"
#include "eengine/ematerial.h"

using T = eDynamicLightTemplate;

cCLASS(eDynamicLightTemplate, "Dynamic Light Template", 91,
       cRecord<T, eDynamicGeomTemplate, T::VERSION, T::VERSION, cField<&T::hRedrawMaterials>,
               cField<&T::fRadius>>);
cCLASS_FOREACH(eDynamicLightTemplate);

eDynamicLightTemplate::eDynamicLightTemplate(cBase* owner) : eDynamicGeomTemplate(owner) {
    m_fFarFadeStart = 50.0f;
}

cType* eDynamicLightTemplate::GetInstanceType() const { return eDynamicLight::Type(); }
