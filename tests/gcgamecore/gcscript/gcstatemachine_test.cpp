/*
 * Exercises state machines that derive from one another: how references to states resolve, how
 * inherited and own states are merged into one table, and how records, copies, default handlers
 * and the editor's lists deal with both. A state that replaces one of a base machine names it as
 * its parent. The tests therefore add states and link their parents before BuildStateTable or
 * Initialize works on them. Several tests start from MakeChain and then change its machines, with
 * log captures checking the reports for corrupt, outdated or cyclic data.
 */
#include <string>

#include "ccore/cwriteblock.h"
#include "gamedatafixture.h"
#include "scripttestnodes.h"

namespace {

// The pointers to machines and states are null until MakeChain fills them. They are plain
// pointers, so a test that deletes a machine must not use its states through them afterwards.
class StateMachineTest : public GameDataTest {
protected:
    // A state in the next slot of the machine, with an id for its slot and the parent given.
    gcState* AddState(gcStateMachine* machine, const char* name, const gcStateRef& parent = gcStateRef()) {
        gcState* state = Make<gcState>(machine);
        state->SetName(name);
        machine->m_States.Add(state);
        // The slot is known once the state is in the array: after the first Add the size is 1, so
        // the state gets slot 0.
        state->m_nId.Set(static_cast<uint32_t>(machine->m_States.GetSize() - 1));
        state->m_ParentState = parent;
        return state;
    }
    // Functions count their slots apart from states, so the first function gets slot 0 even in a
    // machine that already has states.
    gcStateFunction* AddFunction(gcStateMachine* machine, const char* name) {
        gcStateFunction* function = Make<gcStateFunction>(machine);
        function->SetName(name);
        machine->m_Functions.Add(function);
        function->m_nId.Set(static_cast<uint32_t>(machine->m_Functions.GetSize() - 1));
        return function;
    }
    // The handler is not put into any list here. The caller sets its other fields, then adds it to
    // a state or machine or deletes it itself.
    template <class T>
    T* AddHandler(cBase* owner, int32_t kind) {
        T* handler = Make<T>(owner);
        handler->m_nKind = kind;
        return handler;
    }
    // A networked base machine B with states X and Y, and a machine D deriving from it whose state
    // O overrides Y, followed by its own state N.
    void MakeChain() {
        m_pBase = MakeMachine(1, "B");
        // A base needs this flag before a derived table is built. Without it the build reports
        // that the base needs versioning and leaves the derived table empty.
        m_pBase->AddFlags(cObject::OF_NETWORKED);
        m_pX = AddState(m_pBase, "X");
        m_pY = AddState(m_pBase, "Y");
        m_pDerived = MakeMachine(2, "D");
        m_pDerived->m_hBase = m_pBase;
        m_pO = AddState(m_pDerived, "O", m_pY->GetRef());
        m_pN = AddState(m_pDerived, "N");
        // The base goes first, since the first positions of D's table stand for B's states: X and
        // Y there become X and O here.
        m_pBase->BuildStateTable();
        m_pDerived->BuildStateTable();
    }
    // The result starts out as a reference that is not empty, so a test expecting an empty one
    // passes only if GetEffectiveState clears it.
    static gcStateRef Effective(const gcStateMachine* machine, const gcStateRef& ref) {
        gcStateRef out(machine, gcStateId(1));
        machine->GetEffectiveState(ref, out);
        return out;
    }

