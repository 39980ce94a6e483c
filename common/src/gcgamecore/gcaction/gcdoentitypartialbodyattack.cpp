/*
 * Starts an attack on one partial-body controller of the attacker. Execute checks the branch,
 * picks the controller by name and type, and leaves the start to Apply with a lookup in that
 * controller.
 */
#include "gcgamecore/gcaction/gcdoentitypartialbodyattack.h"

#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcpartialbodycontroller.h"
#include "gcgamecore/gcscript/gcvalue.h"

cCLASS_STARTUP(gcDoEntityPartialBodyAttack);

float gcDoEntityPartialBodyAttack::Execute() {
    const int32_t branch = gcValue::ToIndex(m_branch.GetFloat());
    // The valid branches are 0 to MAX_BRANCHES - 1; another one is reported before the attacker is
    // even resolved.
    if (branch < 0 || branch >= MAX_BRANCHES) {
        gcEntity::Report("EntityAttack chain [%i] out of range", branch);
        return 0.0f;
    }
    gcEntity* attacker = m_attacker.ResolveLocal(true);
    if (!attacker) return 0.0f;
    gcEnumerationEntryRef entry;
    m_controller.Resolve(entry);
    // The type argument limits the search to partial-body controllers, which is what makes the
    // static cast valid. Only the first match is used.
    auto* controller = static_cast<gcPartialBodyController*>(
        attacker->GetPartialController(entry, nullptr, gcPartialBodyController::Type(), true));
    if (!controller) return 0.0f;
    return Apply(*attacker, *controller, branch,
                 "EntityAttack attempted to start an invalid partial-body attack for entity [%s]",
                 [controller](const gcEnumerationEntryRef& name) { return controller->FindAttack(name); });
}
