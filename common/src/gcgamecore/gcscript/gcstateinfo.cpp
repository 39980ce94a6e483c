/*
 * Runs one instance of a state machine: it holds the current and pending state, the state timer
 * and the path a message takes. SendMessage checks the message and DispatchMessage walks it up
 * through states and machines. A handler that calls ChangeState just leaves a request, which the
 * outermost dispatch carries out at its end with exit and enter messages. SetStateMachine must
 * come first, and the start message then brings the instance into its initial state. Write and
 * Read carry the states and timers over a bit stream and rely on both ends being bound to the same
 * machine.
 */
#include "gcgamecore/gcscript/gcstateinfo.h"

#include <new>

#include "ccore/cassert.h"
#include "ccore/cbitstream.h"
#include "ccore/clog.h"
#include "ccore/cstreamops.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gcstate.h"
#include "gcgamecore/gcscript/gcstatemachine.h"
#include "mmath/mmatrix4.h"

// What a change requested during the outermost dispatch carries to the exit and enter messages.
struct gcStateInfo::MessageRecord {
    explicit MessageRecord(cBase* initiator) : params(initiator) {}
    gcEventParams params;
    gcScriptFrame frame;
    mMatrix4 matrix;
};

// Saves the dispatch globals, the caller's handled flag and the nesting on entry and puts them
// back on exit, on every path.
class gcStateInfo::DispatchScope {
public:
    // Walk sets the dispatch state level by level, so the old value is saved here although nothing
    // new is put in its place.
    DispatchScope(gcStateInfo& info, const gcEnumerationEntryRef& message, gcEventParams& params)
        : m_info(info),
          m_params(params),
          m_pPreviousInfo(s_pDispatchInfo),
          m_pPreviousState(s_pDispatchState),
          m_previousMessage(s_dispatchMessage),
          m_bHandled(params.bHandled) {
        s_dispatchMessage = message;
        s_pDispatchInfo = &info;
        ++info.m_nNesting;
    }
    ~DispatchScope() {
        --m_info.m_nNesting;
        // Nested dispatches use the flag for their own search; the caller gets back the value it
        // came in with and learns the outcome through taken.
        m_params.bHandled = m_bHandled;
        s_pDispatchInfo = m_pPreviousInfo;
        s_pDispatchState = m_pPreviousState;
        s_dispatchMessage = m_previousMessage;
    }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

private:
    gcStateInfo& m_info;
    gcEventParams& m_params;
    gcStateInfo* m_pPreviousInfo;
    gcState* m_pPreviousState;
    gcEnumerationEntryRef m_previousMessage;
    bool m_bHandled;
};

namespace {

bool IsSet(const gcStateRef& ref) { return ref != gcStateRef(); }

}  // namespace

int gcStateInfo::GetSystemIndex(const gcEnumerationEntryRef& message) {
    // Only the message whose item names the same slot can be that system message.
    const int index = static_cast<int>(message.GetItemPair().GetValue() & 0xFFFF);
    // The low 16 bits give the slot: a pair value of 0x10003 gives 3. That is just a candidate, so
    // the full message is compared with system message 3 before the index is returned.
    if (index > MSG_START || message.GetItemPair().GetValue() == 0) return -1;
    gcEnumerationEntryRef system;
    return GetSystemMessage(system, index) == message ? index : -1;
}

gcEnumerationEntryRef& gcStateInfo::GetSystemMessage(gcEnumerationEntryRef& out, int index) {
    // Without a provider the message comes back empty, and SendMessage then refuses it.
    if (s_pSystemMessages) return s_pSystemMessages(out, index);
    out.Clear();
    return out;
}

const char* gcStateInfo::GetMachineName() const {
    return m_pStateMachine ? m_pStateMachine->GetName() : "<none>";
}

gcStateRef gcStateInfo::Resolve(const gcStateRef& ref) const {
    gcStateRef effective;
    if (m_pStateMachine) m_pStateMachine->GetEffectiveState(ref, effective);
    return effective;
}

