/*
 * Holds a machine's states, functions and default message handlers, and resolves states through a
 * chain of base machines linked by m_hBase. A state overrides a base's state by naming it in
 * m_ParentState. BuildStateTable flattens the chain into m_StateTable, and GetEffectiveState looks
 * states up there by position, so it finds nothing until the table is built. The choice lists
 * don't use the table but walk the chain through ForEachEffectiveState. Walks along the chain are
 * bounded by MAX_CHAIN, so a cyclic chain cannot hang them.
 */
#include "gcgamecore/gcscript/gcstatemachine.h"

#include <utility>
#include "ccore/cclass.h"
#include "ccore/clog.h"
#include "ccore/cnewobject.h"
#include "ccore/crecord.h"
#include "ccore/cstrutil.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcstateinfo.h"

// The state slots of version 4: per slot whether it holds a state and, when it does, the state's
// id and parent, so that the states array reads into the states they name.
struct gcStateMachine::SlotList : cRecordStep {
    static constexpr uint32_t FIRST = 4;
    static constexpr bool WRITES = true;

#if !defined(KG_FINAL)
    // Has to stay in step with Read: the count, then a flag per slot, and after a true flag the id
    // before the parent. Slots [A, null] go out as 2, true, A's id, A's parent, false.
    static void Write(const gcStateMachine& machine, cWriteBlock& block) {
        const int n = machine.m_States.GetSize();
        block.WriteU32(static_cast<uint32_t>(n));
        for (int i = 0; i < n; ++i) {
            const gcState* state = machine.m_States[i];
            block.WriteBool(state != nullptr);
            if (state) block << state->m_nId << state->m_ParentState;
        }
    }
#endif
    static void Read(gcStateMachine& machine, cReadBlock& block, cMemPool* pool) {
        const uint32_t n = block.ReadU32();
        // A slot is one byte at least: a count the block cannot hold is refused before allocating.
        if (!cStreamCountFits(block, n, 1)) return;
        machine.m_States.SetSize(static_cast<int>(n));
        if (machine.m_States.GetSize() != static_cast<int>(n)) return block.FailBlock();
        for (int i = 0; i < static_cast<int>(n); ++i) {
            // An empty slot is cleared, while a filled one keeps the gcState already there, so
            // reading into a machine that has states updates them in place.
            if (!block.ReadBool()) {
                machine.m_States.SetAt(i, nullptr);
                continue;
            }
            gcState* state = machine.m_States[i];
            if (!state) {
                state = static_cast<gcState*>(cNewObject<gcState>(pool, &machine));
                if (!state) return block.FailBlock();
                machine.m_States.SetAt(i, state);
            }
            block >> state->m_nId >> state->m_ParentState;
        }
    }
};

cCLASS_NOCOPY(gcStateMachine, "State Machine", 182,
              cRecord<gcStateMachine, cObject, gcStateMachine::VERSION, 3, gcStateMachine::SlotList,
                      cField<&gcStateMachine::m_hBase>, cField<&gcStateMachine::m_InitialState>,
                      cField<&gcStateMachine::m_States>, cField<&gcStateMachine::m_Functions>,
                      cField<&gcStateMachine::m_DefaultHandlers>, cOnRead<&gcStateMachine::OnRead>>);
cCLASS_FOREACH(gcStateMachine);
cCLASS_STARTUP(gcStateMachineGroup);

namespace {

// The item the id names and the one offset slots after it, in an array of items with ids.
template <class T, class Id>
T* FindItem(const cBaseArray<T>& items, Id id, int offset) {
    if (id.GetValue() == 0) return nullptr;
    const int index = id.GetIndex();
    if (index >= items.GetSize()) return nullptr;
    // The item must carry this very id, so an id whose slot now holds another item finds nothing
    // rather than the wrong item.
    const T* named = items[index];
    if (!named || named->m_nId != id) return nullptr;
    const int at = index + offset;
    return at >= 0 && at < items.GetSize() ? items[at] : nullptr;
}

template <class T>
void AssignIds(cBaseArray<T>& items) {
    // New ids are made from the slot number because FindItem indexes by it. Ids already given
    // stay, so refs that hold them keep working.
    for (int i = 0; i < items.GetSize(); ++i)
        if (T* item = items[i]; item && item->m_nId.GetValue() == 0)
            item->m_nId.Set(static_cast<uint32_t>(i));
}

}  // namespace

