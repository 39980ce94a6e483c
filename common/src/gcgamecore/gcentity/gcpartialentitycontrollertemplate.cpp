/*
 * Gives a partial controller template its name and state machine, and finds the model it applies
 * to through its owner. Derived templates use GetModelTemplate to check their data against that
 * model.
 */
#include "gcgamecore/gcentity/gcpartialentitycontrollertemplate.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/crecord.h"
#include "eengine/emodels/edynamicmodeltemplate.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcstatemachine.h"

cCLASS(gcPartialEntityControllerTemplate, "Partial Entity Controller Template", 260,
       cRecord<gcPartialEntityControllerTemplate, cBase, gcPartialEntityControllerTemplate::VERSION, 2,
               cField<&gcPartialEntityControllerTemplate::m_Name>,
               cField<&gcPartialEntityControllerTemplate::m_hStateMachine>>);
cCLASS_FOREACH(gcPartialEntityControllerTemplate);

#if !defined(KG_FINAL)
void gcPartialEntityControllerTemplate::GetName(char* out, int size) const { DescribeName(out, size); }
#endif

const char* gcPartialEntityControllerTemplate::DescribeName(char* out, int size) const {
    // The buffer is the caller's; the returned pointer may refer to it, so it should not outlive
    // it.
    return m_Name.Describe(out, size, false);
}

// Goes from the owning entity template to its geometry template. The result is null when the owner
// is no entity template or its geometry is no dynamic model, so callers must check it.
eDynamicModelTemplate* gcPartialEntityControllerTemplate::GetModelTemplate() const {
    const gcEntityTemplate* entityTemplate = DynamicCast<gcEntityTemplate>(GetOwner());
    return entityTemplate ? DynamicCast<eDynamicModelTemplate>(entityTemplate->m_hGeomTemplate.Get())
                          : nullptr;
}