    gcStateMachine* m_pBase = nullptr;
    gcStateMachine* m_pDerived = nullptr;
    gcState *m_pX = nullptr, *m_pY = nullptr, *m_pO = nullptr, *m_pN = nullptr;
};

// References resolve while the machine holds the state they name in its slot; a deleted state whose
// slot holds another one, id 0 and a machine that is gone resolve to nothing.
TEST_F(StateMachineTest, ReferencesResolveOnlyToTheStateTheyName) {
    gcStateMachine* machine = MakeMachine(1, "Guard");
    gcState* idle = AddState(machine, "Idle");
    gcState* walk = AddState(machine, "Walk");
    gcStateFunction* alarm = AddFunction(machine, "Alarm");
    // Taken before the slot changes hands, so that the same value can be resolved again
    // afterwards.
    const gcStateRef idleRef = idle->GetRef();
    EXPECT_EQ(idleRef.GetItem(), idle);
    // One step on from slot 0 is slot 1, where Walk was added.
    EXPECT_EQ(idleRef.GetRelative(1).GetItem(), walk);
    EXPECT_EQ(gcStateFunctionRef(machine, alarm->m_nId).GetItem(), alarm);
    EXPECT_EQ(machine->GetFunction(alarm->m_nId), alarm);
    EXPECT_EQ(machine->GetState(walk->m_nId), walk);
    char text[64];
    EXPECT_STREQ(idleRef.Describe(text, sizeof(text), false), "Guard.Idle");

    gcState* other = Make<gcState>(machine);
    other->m_nId = gcStateId(idle->m_nId.GetValue() ^ 0x20000);  // another tag for slot 0
    machine->m_States.SetAt(0, other);
    EXPECT_EQ(idleRef.GetItem(), nullptr);
    EXPECT_FALSE(machine->HasState(idleRef.GetItemPair()));
    EXPECT_STREQ(idleRef.Describe(text, sizeof(text), false), "Guard.???");
    {
        // Id 0 is handled in two ways: resolving a reference is silent, while asking the machine
        // for the id asserts. Both return null. The check for no assertions has to come before the
        // second lookup.
        cLogCapture log;
        EXPECT_EQ(gcStateRef(machine, gcStateId()).GetItem(), nullptr);
        EXPECT_TRUE(log.Assertions().empty());
        EXPECT_EQ(machine->GetState(gcStateId()), nullptr);
        EXPECT_TRUE(log.Asserted("m_nValue != 0"));
    }
    // Copied out while the machine lives. After the delete the reference notices that its owner is
    // gone and does not reach into the deleted machine.
    const gcStateRef walkRef = walk->GetRef();
    delete machine;
    EXPECT_EQ(walkRef.GetItem(), nullptr);
}

// The derived table holds the base's positions with the overridden state replaced, then the own
// slots; references into the base select what the derived machine uses for them.
TEST_F(StateMachineTest, TableLinesUpInheritedAndOwnStates) {
    MakeChain();
    ASSERT_EQ(m_pDerived->GetTableSize(), 4);
    EXPECT_EQ(m_pDerived->GetInheritedCount(), 2);
    // O stands in two places: at position 1 in place of Y, and at position 2 as D's own slot 0
    // behind the 2 inherited positions. N, in own slot 1, follows at 2 + 1 = 3.
    const gcState* expected[] = {m_pX, m_pO, m_pO, m_pN};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m_pDerived->GetTableEntry(i).GetState(), expected[i]) << i;
    EXPECT_EQ(Effective(m_pDerived, m_pY->GetRef()), m_pO->GetRef());
    EXPECT_EQ(Effective(m_pDerived, m_pX->GetRef()), m_pX->GetRef());
    EXPECT_EQ(Effective(m_pDerived, m_pN->GetRef()), m_pN->GetRef());
    EXPECT_EQ(Effective(m_pBase, m_pY->GetRef()), m_pY->GetRef());
    EXPECT_EQ(m_pDerived->FindState(m_pY->GetRef()), m_pO->GetRef());
    EXPECT_EQ(m_pDerived->FindState(m_pX->GetRef()), m_pX->GetRef());
    // A state of the derived machine is no state of the base, nor one of an unrelated machine.
    EXPECT_EQ(Effective(m_pBase, m_pN->GetRef()), gcStateRef());
    gcStateMachine* stranger = MakeMachine(3, "S");
    // Z has slot 0 just as O has in D, so the slot cannot decide. S is not in D's chain of bases,
    // and the result is empty.
    EXPECT_EQ(Effective(m_pDerived, AddState(stranger, "Z")->GetRef()), gcStateRef());

