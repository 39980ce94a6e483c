/*
 * Builds small scripts from probe, return, loop and raise nodes, runs them through events and
 * compares the log of probe runs, the returned number and the frame's flags with what control flow
 * should give. Nodes are allocated in a fixture pool and appended to an event's list; raising the
 * event walks that list with a parameter block and a frame. Other tests send events through files,
 * and parameters and frames through bit streams, and check what is restored, reset or refused. The
 * probe log, the event switch and the context stack are shared by the whole process, so tests
 * clear or rebalance them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ccore/cbitstream.h"
#include "ccore/cfile.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "gcgamecore/gcaction/gcdolog.h"
#include "gcgamecore/gcscript/gceventblocker.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptdebughooks.h"
#include "gcgamecore/gcscript/scripttestnodes.h"
#include "mmath/mmatrix4.h"

namespace {

// Supplies the node builders and owns the events from NewEvent. A builder appends its node to the
// list it is given, so the order of calls in a test is the order of the script.
class ScriptEventTest : public ::testing::Test {
protected:
    void SetUp() override { ProbeRuns().clear(); }

    // Creates in m_pool unless another pool is given. The caller has to delete the object or put
    // it in a list that does.
    template <class T>
    T* Make(cBase* owner, cMemPool* pool = nullptr) {
        return static_cast<T*>(cNewObject<T>(pool ? pool : &m_pool, owner));
    }
    gcEvent* NewEvent(const char* name = "OnUse", cBase* owner = nullptr) {
        gcEvent* event = Make<gcEvent>(owner);
        event->SetNamePointer(name);
        // Recorded for deletion in TearDown. A test that deletes an event itself must create it
        // with Make instead, or it would be freed twice.
        m_events.push_back(event);
        return event;
    }
    // The answer is what the action reports to the list; 0 stands for failure.
    tDoProbe* Probe(gcExpressionList& list, char tag, float answer = 1.0f) {
        auto* probe = Make<tDoProbe>(nullptr);
        probe->m_nTag = tag;
        probe->m_fAnswer = answer;
        list.Append(probe);
        return probe;
    }
    tDoReturn* Return(gcExpressionList& list, float value) {
        auto* action = Make<tDoReturn>(nullptr);
        auto* constant = Make<tValConst>(action);
        constant->m_fValue = value;
        action->m_value.Set(constant);
        list.Append(action);
        return action;
    }
    tDoLoop* Loop(gcExpressionList& list, int count) {
        auto* loop = Make<tDoLoop>(nullptr);
        loop->m_nCount = count;
        list.Append(loop);
        return loop;
    }
    std::string Runs() const {
        std::string text;
        // Joins the entries in the order they ran, so a whole run can be compared as one word such
        // as "ACD".
        for (const std::string& run : ProbeRuns()) text += run;
        return text;
    }
    void TearDown() override {
        for (gcEvent* event : m_events) delete event;
    }

    cStaticMemPool m_pool{"ScriptEvents", 0x40000, 0};
    // A second pool lets the copy test tell where the copied nodes were allocated.
    cStaticMemPool m_copyPool{"ScriptEventCopies", 0x40000, 0};
    std::vector<gcEvent*> m_events;
    gcEventParams m_params;
};

// An empty event, and any event while blocked, answers 0 and leaves the frame as it was; blockers
// nest, and an unmatched enable is reported and keeps the switch at 1.
TEST_F(ScriptEventTest, EmptyAndBlockedEventsRunNothing) {
    gcEvent* empty = NewEvent();
    gcScriptFrame frame;
    // The flags and the result are set beforehand so that a change would show. The empty event
    // answers 0 and not the 4 already in the frame.
    frame.nFlags = gcScriptFrame::RETURN | gcScriptFrame::BREAK;
    frame.fReturn = 4.0f;
    EXPECT_EQ(empty->Raise(m_params, frame), 0.0f);
    EXPECT_EQ(frame.nFlags, gcScriptFrame::RETURN | gcScriptFrame::BREAK);

    gcEvent* event = NewEvent();
    Return(event->GetList(), 2.0f);
    {
        gcEventBlocker outer;
        {
            gcEventBlocker inner;
            EXPECT_FALSE(gcEvent::AreEventsEnabled());
            EXPECT_EQ(event->Raise(m_params, frame), 0.0f);
        }
        // The inner blocker is gone but the outer one still holds. A plain on/off switch would
        // have let the event run here.
        EXPECT_EQ(event->Raise(m_params, frame), 0.0f);
        EXPECT_EQ(frame.nFlags, gcScriptFrame::RETURN | gcScriptFrame::BREAK);
    }
    // The frame still carries RETURN and BREAK from before, and the event runs all the same: old
    // flags don't stop a new raise.
    EXPECT_EQ(event->Raise(m_params, frame), 2.0f);

    cLogCapture log;
    // The switch stands at 1, and this enable has no disable to match. If it were allowed to reach
    // 2, the single blocker below would only bring it back to 1 and the event would answer 2
    // instead of 0.
    gcEvent::EnableEvents(true);
    EXPECT_TRUE(log.Asserted("s_nEnableEvents <= 1"));
    EXPECT_TRUE(gcEvent::AreEventsEnabled());
    {
        gcEventBlocker blocker;
        EXPECT_EQ(event->Raise(m_params, frame), 0.0f);
    }
    EXPECT_EQ(event->Raise(m_params, frame), 2.0f);
}

// [A, Return(5), B] runs A only and answers 5 with RETURN shown; a failing action (0.0) does not
// stop the list; without a return the frame's earlier result comes back.
TEST_F(ScriptEventTest, ReturnStopsTheListAndFailuresDoNot) {
    gcEvent* event = NewEvent();
    // The probe reports failure, yet the return behind it is reached.
    Probe(event->GetList(), 'A', 0.0f);
    Return(event->GetList(), 5.0f);
    Probe(event->GetList(), 'B');
    gcScriptFrame frame;
    EXPECT_EQ(event->Raise(m_params, frame), 5.0f);
    EXPECT_TRUE(frame.IsReturn());
    EXPECT_FALSE(frame.IsBreak());
    EXPECT_EQ(Runs(), "A");

    gcEvent* plain = NewEvent();
    Probe(plain->GetList(), 'C', 0.0f);
    Probe(plain->GetList(), 'D', 0.0f);
    gcScriptFrame earlier;
    // Nothing in the list sets a result, so the 7 put in the frame before the raise comes back. A
    // blocked or empty event would answer 0 instead.
    earlier.fReturn = 7.0f;
    EXPECT_EQ(plain->Raise(m_params, earlier), 7.0f);
    // The log wasn't cleared between the halves, so the A of the first event is still in front.
    EXPECT_EQ(Runs(), "ACD");
}

// A return in a loop body ends the loop and the event; a break ends only the loop.
TEST_F(ScriptEventTest, ReturnAndBreakInsideALoop) {
    struct Case {
        bool bBreak;
        const char* sRuns;
        float fResult;
    };
    // The loop would make three passes, so a single 'a' shows that it ended in the first. With the
    // return, the Z after the loop is skipped too and the result is 9; with the break, Z runs and
    // the fresh frame's 0 comes back.
    for (const Case& c : {Case{false, "a", 9.0f}, Case{true, "aZ", 0.0f}}) {
        ProbeRuns().clear();
        gcEvent* event = NewEvent();
        tDoLoop* loop = Loop(event->GetList(), 3);
        Probe(loop->m_body, 'a');
        if (c.bBreak)
            loop->m_body.Append(Make<tDoBreak>(nullptr));
        else
            Return(loop->m_body, 9.0f);
        Probe(loop->m_body, 'b');
        Probe(event->GetList(), 'Z');
        gcScriptFrame frame;
        EXPECT_EQ(event->Raise(m_params, frame), c.fResult) << c.bBreak;
        EXPECT_EQ(Runs(), c.sRuns) << c.bBreak;
        // The loop uses up the break; were the flag left set, it would reach the outer list.
        EXPECT_FALSE(frame.IsBreak());
    }
}

// A nested raise on a frame of its own restores the outer node and does not stop the outer list;
// a script that raises itself is refused at 256 open contexts.
TEST_F(ScriptEventTest, NestedRaisesRestoreTheOuterNodeAndStopAtTheLimit) {
    gcEvent* inner = NewEvent("OnInner");
    Return(inner->GetList(), 3.0f);
    gcEvent* outer = NewEvent("OnOuter");
    auto* raise = Make<tDoRaise>(nullptr);
    raise->m_pEvent = inner;
    outer->GetList().Append(raise);
    Probe(outer->GetList(), 'B');
    gcScriptFrame frame;
    // The inner event returned 3, but on its own frame. The outer list therefore goes on to B and
    // keeps the result 0.
    EXPECT_EQ(outer->Raise(m_params, frame), 0.0f);
    EXPECT_EQ(raise->m_fSeen, 3.0f);
    // The node that is current after the inner raise must be the raising one again, or reports
    // would name the wrong script line.
    EXPECT_EQ(raise->m_pAfter, raise);
    EXPECT_EQ(Runs(), "B");
    EXPECT_EQ(gcScriptContext::GetCurrent(), nullptr);

    gcEvent* self = NewEvent("OnSelf");
    auto* again = Make<tDoRaise>(nullptr);
    again->m_pEvent = self;
    self->GetList().Append(again);
    // The probe comes after the raise, so it logs only while the nesting unwinds.
    Probe(self->GetList(), 'x');
    cLogCapture log;
    EXPECT_EQ(self->Raise(m_params, frame), 0.0f);
    EXPECT_EQ(log.Count("Script nesting too deep in [OnSelf]"), 1);
    // The 256 open contexts each log an x once the raise inside them returns, the innermost after
    // its refusal. The B from the first half adds one, which makes 257 entries.
    EXPECT_EQ(ProbeRuns().size(), 1u + gcEvent::MAX_NESTING);
    // The refused raise must not leave a context open or close one too many.
    EXPECT_EQ(gcScriptContext::GetDepth(), 0);
}

// The record: a null GUID is replaced before writing; the nodes come back; a version-3 block is
// refused and skipped, so the next record still reads; unknown node classes are skipped and a
// value node is kept, reported when it runs, and run.
TEST_F(ScriptEventTest, RecordsRoundTripAndRefuseWhatTheyCannotRead) {
    cScratchDir dir;
    const std::string path = dir / "events";
    gcEvent* event = NewEvent();
    Probe(event->GetList(), 'A');
    Return(event->GetList(), 6.0f);
    {
        cFile file;
        ASSERT_TRUE(file.Create(path.c_str()));
        // Writes the first of three records in one file. The reads further down have to follow the
        // same order.
        event->Write(file);
        {
            // A record of a newer version with four bytes of content. The reader can't interpret
            // it and has to get past it by the block's length.
            cWriteBlock newer(file, 3);
            newer.WriteU32(77);
        }
        {
            cWriteBlock own(file, 2);
            {
                // A record laid out by hand, with the list block first and the GUID behind it. The
                // inner scope closes the list before the GUID's two words are written.
                cWriteBlock list(file, 1);
                // The count covers all three entries, including the two that will be skipped, so
                // the loaded list ends up with one node.
                list.WriteU32(3);
                list.WriteInt(TESTTYPE_UNREGISTERED);
                // Opened and closed at once, this is an empty body for the unregistered class,
                // which the reader steps over.
                cWriteBlock(file, 1).End();
                // The class number -1 stands alone, with no block after it to skip.
                list.WriteInt(-1);
                auto* value = Make<tValConst>(nullptr);
                list.WriteObjectRef(value);
                delete value;
            }
            // These two words come back as cGUID(1, 2) below, which shows that the skipped entries
            // left the reader at the right place.
            own.WriteU32(1);
            own.WriteU32(2);
        }
    }
    // The event had no GUID of its own, so a valid one here was assigned during Write.
    EXPECT_TRUE(event->GetGUID().IsValid());

    gcEvent* copy = NewEvent();
    gcEvent* refused = NewEvent();
    gcEvent* mixed = NewEvent();
    cLogCapture log;
    {
        cFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        EXPECT_TRUE(copy->Read(file, &m_pool));
        // The refusal must still move the file to the end of this record, or the next read would
        // start in the middle of it.
        EXPECT_FALSE(refused->Read(file, &m_pool));
        mixed->Read(file, &m_pool);
    }
    EXPECT_TRUE(log.Contains("Read failed for object of type: [gcEvent]. FileVersion: [3/2]"));
    EXPECT_EQ(copy->GetGUID(), event->GetGUID());
    ASSERT_EQ(copy->GetList().GetCount(), 2);
    // Loaded nodes belong to the event that read them, not to the one that was written.
    EXPECT_EQ(copy->GetList().GetAt(0)->GetOwner(), copy);
    gcScriptFrame frame;
    EXPECT_EQ(copy->Raise(m_params, frame), 6.0f);
    EXPECT_EQ(Runs(), "A");

    EXPECT_EQ(mixed->GetGUID(), cGUID(1, 2));
    ASSERT_EQ(mixed->GetList().GetCount(), 1);
    EXPECT_TRUE(mixed->GetList().GetAt(0)->IsA(gcValue::Type()));
    // Drops the messages of the reads, so the assertion looked up next has to come from the raise.
    log.Clear();
    mixed->Raise(m_params, frame);
    EXPECT_TRUE(log.Asserted("pAction->IsA( gcAction::Type( ) )"));
}

// List operations: positions, deep copies into the list's pool with its owner, inert lists,
// depth-first numbers and the nodes after a return.
TEST_F(ScriptEventTest, ListQueriesAndCopies) {
    gcEvent* event = NewEvent();
    gcExpressionList& list = event->GetList();
    Probe(list, 'A');
    tDoLoop* loop = Loop(list, 1);
    Probe(loop->m_body, 'b');
    Return(loop->m_body, 1.0f);
    Probe(loop->m_body, 'c');
    Return(list, 2.0f);
    Probe(list, 'D');
    // Counts the list's own nodes only: A, loop, return and D. The three nodes in the loop's body
    // don't count.
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetAt(1), loop);
    EXPECT_EQ(list.GetAt(4), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);

    // Created with Make in the other pool, outside m_events, because this test deletes it itself.
    gcEvent* copy = Make<gcEvent>(nullptr, &m_copyPool);
    copy->CopyFrom(event);
    EXPECT_EQ(copy->GetNamePointer(), event->GetNamePointer());
    ASSERT_EQ(copy->GetList().GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        // A deep copy has new nodes, owned by the copied event and allocated in its pool, although
        // the source lives in another one.
        EXPECT_NE(copy->GetList().GetAt(i), list.GetAt(i));
        EXPECT_EQ(copy->GetList().GetAt(i)->GetOwner(), copy);
        EXPECT_EQ(cMemPool::GetPool(copy->GetList().GetAt(i)), &m_copyPool);
    }
    auto* copiedLoop = static_cast<tDoLoop*>(copy->GetList().GetAt(1));
    EXPECT_EQ(copiedLoop->m_body.GetCount(), 3);
    // The same holds one level down: the body's nodes belong to the copied loop, not to the event.
    EXPECT_EQ(copiedLoop->m_body.GetAt(0)->GetOwner(), copiedLoop);
    delete copy;

    gcExpressionList logs(event);
    logs.Append(Make<gcDoLog>(nullptr));
    logs.Append(Make<gcDoLog>(nullptr));
    EXPECT_TRUE(logs.IsInert());
    Probe(logs, 'p');
    // One probe among the two log actions is enough to make the whole list count as active.
    EXPECT_FALSE(logs.IsInert());

    // Depth first: A 0, loop 1, b 2, return 3, c 4, return 5, D 6.
    for (int number : {0, 2, 4, 6}) {
        // The counter carries the numbering through nested lists, so each new search has to start
        // from 0.
        int counter = 0;
        const gcExpression* found = list.FindByNumber(number, counter);
        ASSERT_NE(found, nullptr) << number;
        EXPECT_TRUE(found->IsA(tDoProbe::Type())) << number;
    }
    int counter = 0;
    EXPECT_EQ(list.FindByNumber(7, counter), nullptr);
    // The seven nodes are numbered 0 to 6. A search that finds nothing leaves the counter at the
    // number of nodes it passed.
    EXPECT_EQ(counter, 7);

    std::string marks;
    list.VisitReachable(
        [](gcExpression* node, bool unreachable, uintptr_t user) {
            std::string& out = *reinterpret_cast<std::string*>(user);
            // Probes appear as their tag and other nodes as a dot, followed by '!' if they can't
            // be reached.
            const tDoProbe* probe = DynamicCast<tDoProbe>(node);
            out += probe ? static_cast<char>(probe->m_nTag) : '.';
            out += unreachable ? '!' : ' ';
            return true;
        },
        false, reinterpret_cast<uintptr_t>(&marks), tDoReturn::Type());
    // The return in the loop body makes c unreachable, but the mark ends with that body: the outer
    // return has none, and only D after it gets one.
    EXPECT_EQ(marks, "A . b . c!. D!");
}

// The report of the running script, and Break.
TEST_F(ScriptEventTest, DumpAndBreakDescribeTheRunningScript) {
    char out[512];
    gcScriptContext::Dump("Nothing runs", out, sizeof(out));
    // With no script open, the report is just its title, and Break has nothing to stop in.
    EXPECT_STREQ(out, "Nothing runs");
    EXPECT_FALSE(gcScriptContext::Break(true));

    cStaticMemPool objects{"DumpObjects", 0x1000, 0};
    auto* map = static_cast<cObject*>(cNewObject<gcEnumeration>(&objects, nullptr));
    map->SetName("Castle");
    auto* participant = static_cast<cNamed*>(cNewObject<gcEnumerationEntry>(&objects, nullptr));
    participant->SetName("Guard");
    // The owner's name goes in front of the event's in the report, giving Castle:OnEnter.
    gcEvent* event = NewEvent("OnEnter", map);
    tDoProbe* probe = Probe(event->GetList(), 'Q');
    gcEventParams params(nullptr, participant);
    gcScriptFrame frame;
    // Opened by hand, so the report sees a running script without a raise. The node is set
    // separately, and the Script line comes from it.
    gcScriptContext context(&params, &frame, event);
    context.SetExpression(probe);
    gcScriptContext::Dump("Oops", out, sizeof(out));
    EXPECT_STREQ(out,
                 "Oops\r\n--------------------\r\nEvent: [ Castle:OnEnter ]\r\nScript: [ Probe Q ]\r\n"
                 "???: Guard <Enumeration Entry>\r\n");
    EXPECT_TRUE(gcScriptContext::Break(true));
    EXPECT_TRUE(gcScriptContext::Break(false));
    delete participant;
    delete map;
}

// Adds one digit per notification, so the order of calls can be compared as a string.
class tHookRecorder : public gcScriptDebugHook {
public:
    void OnEventCreated(gcEvent*) override { m_kinds += '0'; }
    void OnEventDestroyed(gcEvent*) override { m_kinds += '1'; }
    void OnEventRead(gcEvent*) override { m_kinds += '2'; }
    void OnScriptFinished(gcEvent*) override { m_kinds += '3'; }
    void OnNodeRun(gcEvent*, gcExpression*) override { m_kinds += '4'; }
    void OnBreak(gcEvent*, gcExpression*) override { m_kinds += '5'; }
    std::string m_kinds;
};

// An observer sees creation, each node, the end of the script and the destruction in order; every
// observer of the ring hears each notification, and an unknown kind stops the walk.
TEST_F(ScriptEventTest, DebugHooksHearTheScriptInOrder) {
    tHookRecorder first, second;
    // Both observers join before the event is made; later, they would miss its creation.
    gcScriptDebugHooks::Add(&first);
    gcScriptDebugHooks::Add(&second);
    // Made without NewEvent, because the deletion below is part of what is observed.
    gcEvent* event = Make<gcEvent>(nullptr);
    Probe(event->GetList(), 'a');
    Probe(event->GetList(), 'b');
    gcScriptFrame frame;
    event->Raise(m_params, frame);
    delete event;
    gcScriptDebugHooks::Notify(9, nullptr);
    // Creation, two nodes, end of the script, destruction. The unknown kind 9 has left no digit.
    EXPECT_EQ(first.m_kinds, "04431");
    EXPECT_EQ(second.m_kinds, "04431");
    gcScriptDebugHooks::Remove(&first);
    gcScriptDebugHooks::Notify(gcScriptDebugHooks::BREAK, nullptr);
    EXPECT_EQ(first.m_kinds, "04431");
    // Only the observer still in the ring hears the break; the removed one keeps its old string.
    EXPECT_EQ(second.m_kinds, "044315");
}

// Params on a bit stream: no transform and no text; long text cut to the receiver, which stands
// after the whole text with or without a buffer; a transform within its quantisation; participants
// that are null or not cObjects as id 0.
TEST_F(ScriptEventTest, ParamsTravelOnBitStreams) {
    uint8_t buffer[2048] = {};
    std::u16string text(300, u'k');
    // A character that needs its full 16 bits; if it were sent as a byte, the text comparison
    // would fail.
    text[0] = u'\xBEEF';
    cNamed notAnObject;
    mMatrix4 place;
    place.SetHeadingPitchRoll(30.0f, -12.5f, 91.25f);
    place.m_pos.Set(100.25f, -2000.0f, 3.0f / 1024.0f);
    // Places 0 and 3 hold something that isn't a cObject, while 1 and 2 are null. All four must
    // travel as id 0.
    gcEventParams sent(&notAnObject, nullptr, &place);
    sent.pString = text.data();
    sent.pParticipants[3] = &notAnObject;

    cBitStreamWriter writer(buffer, sizeof(buffer));
    EXPECT_TRUE(sent.Transfer(writer));
    gcEventParams plain;
    // A second record, without transform or text, follows directly, so any misplaced bit in
    // reading the first one would spoil it.
    EXPECT_TRUE(plain.Transfer(writer));
    const int end = writer.GetOffset();
    writer.Flush();

    // A separate reader looks at the raw bits: the record starts with four 32-bit ids.
    cBitStreamReader ids(buffer, sizeof(buffer));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ids.ReadU(32), 0u) << i;

    mMatrix4 received;
    received.SetIdentity();
    char16_t string[gcEventParams::STRING_CAPACITY];
    gcEventParams got;
    // The receiver provides the storage for transform and text by setting the pointers before the
    // read. Participant 0 holds an old pointer, to prove that id 0 overwrites it with null.
    got.pTransform = &received;
    got.pString = string;
    got.pParticipants[0] = &notAnObject;
    cBitStreamReader reader(buffer, sizeof(buffer));
    got.ReadBits(reader, gcEventParams::STRING_CAPACITY);
    for (cBase* participant : got.pParticipants) EXPECT_EQ(participant, nullptr);
    ASSERT_EQ(got.pTransform, &received);
    // The text was 300 characters long, and the receiver gets the first 254 with a terminator.
    EXPECT_EQ(std::u16string(string), text.substr(0, 254));
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR((&received.m_pos.x)[axis], (&place.m_pos.x)[axis], 1.0f / 4096.0f) << axis;
    mVector3 sentAngles, gotAngles;
    place.GetAngles(sentAngles);
    received.GetAngles(gotAngles);
    // Angles are compared through GetAngles on both sides, so only the loss in transit counts and
    // not the conversion to a matrix.
    EXPECT_NEAR(gotAngles.x, sentAngles.x, 0.126f);
    EXPECT_NEAR(gotAngles.y, sentAngles.y, 0.126f);
    EXPECT_NEAR(gotAngles.z, sentAngles.z, 0.126f);

    gcEventParams empty;
    empty.pTransform = &received;
    empty.pString = string;
    empty.ReadBits(reader, gcEventParams::STRING_CAPACITY);
    // No transform was sent, so the pointer itself is cleared. For the missing text the pointer
    // stays and the buffer becomes an empty string.
    EXPECT_EQ(empty.pTransform, nullptr);
    EXPECT_EQ(string[0], 0);
    // Reading both records ends at the bit where writing ended, so the text that was cut off has
    // been consumed as well.
    EXPECT_EQ(reader.GetOffset(), end);

    // Without a buffer the text is dropped at the same place; a small receiver is never overrun.
    cBitStreamReader again(buffer, sizeof(buffer));
    gcEventParams none;
    none.ReadBits(again, gcEventParams::STRING_CAPACITY);
    gcEventParams small;
    // Filled with ones, so the terminator must come from the read. With room for 4, three
    // characters and the zero are stored.
    char16_t four[4] = {1, 1, 1, 1};
    small.pString = four;
    const int first = again.GetOffset();
    cBitStreamReader third(buffer, sizeof(buffer));
    small.ReadBits(third, 4);
    // Three characters kept or none, the position after the record is the same, which is what lets
    // further records follow.
    EXPECT_EQ(third.GetOffset(), first);
    EXPECT_EQ(std::u16string(four), text.substr(0, 3));
    EXPECT_FALSE(again.IsUnderrun());
}

// A frame reads back its parameters and both entries; everything else starts anew.
TEST_F(ScriptEventTest, FramesTravelOnBitStreams) {
    auto* sizes = Make<gcEnumeration>(nullptr);
    sizes->SetGUID(cGUID(0x1234, 0x5678));
    sizes->AddFlags(cObject::OF_NETWORKED);
    ASSERT_TRUE(cManager::Add(sizes));
    gcEnumerationEntryRef large, small;
    // Small is added first and Large second, but the frame holds them the other way round. Entries
    // restored merely by their position in the enumeration would be caught.
    for (auto [name, ref] : {std::pair{"Small", &small}, std::pair{"Large", &large}}) {
        auto* entry = Make<gcEnumerationEntry>(nullptr);
        entry->SetName(name);
        sizes->AddEntry(entry, *ref);
    }
    gcScriptFrame sent(1.0f, 0.0f, -2.5f, 1e9f);
    sent.EnumEntries[0] = large;
    sent.EnumEntries[1] = small;
    // From here on, fields are set that must not travel: flags, result, a temporary and the
    // iterator.
    sent.nFlags = gcScriptFrame::RETURN;
    sent.fReturn = 3.0f;
    sent.fTemps[4] = 2.0f;
    sent.pIterator = sizes;

    uint8_t buffer[64] = {};
    {
        cBitStreamWriter writer(buffer, sizeof(buffer));
        EXPECT_TRUE(sent.Transfer(writer));
    }
    // Starts as a full copy with one more stale object, so the zeros and nulls checked below can
    // only come from the read.
    gcScriptFrame got = sent;
    got.pTempObjects[2] = sizes;
    cBitStreamReader reader(buffer, sizeof(buffer));
    got.ReadBits(reader);
    // Compared exactly: unlike the transform above, the parameters lose nothing, not even 1e9 or
    // -2.5.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got.fParams[i], sent.fParams[i]) << i;
    EXPECT_TRUE(got.EnumEntries[0] == large);
    EXPECT_TRUE(got.EnumEntries[1] == small);
    EXPECT_EQ(got.nFlags, 0u);
    EXPECT_EQ(got.fReturn, 0.0f);
    EXPECT_EQ(got.fTemps[4], 0.0f);
    EXPECT_EQ(got.pIterator, nullptr);
    EXPECT_EQ(got.pTempObjects[2], nullptr);
    delete sizes;
}

}  // namespace
