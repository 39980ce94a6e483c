/*
 * Represents one state of a state machine, with its message handlers and a reference to a parent
 * state it builds on. A message goes to the first handler that matches it; climbing to the parent
 * is left to the caller. The other methods follow the parent chain to find a display name or to
 * tell whether one state derives from another, and they bound that walk with MAX_CHAIN because the
 * data can form a loop.
 */
#include "gcgamecore/gcscript/gcstate.h"

#include <utility>
#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "ccore/cstrutil.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcstatemachine.h"

cCLASS(gcState, "State", 181,
       cRecord<gcState, cNamed, gcState::VERSION, gcState::VERSION, cField<&gcState::m_nId>,
               cField<&gcState::m_ParentState>, cField<&gcState::m_Handlers>>);
cCLASS_FOREACH(gcState);

gcState::gcState(cBase* owner) : cNamed(owner) {
    // A state made inside a machine starts with a parent reference that names the base machine but
    // no state in it.
    if (const gcStateMachine* machine = DynamicCast<gcStateMachine>(owner))
        m_ParentState = gcStateRef(machine->m_hBase.Get(), gcStateId());
}

gcStateMachine* gcState::GetMachine() const { return DynamicCast<gcStateMachine>(GetOwner()); }

gcStateRef gcState::GetRef() const { return gcStateRef(GetMachine(), m_nId); }

void gcState::GetDisplayName(char* out, int size) const {
    if (!out || size <= 0) return;
    // The most distant parent that resolves names the state.
    const gcState* named = this;
    for (int depth = 0; depth < MAX_CHAIN; ++depth) {
        const gcState* parent = named->m_ParentState.GetItem();
        // A chain that leads back to this state stops here; a loop among other states is ended by
        // the depth limit.
        if (!parent || parent == this) break;
        named = parent;
    }
    named->CopyName(out, size);
}

bool gcState::ChainReaches(const gcStateRef& target) const {
    gcStateRef at = GetRef();
    for (int depth = 0; depth <= MAX_CHAIN; ++depth) {
        // The test comes before the lookup, so a state reaches itself and a target that no longer
        // resolves can still match.
        if (at == target) return true;
        const gcState* state = at.GetItem();
        if (!state) return false;
        at = state->m_ParentState;
    }
    // Getting here means that the state and MAX_CHAIN parents were tried without an end, which is
    // reported as a cycle.
    if (const gcStateMachine* machine = GetMachine()) machine->ReportCycle();
    return false;
}

bool gcState::Overrides(const gcStateRef& hParentState) const {
    cASSERTEXPR(hParentState.GetOwner() != nullptr, "hParentState", nullptr);
    const gcState* parent = m_ParentState.GetItem();
    // The search starts at the parent, so a state does not override itself, while its direct
    // parent does count.
    return parent && parent != this && parent->ChainReaches(hParentState);
}

void gcState::GetHandlerMessageName(int i, char* out, int size) const {
    if (!out || size <= 0 || i < 0 || i >= m_Handlers.GetSize()) return;
    if (const gcStateHandler* handler = m_Handlers[i])
        handler->m_Message.Describe(out, size, false);
    else
        cStrCopyN(out, "<none>", size);
}

bool gcState::HandleMessage(const gcEnumerationEntryRef& message, gcStateInfo& info, gcEventParams& params,
                            gcScriptFrame& frame, float& result, bool& handlerFound) {
    // The flag starts out true, so a script that leaves it alone has handled the message; one that
    // wants the search to go on must clear it.
    params.bHandled = true;
    for (int i = 0; i < m_Handlers.GetSize(); ++i) {
        gcStateHandler* handler = m_Handlers[i];
        if (!handler || handler->m_Message != message) continue;
        // The match moves one slot forward, say from 3 to 2, so handlers in frequent use drift to
        // the front. The one it passes did not match, so two handlers for the same message keep
        // their order.
        if (i > 0) std::swap(m_Handlers[i], m_Handlers[i - 1]);
        handlerFound = true;
        return handler->Handle(info, params, frame, result);
    }
    return false;
}