void gcStateInfo::ReportBadTarget(const gcStateRef& target) const {
    char name[256];
    cLogWarning("Cannot change state to [%s], not part of state machine [%s]!",
                target.Describe(name, sizeof(name), false), GetMachineName());
}

// Binds the machine but enters no state yet. The given state, or else the machine's initial one,
// becomes pending and is entered at the end of the next outermost dispatch.
void gcStateInfo::SetStateMachine(gcStateMachine* machine, const gcStateRef& state) {
    cASSERT(m_nFlags == 0);
    m_pStateMachine = machine;
    m_nFlags = 0;
    m_nNesting = 0;
    m_StateTimer = cTime(-1);
    m_PendingTimer = cTime(-1);
    m_CurrentState.Clear();
    m_PendingState = state.HasItem() ? state : (machine ? machine->m_InitialState : gcStateRef());
}

// Records a request; the change itself waits until the outermost dispatch is done, so running
// handlers keep their state. A later valid request replaces an earlier one.
void gcStateInfo::ChangeState(const gcStateRef& target, gcEventParams& params, gcScriptFrame& frame,
                              cTime timer, bool force) {
    cASSERT(m_pStateMachine != NULL);
    if (!m_pStateMachine) return;
    const gcStateRef effective = Resolve(target);
    if (!effective.HasItem()) {
        ReportBadTarget(target);
        return;
    }
    // Asking for the current state does nothing unless forced, and a request already pending stays
    // in place.
    if (effective == m_CurrentState && !force) return;
    m_PendingState = effective;
    m_PendingTimer = timer;
    // Outside a dispatch there is no record to fill, so just the target and the timer are kept.
    if (!m_pRecord) return;
    m_pRecord->params = params;
    m_pRecord->frame = frame;
    if (params.pTransform) {
        // The caller's matrix may be gone by the time the enter message is sent, so it is copied
        // and the saved params point to the copy.
        m_pRecord->matrix = *params.pTransform;
        m_pRecord->params.pTransform = &m_pRecord->matrix;
    }
}

float gcStateInfo::SendMessage(const gcEnumerationEntryRef& message, gcEventParams& params,
                               gcScriptFrame& frame, bool* taken) {
    if (taken) *taken = false;
    if (!gcEvent::AreEventsEnabled() || !m_pStateMachine) return 0.0f;
    if (!message.HasItem()) {
        char name[256];
        cLogWarning("SendMessage failed: Invalid message [%s] to State Machine [%s]",
                    message.Describe(name, sizeof(name), false), GetMachineName());
        return 0.0f;
    }
    cASSERTEXPR(params.pParticipants[gcEventParams::INITIATOR] != NULL,
                "params.pParticipants[ gcEventParams::INITIATOR ] != NULL", nullptr);
    gcState* current = m_CurrentState.GetItem();
    // The start message is let through without a current state, since it is what leads into the
    // first one.
    if (current || GetSystemIndex(message) == MSG_START)
        return DispatchMessage(current, message, params, frame, taken);
    cLogWarning("SendMessage failed: State Machine [%s] does not have a valid current state",
                GetMachineName());
    return 0.0f;
}

// Tries the state and then the machine's own handlers at each level, and moves on to the base
// machine until one handles the message. Enter and exit messages skip the machine's handlers. If
// machine B is based on A and the current state belongs to A, level 0 tries B's handlers alone,
// and level 1 tries the state and then A's handlers.
bool gcStateInfo::Walk(gcState* state, const gcEnumerationEntryRef& message, bool enterExit,
                       gcEventParams& params, gcScriptFrame& frame, float& result, bool& handlerFound) {
    gcStateMachine* machine = m_pStateMachine;
    // A state outside the machine chain can never be tried, so the walk ends with the chain.
    for (int level = 0; machine && level < gcState::MAX_CHAIN; ++level) {
        s_pDispatchState = state;
        // The state's owner is this level's machine (no class check needed: machine is one).
        const bool own = state && state->GetOwner() == machine;
        if (own) {
            params.bHandled = state->HandleMessage(message, *this, params, frame, result, handlerFound);
            if (params.bHandled) return true;
        }
        if (!enterExit) {
            params.bHandled = machine->HandleMessage(message, *this, params, frame, result, handlerFound);
            if (params.bHandled) return true;
        }
        // The state climbs to its parent only after its own level was tried; until then it waits
        // for the base machine that owns it.
        if (own) state = state->m_ParentState.GetItem();
        machine = machine->m_hBase.Get();
    }
    return false;
}

