/*
 * Registers the fluid template with its five stored fields, the box's three sizes plus density and
 * drag, sets the default distance at which far fading starts, and names eDynamicFluid as the type
 * of its instances.
 */
#include "eengine/emodels/edynamicfluidtemplate.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/emodels/edynamicfluid.h"

cCLASS(eDynamicFluidTemplate, "Dynamic Fluid Template", 600,
       cRecord<eDynamicFluidTemplate, eDynamicGeomTemplate, eDynamicFluidTemplate::VERSION,
               eDynamicFluidTemplate::VERSION, cField<&eDynamicFluidTemplate::m_fWidth>,
               cField<&eDynamicFluidTemplate::m_fLength>, cField<&eDynamicFluidTemplate::m_fHeight>,
               cField<&eDynamicFluidTemplate::m_fDensity>, cField<&eDynamicFluidTemplate::m_fDrag>>);

eDynamicFluidTemplate::eDynamicFluidTemplate(cBase* owner) : eDynamicGeomTemplate(owner) {
    m_fFarFadeStart = 50.0f;
}

cType* eDynamicFluidTemplate::GetInstanceType() const { return eDynamicFluid::Type(); }
