/*
 * Raises the event of a state machine function with this action's parameters and returns the
 * result of that call. The function reference also names its owning machine, so RepointCopy has to
 * adjust it when the action is copied into another machine.
 */
#include "gcgamecore/gcaction/gcdostatefunction.h"

#include "ccore/cassert.h"
#include "gcgamecore/gcaction/gcactioncall.h"
#include "gcgamecore/gcscript/gcstatefunction.h"
#include "gcgamecore/gcscript/gcstatemachine.h"

cCLASS_STARTUP(gcDoStateFunction);

float gcDoStateFunction::Execute() {
    gcStateFunction* function = m_function.GetItem();
    if (!function) {
        cREPORT("DoStateFunction: Selects invalid function");
        return 0.0f;
    }
    return gcActionCall::RaiseFunction(function->GetEvent(), m_params, m_pEventParams.Get());
}

// Call this on the copy once it sits in its new machine, since both machines are looked up from
// the actions themselves.
void gcDoStateFunction::RepointCopy(const gcDoStateFunction& source) {
    const gcStateMachine* from = gcStateMachine::FindMachine(&source);
    // Only a reference into the source's own machine is moved; one into another machine is left as
    // copied.
    if (!from || m_function.GetOwner() != from) return;
    // A copy made outside any machine keeps the source's reference.
    if (const gcStateMachine* to = gcStateMachine::FindMachine(this))
        m_function = gcStateFunctionRef(to, m_function.GetItemPair());
}

#if !defined(KG_FINAL)
void gcDoStateFunction::Describe(cTextWriter& text) const {
    char name[256];
    text.Append(m_function.Describe(name, sizeof(name), false));
    text.Append("( ");
    gcActionCall::DescribeOverride(text, m_pEventParams.Get(), false, m_params, false);
}
#endif