float gcStateInfo::DispatchMessage(gcState* state, const gcEnumerationEntryRef& message,
                                   gcEventParams& params, gcScriptFrame& frame, bool* taken) {
    if (taken) *taken = false;
    // The limit is tested before the scope raises the count, so a refused dispatch leaves no trace
    // in the nesting.
    if (m_nNesting >= MAX_NESTING) {
        cLogWarning("SendMessage refused: State Machine [%s] is nested %i dispatches deep", GetMachineName(),
                    MAX_NESTING);
        return 0.0f;
    }
    const int system = GetSystemIndex(message);
    DispatchScope scope(*this, message, params);
    // The outermost dispatch keeps the record on its stack; it is made only when needed.
    alignas(MessageRecord) unsigned char storage[sizeof(MessageRecord)];
    MessageRecord* own = nullptr;
    // A record already present belongs to an outer dispatch and is shared, so requests from nested
    // messages end up in the same place.
    if (!m_pRecord)
        m_pRecord = own = new (storage) MessageRecord(params.pParticipants[gcEventParams::INITIATOR]);
    if (m_nNesting > WARN_NESTING) cLogWarning("Potential infinite SendMessage recursion detected.");
    float result = 0.0f;
    bool handlerFound = false;
    const bool handled =
        Walk(state, message, system == MSG_ENTER || system == MSG_EXIT, params, frame, result, handlerFound);
    if (taken) *taken = handled;
    // Remembers that nobody listens for updates, so that UpdateTimerAndSend can skip the walk. It
    // must come before the state change below, which clears the flag for the new state.
    if (system == MSG_UPDATE)
        m_nFlags = handlerFound ? (m_nFlags & ~SIF_NOUPDATEHANDLER) : (m_nFlags | SIF_NOUPDATEHANDLER);
    // Nesting is 1 in the outermost dispatch alone. Enter and exit messages sent from here run at
    // 2, so changes they request stay pending instead of starting another round inside this one.
    if (m_nNesting == 1 && IsSet(m_PendingState)) ProcessStateChange(params, frame);
    if (own) {
        // Placement new needs the destructor called by hand. Clearing the pointer lets the next
        // outermost dispatch build its own record.
        own->~MessageRecord();
        m_pRecord = nullptr;
    }
    return result;
}

void gcStateInfo::SendSystemMessage(int index, gcEventParams& params, gcScriptFrame& frame) {
    gcEnumerationEntryRef message;
    GetSystemMessage(message, index);
    if (!m_pRecord) {
        SendMessage(message, params, frame);
        return;
    }
    // Handlers get copies, because a ChangeState they make overwrites the record while they are
    // still using their params. If no ChangeState filled the record, as with the first state, the
    // params are those built from the initiator.
    gcEventParams recordParams = m_pRecord->params;
    gcScriptFrame recordFrame = m_pRecord->frame;
    SendMessage(message, recordParams, recordFrame);
}

