// The entity message action on an entity whose primary controller's low-level machine answers the
// message with 7 and its high-level machine with 9: levels, the handler's frame and event
// parameters, sends, posts and their dispatch, entities that another machine controls, a full
// queue, a handler that sends to itself, the version-6 flag, and the editor lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/cmanager.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "gcgamecore/gcaction/actionfamily.h"
#include "gcgamecore/gcaction/gcdoentitysendmessage.h"
#include "gcgamecore/gcentity/entitytestkit.h"
#include "gcgamecore/gcentity/gcdesiredeventparams.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcmsgentitysendmessage.h"
#include "gcgamecore/gcentity/gcpostedmessagequeue.h"
#include "gcgamecore/gcgame/stateinfofixture.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcnet/recordingserver.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"
#include "nwnetwork/nwconnection.h"

namespace {

using tSend = gcDoEntitySendMessage;
// The handlers made by Answering and the actions made by Send both use this entry, which is what
// makes them meet. A different entry on either side would leave the runs log empty.
constexpr int MESSAGE = 44;

// What the last handler run saw.
struct tHandlerView {
    // Held by value, because the tests read it after the handler's own frame is gone.
    gcScriptFrame frame;
    const cBase* initiator = nullptr;
    const cBase* participant1 = nullptr;
    std::u16string text;
};
// A static view, because the probe hook is a plain function pointer and has no other way to hand
// its findings to the test.
tHandlerView& LastHandler() {
    static tHandlerView s_view;
    return s_view;
}
// Hooked to the probe at the head of each handler, so it must run inside an open script context.
// Each run overwrites the view; where both machines answer, the one that ran last remains.
void NoteHandler() {
    const gcEventParams* params = gcScriptContext::GetEventParams();
    tHandlerView& view = LastHandler();
    view.frame = *gcScriptContext::GetFrame();
    view.initiator = params->pParticipants[gcEventParams::INITIATOR];
    view.participant1 = params->pParticipants[1];
    // The text is copied and a null string becomes an empty one, so a test can't tell "no text"
    // from "empty text" through the view.
    view.text = params->pString ? std::u16string(params->pString) : std::u16string();
}

// Lets the node write its editor line into a local buffer and returns a copy of it. An expected
// line has to fit in 256 characters with its terminator.
std::string MessageLine(const gcExpression& node) {
    char buffer[256];
    cTextWriter text(buffer, sizeof(buffer));
    node.DescribeLine(text);
    return buffer;
}

// Builds one entity that answers MESSAGE and opens a script context by hand, so an action can be
// executed directly as if a script were running it. The fixture owns the actions, entities and
// templates it hands out, and tests don't delete them.
class SendMessageTest : public StateInfoTest {
protected:
    void SetUp() override {
        StateInfoTest::SetUp();
        // The queue is static. It is emptied here and again in TearDown, so posts left undelivered
        // by one test don't reach the next.
        gcPostedMessageQueue::Reset();
        Game().m_hSystemMessages.Get()->AddFlags(cObject::OF_NETWORKED);
        m_pLow = Answering('L', 7.0f);
        m_pHigh = Answering('H', 9.0f);
        // The two machines have to exist by now, because MakeEntity stores them in the controller
        // template.
        m_pEntity = MakeEntity("Crate", 0);
        // This is the sending script's side: the game as initiator, the low machine as an
        // unrelated participant 1, and 5 in the first frame slot. The values differ from what a
        // handler should receive, so a mix-up shows.
        m_running.pParticipants[gcEventParams::INITIATOR] = &Game();
        m_running.pParticipants[1] = m_pLow;
        m_runningFrame.fParams[0] = 5.0f;
        // The context keeps working on m_running and m_runningFrame, so it is deleted in TearDown
        // while both members still exist.
        m_pContext = new gcScriptContext(&m_running, &m_runningFrame, nullptr);
        tDoProbe::s_pOnRun = &NoteHandler;
        LastHandler() = tHandlerView();
        ClearRuns();
    }
    void TearDown() override {
        // The hook is static too; left set, it would go on calling NoteHandler for probes of other
        // tests.
        tDoProbe::s_pOnRun = nullptr;
        delete m_pContext;
        for (tSend* action : m_actions) delete action;
        // Some tests turn the process into a network client. The role goes back to no network game
        // before the entities are taken down, so their removal runs under the same role as their
        // creation.
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        for (gcEntity* entity : m_entities) {
            entity->Detach(true);
            cLogCapture quiet;
            // Only an entity that is still active or still listed is destroyed.
            if (entity->IsActive() || entity->IsInActiveList()) entity->Destroy(cTime());
        }
        // The order matters: out of the active list first, then the entities are freed, and last
        // the templates they were built on.
        gcEntity::CompactActiveList();
        for (gcEntity* entity : m_entities) delete entity;
        for (gcEntityTemplate* entityTemplate : m_templates) delete entityTemplate;
        gcPostedMessageQueue::Reset();
        StateInfoTest::TearDown();
    }
    // A placed entity in the world on a template of the network mode whose one controller runs the
    // two machines.
    gcEntity* MakeEntity(const char* name, int32_t networkMode) {
        // Gives template and entity neighbouring GUIDs that no other pair shares. With no
        // templates yet the serial is 1, so the template gets 1 and the entity 2; the next pair
        // gets 3 and 4.
        const uint32_t serial = static_cast<uint32_t>(m_templates.size()) * 2 + 1;
        auto* entityTemplate = New<gcEntityTemplate>();
        entityTemplate->SetName("Tmpl");
        entityTemplate->SetGUID(cGUID(0xC108, serial));
        EXPECT_TRUE(cManager::Add(entityTemplate));
        entityTemplate->m_nNetworkMode = networkMode;
        // The controller must be complete and in the template before the entity is created from it
        // below.
        auto* controller = New<tEntityControllerTemplate>(entityTemplate);
        controller->m_hStateMachineLow = m_pLow;
        controller->m_hStateMachineHigh = m_pHigh;
        entityTemplate->m_ControllerTemplates.Add(controller);
        m_templates.push_back(entityTemplate);
        gcEntity* entity = NewTestEntity(&m_gamePool, entityTemplate, name, cGUID(0xC108, serial + 1));
        entity->AddFlags(cObject::OF_NETWORKED);
        {
            cLogCapture quiet;
            entity->AddToWorld(nullptr);
        }
        m_entities.push_back(entity);
        return entity;
    }
    // One state whose handler of the message logs the tag and answers.
    gcStateMachine* Answering(char tag, float answer) {
        gcStateMachine* machine = Machine(std::string(1, tag).c_str());
        gcState* state = AddState(machine, "S");
        machine->m_InitialState = state->GetRef();
        // The handler's list starts with the probe that logs the tag. The return is appended
        // behind it, so the log entry is made before the answer ends the script.
        gcStateHandler* handler = OnState(state, Entry(MESSAGE), std::string(1, tag).c_str());
        auto* result = New<tDoReturn>();
        result->m_value.Set(Const(answer));
        handler->m_pScript.Get()->GetList().Append(result);
        // Built last, when the state and its handler are in place.
        machine->BuildStateTable();
        return machine;
    }
    // A copy of the action runs in the low-level handler between its probe and its answer.
    void BeforeTheAnswer(const tSend* action) {
        // Relies on Answering having made exactly one state with one handler, whose list is probe,
        // return. After the splice it is probe, copy, return.
        gcExpression* probe = m_pLow->m_States[0]->m_Handlers[0]->m_pScript.Get()->GetList().GetFirst();
        // The list gets a clone, because the original stays in m_actions and is deleted in
        // TearDown. One node can't have both owners.
        auto* copy = static_cast<gcExpression*>(action->Clone(&m_gamePool, nullptr));
        // The copy takes over the probe's successor first. The other way round, it would end up
        // pointing at itself and the return would be lost.
        copy->SetNext(probe->GetNext());
        probe->SetNext(copy);
    }
    gcValNumber* Number(cBase* owner, float value) {
        auto* number = New<gcValNumber>(owner);
        number->m_fValue = value;
        return number;
    }
    // Level and delivery are plain ints, so tests can pass values outside the named ones, such as
    // level -1 or delivery 5. Without an entity the action aims at m_pEntity.
    tSend* Send(int level, int delivery, gcEntity* entity = nullptr) {
        auto* action = New<tSend>();
        m_actions.push_back(action);
        action->m_entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_FIXED;
        action->m_entity.m_Helper.m_hObject = entity ? entity : m_pEntity;
        action->m_message.m_Selection.m_Fixed = Entry(MESSAGE);
        action->m_nLevel = level;
        action->m_nDelivery = delivery;
        return action;
    }

