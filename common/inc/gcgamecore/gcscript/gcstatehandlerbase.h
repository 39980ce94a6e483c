#pragma once
// What a state machine does with one message: call one of the machine's state functions, run the
// handler's own script, change state (also when already in it) or just mark the message handled.
// An optional time value sets the state timer when the handler runs.
//
// Type "gcStateHandlerBase", "State HandlerBase", id 217, parent cBase. Its record is a version-5
// block (5 only): the cBase part, the message (the enumeration's reference and the entry as a
// signed 32-bit value), the kind (u32), the state function's reference, the script as an owned
// object (none when it is empty), the target state's reference and a version-1 sub-block holding
// the time value as an owned object.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcenumerationentryref.h"
#include "gcgamecore/gcscript/gcstateref.h"

class gcEvent;
class gcEventParams;
class gcScriptFrame;
class gcStateInfo;
class gcValue;

class gcStateHandlerBase : public cBase {
public:
    static constexpr uint32_t VERSION = 5;

    enum eKind : int32_t {
        KIND_FUNCTION = 0,
        KIND_SCRIPT = 1,
        KIND_CHANGESTATE = 2,
        KIND_FORCECHANGESTATE = 3,
        KIND_HANDLED = 4,
    };

    static cType* Type();

    explicit gcStateHandlerBase(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
    // The message's text: the enumeration's name, ".", the entry's name.
    void GetName(char* out, int size) const override;
    // Editing: "???: <name>", then ": " and the function (kind 0), the script's full name (kind 1)
    // or the target state (kinds 2 and 3).
    void Describe(char* out, int size) const;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The message's enumeration, the function's machine, the script, the target's machine, the
    // time value.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // Every field, deep copies of script and time; a function or target that named the machine
    // containing the source names the machine containing this handler.
    void CopyFrom(const cBase* source) override;

    // Runs the handler for the info's dispatch: the time value (when there is one) in seconds
    // gives the state timer (0 seconds one tick) or the change's timer; kinds 2 and 3 request the
    // change (3 also to the current state) and answer true; 0 raises the state function, 1 the
    // own script, each answering the params' handled flag; 4 answers true. Another kind or a
    // function that does not resolve reports "State [%s] has invalid handler for message [%s]" and
    // answers false.
    bool Handle(gcStateInfo& info, gcEventParams& params, gcScriptFrame& frame, float& result);

    gcEnumerationEntryRef m_Message;
    int32_t m_nKind = KIND_HANDLED;
    gcStateFunctionRef m_Function;
    cBasePtr<gcEvent> m_pScript{this};
    gcStateRef m_TargetState;
    // Seconds for the state timer; optional.
    cBasePtr<gcValue> m_pTime{this};

protected:
    // The machine containing this handler; null when none does.
    gcStateMachine* GetContainingMachine() const;
    // A reference that named source's machine names this handler's one instead.
    template <class TItem>
    void Repoint(cSubHandle<gcStateMachine, TItem>& ref, const gcStateHandlerBase& source) const;

private:
    struct Record;
    struct TimeField;
};