void gcStateInfo::ProcessStateChange(gcEventParams& params, gcScriptFrame& frame) {
    // An enter handler may ask for another change, which this loop picks up: going from A to B,
    // whose enter handler asks for C, sends exit A, enter B, exit B and enter C in one call.
    for (int changes = 0; IsSet(m_PendingState);) {
        const gcStateRef next = Resolve(m_PendingState);
        if (!next.HasItem()) {
            ReportBadTarget(m_PendingState);
            m_PendingState.Clear();
            return;
        }
        // The exit message goes out while the old state is still current. The target was fixed
        // before it, and the pending state is cleared after it, so another target asked for by the
        // exit handler is dropped.
        if (m_CurrentState.GetItem()) SendSystemMessage(MSG_EXIT, params, frame);
        m_CurrentState = next;
        m_PendingState.Clear();
        // The timer is in place before the enter message, so a handler that sets a timer there has
        // the last word.
        m_StateTimer = m_PendingTimer;
        m_PendingTimer = cTime(-1);
        // The new state may well handle updates even if the old one did not, so the next update is
        // sent again.
        m_nFlags &= ~SIF_NOUPDATEHANDLER;
        SendSystemMessage(MSG_ENTER, params, frame);
        if (++changes == MAX_CHANGES) {
            // Handlers that keep changing state would never end: the change they ask for is dropped.
            cLogWarning("Potential ChangeState infinite loop detected!");
            m_PendingState.Clear();
            m_PendingTimer = cTime(-1);
        }
    }
}

float gcStateInfo::UpdateTimerAndSend(cTime dt, gcEventParams& params, gcScriptFrame& frame) {
    if (m_StateTimer.GetTicks() > 0) {
        m_StateTimer -= dt.GetTicks();
        // The timer message is sent once: 30 ticks less a step of 50 leave -20, which the test
        // above no longer counts as running.
        if (m_StateTimer.GetTicks() <= 0) SendSystemMessage(MSG_TIMER, params, frame);
    }
    // Tested after the timer message, because a state change made by its handler clears the flag
    // and the new state then gets this update.
    if (m_nFlags & SIF_NOUPDATEHANDLER) return 0.0f;
    gcEnumerationEntryRef message;
    return SendMessage(GetSystemMessage(message, MSG_UPDATE), params, frame);
}

// -- Bit stream -----------------------------------------------------------------------------------

void gcStateInfo::WriteState(cBitStreamWriter& writer, const gcStateRef& state) { writer << state; }

void gcStateInfo::WriteTimer(cBitStreamWriter& writer, cTime timer) {
    // Only -1 is sent as a single bit; an expired timer such as -20 is written out in full after a
    // false bit.
    const bool off = timer.GetTicks() == -1;
    writer.TransferBool(off);
    if (!off) writer.TransferS(timer.GetTicks(), 32, true);
}

cTime gcStateInfo::ReadTimer(cBitStreamReader& reader) {
    if (reader.ReadBool()) return cTime(-1);
    return cTime(reader.ReadS(32, true));
}

// Read takes the values in exactly this order. A machine still in its initial state sends one bit
// in place of the state, and without a machine nothing is written or read.
void gcStateInfo::Write(cBitStreamWriter& writer) const {
    if (!m_pStateMachine) return;
    const bool initial = m_CurrentState == Resolve(m_pStateMachine->m_InitialState);
    writer.TransferBool(initial);
    if (!initial) WriteState(writer, m_CurrentState);
    WriteState(writer, m_PendingState);
    WriteTimer(writer, m_StateTimer);
    WriteTimer(writer, m_PendingTimer);
}

// States come from a peer: only one the bound machine uses is taken.
void gcStateInfo::Read(cBitStreamReader& reader) {
    if (!m_pStateMachine) return;
    gcStateRef current = Resolve(m_pStateMachine->m_InitialState);
    if (!reader.ReadBool()) {
        gcStateRef stored;
        reader >> stored;
        current = Resolve(stored);
    }
    gcStateRef pending;
    reader >> pending;
    const cTime timer = ReadTimer(reader);
    const cTime pendingTimer = ReadTimer(reader);
    // A current state that does not resolve in this machine leaves the old one in place, while an
    // unresolved pending state ends up empty and asks for no change.
    if (current.HasItem()) m_CurrentState = current;
    m_PendingState = Resolve(pending);
    m_StateTimer = timer;
    m_PendingTimer = pendingTimer;
    // The flag is not part of the stream and may not fit the state just read, so the next update
    // finds out again.
    m_nFlags &= ~SIF_NOUPDATEHANDLER;
}
