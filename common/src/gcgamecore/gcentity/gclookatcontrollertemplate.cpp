/*
 * Registers the look-at template, whose m_nLookAtIndex picks one look-at of the model template,
 * checks that index and lists the names to choose from.
 */
#include "gcgamecore/gcentity/gclookatcontrollertemplate.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/emodels/edynamicmodellookattemplate.h"
#include "eengine/emodels/edynamicmodeltemplate.h"
#include "gcgamecore/gcentity/gclookatcontroller.h"

cCLASS(gcLookAtControllerTemplate, "LookAt Controller Template", 269,
       cRecord<gcLookAtControllerTemplate, gcPartialEntityControllerTemplate,
               gcLookAtControllerTemplate::VERSION, 1, cField<&gcLookAtControllerTemplate::m_nLookAtIndex>>);

bool gcLookAtControllerTemplate::IsLookAtIndexValid() const {
    const eDynamicModelTemplate* model = GetModelTemplate();
    // An index within range is still invalid if the model has no definition in that place.
    return model && m_nLookAtIndex >= 0 && m_nLookAtIndex < model->GetNumLookAts() &&
           model->GetLookAt(m_nLookAtIndex) != nullptr;
}

#if !defined(KG_FINAL)
// Returns the full number of look-ats, not the number written: with five look-ats and a count of
// 3, at most three names are filled and 5 is returned. Null buffers are skipped, so it can be
// called just for the total.
int gcLookAtControllerTemplate::GetLookAtNames(char* const* names, int count, int size) const {
    const eDynamicModelTemplate* model = GetModelTemplate();
    if (!model) return 0;
    const int total = model->GetNumLookAts();
    for (int i = 0; i < total && i < count; ++i) {
        if (!names || !names[i] || size <= 0) continue;
        names[i][0] = '\0';
        if (const eDynamicModelLookAtTemplate* definition = model->GetLookAt(i))
            definition->GetName(names[i], size);
    }
    return total;
}
#endif
