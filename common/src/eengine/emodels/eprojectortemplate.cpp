/*
 * Registers the projector settings that are stored with a template and names eProjector as the
 * type to create from it. The record gives VERSION as both current and oldest version, so it lists
 * no older layout.
 */
#include "eengine/emodels/eprojectortemplate.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/emodels/eprojector.h"
#include "eengine/erender/ematerial.h"

using ePT = eProjectorTemplate;

cCLASS(eProjectorTemplate, "Projector Template", 89,
       cRecord<ePT, eDynamicGeomTemplate, ePT::VERSION, ePT::VERSION, cField<&ePT::hRedrawMaterials>,
               cField<&ePT::bOrthographic>, cField<&ePT::fFieldOfView>, cField<&ePT::vOrthoSize>,
               cField<&ePT::fNear>, cField<&ePT::fFar>>);
cCLASS_FOREACH(eProjectorTemplate);

eProjectorTemplate::eProjectorTemplate(cBase* owner) : eDynamicGeomTemplate(owner) {
    m_fFarFadeStart = 20.0f;
}

cType* eProjectorTemplate::GetInstanceType() const { return eProjector::Type(); }
