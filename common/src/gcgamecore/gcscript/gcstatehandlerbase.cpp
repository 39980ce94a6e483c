/*
 * Carries out what a state machine does on a message: change state, run a script or a state
 * function, or just mark the message handled. Handle first works out the optional time value, then
 * either hands it to the state change or sets it as the current state's timer before the script
 * runs. The record stores the time in a sub-block of its own. Copying a handler into another
 * machine moves its references along, so that they name the new machine's items.
 */
#include "gcgamecore/gcscript/gcstatehandlerbase.h"

#include "ccore/cclass.h"
#include "ccore/clog.h"
#include "ccore/crecord.h"
#include "ccore/cstrutil.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptfield.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gcstateinfo.h"
#include "gcgamecore/gcscript/gcstatemachine.h"
#include "gcgamecore/gcscript/gcvalue.h"

// The time value in a version-1 sub-block of its own.
struct gcStateHandlerBase::TimeField : cRecordStep {
    static constexpr uint32_t VERSION = 1;
    static constexpr bool WRITES = true;
    static constexpr bool VISITS = true;

#if !defined(KG_FINAL)
    static void Write(const gcStateHandlerBase& handler, cWriteBlock& block) {
        cWriteBlock sub(block.GetFile(), VERSION);
        sub.WriteObjectRef(handler.m_pTime.Get());
        sub.End();
    }
#endif
    static void Read(gcStateHandlerBase& handler, cReadBlock& block, cMemPool*) {
        cReadBlock sub(block.GetFile(), VERSION, true);
        const bool ok = sub.IsVersion(VERSION) && handler.m_pTime.Read(sub);
        // End is called first so that the sub-block is closed even after a failed read; either
        // failure then fails the outer block.
        if (!sub.End() || !ok) block.FailBlock();
    }
    static void Copy(gcStateHandlerBase& to, const gcStateHandlerBase& from) { to.m_pTime = from.m_pTime; }
    static void Visit(gcStateHandlerBase& handler, const cRecordVisit& visit) {
        visit.Child(handler.m_pTime.Get());
    }
};

cCLASS_NOCOPY(gcStateHandlerBase, "State HandlerBase", 217,
              cRecord<gcStateHandlerBase, cBase, gcStateHandlerBase::VERSION, gcStateHandlerBase::VERSION,
                      cField<&gcStateHandlerBase::m_Message>, cField<&gcStateHandlerBase::m_nKind>,
                      cField<&gcStateHandlerBase::m_Function>, gcScriptField<&gcStateHandlerBase::m_pScript>,
                      cField<&gcStateHandlerBase::m_TargetState>, gcStateHandlerBase::TimeField>);
cCLASS_FOREACH(gcStateHandlerBase);

gcStateMachine* gcStateHandlerBase::GetContainingMachine() const { return gcStateMachine::FindMachine(this); }

// Moves a reference from the source's machine to the machine that holds this handler, keeping the
// item pair. A reference to some other machine, such as a base, stays as it is, and so does one
// whose handler has no machine yet.
template <class TItem>
void gcStateHandlerBase::Repoint(cSubHandle<gcStateMachine, TItem>& ref,
                                 const gcStateHandlerBase& source) const {
    const gcStateMachine* from = source.GetContainingMachine();
    if (!from || ref.GetOwner() != from) return;
    if (const gcStateMachine* to = GetContainingMachine())
        ref = cSubHandle<gcStateMachine, TItem>(to, ref.GetItemPair());
}
// The template body lives here, so these instantiations are what other files link against, as the
// default handler does for its state lists.
template void gcStateHandlerBase::Repoint(gcStateRef&, const gcStateHandlerBase&) const;
template void gcStateHandlerBase::Repoint(gcStateFunctionRef&, const gcStateHandlerBase&) const;

