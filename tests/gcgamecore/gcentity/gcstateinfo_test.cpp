/*
 * Drives a gcStateInfo through small state machines built by each test and checks how messages,
 * state changes, timers and its network form behave. A test adds states and handlers, builds the
 * state table, binds the machine and sends the start message, MSG(4); before that there is no
 * current state. Probes in the handlers each append a letter to Runs(), so the expected strings
 * show the order of execution, with '>' marking a script's request to change state. MSG(0) enters
 * a state, MSG(1) leaves it, MSG(2) is its update and MSG(3) its timer running out.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ccore/cbitstream.h"
#include "gcgamecore/gcentity/entitytestkit.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcgame/gamefixture.h"
#include "gcgamecore/gcgame/stateinfofixture.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gcstateinfo.h"
#include "gcgamecore/gcscript/gcstatemachine.h"

namespace {

// Binding a machine with a valid table and initial state does not enter that state. Each of the
// three updates returns 0 and reports the missing state again, so the report is not limited to the
// first time.
TEST_F(StateInfoTest, WithoutStartEveryUpdateFails) {
    gcStateMachine* m = Machine("M");
    AddState(m, "A");
    m->m_InitialState = m->GetStateAt(0)->GetRef();
    m->BuildStateTable();
    m_info.SetStateMachine(m);
    cLogCapture log;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m_info.Update(cTime(20), m_params, m_frame), 0.0f);
    EXPECT_EQ(log.Count("SendMessage failed: State Machine [M] does not have a valid current state"), 3);
    EXPECT_FALSE(m_info.GetCurrentState().HasItem());
}

TEST_F(StateInfoTest, StartRunsDefaultsThenEnters) {
    gcStateMachine* m = Machine("M");
    gcState* a = AddState(m, "A");
    m->m_InitialState = a->GetRef();
    OnState(a, MSG(0), "a");
    OnState(a, MSG(1), "x");
    OnState(a, MSG(4), "4");
    OnMachine(m, MSG(4), "S");
    m->BuildStateTable();
    m_info.SetStateMachine(m);
    Send(MSG(4));
    // With no current state yet, the start message goes to the machine's default handler (S), and
    // then the initial state is entered (a). A's own handler for the same message is not asked.
    EXPECT_EQ(Runs(), "Sa");
    EXPECT_EQ(m_info.GetCurrentState(), a->GetRef());
    ClearRuns();
    Send(MSG(4));
    // Once A is current, a second start message is ordinary: A's handler takes it, the default
    // does not run and A is not entered again.
    EXPECT_EQ(Runs(), "4");
}

// An ordinary change to the state already current does nothing, not even leave and enter. The
// forced kind runs both, leaving (x) before entering (a).
TEST_F(StateInfoTest, ChangeToCurrentOnlyWhenForced) {
    gcStateMachine* m = Machine("M");
    gcState* a = AddState(m, "A");
    m->m_InitialState = a->GetRef();
    OnState(a, MSG(0), "a");
    OnState(a, MSG(1), "x");
    Change(a, Entry(5), a, gcStateHandlerBase::KIND_CHANGESTATE);
    Change(a, Entry(6), a, gcStateHandlerBase::KIND_FORCECHANGESTATE);
    Start(m);
    Send(Entry(5));
    EXPECT_EQ(Runs(), "");
    Send(Entry(6));
    EXPECT_EQ(Runs(), "xa");
}

TEST_F(StateInfoTest, EnterHandlerChangesInTheSamePass) {
    gcStateMachine* m = Machine("M");
    gcState* a = AddState(m, "A");
    gcState* b = AddState(m, "B");
    gcState* c = AddState(m, "C");
    m->m_InitialState = a->GetRef();
    OnState(a, MSG(1), "x");
    OnState(b, MSG(0), "b", c);
    OnState(b, MSG(1), "y");
    OnState(c, MSG(0), "c");
    Change(a, Entry(5), b, gcStateHandlerBase::KIND_CHANGESTATE);
    Start(m);
    Send(Entry(5));
    // A is left (x) and B entered (b), whose handler asks for C (>). The request is met before
    // Send returns: B is left (y) and C entered (c), with nothing left pending.
    EXPECT_EQ(Runs(), "xb>yc");
    EXPECT_EQ(m_info.GetCurrentState(), c->GetRef());
    EXPECT_FALSE(m_info.GetPendingState().HasItem());
}

TEST_F(StateInfoTest, DeclinedMessageGoesToTheDefaultHandler) {
    gcStateMachine* m = Machine("M");
    gcState* a = AddState(m, "A");
    m->m_InitialState = a->GetRef();
    Decline(a, Entry(5), 'd');
    OnMachine(m, Entry(5), "D");
    Start(m);
    // Both values are tried because the declining handler must hand the caller's flag back as it
    // was. With false alone, code that merely cleared the flag would pass.
    for (bool handled : {false, true}) {
        ClearRuns();
        m_params.bHandled = handled;
        Send(Entry(5));
        EXPECT_EQ(Runs(), "dD");
        EXPECT_EQ(m_params.bHandled, handled);
    }
}

TEST_F(StateInfoTest, TimerRunsOutAfterItsTicks) {
    gcStateMachine* m = Machine("M");
    gcState* a = AddState(m, "A");
    m->m_InitialState = a->GetRef();
    OnState(a, MSG(0), "a")->m_pTime.Set(Const(2.0f));
    OnState(a, MSG(3), "t");
    OnState(a, Entry(5), "z")->m_pTime.Set(Const(0.0f));
    Start(m);
    // 2.0 seconds become 1200 ticks, 600 to the second. The first update leaves 600 and runs
    // nothing, the second reaches the end and sends the timer message, and the third finds no
    // timer to run out again.
    EXPECT_EQ(m_info.GetStateTimer().GetTicks(), 1200);
    m_info.Update(cTime(600), m_params, m_frame);
    EXPECT_EQ(Runs(), "");
    m_info.Update(cTime(600), m_params, m_frame);
    EXPECT_EQ(Runs(), "t");
    m_info.Update(cTime(600), m_params, m_frame);
    EXPECT_EQ(Runs(), "t");
    Send(Entry(5));
    // A time of zero is kept as 1 tick, so it still counts as a running timer and the next update,
    // here 20 ticks, ends it.
    EXPECT_EQ(m_info.GetStateTimer().GetTicks(), 1);
    ClearRuns();
    m_info.Update(cTime(20), m_params, m_frame);
    EXPECT_EQ(Runs(), "t");
}

TEST_F(StateInfoTest, UpdateWithoutHandlerIsSentOncePerState) {
    gcStateMachine* m = Machine("M");
    gcState* a = AddState(m, "A");
    gcState* b = AddState(m, "B");
    m->m_InitialState = a->GetRef();
    Change(a, Entry(5), b, gcStateHandlerBase::KIND_CHANGESTATE);
    OnState(b, MSG(2), "u");
    Start(m);
    m_info.Update(cTime(20), m_params, m_frame);
    // The first update finds no update handler in A and notes it in the flags, which lets later
    // updates skip the message.
    EXPECT_EQ(m_info.GetFlags() & gcStateInfo::SIF_NOUPDATEHANDLER, gcStateInfo::SIF_NOUPDATEHANDLER);
    EXPECT_EQ(m_info.Update(cTime(20), m_params, m_frame), 0.0f);
    Send(Entry(5));
    // The note belongs to the state, not the machine. If it outlived the change, B's handler would
    // miss its updates; instead it runs for both (uu).
    EXPECT_EQ(m_info.GetFlags(), 0);
    m_info.Update(cTime(20), m_params, m_frame);
    m_info.Update(cTime(20), m_params, m_frame);
    EXPECT_EQ(Runs(), "uu");
}

TEST_F(StateInfoTest, FunctionScriptChangeAppliesAfterTheDispatch) {
    gcStateMachine* m = Machine("M");
    gcState* a = AddState(m, "A");
    gcState* b = AddState(m, "B");
    m->m_InitialState = a->GetRef();
    OnState(a, MSG(1), "x");
    OnState(b, MSG(0), "b");
    gcStateFunction* function = AddFunction(m, "F");
    ChangeAction(function->GetEvent(), b);
    Probe(function->GetEvent(), 'f');
    gcStateHandler* handler = Handler(a, Entry(5), gcStateHandlerBase::KIND_FUNCTION);
    handler->m_Function = gcStateFunctionRef(m, function->m_nId);
    Start(m);
    Send(Entry(5));
    // The script asks for B first (>), yet the rest of the function still runs in A (f). Only when
    // the dispatch is over is A left (x) and B entered (b).
    EXPECT_EQ(Runs(), ">fxb");
}

TEST_F(StateInfoTest, FoundHandlerMovesForward) {
    gcStateMachine* m = Machine("M");
    gcState* a = AddState(m, "A");
    m->m_InitialState = a->GetRef();
    OnState(a, Entry(5), "5");
    OnState(a, Entry(6), "6");
    gcStateHandler* third = OnState(a, Entry(7), "7");
    Start(m);
    Send(Entry(7));
    // A handler that was found moves one place towards the front: index 2, then 1, then 0. The
    // order of m_Handlers therefore changes while messages are sent, so code should hold on to the
    // handler's pointer rather than its index.
    EXPECT_EQ(a->m_Handlers[1], third);
    Send(Entry(7));
    EXPECT_EQ(a->m_Handlers[0], third);
    EXPECT_EQ(Runs(), "77");
}

TEST_F(StateInfoTest, ReportsForBadMessagesHandlersAndTargets) {
    gcStateMachine* m = Machine("M");
    gcState* a = AddState(m, "A");
    m->m_InitialState = a->GetRef();
    // Kind 7 stands for a handler of no known kind.
    Handler(a, Entry(5), 7);
    // The function reference is never set, so a known kind without a target is reported as invalid
    // too.
    gcStateHandler* missing = Handler(a, Entry(6), gcStateHandlerBase::KIND_FUNCTION);
    (void)missing;
    gcStateMachine* other = Machine("Other");
    gcState* outside = AddState(other, "Out");
    Change(a, Entry(7), outside, gcStateHandlerBase::KIND_CHANGESTATE);
    other->BuildStateTable();
    Start(m);
    cLogCapture log;
    EXPECT_EQ(m_info.SendMessage(gcEnumerationEntryRef(), m_params, m_frame), 0.0f);
    EXPECT_TRUE(log.Contains("SendMessage failed: Invalid message [<none>] to State Machine [M]"));
    Send(Entry(5));
    EXPECT_TRUE(log.Contains("State [M.A] has invalid handler for message [Messages.E5]"));
    Send(Entry(6));
    EXPECT_EQ(log.Count("has invalid handler for message [Messages.E6]"), 1);
    Send(Entry(7));
    EXPECT_TRUE(log.Contains("Cannot change state to [Other.Out], not part of state machine [M]!"));
    // The refused change leaves A current, because a target has to belong to the bound machine.
    EXPECT_EQ(m_info.GetCurrentState(), a->GetRef());
    // Bad data is logged without an assertion. This has to be checked before the next call, which
    // raises one on purpose by sending parameters without an initiator.
    EXPECT_TRUE(log.Assertions().empty());
    gcEventParams noInitiator;
    Send(Entry(5), noInitiator);
    EXPECT_TRUE(log.Asserted("params.pParticipants[ gcEventParams::INITIATOR ] != NULL"));
}

TEST_F(StateInfoTest, RunawayRecursionIsRefusedAndUnwound) {
    gcStateMachine* m = Machine("M");
    gcState* a = AddState(m, "A");
    m->m_InitialState = a->GetRef();
    gcStateHandler* handler = Handler(a, Entry(5), gcStateHandlerBase::KIND_SCRIPT);
    handler->m_pScript.Set(NewEvent());
    // The script sends again from inside its own dispatch, so each level opens another until the
    // nesting limit refuses one.
    handler->m_pScript.Get()->GetList().Append(New<tDoSendAgain>());
    Start(m);
    cLogCapture log;
    Send(Entry(5));
    // Every level above the warning threshold reports once, up to the maximum, where a single
    // refusal ends the descent.
    EXPECT_EQ(log.Count("Potential infinite SendMessage recursion detected."),
              gcStateInfo::MAX_NESTING - gcStateInfo::WARN_NESTING);
    EXPECT_EQ(log.Count("SendMessage refused"), 1);
    EXPECT_EQ(m_info.GetNesting(), 0);
    // The dispatching info and message are static, shared by all state infos, so a value left
    // behind by the unwinding would show up in unrelated ones.
    EXPECT_EQ(gcStateInfo::GetDispatchingInfo(), nullptr);
    EXPECT_FALSE(gcStateInfo::GetDispatchMessage().HasItem());
    // The state info still works.
    OnState(a, Entry(6), "6");
    Send(Entry(6));
    EXPECT_EQ(Runs(), "6");
}

TEST_F(StateInfoTest, EndlessChangesStopAtTheHundredth) {
    gcStateMachine* m = Machine("M");
    gcState* a = AddState(m, "A");
    gcState* b = AddState(m, "B");
    m->m_InitialState = a->GetRef();
    Start(m);
    // These handlers are added after Start, because entering A with them in place would already
    // set off the endless exchange between A and B.
    Change(a, MSG(0), b, gcStateHandlerBase::KIND_CHANGESTATE);
    Change(b, MSG(0), a, gcStateHandlerBase::KIND_CHANGESTATE);
    Change(a, Entry(5), b, gcStateHandlerBase::KIND_CHANGESTATE);
    cLogCapture log;
    Send(Entry(5));
    EXPECT_EQ(log.Count("Potential ChangeState infinite loop detected!"), 1);
    // The loop is broken by dropping the change still asked for; had it stayed pending, a later
    // dispatch could take the exchange up again.
    EXPECT_FALSE(m_info.GetPendingState().HasItem());
    EXPECT_EQ(m_info.GetNesting(), 0);
}

TEST_F(StateInfoTest, BitStreamRoundTrip) {
    gcStateMachine* m = Machine("M");
    gcState* a = AddState(m, "A");
    gcState* b = AddState(m, "B");
    m->m_InitialState = a->GetRef();
    Change(a, Entry(5), b, gcStateHandlerBase::KIND_CHANGESTATE);
    Start(m);
    auto bits = [&](gcStateInfo& info, std::vector<uint8_t>& out) {
        out.assign(64, 0);
        cBitStreamWriter writer(out.data(), 64, false);
        info.Write(writer);
        return writer.GetNumBytes();
    };
    std::vector<uint8_t> initial, moved;
    const int atInitial = bits(m_info, initial);
    Send(Entry(5));
    m_info.SetStateTimer(cTime(77));
    const int atB = bits(m_info, moved);
    // A machine in its initial state without a timer has a shorter form than one that has moved on
    // and carries a timer.
    EXPECT_GT(atB, atInitial);
    gcStateInfo copy;
    copy.SetStateMachine(m);
    cBitStreamReader reader(moved.data(), 64);
    // The copy is bound to the machine but never started: Read alone gives it its current state
    // and timer.
    copy.Read(reader);
    EXPECT_EQ(copy.GetCurrentState(), b->GetRef());
    EXPECT_EQ(copy.GetStateTimer().GetTicks(), 77);
    EXPECT_EQ(copy.GetPendingTimer().GetTicks(), -1);
    // The copy now stands in B with 77 ticks, so reading the short form has to put back the
    // initial state and clear the timer to -1, the value for none, rather than leave out what is
    // not in the stream.
    cBitStreamReader back(initial.data(), 64);
    copy.Read(back);
    EXPECT_EQ(copy.GetCurrentState(), a->GetRef());
    EXPECT_EQ(copy.GetStateTimer().GetTicks(), -1);
}

// A peer's stream naming a state of a machine outside the bound chain changes nothing.
TEST_F(StateInfoTest, ReadKeepsStatesTheMachineDoesNotUse) {
    gcStateMachine* m = Machine("M");
    gcState* a = AddState(m, "A");
    m->m_InitialState = a->GetRef();
    gcStateMachine* other = Machine("Other");
    gcState* outside = AddState(other, "Out");
    other->BuildStateTable();
    Start(m);
    uint8_t buffer[64] = {};
    cBitStreamWriter writer(buffer, sizeof(buffer), false);
    // The stream is put together by hand because a state info bound to M refuses a change to Out
    // and so would not write it.
    writer.TransferBool(false);
    writer << outside->GetRef() << outside->GetRef();
    writer.TransferBool(true);
    writer.TransferBool(true);
    writer.GetNumBytes();
    cBitStreamReader reader(buffer, sizeof(buffer));
    m_info.Read(reader);
    EXPECT_EQ(m_info.GetCurrentState(), a->GetRef());
    EXPECT_FALSE(m_info.GetPendingState().HasItem());
}

TEST_F(StateInfoTest, EntityHandlesSystemMessages) {
    gcStateMachine* m = Machine("M");
    gcState* a = AddState(m, "A");
    m->m_InitialState = a->GetRef();
    OnState(a, MSG(44), "!");
    m->BuildStateTable();
    // Declared before the entity, so the template is destroyed after it.
    auto entityTemplate = std::unique_ptr<gcEntityTemplate>(New<gcEntityTemplate>());
    entityTemplate->SetGUID(cGUID(0xE7, 1));
    ASSERT_TRUE(cManager::Add(entityTemplate.get()));
    auto owned = std::unique_ptr<gcEntity>(New<gcEntity>());
    gcEntity& entity = *owned;
    EXPECT_EQ(entity.HandleSystemMessage(true, 0, 44, &m_params, &m_frame), 0.0f);
    TakeTestController(entity, *entityTemplate, m, &m_gamePool).SendMessage(MSG(4), m_params, m_frame);
    // The message sent before there was a controller returned 0 and was not kept: starting the
    // machine afterwards runs nothing.
    EXPECT_EQ(Runs(), "");
    // The handler's script gives no result of its own: what comes back is 0 either way.
    EXPECT_EQ(entity.HandleSystemMessage(true, 0, 44, &m_params, &m_frame), 0.0f);
    EXPECT_EQ(Runs(), "!");
    EXPECT_EQ(entity.HandleSystemMessage(true, 0, 45, &m_params, &m_frame), 0.0f);
    // Message 45 has no handler in A, so the letter recorded for 44 stays the only one.
    EXPECT_EQ(Runs(), "!");
}

// A forced change of primary controller asked for by the primary controller's own state handler
// cannot happen under it: it is reported and left pending for the next commit.
TEST_F(StateInfoTest, AForcedControllerChangeInsideAStateHandlerWaitsForTheCommit) {
    auto* entityTemplate = New<gcEntityTemplate>();
    entityTemplate->SetGUID(cGUID(0xE7717, 1));
    ASSERT_TRUE(cManager::Add(entityTemplate));
    // Two controllers, so that index 1 is a real target for the change.
    for (int i = 0; i < 2; ++i)
        entityTemplate->m_ControllerTemplates.Add(New<tEntityControllerTemplate>(entityTemplate));
    static gcEntity* s_pEntity = nullptr;
    // Starts at -1 so that a probe that never ran cannot pass for index 0.
    static int s_nIndexInside = -1;
    gcEntity* entity = s_pEntity = New<gcEntity>();
    entity->SetName("Ent");
    entity->SetTemplate(entityTemplate);
    entity->Initialize(&m_gamePool, false);
    entity->AddToWorld(nullptr);
    ASSERT_EQ(entity->GetPrimaryControllerIndex(), 0);

    gcStateMachine* m = Machine("M");
    gcState* a = AddState(m, "A");
    m->m_InitialState = a->GetRef();
    OnState(a, Entry(5), "f");
    m->BuildStateTable();
    gcStateInfo& info = entity->GetPrimaryController()->GetStateInfo(gcEntityController::STATE_HIGH);
    info.SetStateMachine(m);
    info.SendMessage(MSG(gcStateInfo::MSG_START), m_params, m_frame);
    tDoProbe::s_pOnRun = [] {
        s_pEntity->SetPrimaryController(1, true);
        // Read straight after the request and still inside the handler: the index must be
        // unchanged while the controller's own code is running.
        s_nIndexInside = s_pEntity->GetPrimaryControllerIndex();
    };
    cLogCapture log;
    info.SendMessage(Entry(5), m_params, m_frame);
    tDoProbe::s_pOnRun = nullptr;
    EXPECT_EQ(Runs(), "f");
    EXPECT_EQ(s_nIndexInside, 0);
    EXPECT_EQ(
        log.Count("Unable to force primary controller change on entity [Ent] while in state handlers or "
                  "during entity updates."),
        1);
    EXPECT_EQ(log.Count("Forcing primary controller change"), 0);
    EXPECT_EQ(entity->GetPrimaryControllerIndex(), 0);
    // The request is kept, not lost: it waits here as pending index 1 until CommitControllerChange
    // carries it out.
    EXPECT_EQ(entity->GetPendingControllerIndex(), 1);
    entity->CommitControllerChange();
    EXPECT_EQ(entity->GetPrimaryControllerIndex(), 1);
    // The entity goes before the template it was made from.
    delete entity;
    delete entityTemplate;
}

}  // namespace
