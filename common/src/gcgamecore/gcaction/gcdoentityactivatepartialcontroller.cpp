/*
 * Switches the partial controllers of one entity on or off. Execute walks the controllers that
 * match the chosen name and gives each the same state, and it returns 1 even when none matched.
 */
#include "gcgamecore/gcaction/gcdoentityactivatepartialcontroller.h"

#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcpartialentitycontroller.h"

cCLASS_STARTUP(gcDoEntityActivatePartialController);

float gcDoEntityActivatePartialController::Execute() {
    gcEntity* entity = m_entity.ResolveLocal(true);
    if (!entity) return 0.0f;
    gcEnumerationEntryRef entry;
    m_controllerName.Resolve(entry);
    // A stored operation other than OP_ACTIVATE counts as deactivate.
    const bool active = m_nOperation == OP_ACTIVATE;
    // Passing the last controller back in asks for the match after it, so a null ends the walk.
    for (gcPartialEntityController* controller = entity->GetPartialController(entry, nullptr, nullptr, true);
         controller; controller = entity->GetPartialController(entry, controller, nullptr, true))
        controller->SetActive(active);
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoEntityActivatePartialController::Describe(cTextWriter& text) const {
    m_entity.Describe(text);
    text.Append(".?\?\?PartialController( ");
    m_controllerName.Describe(text);
    text.Append(" )");
}
#endif