    // A machine without states of its own still gets a table, made of the base's positions
    // unchanged.
    gcStateMachine* empty = MakeMachine(4, "E");
    empty->m_hBase = m_pBase;
    empty->BuildStateTable();
    ASSERT_EQ(empty->GetTableSize(), 2);
    EXPECT_EQ(empty->GetTableEntry(0).GetState(), m_pX);
    EXPECT_EQ(empty->GetTableEntry(1).GetState(), m_pY);

    // The flag is removed after the tables above were built from this base. The next build gives
    // up on it, so the table stays empty although F has a state of its own.
    m_pBase->RemoveFlags(cObject::OF_NETWORKED);
    gcStateMachine* stale = MakeMachine(5, "F");
    stale->m_hBase = m_pBase;
    AddState(stale, "W");
    cLogCapture log;
    stale->BuildStateTable();
    EXPECT_TRUE(log.Contains("StateMachine [B] needs versioning. Please resave."));
    EXPECT_EQ(stale->GetTableSize(), 0);
}

// A machine's record keeps its states, functions, handlers and default handlers; version 3 reads
// without the slot list, other versions and a slot count beyond the block fail.
TEST_F(StateMachineTest, RecordsRoundTripAndVersions) {
    // The results are dropped. Both classes are needed by the load below, which has to create
    // nodes of them from the file.
    tValConst::Type();
    tDoProbe::Type();
    gcEnumeration* messages = MakeEnumeration(3, 1, "Messages");
    MakeChain();
    gcStateMachine* machine = m_pDerived;
    machine->m_InitialState = m_pN->GetRef();
    gcStateFunction* function = AddFunction(machine, "Shout");
    // A node makes the event non-empty, which is what the check after loading looks for.
    function->GetEvent().GetList().Append(Make<tDoProbe>(nullptr));
    auto* change = AddHandler<gcStateHandler>(m_pO, gcStateHandlerBase::KIND_CHANGESTATE);
    change->m_Message = messages->GetEntry(1);
    change->m_TargetState = m_pN->GetRef();
    auto* time = Make<tValConst>(change);
    time->m_fValue = 2.5f;
    change->m_pTime.Set(time);
    m_pO->m_Handlers.Add(change);
    auto* call = AddHandler<gcStateHandler>(m_pO, gcStateHandlerBase::KIND_FUNCTION);
    call->m_Function = gcStateFunctionRef(machine, function->m_nId);
    call->m_pScript.Set(Make<gcEvent>(call));  // empty: stored as none
    m_pO->m_Handlers.Add(call);
    auto* fallback = AddHandler<gcStateDefaultHandler>(machine, gcStateHandlerBase::KIND_SCRIPT);
    fallback->m_pScript.Set(Make<gcEvent>(fallback));
    fallback->m_pScript.Get()->GetList().Append(Make<tDoProbe>(nullptr));
    fallback->m_NotInStates.Add(m_pN->GetRef());
    machine->m_DefaultHandlers.Add(fallback);
    char text[128];
    // The last two parts of the text name the message by enumeration and entry and the target by
    // machine and state.
    change->Describe(text, sizeof(text));
    EXPECT_STREQ(text, "???: Messages.E1: D.N");

    gcStateMachine* loaded = MakeMachine(9, "L");
    ASSERT_TRUE(Load(*loaded, Save(*machine)));
    EXPECT_EQ(loaded->m_hBase.Get(), m_pBase);
    // The file's references still name D rather than the machine loaded into, so they equal those
    // of the source. A copy made with CopyFrom repoints them instead.
    EXPECT_EQ(loaded->m_InitialState, m_pN->GetRef());
    ASSERT_EQ(loaded->GetNumStates(), 2);
    const gcState* o = loaded->GetStateAt(0);
    EXPECT_STREQ(o->cNamed::GetName(), "O");
    EXPECT_EQ(o->m_nId, m_pO->m_nId);
    EXPECT_EQ(o->m_ParentState, m_pY->GetRef());
    ASSERT_EQ(o->m_Handlers.GetSize(), 2);
    const gcStateHandler* h = o->m_Handlers[0];
    EXPECT_EQ(h->m_nKind, gcStateHandlerBase::KIND_CHANGESTATE);
    EXPECT_EQ(h->m_Message, messages->GetEntry(1));
    EXPECT_EQ(h->m_TargetState, m_pN->GetRef());
    ASSERT_NE(h->m_pTime.Get(), nullptr);
    EXPECT_EQ(static_cast<tValConst*>(h->m_pTime.Get())->m_fValue, 2.5f);
    EXPECT_EQ(o->m_Handlers[1]->m_Function, call->m_Function);
    EXPECT_EQ(o->m_Handlers[1]->m_pScript.Get(), nullptr);
    ASSERT_EQ(loaded->m_Functions.GetSize(), 1);
    EXPECT_FALSE(loaded->m_Functions[0]->GetEvent().IsEmpty());
    ASSERT_EQ(loaded->m_DefaultHandlers.GetSize(), 1);
    const gcStateDefaultHandler* d = loaded->m_DefaultHandlers[0];
    EXPECT_FALSE(d->m_pScript.Get()->IsEmpty());
    ASSERT_EQ(d->m_NotInStates.GetSize(), 1);
    EXPECT_EQ(d->m_NotInStates[0], m_pN->GetRef());
    EXPECT_EQ(loaded->GetTableSize(), 4);  // built after reading

    // Version 3: no slot list before the base.
    std::string v3 = SaveRaw([&](cFile& file) {
        cWriteBlock block(file, 3);
        // The object's own part opens the block, and the fields follow in the order in which the
        // machine reads them. In version 4 the slot list stands between the two.
        machine->cObject::Write(file);
        block << machine->m_hBase << machine->m_InitialState << machine->m_States << machine->m_Functions
              << machine->m_DefaultHandlers;
        block.End();
    });
    gcStateMachine* old = MakeMachine(10, "V3");
    ASSERT_TRUE(Load(*old, v3));
    ASSERT_EQ(old->GetNumStates(), 2);
    // The state keeps its id although this record has no slot list.
    EXPECT_EQ(old->GetStateAt(1)->m_nId, m_pN->m_nId);
    EXPECT_EQ(old->GetTableSize(), 4);

    cLogCapture log;
    gcStateMachine* bad = MakeMachine(11, "V5");
    // The report gives the version found and then 3, even though version 4 is also read.
    EXPECT_FALSE(Load(*bad, SaveRaw([](cFile& file) { cWriteBlock(file, 5).End(); })));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [gcStateMachine]. FileVersion: [5/3]"));
    log.Clear();
    std::string huge = SaveRaw([&](cFile& file) {
        cWriteBlock block(file, 4);
        machine->cObject::Write(file);
        // The count claims 16777215 slots, while one boolean is all that follows in the block. It
        // has to be rejected against what the block holds, leaving the machine without states.
        block.WriteU32(0x00FFFFFF);
        block.WriteBool(true);
        block.End();
    });
    EXPECT_FALSE(Load(*bad, huge));
    EXPECT_EQ(bad->GetNumStates(), 0);
    EXPECT_TRUE(log.Contains("Corrupt array count [16777215]"));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [gcStateMachine]. FileVersion: [4/3]"));
}