    gcStateMachine* m_pLow = nullptr;
    gcStateMachine* m_pHigh = nullptr;
    std::vector<gcEntityTemplate*> m_templates;
    std::vector<gcEntity*> m_entities;
    gcEntity* m_pEntity = nullptr;
    gcEventParams m_running;
    gcScriptFrame m_runningFrame;
    gcScriptContext* m_pContext = nullptr;
    std::vector<tSend*> m_actions;
};

// Levels 0 and 1 pick one machine and return its answer. Levels 2 and 3 run both in opposite
// orders and return 0: level 3 logs H, then L, but gives neither 9 nor 7. Levels 4 and -1 run
// nothing.
TEST_F(SendMessageTest, TheLevelNamesTheMachines) {
    const struct {
        int level;
        float answer;
        const char* runs;
    } cases[] = {{0, 7.0f, "L"},  {1, 9.0f, "H"}, {2, 0.0f, "LH"},
                 {3, 0.0f, "HL"}, {4, 0.0f, ""},  {-1, 0.0f, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // The log accumulates, so without this the second row would see "LH" instead of "H".
        ClearRuns();
        EXPECT_EQ(Send(c.level, tSend::DELIVERY_SEND)->Execute(), c.answer);
        EXPECT_EQ(Runs(), c.runs);
    }
}

// The handler runs with a fresh frame of the four values, the entity as initiator and the sender's
// initiator as participant 1; the sender's own parameters stay as they were.
TEST_F(SendMessageTest, TheHandlerGetsTheValuesAndTheSender) {
    // Slot 1 is left empty on purpose; the handler must see 0 there, not a shifted value.
    tSend* send = Send(0, tSend::DELIVERY_SEND);
    send->m_params.SetAt(0, Number(send, 1.0f));
    send->m_params.SetAt(2, Number(send, 3.0f));
    send->m_params.SetAt(3, Number(send, 4.0f));
    EXPECT_EQ(send->Execute(), 7.0f);
    const tHandlerView& seen = LastHandler();
    EXPECT_EQ(seen.frame.fParams[0], 1.0f);
    EXPECT_EQ(seen.frame.fParams[1], 0.0f);
    EXPECT_EQ(seen.frame.fParams[2], 3.0f);
    EXPECT_EQ(seen.frame.fParams[3], 4.0f);
    EXPECT_EQ(seen.initiator, m_pEntity);
    // The sender's initiator moves to place 1, and the sender's own participant 1, the low
    // machine, isn't passed on.
    EXPECT_EQ(seen.participant1, &Game());
    EXPECT_EQ(m_running.pParticipants[gcEventParams::INITIATOR], &Game());
    EXPECT_EQ(m_running.pParticipants[1], m_pLow);
    EXPECT_EQ(m_runningFrame.fParams[0], 5.0f);

    // Now the action has both its four values and a parameter block. The block wins: the handler
    // sees 8 in the first slot, where m_params still holds 1.
    auto* block = New<gcDesiredEventParams>(send);
    block->m_apParams[0].Set(Number(block, 8.0f));
    auto* text = New<tStringConst>(block);
    text->m_text = u"hello";
    block->m_pString.Set(text);
    send->m_pEventParams.Set(block);
    send->Execute();
    EXPECT_EQ(LastHandler().frame.fParams[0], 8.0f);
    EXPECT_EQ(LastHandler().text, u"hello");
    // The text went only into the handler's parameters; the sending script's string is still null.
    EXPECT_EQ(m_running.pString, nullptr);
}

// A post runs nothing during the sending script and reaches the handler at the next dispatch;
// the net post outside a network game is a plain post; another delivery sends at once.
TEST_F(SendMessageTest, APostArrivesAtTheNextDispatch) {
    for (int delivery : {int(tSend::DELIVERY_POST), int(tSend::DELIVERY_POST_NET)}) {
        SCOPED_TRACE(delivery);
        ClearRuns();
        // The result is 0, not the handler's 7, because no handler has run yet when the post
        // returns.
        EXPECT_EQ(Send(0, delivery)->Execute(), 0.0f);
        EXPECT_EQ(Runs(), "");
        gcEntity::DispatchPostedMessages();
        EXPECT_EQ(Runs(), "L");
    }
    ClearRuns();
    // Delivery 3 is neither post kind. The answer 9 comes back at once and the queue stays empty,
    // which shows that nothing was posted as well.
    EXPECT_EQ(Send(1, 3)->Execute(), 9.0f);
    EXPECT_EQ(Runs(), "H");
    EXPECT_EQ(gcPostedMessageQueue::GetCount(), 0);
}

// A handler that posts again: its post waits for the following dispatch.
TEST_F(SendMessageTest, APostFromAPostedHandlerWaitsForTheNextDispatch) {
    BeforeTheAnswer(Send(0, tSend::DELIVERY_POST));
    // This first post starts the chain. Dispatch 1 delivers it, logs L and queues the next; after
    // dispatch 3 the log is LLL and one post is still waiting.
    Send(0, tSend::DELIVERY_POST)->Execute();
    for (int dispatch = 1; dispatch <= 3; ++dispatch) {
        SCOPED_TRACE(dispatch);
        gcEntity::DispatchPostedMessages();
        EXPECT_EQ(Runs(), std::string(dispatch, 'L'));
        // A count of 1 shows that the dispatch stopped at the posts it began with. Had it gone on
        // to the new ones, this handler would have kept it running without end.
        EXPECT_EQ(gcPostedMessageQueue::GetCount(), 1);
    }
}

// In a network game an entity that another machine controls takes nothing here.
TEST_F(SendMessageTest, AnEntityOfAnotherMachineTakesNothing) {
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, nwConnectionHandle());
    m_pEntity->AssignControl(static_cast<uint8_t>(0));
    // Guards the test itself: if the entity were still controlled here, the zeros below would not
    // be about control.
    ASSERT_FALSE(m_pEntity->IsLocallyControlled());
    for (int delivery : {int(tSend::DELIVERY_SEND), int(tSend::DELIVERY_POST), 3}) {
        SCOPED_TRACE(delivery);
        EXPECT_EQ(Send(0, delivery)->Execute(), 0.0f);
        // Dispatching after each delivery shows that the post was not queued quietly either.
        gcEntity::DispatchPostedMessages();
        EXPECT_EQ(Runs(), "");
    }
}

// On a client, the net post of a server entity goes to the server and the local post does
// nothing; the client's own simulated entity is forwarded and posted; in lock-step an entity of
// local-only network mode is not forwarded. A level outside 0..3 is never forwarded.
TEST_F(SendMessageTest, TheNetPostGoesToTheControllingMachine) {
    // Both entities enter the world before the role changes. The last argument is the template's
    // network mode; m_pEntity has mode 0.
    gcEntity* simulated = MakeEntity("Sim", 1);
    gcEntity* local = MakeEntity("Local", 2);
    // The recording server comes first, because the connection handle read next is the one the
    // client role uses.
    cRecordingServer server;
    const nwConnectionHandle connection = gcNetGame::GetServerConnection();
    nwConnection::FromHandle(connection)->SetSendMask(gcNetGame::SM_HAS_LOADED_MAP);
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, connection);
    m_pEntity->AssignControl(static_cast<uint8_t>(0));
    ASSERT_FALSE(m_pEntity->IsLocallyControlled());
    const int type = gcMsgEntitySendMessage::TYPE_ID;