gcState* gcStateMachine::TableEntry::GetState() const {
    const gcStateMachine* machine = nIndex >= 0 ? hMachine.Get() : nullptr;
    return machine ? machine->GetStateAt(nIndex) : nullptr;
}

void gcStateMachine::ReportCycle() const {
    if (m_bCycleReported) return;
    m_bCycleReported = true;
    cLogWarning("StateMachine [%s] has a cyclic base or parent chain", GetName());
}

gcState* gcStateMachine::GetState(gcStateId id) const {
    cASSERTEXPR(id.GetValue() != 0, "m_nValue != 0", nullptr);
    return FindItem(m_States, id, 0);
}

gcStateFunction* gcStateMachine::GetFunction(gcStateFunctionId id) const {
    cASSERTEXPR(id.GetValue() != 0, "m_nValue != 0", nullptr);
    return FindItem(m_Functions, id, 0);
}

gcState* gcStateMachine::GetSubItem(gcStateId id, int offset) const { return FindItem(m_States, id, offset); }

// The handle takes the neighbour's own id, and is empty when that slot is out of range or holds
// nothing.
gcStateRef gcStateMachine::GetSubHandle(gcStateId id, int offset) const {
    const gcState* state = GetSubItem(id, offset);
    return state ? gcStateRef(this, state->m_nId) : gcStateRef();
}

gcStateFunction* gcStateMachine::GetSubItem(gcStateFunctionId id, int offset) const {
    return FindItem(m_Functions, id, offset);
}

gcStateFunctionRef gcStateMachine::GetSubHandle(gcStateFunctionId id, int offset) const {
    const gcStateFunction* function = GetSubItem(id, offset);
    return function ? gcStateFunctionRef(this, function->m_nId) : gcStateFunctionRef();
}

// The search starts at the object's owner, so an object that is itself of the type is not the
// answer.
cBase* gcStateMachine::FindOfType(const cBase* object, const cType* type) {
    for (cBase* owner = object ? object->GetOwner() : nullptr; owner; owner = owner->GetOwner())
        if (owner->IsA(type)) return owner;
    return nullptr;
}

gcStateMachine* gcStateMachine::FindMachine(const cBase* object) {
    return static_cast<gcStateMachine*>(FindOfType(object, Type()));
}

// A chain with more than MAX_CHAIN bases is taken for a cycle, which also makes MAX_CHAIN the
// limit for a legitimate one.
bool gcStateMachine::IsChainFinite() const {
    int depth = 0;
    for (const gcStateMachine* machine = m_hBase.Get(); machine; machine = machine->m_hBase.Get()) {
        if (++depth > MAX_CHAIN) {
            ReportCycle();
            return false;
        }
    }
    return true;
}

bool gcStateMachine::HasInChain(const gcStateMachine* machine) const {
    const gcStateMachine* at = this;
    for (int depth = 0; at && depth <= MAX_CHAIN; ++depth, at = at->m_hBase.Get())
        if (at == machine) return true;
    return false;
}

int gcStateMachine::GetInheritedCount() const {
    const gcStateMachine* base = m_hBase.Get();
    return base ? base->GetTableSize() : 0;
}

gcStateMachine::TableEntry gcStateMachine::GetTableEntry(int i) const {
    return i >= 0 && i < m_StateTable.GetSize() ? m_StateTable[i] : TableEntry();
}

