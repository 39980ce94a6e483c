/*
 * Checks the script actions that call a function, call a state function, change state or run a
 * parent state's handler. A test builds an event whose list holds such actions and probes, then
 * executes an action inside a gcScriptContext, raises the event, or sends a message to a state
 * machine. Each probe leaves its tag for Runs() and calls the static hook, normally SeeRun, which
 * copies what the running script sees into the global g_seen. SetUp renews that global and the
 * hook, and TearDown takes the hook away, so a test may install its own hook without restoring it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ccore/cthread.h"
#include "common/logcapture.h"
#include "gcgamecore/gcaction/gcdochangestate.h"
#include "gcgamecore/gcaction/gcdofunction.h"
#include "gcgamecore/gcaction/gcdoreturn.h"
#include "gcgamecore/gcaction/gcdostatefunction.h"
#include "gcgamecore/gcaction/gcdostateparenthandler.h"
#include "gcgamecore/gcentity/gcdesiredeventparams.h"
#include "gcgamecore/gcgame/stateinfofixture.h"
#include "gcgamecore/gcscript/gcfunction.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"

namespace {

constexpr int GROUP_FUNCTIONS = 5;

// What the last probe run saw of its script.
struct Seen {
    float params[4] = {};
    // Kept for its address alone: the tests compare it with &m_params to tell the caller's own
    // record from an override, and do not read through it after the run.
    const gcEventParams* eventParams = nullptr;
    const gcScriptFrame* frame = nullptr;
    size_t textLength = 0;
    int runs = 0;
};
Seen g_seen;

// A later run overwrites what an earlier one left and only the run count adds up, so a test with
// several probes sees the last of them.
void SeeRun() {
    gcScriptFrame* frame = gcScriptContext::GetFrame();
    for (int i = 0; i < 4; ++i) g_seen.params[i] = frame->fParams[i];
    g_seen.frame = frame;
    g_seen.eventParams = gcScriptContext::GetEventParams();
    const char16_t* text = g_seen.eventParams->pString;
    g_seen.textLength = text ? std::u16string(text).size() : 0;
    ++g_seen.runs;
}

class CallTest : public StateInfoTest {
protected:
    void SetUp() override {
        StateInfoTest::SetUp();
        g_seen = Seen();
        tDoProbe::s_pOnRun = &SeeRun;
    }
    void TearDown() override {
        tDoProbe::s_pOnRun = nullptr;
        StateInfoTest::TearDown();
    }
    // Appends one probe per character, in order, so an empty string gives an empty list to fill by
    // hand. All functions are named Fn; the counter is raised before use, giving ids (0xF0, 1),
    // (0xF0, 2) and so on, which keeps them apart within a test.
    gcFunction* Function(const char* tags) {
        auto* function = Add<gcFunction>(GROUP_FUNCTIONS, cGUID(0xF0, ++m_nFunctions), "Fn");
        for (const char* t = tags; *t; ++t)
            function->GetEvent().GetList().Append(Probe(&function->m_event, *t));
        return function;
    }
    tDoProbe* Probe(cBase* owner, char tag) {
        auto* probe = New<tDoProbe>(owner);
        probe->m_nTag = tag;
        return probe;
    }
    // Sets the owner only. The action runs as part of a script once the test appends it to a list;
    // the tests delete by hand the ones they never append.
    template <class X>
    X* Call(cBase* owner) {
        return New<X>(owner);
    }
    gcDesiredEventParams* Override(cBase* owner) { return New<gcDesiredEventParams>(owner); }
    // Runs the list in a script on the fixture's params and frame.
    float Run(gcEvent& event) { return event.Raise(m_params, m_frame); }

    uint32_t m_nFunctions = 0;
};

// Parameters 1, empty, 3, empty give 1, 0, 3 and 0; a return inside the function is its answer and
// does not stop the caller.
TEST_F(CallTest, ParametersAndReturn) {
    gcFunction* function = Function("F");
    auto* ret = New<gcDoReturn>(&function->m_event);
    ret->m_pValue.Set(Const(7.0f));
    function->GetEvent().GetList().Append(ret);
    gcEvent* caller = NewEvent();
    auto* call = Call<gcDoFunction>(caller);
    call->m_hFunction = function;
    call->m_params.SetAt(0, Const(1.0f));
    call->m_params.SetAt(2, Const(3.0f));
    caller->GetList().Append(call);
    caller->GetList().Append(Probe(caller, 'C'));
    // The caller's own slot 1 holds 5 while the call leaves that slot empty. The function must see
    // 0 there, which shows that an empty slot is zeroed and not inherited from the caller.
    m_frame.fParams[1] = 5.0f;
    {
        gcScriptContext context(&m_params, &m_frame, caller);
        EXPECT_EQ(call->Execute(), 7.0f);
    }
    EXPECT_EQ(Runs(), "F");
    const float wanted[4] = {1, 0, 3, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g_seen.params[i], wanted[i]) << i;
    ClearRuns();
    Run(*caller);
    EXPECT_EQ(Runs(), "FC");
    EXPECT_FALSE(m_frame.IsReturn());
    delete caller;
}

// An override's Param2 wins over slot 1, its string arrives cut to 255 characters, the handled
// flag comes back; without an override the caller's own record is passed.
TEST_F(CallTest, TheOverrideAndTheHandledFlag) {
    gcFunction* function = Function("F");
    auto* decline = New<tDoDecline>(&function->m_event);
    function->GetEvent().GetList().Append(decline);
    gcEvent* caller = NewEvent();
    auto* call = Call<gcDoFunction>(caller);
    call->m_hFunction = function;
    call->m_params.SetAt(1, Const(2.0f));
    caller->GetList().Append(call);

    // Set before each run, so a false afterwards can only come from the function's decline being
    // passed back.
    m_params.bHandled = true;
    Run(*caller);
    EXPECT_EQ(g_seen.eventParams, &m_params);
    EXPECT_FALSE(m_params.bHandled);
    EXPECT_EQ(g_seen.params[1], 2.0f);

    gcDesiredEventParams* override = Override(call);
    override->m_apParams[1].Set(Const(9.0f));
    auto* text = New<tStringConst>(override);
    text->m_text = std::u16string(300, u'x');
    override->m_pString.Set(text);
    call->m_pEventParams.Set(override);
    m_params.bHandled = true;
    Run(*caller);
    // With an override the function gets a different record, yet its cleared handled flag still
    // reaches m_params. The text does not: the caller's pString stays null.
    EXPECT_NE(g_seen.eventParams, &m_params);
    EXPECT_EQ(g_seen.params[1], 9.0f);
    EXPECT_EQ(g_seen.textLength, 255u);
    EXPECT_FALSE(m_params.bHandled);
    EXPECT_EQ(m_params.pString, nullptr);
    delete caller;
}

// An empty handle, a function deleted since and a state function reference to nothing.
TEST_F(CallTest, InvalidFunctions) {
    gcEvent* caller = NewEvent();
    auto* call = Call<gcDoFunction>(caller);
    auto* stateCall = Call<gcDoStateFunction>(caller);
    gcFunction* function = Function("F");
    gcScriptContext context(&m_params, &m_frame, caller);
    // Round 0 runs with an empty handle. At its end the handle is pointed at a function that is
    // deleted at once, so round 1 meets a handle whose object is gone. Both must answer 0.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        cLogCapture log;
        EXPECT_EQ(call->Execute(), 0.0f);
        EXPECT_EQ(log.Count("gcDoFunction: Selects invalid function."), 1);
        if (round == 0) {
            call->m_hFunction = function;
            delete function;
        }
    }
    cLogCapture log;
    EXPECT_EQ(stateCall->Execute(), 0.0f);
    EXPECT_TRUE(log.Contains("DoStateFunction: Selects invalid function"));
    EXPECT_EQ(g_seen.runs, 0);
    delete call;
    delete stateCall;
    delete caller;
}

// A function that calls itself ends at the nesting bound, on a 1 MB stack.
// A 1 MB stack; ThreadSanitizer's frames are several times larger, so its build
// gives the same depth more room.
#if defined(KG_TSAN)
constexpr int SELF_CALL_STACK = 0x400000;
#else
constexpr int SELF_CALL_STACK = 0x100000;
#endif

// Raises the event on a thread of its own, because the stack size under test is chosen when a
// thread is created. The test sets m_pEvent before Run and reads m_fResult after WaitForFinish.
class SelfCall : public cThread {
public:
    SelfCall() : cThread(0, SELF_CALL_STACK, nullptr, 0) {}
    void Execute() override {
        gcEventParams params;
        gcScriptFrame frame;
        m_fResult = m_pEvent->Raise(params, frame);
    }
    gcEvent* m_pEvent = nullptr;
    float m_fResult = -1.0f;
};

// Addresses of a local variable in the hook at the first two levels; their difference is the stack
// one nested call takes.
uintptr_t g_stackAt[2];
int g_levels = 0;

TEST_F(CallTest, ASelfCallEndsAtTheNestingBound) {
    gcFunction* function = Function("");
    auto* call = Call<gcDoFunction>(&function->m_event);
    call->m_hFunction = function;
    // The probe goes before the call, so a level is counted on entry, before it nests further;
    // behind the call it would run only while the levels unwind.
    function->GetEvent().GetList().Append(Probe(&function->m_event, 'S'));
    function->GetEvent().GetList().Append(call);
    g_levels = 0;
    // Replaces SeeRun and runs on the SelfCall thread; the test reads the globals it fills only
    // after WaitForFinish.
    tDoProbe::s_pOnRun = [] {
        int local = 0;
        if (g_levels < 2) g_stackAt[g_levels] = reinterpret_cast<uintptr_t>(&local);
        ++g_levels;
    };
    SelfCall thread;
    thread.m_pEvent = &function->GetEvent();
    cLogCapture log;
    thread.Run();
    thread.WaitForFinish();
    EXPECT_EQ(thread.m_fResult, 0.0f);
    // The first Raise counts as a level too: the probe runs exactly MAX_NESTING times, and the
    // call beyond that is refused with a report and not executed.
    EXPECT_EQ(g_levels, gcEvent::MAX_NESTING);
    EXPECT_TRUE(log.Contains("Script nesting too deep in ["));
    RecordProperty("StackBytesPerCallLevel", std::to_string(g_stackAt[0] - g_stackAt[1]));
}

// State changes: the timer in ticks, outside a dispatch, and a state of another machine.
TEST_F(CallTest, ChangeStateTimers) {
    // Time runs at 600 ticks a second, so 1.5 s gives 900. No timer expression gives -1, a time
    // too large for the tick count is held at INT32_MAX, and NaN becomes 0.
    const struct {
        bool present;
        float seconds;
        int32_t ticks;
    } cases[] = {{false, 0, -1},
                 {true, 1.5f, 900},
                 {true, 1e30f, INT32_MAX},
                 {true, std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        gcStateMachine* machine = Machine("M");
        gcState* a = AddState(machine, "A");
        gcState* b = AddState(machine, "B");
        gcStateHandler* handler = OnState(a, Entry(5), "");
        auto* change = Call<gcDoChangeState>(handler->m_pScript.Get());
        change->m_state = b->GetRef();
        if (c.present) change->m_pNextTimer.Set(Const(c.seconds));
        handler->m_pScript.Get()->GetList().Append(change);
        machine->m_InitialState = a->GetRef();
        Start(machine);
        Send(Entry(5));
        EXPECT_EQ(m_info.GetCurrentState(), b->GetRef());
        EXPECT_EQ(m_info.GetStateTimer().GetTicks(), c.ticks);
    }
}

float g_answer = -1.0f;
gcExpression* g_pAction = nullptr;

TEST_F(CallTest, ChangeStateOutsideOrToAnotherMachine) {
    gcEvent* script = NewEvent();
    auto* change = Call<gcDoChangeState>(script);
    {
        cLogCapture log;
        gcScriptContext context(&m_params, &m_frame, script);
        EXPECT_EQ(change->Execute(), 0.0f);
        EXPECT_TRUE(log.Contains("ChangeState can only be used from within a statemachine"));
    }
    gcStateMachine* other = Machine("Other");
    gcState* foreign = AddState(other, "X");
    change->m_state = foreign->GetRef();
    gcStateMachine* machine = Machine("M");
    gcState* a = AddState(machine, "A");
    OnState(a, Entry(5), "P");
    machine->m_InitialState = a->GetRef();
    Start(machine);
    g_pAction = change;
    // The probe in A's handler executes the action, so it runs inside a dispatch and its answer
    // can be read, which a plain entry in the handler's list would not offer.
    tDoProbe::s_pOnRun = [] { g_answer = g_pAction->Execute(); };
    cLogCapture log;
    Send(Entry(5));
    // A refused change to a foreign state still answers 1; the refusal shows in the log and in the
    // unchanged current state.
    EXPECT_EQ(g_answer, 1.0f);
    EXPECT_TRUE(log.Contains("Cannot change state to ["));
    EXPECT_EQ(m_info.GetCurrentState(), a->GetRef());
    delete change;
    delete script;
}

// The parent handler: its reports outside a dispatch and without a state, silence without a
// parent, and the parent's handler run with a copy of the running frame.
TEST_F(CallTest, TheParentHandler) {
    gcEvent* script = NewEvent();
    auto* parentCall = Call<gcDoStateParentHandler>(script);
    {
        cLogCapture log;
        gcScriptContext context(&m_params, &m_frame, script);
        EXPECT_EQ(parentCall->Execute(), 0.0f);
        EXPECT_TRUE(log.Contains("Parent state handlers can only be used from within a statemachine."));
    }
    gcStateMachine* machine = Machine("M");
    gcState* parent = AddState(machine, "P");
    gcState* child = AddState(machine, "C", parent->GetRef());
    OnState(parent, Entry(5), "P");
    gcStateHandler* childHandler = OnState(child, Entry(5), "c");
    childHandler->m_pScript.Get()->GetList().Append(
        Call<gcDoStateParentHandler>(childHandler->m_pScript.Get()));
    gcStateHandler* parentless = OnState(parent, Entry(6), "n");
    parentless->m_pScript.Get()->GetList().Append(Call<gcDoStateParentHandler>(parentless->m_pScript.Get()));
    // A handler of the machine itself, which runs on MSG_START before there is a current state;
    // that is the second reported case.
    gcStateDefaultHandler* start = OnMachine(machine, MSG(gcStateInfo::MSG_START), "s");
    start->m_pScript.Get()->GetList().Append(Call<gcDoStateParentHandler>(start->m_pScript.Get()));
    machine->m_InitialState = child->GetRef();
    machine->BuildStateTable();
    m_info.SetStateMachine(machine);
    {
        cLogCapture log;
        Send(MSG(gcStateInfo::MSG_START));
        EXPECT_TRUE(log.Contains("Parent state handlers error. Current state is not valid."));
    }
    ClearRuns();
    // The 5 has to show up in the parent's handler, but at another frame address: the values are
    // copied and the frame is not shared.
    m_frame.fParams[0] = 5.0f;
    Send(Entry(5));
    EXPECT_EQ(Runs(), "cP");
    EXPECT_EQ(g_seen.params[0], 5.0f);
    EXPECT_NE(g_seen.frame, &m_frame);
    m_info.ChangeState(parent->GetRef(), m_params, m_frame, cTime(-1), false);
    m_info.ProcessStateChange(m_params, m_frame);
    ClearRuns();
    cLogCapture log;
    Send(Entry(6));
    EXPECT_EQ(Runs(), "n");
    // This prefix is common to both reports checked above, so 0 rules out either.
    EXPECT_EQ(log.Count("Parent state handlers"), 0);
    delete parentCall;
    delete script;
}

// A copied machine's change-state and state-function actions name the copy's states and
// functions; a reference to another machine is copied as it is.
TEST_F(CallTest, CopiedMachinesNameTheirOwnStates) {
    gcStateMachine* other = Machine("Other");
    gcState* foreign = AddState(other, "X");
    gcStateMachine* machine = Machine("M");
    gcState* a = AddState(machine, "A");
    gcState* b = AddState(machine, "B");
    gcStateFunction* fn = AddFunction(machine, "F");
    gcStateHandler* handler = OnState(a, Entry(5), "");
    // As read from data: the script is the handler's.
    handler->m_pScript.Get()->SetOwner(handler);
    gcExpressionList& list = handler->m_pScript.Get()->GetList();
    auto* own = Call<gcDoChangeState>(handler->m_pScript.Get());
    own->m_state = b->GetRef();
    auto* away = Call<gcDoChangeState>(handler->m_pScript.Get());
    away->m_state = foreign->GetRef();
    auto* function = Call<gcDoStateFunction>(handler->m_pScript.Get());
    function->m_function = gcStateFunctionRef(machine, fn->m_nId);
    list.Append(own);
    list.Append(away);
    list.Append(function);
    machine->BuildStateTable();
    gcStateMachine* copy = Machine("Copy");
    copy->CopyFrom(machine);
    gcExpressionList& copied = copy->m_States[0]->m_Handlers[0]->m_pScript.Get()->GetList();
    auto* ownCopy = DynamicCast<gcDoChangeState>(copied.GetAt(0));
    auto* awayCopy = DynamicCast<gcDoChangeState>(copied.GetAt(1));
    auto* functionCopy = DynamicCast<gcDoStateFunction>(copied.GetAt(2));
    ASSERT_TRUE(ownCopy && awayCopy && functionCopy);
    EXPECT_EQ(ownCopy->m_state.GetOwner(), copy);
    EXPECT_EQ(ownCopy->m_state.GetItemPair(), b->GetRef().GetItemPair());
    EXPECT_EQ(awayCopy->m_state, foreign->GetRef());
    EXPECT_EQ(functionCopy->m_function.GetOwner(), copy);
    EXPECT_EQ(functionCopy->m_function.GetItem(), copy->m_Functions[0]);

    // Outside any machine a copy keeps the source's reference.
    auto* loose = Call<gcDoChangeState>(nullptr);
    // The null owner leaves no machine above the copy, so there is nothing to redirect the
    // reference to.
    loose->CopyFrom(own);
    EXPECT_EQ(loose->m_state, b->GetRef());
    delete loose;
}

// A state function runs with the call's parameters.
TEST_F(CallTest, AStateFunctionRuns) {
    gcStateMachine* machine = Machine("M");
    gcStateFunction* fn = AddFunction(machine, "F");
    fn->GetEvent().GetList().Append(Probe(&fn->m_event, 'F'));
    gcEvent* caller = NewEvent();
    auto* call = Call<gcDoStateFunction>(caller);
    call->m_function = gcStateFunctionRef(machine, fn->m_nId);
    call->m_params.SetAt(3, Const(4.0f));
    caller->GetList().Append(call);
    Run(*caller);
    EXPECT_EQ(Runs(), "F");
    EXPECT_EQ(g_seen.params[3], 4.0f);
    delete caller;
}

}  // namespace

namespace {

// The last argument carries the address of the caller's vector, cast to an integer to fit the
// visitor's signature, so the vector must outlive the ForEach call.
bool CollectVisit(cBase*, cBase* node, uintptr_t user) {
    reinterpret_cast<std::vector<const cBase*>*>(user)->push_back(node);
    return true;
}

// The function a call names is visited through its object; one carrying a mark of the visit is
// handed to the visitor and not entered.
TEST_F(CallTest, AVisitReachesTheFunctionByItsMark) {
    gcFunction* function = Function("F");
    // The probe lies inside the function, so whether it is visited tells whether the function was
    // entered.
    const cBase* probe = function->GetEvent().GetList().GetFirst();
    gcEvent* caller = NewEvent();
    auto* call = Call<gcDoFunction>(caller);
    call->m_hFunction = function;
    for (bool marked : {false, true}) {
        SCOPED_TRACE(marked);
        // The same bit that is handed to ForEach as its mark, so in the second round the function
        // looks already visited.
        if (marked) function->AddFlags(0x200);
        std::vector<const cBase*> visited;
        call->ForEach(0x200, nullptr, &CollectVisit, reinterpret_cast<uintptr_t>(&visited), 0);
        ASSERT_GE(visited.size(), 2u);
        EXPECT_EQ(visited[0], call);
        EXPECT_EQ(visited[1], function);
        EXPECT_EQ(std::find(visited.begin(), visited.end(), probe) != visited.end(), !marked);
    }
    delete call;
    delete caller;
}

}  // namespace
