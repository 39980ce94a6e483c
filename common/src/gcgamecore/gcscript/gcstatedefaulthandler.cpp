/*
 * Limits a handler to certain states of a machine through a list of states it applies in and a
 * list of states it does not. AppliesTo tests the current state against them, counting its parents
 * too, and copying moves the listed references over to the new machine.
 */
#include "gcgamecore/gcscript/gcstatedefaulthandler.h"

#include <initializer_list>

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "gcgamecore/gcscript/gcstatemachine.h"

cCLASS_NOCOPY(gcStateDefaultHandler, "State Default Handler", 218,
              cRecord<gcStateDefaultHandler, gcStateHandlerBase, gcStateDefaultHandler::VERSION,
                      gcStateDefaultHandler::VERSION, cField<&gcStateDefaultHandler::m_InStates>,
                      cField<&gcStateDefaultHandler::m_NotInStates>>);
cCLASS_FOREACH(gcStateDefaultHandler);

namespace {

// Whether current, or a state reached through its parents, is one of the listed states.
bool IsInAny(const cArray<gcStateRef>& states, const gcStateRef& current) {
    const gcState* state = current.GetItem();
    for (int i = 0; i < states.GetSize(); ++i) {
        // Comparing directly first lets a current state that does not resolve still match its own
        // entry.
        if (states[i] == current) return true;
        if (state && state->ChainReaches(states[i])) return true;
    }
    return false;
}

}  // namespace

void gcStateDefaultHandler::CopyFrom(const cBase* source) {
    const auto* from = DynamicCast<gcStateDefaultHandler>(source);
    Record::CopyFrom(*this, source);
    // Copied lists still name the source's machine, so they are moved over once the record copy is
    // done.
    if (from && from != this) RepointLists(*from);
}

void gcStateDefaultHandler::RepointLists(const gcStateDefaultHandler& source) {
    for (cArray<gcStateRef>* list : {&m_InStates, &m_NotInStates})
        for (int i = 0; i < list->GetSize(); ++i) Repoint((*list)[i], source);
}

bool gcStateDefaultHandler::AppliesTo(const gcStateRef& current) const {
    // The first list wins: when it has entries the second is ignored. With both empty the handler
    // applies in any state.
    if (m_InStates.GetSize() > 0) return IsInAny(m_InStates, current);
    if (m_NotInStates.GetSize() > 0) return !IsInAny(m_NotInStates, current);
    return true;
}
