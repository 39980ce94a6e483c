/*
 * Registers the shadow template's record on top of the dynamic geom template and names eShadow as
 * the type of its instances.
 */
#include "eengine/eshadowtemplate.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/ematerial.h"
#include "eengine/erendertarget.h"
#include "eengine/eshadow.h"

using T = eShadowTemplate;

cCLASS(eShadowTemplate, "Shadow Template", 87,
       cRecord<T, eDynamicGeomTemplate, T::VERSION, T::VERSION, cField<&T::bUseRenderTarget>,
               cField<&T::hRenderTarget>, cField<&T::hFillMaterial>, cField<&T::hRedrawMaterials>,
               cField<&T::fNear>, cField<&T::fFar>, cField<&T::fSizeScale>>);
cCLASS_FOREACH(eShadowTemplate);

// The far fade start isn't among this record's own fields, so its default is set here.
eShadowTemplate::eShadowTemplate(cBase* owner) : eDynamicGeomTemplate(owner) { m_fFarFadeStart = 20.0f; }

cType* eShadowTemplate::GetInstanceType() const { return eShadow::Type(); }
