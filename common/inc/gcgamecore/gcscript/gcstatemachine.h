#pragma once
// Behaviour as data: states that react to messages, state functions their handlers call, and
// default handlers for the whole machine. A machine may derive from a base machine, whose states
// its own states may override; the state table lines up the inherited and the own states by
// position, so that a reference to a base state finds the state that overrides it. Running a
// machine for an object is the state info's business.
//
// Type "gcStateMachine", "State Machine", id 182, parent cObject, folder "StateMachines",
// extension "sm", flags 5. Its record is a version-4 block (3 and 4): the cObject part; from
// version 4 the state slots (u32 count, per slot a bool and, when set, the state's id and parent
// reference); the base machine's reference; the initial state's reference; the states, the state
// functions and the default handlers as arrays of owned objects. The state table is built after
// every read.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cbasearray.h"
#include "ccore/cgroupt.h"
#include "ccore/chandle.h"
#include "ccore/cobject.h"
#include "gcgamecore/gcscript/gcstate.h"
#include "gcgamecore/gcscript/gcstatedefaulthandler.h"
#include "gcgamecore/gcscript/gcstatefunction.h"
#include "gcgamecore/gcscript/gcstateref.h"

class gcEventParams;
class gcScriptFrame;
class gcStateInfo;

class gcStateMachine : public cObject {
public:
    static constexpr const char* TYPE_DIRECTORY = "StateMachines";
    static constexpr const char* TYPE_EXTENSION = "sm";
    static constexpr uint32_t TYPE_FLAGS = 0x5;
    static constexpr uint32_t VERSION = 4;
    // Base machines followed at most; a longer chain is taken for a loop.
    static constexpr int MAX_CHAIN = gcState::MAX_CHAIN;
    // States CollectStates lists at most.
    static constexpr int MAX_COLLECTED = 4096;

    // One position of the state table: a state slot of a machine of the chain; empty with a null
    // machine or a negative index.
    // The machine is held by handle, so that a position of a machine that is gone reads empty.
    struct TableEntry {
        cHandleT<gcStateMachine> hMachine;
        int32_t nIndex = -1;
        bool IsSet() const { return nIndex >= 0 && hMachine.Get() != nullptr; }
        // The state the position names; null when it is empty.
        gcState* GetState() const;
    };

    static cType* Type();