// Each handler class reads only its own block version; the report names the class and that version.
TEST_F(StateMachineTest, HandlersReadOnlyTheirOwnVersion) {
    // One empty block of version 0 serves all three classes, whose own versions are 5, 1 and 2.
    const std::string stale = SaveRaw([](cFile& file) { cWriteBlock(file, 0).End(); });
    gcStateHandlerBase* handlers[] = {Make<gcStateHandlerBase>(), Make<gcStateHandler>(),
                                      Make<gcStateDefaultHandler>()};
    const char* reports[] = {"[gcStateHandlerBase]. FileVersion: [0/5]",
                             "[gcStateHandler]. FileVersion: [0/1]",
                             "[gcStateDefaultHandler]. FileVersion: [0/2]"};
    for (int i = 0; i < 3; ++i) {
        cLogCapture log;
        EXPECT_FALSE(Load(*handlers[i], stale));
        EXPECT_TRUE(log.Contains(reports[i])) << reports[i];
        // A refused record must not leave a half-read kind behind.
        EXPECT_EQ(handlers[i]->m_nKind, gcStateHandlerBase::KIND_HANDLED);
        delete handlers[i];
    }
}

// Both lists empty: everywhere; in-states: those and their descendants; not-in-states: all others.
TEST_F(StateMachineTest, DefaultHandlerAppliesByItsLists) {
    MakeChain();
    auto* handler = AddHandler<gcStateDefaultHandler>(m_pDerived, gcStateHandlerBase::KIND_HANDLED);
    // Listing Y reaches O because Y is O's parent, while N and X have no link to it. So "in Y"
    // answers true, false, false for O, N and X, and "not in Y" turns each answer round.
    const struct {
        const char* lists;
        gcState* in;
        gcState* notIn;
        bool inO, inN, inX;
    } cases[] = {
        {"none", nullptr, nullptr, true, true, true},   {"in Y", m_pY, nullptr, true, false, false},
        {"in N", m_pN, nullptr, false, true, false},    {"not in Y", nullptr, m_pY, false, true, true},
        {"not in O", nullptr, m_pO, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lists);
        // One handler serves all the cases, so both lists are emptied first. An entry left over
        // would combine with the next case's list.
        handler->m_InStates.Free();
        handler->m_NotInStates.Free();
        if (c.in) handler->m_InStates.Add(c.in->GetRef());
        if (c.notIn) handler->m_NotInStates.Add(c.notIn->GetRef());
        EXPECT_EQ(handler->AppliesTo(m_pO->GetRef()), c.inO);
        EXPECT_EQ(handler->AppliesTo(m_pN->GetRef()), c.inN);
        EXPECT_EQ(handler->AppliesTo(m_pX->GetRef()), c.inX);
    }
    // The handler was never added to the machine's default handlers, so the test deletes it.
    delete handler;
}

