#pragma once
// One state of a state machine: its handlers map messages to reactions. A state may name a parent
// state in the base machine, which it overrides: it then shows the parent's name, and messages it
// does not handle go on to the parent.
//
// Type "gcState", "State", id 181, parent cNamed, made in a pool with its machine as owner. Its
// record is a version-1 block (1 only): the cNamed part, the id, the parent state (the machine's
// reference and the id), the handlers as owned objects.

#include <cstdint>

#include "ccore/cbasearray.h"
#include "ccore/cnamed.h"
#include "gcgamecore/gcscript/gcenumerationentryref.h"
#include "gcgamecore/gcscript/gcstatehandler.h"
#include "gcgamecore/gcscript/gcstateref.h"

class gcEventParams;
class gcScriptFrame;
class gcStateInfo;

class gcState : public cNamed {
public:
    static constexpr uint32_t VERSION = 1;
    // Parent links followed at most; a longer chain is taken for a loop.
    static constexpr int MAX_CHAIN = 64;

    static cType* Type();

    // Id 0; the parent names the owner machine's base machine (when the owner is a machine) with
    // id 0.
    explicit gcState(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
    // The displayed name (GetDisplayName).
    void GetName(char* out, int size) const override { GetDisplayName(out, size); }
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The cNamed part, the parent's machine, every handler.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // Name, id, parent reference and deep copies of the handlers.
    void CopyFrom(const cBase* source) override;

    // The parent's displayed name when the parent resolves, else the own name.
    void GetDisplayName(char* out, int size) const;
    // The machine that owns the state; null when the owner is none.
    gcStateMachine* GetMachine() const;
    // (owning machine, id).
    gcStateRef GetRef() const;
    // True when this state or one reached through its parents is the one target names. A chain
    // longer than MAX_CHAIN reports "StateMachine [%s] has a cyclic base or parent chain" and
    // answers false.
    bool ChainReaches(const gcStateRef& target) const;
    // True when a state reached through the parents (not this one) is hParentState (asserted set).
    bool Overrides(const gcStateRef& hParentState) const;
    // Runs the first handler for the message (moving it one place forward, so that frequent
    // messages are found early) with handled set; false when the state has none.
    bool HandleMessage(const gcEnumerationEntryRef& message, gcStateInfo& info, gcEventParams& params,
                       gcScriptFrame& frame, float& result, bool& handlerFound);
    // Editing: the message of handler i ("<none>" for an empty slot), nothing outside the slots.
    void GetHandlerMessageName(int i, char* out, int size) const;

    gcStateId m_nId;
    gcStateRef m_ParentState;
    cBaseArray<gcStateHandler> m_Handlers{this};

private:
    struct Record;
};
