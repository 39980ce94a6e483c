/*
 * Tells whether an entity's controller template has an animation set for a chosen enumeration, or
 * an animation for one entry of it. The lookup goes from entity to controller to template to set,
 * and a gap at any step gives 0.
 */
#include "gcgamecore/gcvalue/gcvalentityhasanimation.h"

#include "gcgamecore/gcentity/gcentityanimationconfigset.h"
#include "gcgamecore/gcentity/gcentitycontroller.h"
#include "gcgamecore/gcentity/gcentitycontrollertemplate.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcvalue/gcvalentityhelper.h"

cCLASS_STARTUP(gcValEntityHasAnimation);

float gcValEntityHasAnimation::Execute() {
    const gcEntity* entity = gcValEntityHelper::Resolve(m_Entity);
    const gcEntityController* controller = entity ? entity->GetPrimaryController() : nullptr;
    const gcEntityControllerTemplate* controllerTemplate = controller ? controller->GetTemplate() : nullptr;
    if (!controllerTemplate) return 0.0f;
    gcEnumerationEntryRef entry;
    m_Entry.Resolve(entry);
    const auto& sets = controllerTemplate->GetAnimationConfigSets();
    // Sets are found by the enumeration that owns the entry; a negative result means the template
    // has none for it.
    const int found = controllerTemplate->FindAnimationConfigSet(entry.GetOwner());
    const gcEntityAnimationConfigSet* set = found < 0 ? nullptr : sets.GetAt(found);
    if (!set) return 0.0f;
    // An entry naming only the enumeration asks for the set itself.
    if (entry.GetItemPair().GetValue() == 0) return 1.0f;
    const int index = entry.GetIndex();
    // The index is tested first so that a negative one never reaches GetAt; an empty position in
    // the set counts as no animation.
    return index >= 0 && set->GetAt(index) ? 1.0f : 0.0f;
}

#if !defined(KG_FINAL)
void gcValEntityHasAnimation::Describe(cTextWriter& text) const {
    m_Entity.Describe(text);
    text.Append(".HasAnimation[");
    m_Entry.Describe(text);
    text.Append("]");
}
#endif