// Base machines and parent states that loop stop at depth 64 with one report per machine.
TEST_F(StateMachineTest, CyclicChainsStop) {
    gcStateMachine* a = MakeMachine(1, "A");
    gcStateMachine* b = MakeMachine(2, "B");
    // Both machines carry the flag that a base needs, so that a missing one is not what ends the
    // walk.
    a->AddFlags(cObject::OF_NETWORKED);
    b->AddFlags(cObject::OF_NETWORKED);
    // There are two loops: A and B are each other's base, and S1 and S2 are each other's parent.
    // S3 lies outside the parent loop, and Lone belongs to a machine outside the chain.
    a->m_hBase = b;
    b->m_hBase = a;
    gcState* s1 = AddState(a, "S1");
    gcState* s2 = AddState(a, "S2");
    gcState* s3 = AddState(a, "S3");
    s1->m_ParentState = s2->GetRef();
    s2->m_ParentState = s1->GetRef();
    gcState* lone = AddState(MakeMachine(3, "C"), "Lone");

    cLogCapture log;
    a->BuildStateTable();
    EXPECT_EQ(log.Count("StateMachine [A] has a cyclic base or parent chain"), 1);
    EXPECT_EQ(a->FindState(s3->GetRef()), s3->GetRef());
    EXPECT_EQ(a->FindState(lone->GetRef()), gcStateRef());
    auto* handler = AddHandler<gcStateDefaultHandler>(a, gcStateHandlerBase::KIND_HANDLED);
    handler->m_InStates.Add(s3->GetRef());
    // Going up from S1 gives S2, S1, S2 and so on without meeting S3, so the answer has to come
    // from the depth limit.
    EXPECT_FALSE(handler->AppliesTo(s1->GetRef()));
    char name[32];
    s1->GetDisplayName(name, sizeof(name));
    // This shorter text would match a report from either machine. A count of 1 therefore means
    // that the later walks added none for A and that B was not reported at all.
    EXPECT_EQ(log.Count("has a cyclic base or parent chain"), 1);
    delete handler;
    // Breaks the loop of bases, so that the two machines no longer name each other when the test
    // ends.
    a->m_hBase.Clear();
}