    EXPECT_EQ(Send(0, tSend::DELIVERY_POST_NET)->Execute(), 0.0f);
    EXPECT_EQ(server.Count(type), 1);
    gcEntity::DispatchPostedMessages();
    // Together with the count of 1, the empty log shows that the message left for the server and
    // wasn't also run here.
    EXPECT_EQ(Runs(), "");
    // None of these four calls may reach the server: two levels out of range, a local post and a
    // direct send. The count below therefore still stands at 1.
    for (int level : {6, -1}) EXPECT_EQ(Send(level, tSend::DELIVERY_POST_NET)->Execute(), 0.0f);
    EXPECT_EQ(Send(0, tSend::DELIVERY_POST)->Execute(), 0.0f);
    EXPECT_EQ(Send(0, tSend::DELIVERY_SEND)->Execute(), 0.0f);
    EXPECT_EQ(server.Count(type), 1);

    // Here both things happen: the count rises to 2 and the local dispatch runs the high machine.
    EXPECT_EQ(Send(1, tSend::DELIVERY_POST_NET, simulated)->Execute(), 0.0f);
    EXPECT_EQ(server.Count(type), 2);
    gcEntity::DispatchPostedMessages();
    EXPECT_EQ(Runs(), "H");

    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT | gcNetGame::NGF_IS_LOCKSTEP, 1,
                       connection);
    // The count stays at 2 for the mode-2 entity, while the same post to the mode-0 entity raises
    // it to 3. So lock-step alone doesn't stop forwarding.
    EXPECT_EQ(Send(0, tSend::DELIVERY_POST_NET, local)->Execute(), 0.0f);
    EXPECT_EQ(server.Count(type), 2);
    EXPECT_EQ(Send(0, tSend::DELIVERY_POST_NET)->Execute(), 0.0f);
    EXPECT_EQ(server.Count(type), 3);
    gcEntity::DispatchPostedMessages();
}

