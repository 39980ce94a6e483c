/*
 * Points the look-at controllers of an entity at a node of another entity, at a world point or at
 * a node of its own. Execute walks the controllers that match the chosen name and the look-at
 * type, checks each one's index against the model template, and sets the target that m_nMode
 * selects. It returns 1 once the entity resolves, even when no controller matched or one was
 * refused.
 */
#include "gcgamecore/gcaction/gcdoentitysetlookattarget.h"

#include "eengine/emodels/edynamicmodeltemplate.h"
#include "eengine/eworld/epoint.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gclookatcontroller.h"
#include "gcgamecore/gcentity/gclookatcontrollertemplate.h"

cCLASS_STARTUP(gcDoEntitySetLookAtTarget);

namespace {

// A negative index (none is stored as -1) is as invalid as one past the list.
bool IsIndexInList(const gcLookAtControllerTemplate* lookAt, const eDynamicModelTemplate* model) {
    // With 3 look-ats in the model the indices 0 to 2 pass, while 3 and -1 fail. A missing
    // template of either kind fails as well.
    return lookAt && model && lookAt->m_nLookAtIndex >= 0 && lookAt->m_nLookAtIndex < model->GetNumLookAts();
}

}  // namespace

float gcDoEntitySetLookAtTarget::Execute() {
    gcEntity* entity = m_entity.ResolveLocal(true);
    if (!entity) return 0.0f;
    gcEnumerationEntryRef entry;
    m_controller.Resolve(entry);
    // The same type goes into the first and each following search; the static cast in the loop
    // relies on it.
    const cType* type = gcLookAtController::Type();
    for (gcPartialEntityController* controller = entity->GetPartialController(entry, nullptr, type, true);
         controller; controller = entity->GetPartialController(entry, controller, type, true)) {
        auto* lookAt = static_cast<gcLookAtController*>(controller);
        gcPartialEntityControllerTemplate* base = controller->GetTemplate();
        // The cast gives null when the controller's template is of another kind, which the check
        // below treats like a bad index and reports as -1.
        const auto* lookAtTemplate = DynamicCast<gcLookAtControllerTemplate>(base);
        const eDynamicModelTemplate* model = base ? base->GetModelTemplate() : nullptr;
        if (!IsIndexInList(lookAtTemplate, model)) {
            gcEntity::Report("Controller [%d] is invalid for model template [%s]",
                             lookAtTemplate ? lookAtTemplate->m_nLookAtIndex : -1,
                             model ? model->GetName() : "<none>");
            // Leaves the whole walk, not just this controller: those before it keep their new
            // target and those after it are not visited.
            break;
        }
        // An unknown mode passes through the walk without changing a target, though the index
        // check still runs.
        switch (m_nMode) {
            case MODE_ENTITY_NODE:
                // The target is resolved again for each controller, and its result is handed on
                // without a null test.
                lookAt->SetTargetNode(m_target.ResolveAs(true), m_node.c_str());
                break;
            case MODE_POINT:
                lookAt->SetTargetPoint(m_hPoint.Get());
                break;
            case MODE_OWN_NODE:
                lookAt->SetTargetOwnNode(m_node.c_str());
                break;
            default:
                break;
        }
    }
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoEntitySetLookAtTarget::Describe(cTextWriter& text) const {
    m_entity.Describe(text);
    // For an unknown mode the text ends after the entity, so the brackets opened below are always
    // closed.
    if (m_nMode != MODE_ENTITY_NODE && m_nMode != MODE_POINT && m_nMode != MODE_OWN_NODE) return;
    text.Append("[");
    // A selector that cannot pick a name is shown as any controller.
    if (m_controller.CanSelect())
        m_controller.Describe(text);
    else
        text.Append("<any>");
    text.Append("].");
    switch (m_nMode) {
        case MODE_ENTITY_NODE:
            text.Append("LookAtEntityNode( ");
            m_target.Describe(text);
            text.Append(".");
            text.Append(m_node.c_str());
            break;
        case MODE_POINT:
            text.Append("LookAtPoint( ");
            text.Append(m_hPoint.GetName());
            break;
        // Only MODE_OWN_NODE can reach this branch, since the test above has let just three modes
        // through.
        default:
            text.Append("AlignToEntityNode( ");
            text.Append(m_node.c_str());
            break;
    }
    text.Append(" )");
}
#endif