void gcStateHandlerBase::CopyFrom(const cBase* source) {
    const auto* from = DynamicCast<gcStateHandlerBase>(source);
    // A source of another type, or the handler itself, leaves everything unchanged.
    if (!from || from == this) return;
    Record::CopyFrom(*this, source);
    // Must follow the record copy, which overwrites both references with the source's.
    Repoint(m_Function, *from);
    Repoint(m_TargetState, *from);
}

#if !defined(KG_FINAL)
void gcStateHandlerBase::GetName(char* out, int size) const { m_Message.Describe(out, size, false); }

void gcStateHandlerBase::Describe(char* out, int size) const {
    if (!out || size <= 0) return;
    char name[256];
    GetName(name, sizeof(name));
    cStrFormatN(out, size, "%s: %s", "???", name);
    char detail[256] = "";
    if (m_nKind == KIND_FUNCTION) {
        m_Function.Describe(detail, sizeof(detail), false);
    } else if (m_nKind == KIND_SCRIPT) {
        if (const gcEvent* script = m_pScript.Get()) script->GetFullName(detail, sizeof(detail));
    } else if (m_nKind == KIND_CHANGESTATE || m_nKind == KIND_FORCECHANGESTATE) {
        m_TargetState.Describe(detail, sizeof(detail), false);
    } else {
        // Other kinds have no detail to add, so the text ends after the message name.
        return;
    }
    cStrCatFormatN(out, size, ": %s", detail);
}
#endif

// Returns whether the message is dealt with, which decides if the search goes on to the next
// level. A state change always counts as handled, even when the target is refused.
bool gcStateHandlerBase::Handle(gcStateInfo& info, gcEventParams& params, gcScriptFrame& frame,
                                float& result) {
    // Minus one means that no timer is running, and it is what a state change gets when there is
    // no time value.
    cTime timer(-1);
    gcValue* time = m_pTime.Get();
    if (time) {
        // The time expression needs a context of its own to run in; the braces end it before the
        // state change or the script begins.
        gcScriptContext context(&params, &frame, gcScriptContext::GetCurrentEvent());
        timer = cTime::FromSeconds(time->Execute());
    }
    if (m_nKind == KIND_CHANGESTATE || m_nKind == KIND_FORCECHANGESTATE) {
        // The timer travels with the request because it belongs to the new state and must not
        // touch the one still current.
        info.ChangeState(m_TargetState, params, frame, timer, m_nKind == KIND_FORCECHANGESTATE);
        result = 0.0f;
        return true;
    }
    gcEvent* script = nullptr;
    if (m_nKind == KIND_FUNCTION) {
        gcStateFunction* function = m_Function.GetItem();
        script = function ? &function->GetEvent() : nullptr;
    } else if (m_nKind == KIND_SCRIPT) {
        script = m_pScript.Get();
    }
    // A script kind without a script is valid and does nothing, but a function that does not
    // resolve is reported as invalid.
    const bool known =
        m_nKind == KIND_SCRIPT || m_nKind == KIND_HANDLED || (m_nKind == KIND_FUNCTION && script);
    if (!known) {
        char state[256];
        char message[256];
        cLogWarning("State [%s] has invalid handler for message [%s]",
                    info.GetCurrentState().Describe(state, sizeof(state), false),
                    m_Message.Describe(message, sizeof(message), false));
        result = 0.0f;
        return false;
    }
    // Zero ticks would read as stopped, since the update counts down only timers above zero. A
    // time of 0 seconds therefore becomes 1 tick, which runs out at the next update that advances
    // time.
    if (time) info.SetStateTimer(timer.GetTicks() == 0 ? cTime(1) : timer);
    if (m_nKind == KIND_HANDLED) {
        params.bHandled = true;
        return true;
    }
    if (script) {
        // The script works on its own copy of the frame, while params is shared so that its
        // handled flag reaches the return below.
        gcScriptFrame copy = frame;
        result = script->Raise(params, copy);
    }
    return params.bHandled;
}