// Initialize points each parent at the most derived state of the base chain and reports an initial
// state that the machine does not reach.
TEST_F(StateMachineTest, InitializeRepointsParentsAndChecksTheInitialState) {
    MakeChain();
    // D is itself a base now, for T, and so needs the flag as B does.
    m_pDerived->AddFlags(cObject::OF_NETWORKED);
    gcStateMachine* top = MakeMachine(7, "T");
    top->m_hBase = m_pDerived;
    // P names Y, which O in D already replaces, so Initialize moves P's parent from Y to O.
    // Nothing between T and B replaces X, so the parent of Q stays as it is.
    gcState* overY = AddState(top, "P", m_pY->GetRef());
    gcState* overX = AddState(top, "Q", m_pX->GetRef());
    // The parent of R lies in a machine that is deleted before Initialize runs. That reference can
    // no longer be resolved, and afterwards its owner is D, the direct base of T.
    gcStateMachine* gone = MakeMachine(8, "G");
    gcState* orphan = AddState(top, "R", AddState(gone, "H")->GetRef());
    delete gone;
    top->m_InitialState = overY->GetRef();
    cLogCapture log;
    top->Initialize(&m_pool, false);
    EXPECT_EQ(overY->m_ParentState, m_pO->GetRef());
    EXPECT_EQ(overX->m_ParentState, m_pX->GetRef());
    EXPECT_EQ(orphan->m_ParentState.GetOwner(), m_pDerived);
    EXPECT_FALSE(log.Contains("Initial State is corrupt"));
    char name[32];
    // The name is taken from the far end of the parents: P leads to O and O to Y, so the text is
    // neither P nor O.
    overY->GetDisplayName(name, sizeof(name));
    EXPECT_STREQ(name, "Y");

    // N belongs to D, which derives from B. A machine reaches the states of its bases but not
    // those of machines derived from it, so this initial state is reported.
    m_pBase->m_InitialState = m_pN->GetRef();
    m_pBase->Initialize(&m_pool, false);
    EXPECT_TRUE(
        log.Contains("Initial State is corrupt due to cloning on state machine [B]. Please reassign"));
    // B has no base and X had no parent, so there is nothing to repoint and the reference stays
    // empty.
    EXPECT_EQ(m_pX->m_ParentState, gcStateRef());
}

// A copy's handlers, initial state and table positions that named the source name the copy;
// references to other machines stay.
TEST_F(StateMachineTest, CopyRepointsWhatNamedTheSource) {
    MakeChain();
    gcStateMachine* machine = m_pDerived;
    machine->m_InitialState = m_pN->GetRef();
    gcStateFunction* function = AddFunction(machine, "Shout");
    auto* change = AddHandler<gcStateHandler>(m_pO, gcStateHandlerBase::KIND_CHANGESTATE);
    change->m_TargetState = m_pN->GetRef();
    change->m_Function = gcStateFunctionRef(machine, function->m_nId);
    m_pO->m_Handlers.Add(change);
    auto* toBase = AddHandler<gcStateHandler>(m_pO, gcStateHandlerBase::KIND_CHANGESTATE);
    // This target lies in B, not in the machine being copied, so it has to come through the copy
    // unchanged.
    toBase->m_TargetState = m_pX->GetRef();
    m_pO->m_Handlers.Add(toBase);
    auto* fallback = AddHandler<gcStateDefaultHandler>(machine, gcStateHandlerBase::KIND_FORCECHANGESTATE);
    fallback->m_TargetState = m_pO->GetRef();
    fallback->m_InStates.Add(m_pN->GetRef());
    machine->m_DefaultHandlers.Add(fallback);

    gcStateMachine* copy = MakeMachine(9, "Copy");
    copy->CopyFrom(machine);
    // The id is kept by value, because the pointers to D and its states must not be used once the
    // source is deleted.
    const gcStateId n = m_pN->m_nId;
    // Deleting the source before the checks shows that the copy holds up without it.
    delete machine;
    ASSERT_EQ(copy->GetNumStates(), 2);
    const gcState* o = copy->GetStateAt(0);
    EXPECT_EQ(o->m_ParentState, m_pY->GetRef());
    // A state keeps its id in the copy, and the machine named beside it is what changes.
    EXPECT_EQ(o->m_Handlers[0]->m_TargetState, gcStateRef(copy, n));
    EXPECT_EQ(o->m_Handlers[0]->m_Function.GetOwner(), copy);
    EXPECT_EQ(o->m_Handlers[1]->m_TargetState, m_pX->GetRef());
    const gcStateDefaultHandler* d = copy->m_DefaultHandlers[0];
    EXPECT_EQ(d->m_TargetState.GetOwner(), copy);
    EXPECT_EQ(d->m_InStates[0].GetOwner(), copy);
    EXPECT_EQ(copy->m_InitialState, gcStateRef(copy, n));
    ASSERT_EQ(copy->GetTableSize(), 4);
    // Position 1 is inherited but filled by O, so it has to hold the copy's own O. Position 0
    // still holds X, which belongs to B.
    EXPECT_EQ(copy->GetTableEntry(1).GetState(), o);
    EXPECT_EQ(copy->GetTableEntry(0).GetState(), m_pX);
}