// Fills the queue with one action executed over and over, without dispatching. A dropped post is
// reported in the log only; its result is 0 like that of a queued one.
TEST_F(SendMessageTest, AFullQueueDropsThePost) {
    tSend* post = Send(0, tSend::DELIVERY_POST);
    cLogCapture log;
    // Stops at the first report, so the queue's capacity isn't fixed by the test. The bound of
    // 2000 just has to lie above it.
    for (int i = 0; i < 2000 && !log.Contains("Entity Message queue full."); ++i)
        EXPECT_EQ(post->Execute(), 0.0f);
    // Checked in two pieces, which leaves the message's name between the brackets open.
    EXPECT_TRUE(log.Contains("Entity Message queue full. Message ["));
    EXPECT_TRUE(log.Contains("] sent to [Crate] dropped!"));
}

// A handler that sends to its own entity at once ends at the state run states' nesting limit.
TEST_F(SendMessageTest, AHandlerSendingToItselfEndsAtTheNestingLimit) {
    BeforeTheAnswer(Send(0, tSend::DELIVERY_SEND));
    cLogCapture log;
    Send(0, tSend::DELIVERY_SEND)->Execute();
    // Each run logs L and then sends again before it can answer. Two or more entries prove that
    // the nesting took place, and the upper bound that it ended, without tying the test to the
    // exact limit.
    EXPECT_GE(Runs().size(), 2u);
    EXPECT_LE(Runs().size(), 200u);
}