// Puts the base's positions first and the own states after them; the base's table is built
// beforehand because its size and entries are copied. With 3 base states and 2 own ones, where own
// state 0 has base state 1 as parent, there are 5 positions: 1 and 3 both give own state 0, and 4
// gives own state 1. Inherited positions thus keep their numbers in a derived machine.
void gcStateMachine::BuildStateTable(int depth) {
    gcStateMachine* base = m_hBase.Get();
    if (base) {
        if (!base->IsNetworked()) {
            cLogWarning("StateMachine [%s] needs versioning. Please resave.", base->GetName());
            return;
        }
        // The check at depth 0 covers the whole chain, so the recursive calls need only the depth
        // limit. Both exits leave this machine's table untouched.
        if ((depth == 0 && !IsChainFinite()) || depth >= MAX_CHAIN) return;
        base->BuildStateTable(depth + 1);
    }
    const int inherited = base ? base->GetTableSize() : 0;
    const int size = inherited + m_States.GetSize();
    m_StateTable.SetSize(size, TableEntry());
    // A set entry at position 0 marks a table filled earlier. Its entries are kept, so later
    // changes to states or parents don't show in them.
    if (m_StateTable.GetSize() == 0 || m_StateTable[0].IsSet()) return;
    for (int i = 0; i < inherited && i < size; ++i) {
        TableEntry entry = base->GetTableEntry(i);
        // The first own state that overrides the inherited one takes its position.
        if (const gcState* named = entry.GetState()) {
            // The parent is compared with the state in effect at the base, which may itself be an
            // override. Over three levels the own state must name the middle machine's override,
            // not the root state; Initialize resolves parents to that form through FindState.
            const gcStateRef ref = named->GetRef();
            for (int j = 0; j < m_States.GetSize(); ++j) {
                if (const gcState* own = m_States[j]; own && own->m_ParentState == ref) {
                    entry = TableEntry{this, j};
                    break;
                }
            }
        }
        m_StateTable[i] = entry;
    }
    // An empty slot still uses up its position, so position minus inherited stays equal to the
    // slot index.
    for (int j = 0; j < m_States.GetSize() && inherited + j < size; ++j)
        m_StateTable[inherited + j] = m_States[j] ? TableEntry{this, j} : TableEntry();
}

// The position is the count inherited by the ref's machine plus the ref's slot index. For slot 1
// of a root machine that is 0 + 1, and this machine's table may hold an override there. The two
// arguments must be different objects, since out is cleared before ref is read.
void gcStateMachine::GetEffectiveState(const gcStateRef& ref, gcStateRef& out) const {
    out.Clear();
    const gcStateMachine* machine = ref.GetOwner();
    if (!machine || !ref.HasItem() || !HasInChain(machine)) return;
    const gcState* state =
        GetTableEntry(machine->GetInheritedCount() + ref.GetItemPair().GetIndex()).GetState();
    if (state) out = state->GetRef();
}

gcStateRef gcStateMachine::FindState(const gcStateRef& ref) const { return FindState(ref, 0); }

// Own states are tried before the base's, so the most derived match wins, and within one machine
// the lowest slot.
gcStateRef gcStateMachine::FindState(const gcStateRef& ref, int depth) const {
    if (!ref.HasItem()) return gcStateRef();
    for (int i = 0; i < m_States.GetSize(); ++i)
        if (const gcState* state = m_States[i]; state && state->ChainReaches(ref)) return state->GetRef();
    const gcStateMachine* base = m_hBase.Get();
    if (!base) return gcStateRef();
    if (depth >= MAX_CHAIN) {
        ReportCycle();
        return gcStateRef();
    }
    return base->FindState(ref, depth + 1);
}

void gcStateMachine::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) cObject::Initialize(pool, true);
    if (m_InitialState.HasItem() && !FindState(m_InitialState).GetOwner())
        cLogWarning("Initial State is corrupt due to cloning on state machine [%s]. Please reassign",
                    GetName());
    const gcStateMachine* base = m_hBase.Get();
    for (int i = 0; i < m_States.GetSize(); ++i) {
        gcState* state = m_States[i];
        if (!state) continue;
        gcStateRef& parent = state->m_ParentState;
        if (!base) {
            parent.Clear();
            continue;
        }
        // A parent with an owner becomes the base chain's most derived match for it. One without
        // an owner keeps its id and gets the base as owner, which is why the second test follows
        // the first.
        if (parent.GetOwner()) parent = base->FindState(parent);
        if (!parent.GetOwner()) parent = gcStateRef(base, parent.GetItemPair());
    }
}

void gcStateMachine::CopyFrom(const cBase* source) {
    const auto* from = DynamicCast<gcStateMachine>(source);
    if (!from || from == this) return;
    Record::CopyFrom(*this, source);
    // Only a ref to the source itself moves to the copy; a ref to another machine, such as a base,
    // stays as it is.
    if (m_InitialState.GetOwner() == from) m_InitialState = gcStateRef(this, m_InitialState.GetItemPair());
    // The copied states stand in the same slots: positions that named the source name the copy.
    m_StateTable = from->m_StateTable;
    for (int i = 0; i < m_StateTable.GetSize(); ++i)
        if (m_StateTable[i].hMachine == from) m_StateTable[i].hMachine = this;
}