    explicit gcStateMachine(cBase* owner = nullptr) : cObject(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // With callBase the cBase part first; an initial state that resolves but FindState does not
    // find reports "Initial State is corrupt due to cloning on state machine [%s]. Please
    // reassign". Each own state's parent then names the most derived state of the base chain
    // that overrides it (with no base: nothing).
    void Initialize(cMemPool* pool, bool callBase) override;
    // The cObject part, the base, the initial state's machine, every state, function and default
    // handler.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The cObject part, base, initial state, deep copies of the three arrays and the table; what
    // named the source machine (the initial state, table positions) names this one.
    void CopyFrom(const cBase* source) override;

    // The state whose id is id (its index selects the slot); null otherwise. Id 0 fails the check
    // "m_nValue != 0".
    gcState* GetState(gcStateId id) const;
    bool HasState(gcStateId id) const { return GetState(id) != nullptr; }
    // The same for state functions.
    gcStateFunction* GetFunction(gcStateFunctionId id) const;
    bool HasFunction(gcStateFunctionId id) const { return GetFunction(id) != nullptr; }

    // The owner operations of state and function references (ccore/csubhandle.h): the item offset
    // slots after the one the id names, when that one is held; id 0 names nothing.
    bool HasSubItem(gcStateId id, int offset) const { return GetSubItem(id, offset) != nullptr; }
    gcState* GetSubItem(gcStateId id, int offset) const;
    gcStateRef GetSubHandle(gcStateId id, int offset) const;
    bool HasSubItem(gcStateFunctionId id, int offset) const { return GetSubItem(id, offset) != nullptr; }
    gcStateFunction* GetSubItem(gcStateFunctionId id, int offset) const;
    gcStateFunctionRef GetSubHandle(gcStateFunctionId id, int offset) const;

    // Runs the first default handler for the message that applies to the info's current state
    // (moving it one place forward) with handled set; false when none does.
    bool HandleMessage(const gcEnumerationEntryRef& message, gcStateInfo& info, gcEventParams& params,
                       gcScriptFrame& frame, float& result, bool& handlerFound);

    // The base's table size; 0 without a base.
    int GetInheritedCount() const;
    // The state this machine uses for a state of its own or of a base: the table entry at the
    // referenced machine's inherited count plus the state's index. Empty when ref does not
    // resolve, names a machine outside this one's base chain, or the position lies outside the
    // table.
    void GetEffectiveState(const gcStateRef& ref, gcStateRef& out) const;
    // The first own state whose parent chain (itself included) reaches ref; else the base's
    // answer; empty without a base or when ref does not resolve.
    gcStateRef FindState(const gcStateRef& ref) const;
    // The nearest owner of object (following owner pointers) of the type; null when none.
    static cBase* FindOfType(const cBase* object, const cType* type);
    // The machine containing object; null when none does.
    static gcStateMachine* FindMachine(const cBase* object);

    int GetNumStates() const { return m_States.GetSize(); }
    // The state in slot i; null for an empty slot or outside the array.
    gcState* GetStateAt(int i) const { return i >= 0 && i < m_States.GetSize() ? m_States[i] : nullptr; }
    int GetTableSize() const { return m_StateTable.GetSize(); }
    // The table's position i; an empty entry outside the table.
    TableEntry GetTableEntry(int i) const;
    // Builds the table once the base's is built: the base's positions (an overridden base state
    // replaced by its first override), then the own slots. A base without object flag 0x10
    // reports "StateMachine [%s] needs versioning. Please resave." and leaves the table as it is.
    void BuildStateTable() { BuildStateTable(0); }

    // Editing: the effective states (own states, then each base's states that no state of the
    // chain overrides; at most MAX_COLLECTED) into out; returns their number.
    int CollectStates(cArray<gcStateRef>& out) const;
    // Editing: whether a state of this machine or of a base before hState's machine overrides
    // hState (asserted set).
    bool IsOverridden(const gcStateRef& hState) const;
    // Editing: the choice list of states, "<none>" (parent choices) or "<default>" (an entity's
    // state) first, then the collected states: the name of choice i, the index of a reference (0
    // when it is not listed) and the reference of choice i (empty for 0 and outside the list).
    void GetStateChoiceName(int i, bool forEntity, char* out, int size) const;
    int GetStateChoiceIndex(const gcStateRef& ref) const;
    gcStateRef GetStateChoice(int i) const;
    // Editing: every state (function) whose id is 0 gets a new one for its slot.
    void AssignStateIds();
    void AssignFunctionIds();

    // The cycle report, once per machine.
    void ReportCycle() const;

    cHandleT<gcStateMachine> m_hBase;
    gcStateRef m_InitialState;
    cBaseArray<gcState> m_States{this};
    cBaseArray<gcStateFunction> m_Functions{this};
    cBaseArray<gcStateDefaultHandler> m_DefaultHandlers{this};

private:
    struct Record;
    struct SlotList;

    void BuildStateTable(int depth);
    gcStateRef FindState(const gcStateRef& ref, int depth) const;
    // True when machine is this one or on the base chain.
    bool HasInChain(const gcStateMachine* machine) const;
    // False, with the cycle report, when the base chain is longer than MAX_CHAIN.
    bool IsChainFinite() const;
    // Calls visit(state) for each effective state (CollectStates' order) until it returns false.
    template <class F>
    void ForEachEffectiveState(F&& visit) const;
    void OnRead() { BuildStateTable(0); }

    cArray<TableEntry> m_StateTable;
    mutable bool m_bCycleReported = false;
};

// The game's group of state machines: id 183, "StateMachineGroup".
cGROUP_CLASS(gcStateMachineGroup, gcStateMachine, 183);