// Version 6's clear net flag reads as a send.
TEST_F(SendMessageTest, AClearVersion6FlagIsASend) {
    const tActionRow* row = nullptr;
    // The row's writer can lay out the record in an older version, which is how a version-6 file
    // is made here.
    for (const tActionRow& r : tActionRows())
        if (std::string(r.m_sName) == tSend::TYPE_NAME) row = &r;
    ASSERT_NE(row, nullptr);
    tSend* filled = Send(1, tSend::DELIVERY_SEND);
    cScratchDir dir;
    const std::string path = dir / "v6";
    {
        // The inner block closes the file before it is opened again for reading.
        cFile file;
        ASSERT_TRUE(file.Create(path.c_str()));
        row->m_pLay(file, *filled, 6);
    }
    // Starts with a level and a delivery that both differ from the stored ones, so the checks
    // can't pass on values the read left alone.
    tSend* read = Send(0, tSend::DELIVERY_POST);
    cFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    ASSERT_TRUE(read->Read(file, &m_gamePool));
    EXPECT_EQ(read->m_nDelivery, tSend::DELIVERY_SEND);
    EXPECT_EQ(read->m_nLevel, 1);
}

// A stored array of another size reads as the four slots: missing ones empty, extra ones freed.
TEST_F(SendMessageTest, TheParametersReadAsFourSlots) {
    const tActionRow* row = nullptr;
    for (const tActionRow& r : tActionRows())
        if (std::string(r.m_sName) == tSend::TYPE_NAME) row = &r;
    ASSERT_NE(row, nullptr);
    cScratchDir dir;
    // One size below and one above the four slots. Stored 2 reads as 1, 2, empty, empty; stored 6
    // reads as 1, 2, 3, 4, and the values 5 and 6 are gone.
    for (int stored : {2, 6}) {
        SCOPED_TRACE(stored);
        tSend* filled = Send(0, tSend::DELIVERY_SEND);
        filled->m_params.SetSize(stored);
        // Values start at 1, so that a stored first slot can't be confused with an empty one that
        // counts as 0.
        for (int i = 0; i < stored; ++i) filled->m_params.SetAt(i, Number(filled, float(i + 1)));
        const std::string path = dir / "slots";
        {
            cFile file;
            ASSERT_TRUE(file.Create(path.c_str()));
            row->m_pLay(file, *filled, tSend::VERSION);
        }
        tSend* read = Send(0, tSend::DELIVERY_SEND);
        cFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        ASSERT_TRUE(read->Read(file, &m_gamePool));
        ASSERT_EQ(read->m_params.GetSize(), tSend::MAX_PARAMS);
        for (int i = 0; i < tSend::MAX_PARAMS; ++i) {
            const gcValue* value = read->m_params[i];
            // With 6 stored, this expects a value in all four slots; with 2, it expects null in
            // slots 2 and 3.
            EXPECT_EQ(value != nullptr, i < stored) << i;
            if (value) {
                EXPECT_EQ(const_cast<gcValue*>(value)->Execute(), float(i + 1)) << i;
            }
        }
    }
}

