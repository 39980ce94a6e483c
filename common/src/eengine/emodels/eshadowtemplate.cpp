/*
 * Registers the stored shadow settings, from the render target and materials to the near and far
 * distances, and names eShadow as the type to create. A new template sets its far fade start to 20
 * after the base constructor has run.
 */
#include "eengine/emodels/eshadowtemplate.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/emodels/eshadow.h"
#include "eengine/erender/ematerial.h"
#include "eengine/erender/erendertarget.h"

using eST = eShadowTemplate;

cCLASS(eShadowTemplate, "Shadow Template", 87,
       cRecord<eST, eDynamicGeomTemplate, eST::VERSION, eST::VERSION, cField<&eST::bUseRenderTarget>,
               cField<&eST::hRenderTarget>, cField<&eST::hFillMaterial>, cField<&eST::hRedrawMaterials>,
               cField<&eST::fNear>, cField<&eST::fFar>, cField<&eST::fSizeScale>>);
cCLASS_FOREACH(eShadowTemplate);

eShadowTemplate::eShadowTemplate(cBase* owner) : eDynamicGeomTemplate(owner) { m_fFarFadeStart = 20.0f; }

cType* eShadowTemplate::GetInstanceType() const { return eShadow::Type(); }