// The editor's lists: own states, then base states no state of the chain overrides; ids for slots
// without one.
TEST_F(StateMachineTest, EditorListsAndIds) {
    MakeChain();
    // The array is constructed in memory taken from the pool's allocator, so it has to be ended by
    // hand: first the destructor call, then Free.
    cArray<gcStateRef>* refs =
        new (m_pool.GetAllocator()->Alloc(sizeof(cArray<gcStateRef>), 8, cSOURCE_FILE, __LINE__))
            cArray<gcStateRef>();
    // O and N come first, then X from the base. Y is left out because O replaces it, which makes 3
    // states where the table has 4 positions.
    ASSERT_EQ(m_pDerived->CollectStates(*refs), 3);
    EXPECT_EQ((*refs)[0], m_pO->GetRef());
    EXPECT_EQ((*refs)[1], m_pN->GetRef());
    EXPECT_EQ((*refs)[2], m_pX->GetRef());
    refs->~cArray();
    m_pool.GetAllocator()->Free(refs);
    EXPECT_TRUE(m_pDerived->IsOverridden(m_pY->GetRef()));
    EXPECT_FALSE(m_pDerived->IsOverridden(m_pX->GetRef()));

    char name[32];
    m_pDerived->GetStateChoiceName(0, false, name, sizeof(name));
    EXPECT_STREQ(name, "<none>");
    m_pDerived->GetStateChoiceName(0, true, name, sizeof(name));
    EXPECT_STREQ(name, "<default>");
    // Choice 0 is the entry for no state, so choices 1 to 3 are O, N and X, one above their index
    // in the collected list.
    m_pDerived->GetStateChoiceName(1, false, name, sizeof(name));
    EXPECT_STREQ(name, "Y");  // O shows the state it overrides
    // X is third in the list and gets 3. Y is not offered, so it gets 0, the same as no state, and
    // choice 4 lies past the end and gives an empty reference.
    EXPECT_EQ(m_pDerived->GetStateChoiceIndex(m_pX->GetRef()), 3);
    EXPECT_EQ(m_pDerived->GetStateChoiceIndex(m_pY->GetRef()), 0);
    EXPECT_EQ(m_pDerived->GetStateChoice(2), m_pN->GetRef());
    EXPECT_EQ(m_pDerived->GetStateChoice(4), gcStateRef());

    // N and the function lose their ids while O keeps its own, so the calls below must fill the
    // gaps and leave an existing id alone, as references depend on it.
    m_pN->m_nId = gcStateId();
    gcStateFunction* function = AddFunction(m_pDerived, "F");
    function->m_nId = gcStateFunctionId();
    const gcStateId kept = m_pO->m_nId;
    m_pDerived->AssignStateIds();
    m_pDerived->AssignFunctionIds();
    EXPECT_EQ(m_pO->m_nId, kept);
    EXPECT_EQ(m_pN->m_nId.GetIndex(), 1);
    // Beside the slot a new id carries this bit. It keeps an id for slot 0 from being 0, the value
    // that names nothing.
    EXPECT_EQ(m_pN->m_nId.GetValue() & 0x10000u, 0x10000u);
    EXPECT_EQ(function->m_nId.GetIndex(), 0);
}

}  // namespace
