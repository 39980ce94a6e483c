#pragma once
// The run of a state machine for one object: the bound machine, the current state, a pending
// change, the state timer and the bookkeeping of message delivery. The owner binds a machine,
// sends message 4 (start) to enter the initial state, calls Update once per update and sends
// messages when things happen. Handlers run actions, request changes (carried out at the end of
// the outermost dispatch: exit to the old state, then enter to the new one) or decline a message
// so that the next level gets it.
//
// Messages 0 to 4 are the game's system messages (the game installs their source,
// SetSystemMessageSource): enter, exit, update, timer and start. Main thread only.

#include <cstdint>

#include "ccore/ctime.h"
#include "gcgamecore/gcscript/gcenumerationentryref.h"
#include "gcgamecore/gcscript/gcstateref.h"

class cBitStreamReader;
class cBitStreamWriter;
class gcEventParams;
class gcScriptFrame;
class gcState;
class gcStateMachine;

class gcStateInfo {
public:
    // The system messages by index.
    enum eMessage : int {
        MSG_ENTER = 0,
        MSG_EXIT = 1,
        MSG_UPDATE = 2,
        MSG_TIMER = 3,
        MSG_START = 4,
    };
    // m_nFlags: the last update message found no handler.
    static constexpr uint8_t SIF_NOUPDATEHANDLER = 0x1;
    // Nesting from which each dispatch warns, and the most dispatches that may run at once.
    static constexpr int WARN_NESTING = 15;
    static constexpr int MAX_NESTING = 64;
    // Changes one ProcessStateChange performs at most.
    static constexpr int MAX_CHANGES = 100;

    // No machine, flags and nesting 0, both states empty, both timers off (-1).
    gcStateInfo() = default;
    gcStateInfo(const gcStateInfo&) = delete;
    gcStateInfo& operator=(const gcStateInfo&) = delete;

    // Binds the machine (asserting "m_nFlags == 0") with everything reset; the pending state is
    // state when it resolves, else the machine's initial state. Nothing is entered yet.
    void SetStateMachine(gcStateMachine* machine, const gcStateRef& state = gcStateRef());
    // Requests a change to the state the machine uses for target (its override); ignored when
    // that is current unless forced. Reports "Cannot change state to [%s], not part of state
    // machine [%s]!" for a target outside the machine.
    void ChangeState(const gcStateRef& target, gcEventParams& params, gcScriptFrame& frame, cTime timer,
                     bool force);
    // Delivers a message: the result of the handler that ran last, 0 when nothing ran, events are
    // off, no machine is bound, the message does not resolve ("SendMessage failed: Invalid message
    // [%s] to State Machine [%s]") or, for any message but start, there is no current state
    // ("SendMessage failed: State Machine [%s] does not have a valid current state"). The params'
    // handled flag comes back as it was; taken, when given, tells whether a handler took it.
    float SendMessage(const gcEnumerationEntryRef& message, gcEventParams& params, gcScriptFrame& frame,
                      bool* taken = nullptr);
    // The walk over the levels of the machine chain from state (may be null) up; at the end of the
    // outermost dispatch the pending changes are performed. Refused (0, reported) beyond
    // MAX_NESTING dispatches.
    float DispatchMessage(gcState* state, const gcEnumerationEntryRef& message, gcEventParams& params,
                          gcScriptFrame& frame, bool* taken = nullptr);
    // Counts the state timer down (message 3 when it runs out), then sends message 2 unless the
    // last one found no handler; its result, or 0. The common case, no timer running and no update
    // handler, is the one flag test here, without a call.
    float Update(cTime dt, gcEventParams& params, gcScriptFrame& frame) {
        if (m_StateTimer.GetTicks() <= 0 && (m_nFlags & SIF_NOUPDATEHANDLER)) return 0.0f;
        return UpdateTimerAndSend(dt, params, frame);
    }
    // Performs pending changes (exit, then enter) until none is pending, MAX_CHANGES at most.
    void ProcessStateChange(gcEventParams& params, gcScriptFrame& frame);

    // The run state on a bit stream; nothing without a machine.
    void Write(cBitStreamWriter& writer) const;
    // Reads what Write wrote, only while a machine is bound; a state that the machine does not
    // use keeps the current state and leaves no pending one.
    void Read(cBitStreamReader& reader);

    // The dispatch running now: its state info, the state at the level being tried and the
    // message; null, null and empty outside a dispatch.
    static gcStateInfo* GetDispatchingInfo() { return s_pDispatchInfo; }
    static gcState* GetDispatchState() { return s_pDispatchState; }
    static const gcEnumerationEntryRef& GetDispatchMessage() { return s_dispatchMessage; }

    gcStateMachine* GetStateMachine() const { return m_pStateMachine; }
    const gcStateRef& GetCurrentState() const { return m_CurrentState; }
    const gcStateRef& GetPendingState() const { return m_PendingState; }
    cTime GetStateTimer() const { return m_StateTimer; }
    void SetStateTimer(cTime timer) { m_StateTimer = timer; }
    cTime GetPendingTimer() const { return m_PendingTimer; }
    uint8_t GetFlags() const { return m_nFlags; }
    int GetNesting() const { return m_nNesting; }
    // The index (0..4) of a system message; -1 for any other message.
    static int GetSystemIndex(const gcEnumerationEntryRef& message);
    // Fills out with the game's system message of the index and answers it; cleared when none.
    using SystemMessageSource = gcEnumerationEntryRef& (*)(gcEnumerationEntryRef& out, int index);
    // The game's source of system messages; null (every message then names nothing) restores
    // the state before the game installed one.
    static void SetSystemMessageSource(SystemMessageSource source) { s_pSystemMessages = source; }
    static gcEnumerationEntryRef& GetSystemMessage(gcEnumerationEntryRef& out, int index);

private:
    struct MessageRecord;
    class DispatchScope;

    // Update past its inline test: the timer, then message 2 unless it found no handler before.
    float UpdateTimerAndSend(cTime dt, gcEventParams& params, gcScriptFrame& frame);
    // The walk itself; true when a handler took the message.
    bool Walk(gcState* state, const gcEnumerationEntryRef& message, bool enterExit, gcEventParams& params,
              gcScriptFrame& frame, float& result, bool& handlerFound);
    // Sends system message index with copies of the record's params and frame while one is
    // active, else with the given ones.
    void SendSystemMessage(int index, gcEventParams& params, gcScriptFrame& frame);
    // The state the machine uses for ref; empty when it uses none.
    gcStateRef Resolve(const gcStateRef& ref) const;
    void ReportBadTarget(const gcStateRef& target) const;
    const char* GetMachineName() const;
    static void WriteState(cBitStreamWriter& writer, const gcStateRef& state);
    static void WriteTimer(cBitStreamWriter& writer, cTime timer);
    static cTime ReadTimer(cBitStreamReader& reader);

    static inline gcStateInfo* s_pDispatchInfo = nullptr;
    static inline gcState* s_pDispatchState = nullptr;
    static inline gcEnumerationEntryRef s_dispatchMessage;
    static inline SystemMessageSource s_pSystemMessages = nullptr;

    gcStateMachine* m_pStateMachine = nullptr;
    uint8_t m_nFlags = 0;
    uint8_t m_nNesting = 0;
    gcStateRef m_CurrentState;
    gcStateRef m_PendingState;
    cTime m_StateTimer{-1};
    cTime m_PendingTimer{-1};
    MessageRecord* m_pRecord = nullptr;
};
