/*
 * Registers the light template with its redraw materials and radius as stored fields, sets the
 * default distance at which far fading starts, and names eDynamicLight as the type of its
 * instances.
 */
#include "eengine/emodels/edynamiclighttemplate.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/emodels/edynamiclight.h"
#include "eengine/erender/ematerial.h"

using eDLT = eDynamicLightTemplate;

cCLASS(eDynamicLightTemplate, "Dynamic Light Template", 91,
       cRecord<eDLT, eDynamicGeomTemplate, eDLT::VERSION, eDLT::VERSION, cField<&eDLT::hRedrawMaterials>,
               cField<&eDLT::fRadius>>);
cCLASS_FOREACH(eDynamicLightTemplate);

eDynamicLightTemplate::eDynamicLightTemplate(cBase* owner) : eDynamicGeomTemplate(owner) {
    m_fFarFadeStart = 50.0f;
}

cType* eDynamicLightTemplate::GetInstanceType() const { return eDynamicLight::Type(); }
