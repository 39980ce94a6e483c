/*
 * Builds small state machines in memory and drives them through one gcStateInfo, so that a test
 * can compare the scripts that ran with a short string. The builders add states, functions and
 * handlers to a machine; Start then builds its state table, binds it to m_info and sends the start
 * message, so the machine should be complete by then. After that, Send delivers messages with the
 * shared parameters and frame, and Runs returns the tags logged since the last ClearRuns.
 */
#pragma once
// State-info tests: machines in the game's group, the game's system messages (an enumeration of
// 50 entries "E0".., so that entries from 5 on are messages of the data), and handlers whose
// scripts log tags (scripttestnodes.h).

#include <string>

#include "gamefixture.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gcstatedefaulthandler.h"
#include "gcgamecore/gcscript/gcstatehandler.h"
#include "gcgamecore/gcscript/gcstateinfo.h"
#include "gcgamecore/gcscript/gcstatemachine.h"

class StateInfoTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // MSG and Entry look their entries up through the game, so this enumeration has to be in
        // place before a test builds handlers; valid indices are 0 to 49.
        Game().m_hSystemMessages = AddEnumeration(cGUID(0xE, 1), 50);
        m_params.pParticipants[gcEventParams::INITIATOR] = &Game();
    }

    template <class T>
    T* New(cBase* owner = nullptr) {
        return static_cast<T*>(cNewObject<T>(&m_gamePool, owner));
    }
    // The counter goes up before use, so machines in one test get distinct GUIDs: the first has 1
    // as its second part, the next 2.
    gcStateMachine* Machine(const char* name) {
        auto* m = Add<gcStateMachine>(GROUP_STATEMACHINES, cGUID(0x5A, ++m_nMachines), name);
        m->AddFlags(cObject::OF_NETWORKED);
        return m;
    }
    gcState* AddState(gcStateMachine* machine, const char* name, const gcStateRef& parent = gcStateRef()) {
        gcState* state = New<gcState>(machine);
        state->SetName(name);
        machine->m_States.Add(state);
        // The id is the state's index in m_States, so it is taken after the Add: the first state
        // gets 0, the third 2. Adding states in another order changes their ids.
        state->m_nId.Set(static_cast<uint32_t>(machine->m_States.GetSize() - 1));
        state->m_ParentState = parent;
        return state;
    }
    gcStateFunction* AddFunction(gcStateMachine* machine, const char* name) {
        gcStateFunction* function = New<gcStateFunction>(machine);
        function->SetName(name);
        machine->m_Functions.Add(function);
        // Functions are numbered by their own list, so a function and a state of one machine can
        // share an id.
        function->m_nId.Set(static_cast<uint32_t>(machine->m_Functions.GetSize() - 1));
        return function;
    }
    // System message i.
    static gcEnumerationEntryRef MSG(int i) {
        gcEnumerationEntryRef entry;
        return gcGame::GetSystemMessage(entry, i);
    }
    // A message of the data: entry i of the same enumeration.
    static gcEnumerationEntryRef Entry(int i) { return MSG(i); }

    gcEvent* NewEvent() { return New<gcEvent>(); }
    // Appends, so probes stand in the script in the order of the calls.
    void Probe(gcEvent& event, char tag) {
        auto* probe = New<tDoProbe>();
        probe->m_nTag = tag;
        event.GetList().Append(probe);
    }
    void ChangeAction(gcEvent& event, gcState* target, bool force = false) {
        auto* change = New<tDoChangeState>();
        change->m_target = target->GetRef();
        change->m_bForce = force;
        event.GetList().Append(change);
    }
    tValConst* Const(float value) {
        auto* constant = New<tValConst>();
        constant->m_fValue = value;
        return constant;
    }
    // A script of probes for the tags, then a change to changeTo when given.
    gcEvent* Script(const char* tags, gcState* changeTo = nullptr) {
        gcEvent* event = NewEvent();
        // One probe for each character, ahead of the change: "ab" with a target gives probe a,
        // probe b, change state. An empty string adds no probes.
        for (const char* t = tags; *t; ++t) Probe(*event, *t);
        if (changeTo) ChangeAction(*event, changeTo);
        return event;
    }
    // Returns the same pointer with its own type, so one helper serves both state handlers and
    // default handlers.
    template <class H>
    static H* Init(H* handler, const gcEnumerationEntryRef& message, int32_t kind) {
        handler->m_Message = message;
        handler->m_nKind = kind;
        return handler;
    }
    // Sets just the message and kind; the caller must still supply what that kind works with, a
    // script (OnState, Decline) or a target state (Change).
    gcStateHandler* Handler(gcState* state, const gcEnumerationEntryRef& message, int32_t kind) {
        gcStateHandler* handler = Init(New<gcStateHandler>(state), message, kind);
        state->m_Handlers.Add(handler);
        return handler;
    }
    gcStateDefaultHandler* Default(gcStateMachine* machine, const gcEnumerationEntryRef& message,
                                   int32_t kind) {
        gcStateDefaultHandler* handler = Init(New<gcStateDefaultHandler>(machine), message, kind);
        machine->m_DefaultHandlers.Add(handler);
        return handler;
    }
    gcStateHandler* OnState(gcState* state, const gcEnumerationEntryRef& message, const char* tags,
                            gcState* changeTo = nullptr) {
        gcStateHandler* handler = Handler(state, message, gcStateHandlerBase::KIND_SCRIPT);
        handler->m_pScript.Set(Script(tags, changeTo));
        return handler;
    }
    gcStateDefaultHandler* OnMachine(gcStateMachine* machine, const gcEnumerationEntryRef& message,
                                     const char* tags) {
        gcStateDefaultHandler* handler = Default(machine, message, gcStateHandlerBase::KIND_SCRIPT);
        handler->m_pScript.Set(Script(tags));
        return handler;
    }
    void Decline(gcState* state, const gcEnumerationEntryRef& message, char tag) {
        gcStateHandler* handler = Handler(state, message, gcStateHandlerBase::KIND_SCRIPT);
        handler->m_pScript.Set(NewEvent());
        auto* decline = New<tDoDecline>();
        decline->m_nTag = tag;
        handler->m_pScript.Get()->GetList().Append(decline);
    }
    // The target sits in the handler itself and no script is set, unlike OnState with changeTo,
    // where an action at the end of the script asks for the change.
    void Change(gcState* state, const gcEnumerationEntryRef& message, gcState* target, int32_t kind) {
        Handler(state, message, kind)->m_TargetState = target->GetRef();
    }
    // Binds the machine, enters its initial state and forgets what that logged.
    void Start(gcStateMachine* machine) {
        machine->BuildStateTable();
        m_info.SetStateMachine(machine);
        Send(MSG(gcStateInfo::MSG_START));
        // Entering the initial state may already have run scripts; clearing here means Runs()
        // shows just what the test's own messages cause.
        ClearRuns();
    }
    float Send(const gcEnumerationEntryRef& message) {
        return m_info.SendMessage(message, m_params, m_frame);
    }
    // For a test that needs its own participants or wants to inspect the parameters afterwards;
    // the script frame is still the shared one.
    float Send(const gcEnumerationEntryRef& message, gcEventParams& params) {
        return m_info.SendMessage(message, params, m_frame);
    }
    // Joins the log in order, so runs "a" and "b" read "ab". Reading does not clear it: a second
    // call repeats the earlier tags until ClearRuns.
    static std::string Runs() {
        std::string text;
        for (const std::string& run : ProbeRuns()) text += run;
        return text;
    }
    static void ClearRuns() { ProbeRuns().clear(); }

    gcStateInfo m_info;
    gcEventParams m_params;
    gcScriptFrame m_frame;
    uint32_t m_nMachines = 0;
};