// Searches from this machine up to, but not including, the state's owner. A state owned by this
// machine therefore gives false.
bool gcStateMachine::IsOverridden(const gcStateRef& hState) const {
    cASSERTEXPR(hState.GetOwner() != nullptr, "hState", nullptr);
    const gcStateMachine* owner = hState.GetOwner();
    const gcStateMachine* machine = this;
    for (int depth = 0; machine && machine != owner && depth <= MAX_CHAIN; ++depth) {
        for (int i = 0; i < machine->m_States.GetSize(); ++i)
            if (const gcState* state = machine->m_States[i]; state && state->Overrides(hState)) return true;
        machine = machine->m_hBase.Get();
    }
    return false;
}

// Visits the own states, then each base's, skipping base states overridden further down. The
// visitor returns false to stop, and at most MAX_COLLECTED states are visited. The choice
// functions number states by this order, so they must all go through here to agree.
template <class F>
void gcStateMachine::ForEachEffectiveState(F&& visit) const {
    int count = 0;
    const gcStateMachine* machine = this;
    for (int depth = 0; machine && depth <= MAX_CHAIN; ++depth, machine = machine->m_hBase.Get()) {
        for (int i = 0; i < machine->m_States.GetSize(); ++i) {
            const gcState* state = machine->m_States[i];
            if (!state || (machine != this && IsOverridden(state->GetRef()))) continue;
            if (count++ >= MAX_COLLECTED || !visit(*state)) return;
        }
    }
}

int gcStateMachine::CollectStates(cArray<gcStateRef>& out) const {
    out.Free();
    ForEachEffectiveState([&out](const gcState& state) {
        out.Add(state.GetRef());
        return true;
    });
    return out.GetSize();
}

// Choice 0 is the fixed entry and states count from 1. Own states A and B over a base with C,
// overridden by A, and D give 1 = A, 2 = B, 3 = D. An index past the end leaves the text empty.
void gcStateMachine::GetStateChoiceName(int i, bool forEntity, char* out, int size) const {
    if (!out || size <= 0) return;
    out[0] = 0;
    if (i == 0) {
        cStrCopyN(out, forEntity ? "<default>" : "<none>", size);
        return;
    }
    int k = 0;
    ForEachEffectiveState([&](const gcState& state) {
        if (++k != i) return true;
        state.GetDisplayName(out, size);
        return false;
    });
}

// Returns 0, the fixed entry's index, when the ref is not among the visited states.
int gcStateMachine::GetStateChoiceIndex(const gcStateRef& ref) const {
    int k = 0, found = 0;
    ForEachEffectiveState([&](const gcState& state) {
        ++k;
        if (state.GetRef() != ref) return true;
        found = k;
        return false;
    });
    return found;
}

gcStateRef gcStateMachine::GetStateChoice(int i) const {
    gcStateRef found;
    int k = 0;
    ForEachEffectiveState([&](const gcState& state) {
        if (++k != i) return true;
        found = state.GetRef();
        return false;
    });
    return found;
}

void gcStateMachine::AssignStateIds() { AssignIds(m_States); }

void gcStateMachine::AssignFunctionIds() { AssignIds(m_Functions); }

// Runs the first default handler that fits both the message and the current state. handlerFound is
// set but not cleared here, so the caller has to start it at false; bHandled becomes true even
// when nothing matches.
bool gcStateMachine::HandleMessage(const gcEnumerationEntryRef& message, gcStateInfo& info,
                                   gcEventParams& params, gcScriptFrame& frame, float& result,
                                   bool& handlerFound) {
    params.bHandled = true;
    for (int i = 0; i < m_DefaultHandlers.GetSize(); ++i) {
        gcStateDefaultHandler* handler = m_DefaultHandlers[i];
        if (!handler || handler->m_Message != message || !handler->AppliesTo(info.GetCurrentState()))
            continue;
        // A handler that is hit moves one slot forward, from 2 to 1 for example, so frequent ones
        // are found sooner. Slots are therefore not stable, and array order is no fixed priority.
        if (i > 0) std::swap(m_DefaultHandlers[i], m_DefaultHandlers[i - 1]);
        handlerFound = true;
        return handler->Handle(info, params, frame, result);
    }
    return false;
}