// The line is made of delivery, level, message and parameters. Level 7 has no name and shows
// question marks, and delivery 5 reads as Send, just as an unknown delivery acts when executed.
TEST_F(SendMessageTest, EditorLines) {
    gcEnumeration* names = AddEnumeration(cGUID(0xE, 9), 1, "Msgs");
    const gcEnumerationEntryRef first = names->GetEntry(0);
    // Swaps the message for an entry of a named enumeration, so the expected lines can spell it as
    // Msgs.E0.
    auto named = [&](int level, int delivery) {
        tSend* send = Send(level, delivery);
        send->m_message.m_Selection.m_Fixed = first;
        return send;
    };
    tSend* high = named(1, tSend::DELIVERY_SEND);
    tSend* net = named(0, tSend::DELIVERY_POST_NET);
    net->m_params.SetAt(0, Number(net, 1.0f));
    net->m_params.SetAt(1, Number(net, 2.0f));
    tSend* block = named(0, tSend::DELIVERY_SEND);
    // Values from a parameter block are printed with their names, counted from 1: index 0 becomes
    // Param1.
    auto* params = New<gcDesiredEventParams>(block);
    params->m_apParams[0].Set(Number(params, 3.0f));
    block->m_pEventParams.Set(params);
    tSend* second = named(0, tSend::DELIVERY_SEND);
    // Only the second slot is filled. The line skips the empty first one without a placeholder,
    // and the comma's spacing differs from the line with both values; the expected text pins that
    // too.
    second->m_params.SetAt(1, Number(second, 2.0f));
    const std::pair<const tSend*, const char*> cases[] = {
        {high, "Crate.SendHighLevelMessage( Msgs.E0 )"},
        {net, "Crate.PostLowLevelNetMessage( Msgs.E0, 1.000, 2.000 )"},
        {named(7, tSend::DELIVERY_SEND), "Crate.Send?\?\?Message( Msgs.E0 )"},
        {named(3, tSend::DELIVERY_POST), "Crate.PostHighLowLevelMessage( Msgs.E0 )"},
        {named(2, 5), "Crate.SendLowHighLevelMessage( Msgs.E0 )"},
        {block, "Crate.SendLowLevelMessage( Msgs.E0, Param1=3.000 )"},
        {second, "Crate.SendLowLevelMessage( Msgs.E0 , 2.000 )"},
    };
    for (const auto& [action, line] : cases) EXPECT_EQ(MessageLine(*action), line);
}

}  // namespace
