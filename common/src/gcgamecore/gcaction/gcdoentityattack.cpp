/*
 * Starts an attack that is looked up in the template of the attacker's primary controller. Execute
 * gathers the branch, the controller and the lookup, and Apply's result is the action's result.
 */
#include "gcgamecore/gcaction/gcdoentityattack.h"

#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitycontroller.h"
#include "gcgamecore/gcentity/gcentitycontrollertemplate.h"
#include "gcgamecore/gcscript/gcvalue.h"

cCLASS_STARTUP(gcDoEntityAttack);

float gcDoEntityAttack::Execute() {
    // The branch value is evaluated before the attacker is resolved, so it runs even when the
    // action then returns 0.
    const int32_t branch = gcValue::ToIndex(m_branch.GetFloat());
    gcEntity* attacker = m_attacker.ResolveLocal(true);
    gcEntityController* controller = attacker ? attacker->GetPrimaryController() : nullptr;
    if (!controller) return 0.0f;
    const gcEntityControllerTemplate* controllerTemplate = controller->GetTemplate();
    // Without a template the lookup yields null, so Apply sees it as an attack that was not found.
    return Apply(*attacker, *controller, branch,
                 "EntityAttack attempted to start an invalid attack for entity [%s]",
                 [controllerTemplate](const gcEnumerationEntryRef& entry) {
                     return controllerTemplate ? controllerTemplate->FindAttack(entry) : nullptr;
                 });
}
