// Partial controllers on an entity whose model has a look-at definition and two partial-body
// channels: activation and its messages, the look-at's angles and targets, the partial body's
// plays, channel and weight, and both controllers' replication.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ccore/cbitstream.h"
#include "ccore/cnewobject.h"
#include "common/logcapture.h"
#include "eengine/emodels/dynamicmodeltestkit.h"
#include "eengine/emodels/edynamicmodellookattemplate.h"
#include "eengine/eworld/epoint.h"
#include "gcgamecore/gcentity/controllertestkit.h"
#include "gcgamecore/gcentity/gcentityattack.h"
#include "gcgamecore/gcentity/gcentityattackstate.h"
#include "gcgamecore/gcentity/gclookatcontroller.h"
#include "gcgamecore/gcentity/gclookatcontrollertemplate.h"
#include "gcgamecore/gcentity/gcpartialbodycontroller.h"
#include "gcgamecore/gcentity/gcpartialbodycontrollertemplate.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "nwnetwork/connectionfixture.h"
#include "support/testasserts.h"

namespace {

// The fixture builds one model template per test, entity templates that carry both controllers on
// it, and the replication passes that copy a controller's state from one entity to another.
class PartialControllerTest : public ControllerTest {
protected:
    // Hooks and role are set through static calls, so a test that plays a network client would
    // otherwise leave that state behind for the next one. They are put back before the base
    // fixture takes its own objects down.
    void TearDown() override {
        gcNetGame::SetGameHooks(nullptr);
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        ControllerTest::TearDown();
    }
    // A chain of three nodes ("root", "node", "node"), a look-at on node 1, two partial channels.
    eDynamicModelTemplate* ModelTemplate() {
        // The template is built once per test and then handed out again, so entities from
        // different entity templates in one test share the same model template, limits and channel
        // count.
        if (m_pModelTemplate) return m_pModelTemplate;
        eMeshBuilder builder;
        DynamicModelTestKit::AddChain(builder, 3);
        mMatrix4 reference = mMatrix4::Identity();
        reference.m_pos = mVector3(0.0f, 1.0f, 0.0f);
        builder.AddLookAt("Head", 1, reference);
        // The second argument gives the template two partial channels, so slots 0 and 1 are valid
        // while 2 and -1 are not.
        m_pModelTemplate = m_models.MakeTemplate(m_models.BuildMesh(builder), 2);
        auto* limits = static_cast<eDynamicModelLookAtTemplate*>(
            cNewObject<eDynamicModelLookAtTemplate>(m_models.Pool(), m_pModelTemplate));
        // Heading is left unlimited and pitch is kept within 89 degrees either way, so a heading
        // such as 90.5 used further down is not cut.
        limits->m_bLimitHeading = false;
        limits->m_fMinPitch = -89.0f;
        limits->m_fMaxPitch = 89.0f;
        // The limits sit at index 0, matching the one look-at definition in the mesh. They go in
        // before Initialize so that it sees the complete list.
        m_pModelTemplate->m_lookAts.SetSize(1);
        m_pModelTemplate->m_lookAts.SetAt(0, limits);
        m_pModelTemplate->Initialize(m_models.Pool(), false);
        return m_pModelTemplate;
    }
    // An entity template on the model with a look-at controller ("LOOK") on the definition index
    // and a partial-body controller ("BODY") on the channel slot, both on the machine.
    gcEntityTemplate* PartialTemplate(int8_t lookAtIndex, int16_t slot, gcStateMachine* machine = nullptr) {
        gcEntityTemplate* entityTemplate = MakeTemplate(0);
        entityTemplate->m_hGeomTemplate = cHandleT<eGeomTemplate>(ModelTemplate());
        auto* lookAt = New<gcLookAtControllerTemplate>(entityTemplate);
        lookAt->m_Name = LOOK();
        lookAt->m_hStateMachine = machine;
        lookAt->m_nLookAtIndex = lookAtIndex;
        auto* body = New<gcPartialBodyControllerTemplate>(entityTemplate);
        body->m_Name = BODY();
        // Both controllers name the same machine, so the handlers of either one write into the
        // same run log.
        body->m_hStateMachine = machine;
        body->m_nChannelSlot = slot;
        // Each call replaces m_pSet, so it refers to the set of the template built last. A test
        // that builds several templates must read it with that in mind.
        m_pSet = New<gcEntityAnimationConfigSet>(body);
        m_pSet->SetSize(2);
        for (int i = 0; i < 2; ++i) {
            // Element 0 is a plain animation of 300 ticks and element 1 is a looping one of the
            // same length. The tests choose between them by these indexes.
            eAnimation* animation = MakeAnimation(300, i == 1);
            animation->m_bPartialBody = true;
            auto* config = New<gcEntityAnimationConfig>(m_pSet);
            config->m_hAnimation = animation;
            m_pSet->m_Elements.SetAt(i, config);
        }
        body->m_AnimationSets.Add(m_pSet);
        // The order matters: tests reach the look-at template at index 0 and the partial-body
        // template at index 1 and cast them without a check.
        entityTemplate->m_PartialTemplates.Add(lookAt);
        entityTemplate->m_PartialTemplates.Add(body);
        return entityTemplate;
    }
    gcEntity* Make(gcEntityTemplate* entityTemplate, const char* name = "Ent") {
        gcEntity* entity = MakeEntity(entityTemplate, name);
        entity->GetModel().Update(0.0f);
        return entity;
    }
    static gcEnumerationEntryRef LOOK() { return Entry(30); }
    static gcEnumerationEntryRef BODY() { return Entry(31); }
    // The cast holds because the class filter lets through only a controller of that type; a
    // lookup that finds nothing yields null. The last argument asks for a log message in that
    // case.
    static gcLookAtController* LookAt(const gcEntity* entity) {
        return static_cast<gcLookAtController*>(
            entity->GetPartialController(LOOK(), nullptr, gcLookAtController::Type(), true));
    }
    static gcPartialBodyController* Body(const gcEntity* entity) {
        return static_cast<gcPartialBodyController*>(
            entity->GetPartialController(BODY(), nullptr, gcPartialBodyController::Type(), true));
    }
    // A server and a client connected in memory: network passes keep their bookkeeping per
    // connection.
    struct Link : cConnectionFixture {
        void TestBody() override {}
        using cConnectionFixture::Connect;
        using cConnectionFixture::SetUp;
        using cConnectionFixture::TearDown;
        // A network pass is keyed by the connection it travels on: the writer uses the server's
        // handle for its client, and the reader uses the client's own handle.
        nwConnectionHandle ToClient() const { return ServerSide()->GetHandle(); }
        nwConnectionHandle ToServer() const { return m_hConnection; }
    };
    enum class PassKind { SAVE_GAME, NET_READ_OF_A_SAVE, NET_UPDATE };
    // One pass of the controller from into to: a save game; a save game's bytes read as a full
    // network pass; or a network update that is not full.
    void Pass(gcPartialEntityController& from, gcPartialEntityController& to, PassKind kind) {
        // Writer and reader share this buffer. The reader is made before anything is written but
        // reads only after the write, so it sees the finished bytes without a copy.
        uint8_t buffer[256] = {};
        cBitStreamWriter writer(buffer, sizeof(buffer));
        cBitStreamReader reader(buffer, sizeof(buffer));
        if (kind == PassKind::SAVE_GAME) {
            gcReplication write(gcReplication::RVOP_MEMCARD_WRITE);
            write.SetOutStream(&writer);
            from.Replicate(write);
            writer.GetNumBytes();
            gcReplication read(gcReplication::RVOP_MEMCARD_READ);
            read.SetInStream(&reader);
            to.Replicate(read);
            // Equal offsets show that the read consumed exactly the bits the write produced. A
            // field added to one direction only would fail here, even if the values a test checks
            // came through.
            EXPECT_EQ(reader.GetOffset(), writer.GetOffset());
            return;
        }
        Link link;
        link.SetUp();
        link.Connect();
        // Both network kinds read with RVOP_NET_READ and differ in how the bytes were made and in
        // whether the read is told the pass is full. Writer and reader have to agree on that, or
        // the fields would not line up.
        const bool full = kind == PassKind::NET_READ_OF_A_SAVE;
        if (full) {
            gcReplication write(gcReplication::RVOP_MEMCARD_WRITE);
            write.SetOutStream(&writer);
            from.Replicate(write);
        } else {
            gcReplication write(gcReplication::RVOP_NET_WRITE);
            // The false marks this write as not full, and the read below gets the same value
            // through the full flag.
            write.InitNetWrite(&writer, link.ToClient(), false, true);
            from.Replicate(write);
        }
        writer.GetNumBytes();
        gcReplication read(gcReplication::RVOP_NET_READ);
        read.InitNetRead(&reader, link.ToServer(), full, true);
        to.Replicate(read);
        EXPECT_EQ(reader.GetOffset(), writer.GetOffset());
        link.TearDown();
    }
    // With true this reads a save game's bytes as a full network pass, and with false it does a
    // plain save and load. The partial network update can be reached only through the overload
    // that takes a PassKind.
    void Pass(gcPartialEntityController& from, gcPartialEntityController& to, bool net) {
        Pass(from, to, net ? PassKind::NET_READ_OF_A_SAVE : PassKind::SAVE_GAME);
    }

    // A machine whose own handlers log 'a' for message 4 (which also starts it), 'b' for 10 and
    // 'c' for 11, in and out of a state.
    gcStateMachine* ActivationMachine() {
        gcStateMachine* machine = Machine("P");
        machine->m_InitialState = AddState(machine, "S")->GetRef();
        OnMachine(machine, MSG(4), "a");
        OnMachine(machine, MSG(10), "b");
        OnMachine(machine, MSG(11), "c");
        // The table is built last, once the state and the handlers are all in place.
        machine->BuildStateTable();
        return machine;
    }

    DynamicModelTestKit m_models;
    eDynamicModelTemplate* m_pModelTemplate = nullptr;
    gcEntityAnimationConfigSet* m_pSet = nullptr;
};

// -- The base ----------------------------------------------------------------------------------------

TEST_F(PartialControllerTest, TheEntityMakesOneControllerPerTemplateFoundByName) {
    gcEntity* entity = Make(PartialTemplate(0, 0));
    gcLookAtController* lookAt = LookAt(entity);
    gcPartialBodyController* body = Body(entity);
    ASSERT_NE(lookAt, nullptr);
    ASSERT_NE(body, nullptr);
    // A controller starts inactive and also remembers that it was never activated. The second flag
    // is what later decides whether the start message is sent.
    EXPECT_EQ(lookAt->GetFlags(),
              gcPartialEntityController::PCF_INACTIVE | gcPartialEntityController::PCF_NEVER_ACTIVATED);
    // Entry 0 of the names' enumeration takes any entry; a class filter and `after` narrow it.
    gcEnumerationEntryRef any(LOOK().GetOwner(), cHandlePair<gcEnumerationEntry>());
    EXPECT_EQ(entity->GetPartialController(any, nullptr, nullptr, false), lookAt);
    // Passing the look-at as the starting point skips it and continues with the next template's
    // controller, which is how a caller can walk through all matches.
    EXPECT_EQ(entity->GetPartialController(any, lookAt, nullptr, false), body);
    EXPECT_EQ(entity->GetPartialController(any, nullptr, gcPartialBodyController::Type(), false), body);
    cLogCapture log;
    // The name exists, but its controller is a look-at, so the class filter rejects it and the
    // lookup fails like one for an unknown name.
    EXPECT_EQ(entity->GetPartialController(LOOK(), nullptr, gcPartialBodyController::Type(), true), nullptr);
    EXPECT_EQ(entity->GetPartialController(gcEnumerationEntryRef(), nullptr, nullptr, true), nullptr);
    EXPECT_TRUE(log.Contains("Entity [Ent] does not have the specified partial controller: [<none>]"));
    // Both failed lookups asked for a report, so the capture holds two messages: one for the class
    // mismatch and one for the empty name.
    EXPECT_EQ(log.Count("does not have the specified partial controller"), 2);
}

TEST_F(PartialControllerTest, ActivationSendsFirstAndActivatedOnceAndOnlyOnTheControllingMachine) {
    gcEntity* entity = Make(PartialTemplate(0, 0, ActivationMachine()));
    gcLookAtController* lookAt = LookAt(entity);
    lookAt->SetActive(true);
    lookAt->SetActive(true);
    // The first activation gives 'a' for message 4 and then 'b' for message 10. The second
    // SetActive(true) changes nothing and adds no letters; a repeat that sent messages would show
    // up as a longer string.
    EXPECT_EQ(Runs(), "ab");
    ClearRuns();
    lookAt->SetActive(false);
    lookAt->SetActive(false);
    EXPECT_EQ(Runs(), "c");
    ClearRuns();
    lookAt->SetActive(true);
    // Only 'b' this time: the never-activated flag was cleared by the first activation, so message
    // 4 is not sent again.
    EXPECT_EQ(Runs(), "b");
    EXPECT_TRUE(lookAt->IsActive());

    // A client that does not control the entity switches it without messages.
    static const gcNetGame::GameHooks s_started = {[]() -> uint32_t { return gcNetGame::MS_STARTED; },
                                                   nullptr, nullptr};
    gcNetGame::SetGameHooks(&s_started);
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, nwConnectionHandle());
    // The body has not been activated yet, so on a controlling machine this switch would log both
    // 'a' and 'b'. An empty log therefore covers the start message as well as the ordinary ones.
    gcPartialBodyController* body = Body(entity);
    ClearRuns();
    body->SetActive(true);
    body->Update(cTime(20));
    body->SetActive(false);
    EXPECT_EQ(Runs(), "");
    EXPECT_FALSE(body->IsActive());
    // The flag is cleared even though no message went out, so the local state still moves on
    // without the machine.
    EXPECT_FALSE(body->IsNeverActivated());
}

// The active bit goes to the receiver through SetActive, so its hook runs there; the
// never-activated bit comes first, so the receiver's machine is not started again, and a full
// pass carries the machine's state.
TEST_F(PartialControllerTest, TheBaseGroupActivatesTheReceiver) {
    gcEntityTemplate* entityTemplate = PartialTemplate(0, 0, ActivationMachine());
    gcEntity* from = Make(entityTemplate, "From");
    gcEntity* to = Make(entityTemplate, "To");
    LookAt(from)->SetActive(true);
    // The sender's own activation has just logged its letters, and both entities write to one log,
    // so it is emptied to leave only what the receiver does.
    ClearRuns();
    {
        cLogCapture quiet;
        Pass(*LookAt(from), *LookAt(to), false);
    }
    EXPECT_TRUE(LookAt(to)->IsActive());
    EXPECT_FALSE(LookAt(to)->IsNeverActivated());
    // The model's look-at is switched on only by the activation hook, so this flag shows that the
    // receiver went through SetActive and did not merely copy a bit.
    EXPECT_NE(to->GetModel().GetLookAt(0).m_nFlags & eLookAtState::LF_ON, 0);
    EXPECT_EQ(Runs(), "");
    LookAt(to)->SetActive(false);
    // The receiver never ran the handler for message 4, yet it answers the deactivation. That is
    // possible because its machine's state came over with the pass.
    EXPECT_EQ(Runs(), "c");
}

// -- Look-at -----------------------------------------------------------------------------------------

TEST_F(PartialControllerTest, AnInvalidLookAtIndexReportsAndNeverTouchesTheModel) {
    // The model has a single definition at index 0, so these are the values just below and just
    // past the valid range.
    for (int8_t index : {int8_t(-1), int8_t(1)}) {
        SCOPED_TRACE(index);
        gcEntity* entity = Make(PartialTemplate(index, 0));
        gcLookAtController* lookAt = LookAt(entity);
        // This has to be a copy, because the reference taken after the calls reads the live state
        // and would otherwise be compared with itself.
        const eLookAtState before = entity->GetModel().GetLookAt(0);
        cLogCapture log;
        lookAt->SetActive(true);
        EXPECT_TRUE(log.Contains("Invalid LookAt controller index for entity [Ent], controller: ["));
        // The controller's name and its index are joined in the message, so for -1 the text ends
        // in "E30:-1]".
        EXPECT_TRUE(log.Contains("E30:" + std::to_string(index) + "]"));
        lookAt->SetAngles(30.0f, 10.0f, true);
        lookAt->SetTargetOwnNode("node");
        lookAt->Update(cTime(20));
        lookAt->SetActive(false);
        const eLookAtState& after = entity->GetModel().GetLookAt(0);
        EXPECT_EQ(after.m_nFlags, before.m_nFlags);
        EXPECT_EQ(after.m_target, before.m_target);
        EXPECT_EQ(after.m_fHeading, before.m_fHeading);
        // Even the snapped SetAngles leaves the heading at 0, since with an invalid index there is
        // no definition to turn.
        EXPECT_EQ(lookAt->GetHeading(), 0.0f);
    }
}

TEST_F(PartialControllerTest, TheTemplateListsTheModelsLookAtNamesForTools) {
    gcEntityTemplate* entityTemplate = PartialTemplate(0, 0);
    const auto* lookAt =
        static_cast<const gcLookAtControllerTemplate*>(entityTemplate->m_PartialTemplates[0]);
    // The buffer starts as "x" so that the comparison with "Head" can succeed only if the call
    // wrote into it.
    char first[8] = "x";
    char* names[] = {first};
    EXPECT_EQ(lookAt->GetLookAtNames(names, 1, sizeof(first)), 1);
    EXPECT_STREQ(first, "Head");
    // With room for no names the answer is still 1: the return value is the number of names the
    // model has, not the number copied, so a caller can ask for the count first.
    EXPECT_EQ(lookAt->GetLookAtNames(names, 0, sizeof(first)), 1);
    // A template that is not part of an entity template has no model to look in, so it lists no
    // names and no index counts as valid.
    gcLookAtControllerTemplate loose;
    EXPECT_EQ(loose.GetLookAtNames(names, 1, sizeof(first)), 0);
    EXPECT_FALSE(loose.IsLookAtIndexValid());
}

TEST_F(PartialControllerTest, ActivationEnablesTheDefinitionAndDeactivationLetsItGo) {
    gcEntity* entity = Make(PartialTemplate(0, 0));
    gcLookAtController* lookAt = LookAt(entity);
    // The reference follows the model's live state, so the same variable shows the flags after
    // each switch.
    const eLookAtState& state = entity->GetModel().GetLookAt(0);
    lookAt->SetActive(true);
    EXPECT_EQ(state.m_nFlags & (eLookAtState::LF_ON | eLookAtState::LF_ACTIVE),
              eLookAtState::LF_ON | eLookAtState::LF_ACTIVE);
    lookAt->SetActive(false);
    EXPECT_EQ(state.m_nFlags & eLookAtState::LF_ON, 0);
}

TEST_F(PartialControllerTest, SetHeadingResetsThePitchOnlyAfterATarget) {
    gcEntity* entity = Make(PartialTemplate(0, 0));
    gcEntity* other = Make(PartialTemplate(0, 0), "Other");
    gcLookAtController* lookAt = LookAt(entity);
    lookAt->SetActive(true);
    const eLookAtState& state = entity->GetModel().GetLookAt(0);
    lookAt->SetPitch(20.0f);
    lookAt->SetHeading(45.0f);
    // The target holds heading in x and pitch in y while angles are in use. Setting the heading to
    // 45 keeps the pitch of 20 set just before.
    EXPECT_EQ(state.m_target, mVector3(45.0f, 20.0f, 0.0f));
    lookAt->SetTargetNode(other, "node");
    // Nodes 1 and 2 are both called "node", and the first match is taken.
    EXPECT_EQ(lookAt->GetNode(), 1);
    // The target's position reaches the model only in Update, so the point flag and the position
    // are checked after it.
    lookAt->Update(cTime(20));
    ASSERT_TRUE(state.m_nFlags & eLookAtState::LF_POINT);
    lookAt->SetHeading(10.0f);
    // While aiming at a point, the target held a position and not angles, so there is no earlier
    // pitch to keep: heading 10 comes with pitch 0. The change is visible without another Update.
    EXPECT_EQ(state.m_target, mVector3(10.0f, 0.0f, 0.0f));
    EXPECT_FALSE(state.m_nFlags & eLookAtState::LF_POINT);
    EXPECT_EQ(lookAt->GetTargetKind(), gcLookAtController::KIND_ANGLES);
    EXPECT_EQ(lookAt->GetTargetEntity(), nullptr);
    // A snap puts the current angles at the desired ones.
    lookAt->SetAngles(-30.0f, 5.0f, true);
    EXPECT_EQ(lookAt->GetHeading(), -30.0f);
    EXPECT_EQ(lookAt->GetPitch(), 5.0f);
}

TEST_F(PartialControllerTest, TargetsAimTheDefinitionAndAGoneTargetReturnsItToZero) {
    gcEntity* entity = Make(PartialTemplate(0, 0));
    gcLookAtController* lookAt = LookAt(entity);
    lookAt->SetActive(true);
    const eLookAtState& state = entity->GetModel().GetLookAt(0);

    // Own node: the node's position plus 1,000,000 along its second row. The entity is turned so
    // that the row is -x: node 1 sits at (4, 0, 0).
    mMatrix4 turned = mMatrix4::Identity();
    // The second row becomes -x, so one unit up the chain from the root at x = 5 lands at 5 - 1 =
    // 4.
    turned[0] = mVector3(0.0f, 1.0f, 0.0f);
    turned[1] = mVector3(-1.0f, 0.0f, 0.0f);
    turned[3] = mVector3(5.0f, 0.0f, 0.0f);
    entity->GetModel().SetLocalToWorld(turned);
    // The model is updated after the new transform is set, so that node 1 is at its turned
    // position when the controller reads it.
    entity->GetModel().Update(0.0f);
    lookAt->SetTargetOwnNode("node");
    lookAt->Update(cTime(20));
    EXPECT_TRUE(state.m_nFlags & eLookAtState::LF_POINT);
    // The aim lies near x = -999996, where neighbouring floats are 0.0625 apart, so the tolerance
    // has to be far wider than the one for y.
    EXPECT_NEAR(state.m_target.x, 4.0f - gcLookAtController::OWN_NODE_REACH, 0.5f);
    EXPECT_NEAR(state.m_target.y, 0.0f, 1e-3f);

    // A point, then another entity's node; SetTargetPoint after SetTargetNode clears the entity.
    auto* point = MakeObject<ePoint>("Spot");
    point->m_transform = mMatrix4::Identity();
    point->m_transform[3] = mVector3(7.0f, 8.0f, 9.0f);
    gcEntity* other = Make(PartialTemplate(0, 0), "Other");
    // The node target is set first on purpose: the point that follows must also drop the entity,
    // or the controller would hold two targets at once.
    lookAt->SetTargetNode(other, "node");
    lookAt->SetTargetPoint(point);
    EXPECT_EQ(lookAt->GetTargetEntity(), nullptr);
    lookAt->Update(cTime(20));
    EXPECT_EQ(state.m_target, mVector3(7.0f, 8.0f, 9.0f));
    lookAt->SetTargetNode(other, "node");
    lookAt->Update(cTime(20));
    mMatrix4 node;
    other->GetNodeTransform(1, node);
    // The target equals the translation row of the other entity's node, so the aim is a world
    // position and not one relative to this entity.
    EXPECT_EQ(state.m_target, node[3]);

    // The target entity is deleted: the next update turns the definition back to 0 and 0.
    other->Destroy(cTime());
    gcEntity::CompactActiveList();
    // The entity is taken out of the fixture's list before it is deleted here, so the list keeps
    // no pointer to freed memory.
    m_entities.erase(std::find(m_entities.begin(), m_entities.end(), other));
    delete other;
    // The controller is not told about the deletion. It finds out in its next Update that the
    // entity is gone and falls back to the angles 0 and 0.
    lookAt->Update(cTime(20));
    EXPECT_EQ(lookAt->GetTargetKind(), gcLookAtController::KIND_ANGLES);
    EXPECT_FALSE(state.m_nFlags & eLookAtState::LF_POINT);
    EXPECT_EQ(state.m_target, mVector3(0.0f, 0.0f, 0.0f));
}

TEST_F(PartialControllerTest, AngleTargetsSnapFromASaveGameButNotFromTheNetwork) {
    gcEntityTemplate* entityTemplate = PartialTemplate(0, 0);
    gcEntity* from = Make(entityTemplate, "From");
    LookAt(from)->SetActive(true);
    // No snap here, so the pass has to carry the desired angles. Both numbers are exact in binary,
    // which allows the equality checks below.
    LookAt(from)->SetAngles(90.5f, -20.25f, false);
    for (bool net : {false, true}) {
        SCOPED_TRACE(net);
        gcEntity* to = Make(entityTemplate, "To");
        Pass(*LookAt(from), *LookAt(to), net);
        const eLookAtState& state = to->GetModel().GetLookAt(0);
        EXPECT_EQ(state.m_target.x, 90.5f);
        EXPECT_EQ(state.m_target.y, -20.25f);
        // A loaded game starts with the look-at already at 90.5, while a network receiver takes
        // the same target but keeps its current heading at 0 and has still to turn there.
        EXPECT_EQ(LookAt(to)->GetHeading(), net ? 0.0f : 90.5f);
        EXPECT_EQ(LookAt(to)->GetPitch(), net ? 0.0f : -20.25f);
    }
}

// Node indexes go as 8-bit signed values: one past 127 would arrive as another node.
TEST_F(PartialControllerTest, ANodeTheWireCannotCarryGoesAsTheOrigin) {
    eMeshBuilder builder;
    for (int i = 0; i < 130; ++i)
        builder.AddNode(i - 1, mMatrix4::Identity(), i == 129 ? "far" : i ? "link" : "root");
    builder.SetMaterials(0, 1.0f);
    gcEntityTemplate* tall = MakeTemplate(0);
    tall->m_hGeomTemplate =
        cHandleT<eGeomTemplate>(m_models.MakeTemplate(m_models.BuildMesh(builder, "Tall")));
    gcEntity* target = Make(tall, "Tall");
    target->AddFlags(cObject::OF_NETWORKED);
    gcEntityTemplate* entityTemplate = PartialTemplate(0, 0);
    gcEntity* from = Make(entityTemplate, "From");
    gcEntity* to = Make(entityTemplate, "To");
    gcLookAtController* lookAt = LookAt(from);
    lookAt->SetActive(true);
    // "link" is the name of nodes 1 to 128; the first match is 1, which fits the wire and gives
    // the successful case to compare with.
    lookAt->SetTargetNode(target, "link");
    Pass(*lookAt, *LookAt(to), false);
    EXPECT_EQ(LookAt(to)->GetTargetKind(), gcLookAtController::KIND_NODE);
    EXPECT_EQ(LookAt(to)->GetTargetEntity(), target);
    EXPECT_EQ(LookAt(to)->GetNode(), 1);
    lookAt->SetTargetNode(target, "far");
    // The sender itself can use node 129. Cut to a signed byte it would become 129 - 256 = -127,
    // so the limit matters only when the value is sent.
    EXPECT_EQ(lookAt->GetNode(), 129);
    cLogCapture log;
    Pass(*lookAt, *LookAt(to), false);
    EXPECT_TRUE(log.Contains("Look-at target node [129] of entity [From] cannot be sent"));
    EXPECT_EQ(LookAt(to)->GetTargetEntity(), target);
    // The entity still arrives and only the node is replaced: -1 stands for the entity's origin,
    // so the receiver keeps aiming at the right entity.
    EXPECT_EQ(LookAt(to)->GetNode(), -1);
}

// -- Partial body ------------------------------------------------------------------------------------

TEST_F(PartialControllerTest, PlayAnswersTheTimeUntilTheAnimationCompletes) {
    gcEntity* entity = Make(PartialTemplate(0, 0));
    gcPartialBodyController* body = Body(entity);
    // A plain animation answers its length less 80 ticks of blend, so 300 gives 220. At 60 ticks
    // the difference would be -20 and the answer stops at 0. Completing at the end leaves the
    // blend out and gives the full 300. A looping one answers a negative time, here -600.
    const struct {
        const char* what;
        int ticks;
        bool looping;
        int32_t flags;
        int32_t expected;
    } cases[] = {
        {"looping", 300, true, 0, -600},
        {"plain", 300, false, 0, 220},
        {"complete at end", 300, false, gcEntityAnimationConfig::EACF_COMPLETE_AT_END, 300},
        {"shorter than the blend", 60, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The controller was never activated and these configurations belong to no set, which
        // shows that the answer depends on the configuration alone.
        EXPECT_EQ(body->Play(MakeConfig(MakeAnimation(c.ticks, c.looping), c.flags), false).GetTicks(),
                  c.expected);
    }
    // A null configuration and one without an animation fail the same assertion, since its
    // condition covers both.
    EXPECT_ASSERTS(body->Play(nullptr, false), "pAnimationConfig != NULL && pAnimationConfig->hAnimation");
    EXPECT_ASSERTS(body->Play(MakeConfig(nullptr), false), "pAnimationConfig != NULL");
}

TEST_F(PartialControllerTest, UpdatePlaysTheNextConfigurationOnTheChannelWithTheWeight) {
    gcEntity* entity = Make(PartialTemplate(0, 1));
    gcPartialBodyController* body = Body(entity);
    body->SetActive(true);
    gcEntityAnimationConfig* config = m_pSet->GetAt(0);
    body->Play(config, false);
    // The counter goes up in Play itself, before any Update has started the animation.
    EXPECT_EQ(body->GetPlayCount(), 1);
    body->SetWeight(0.25f);
    // Play only queues the configuration. Update starts it on the channel, makes it the current
    // one and empties the queue, and the weight set in between is applied at the same time.
    body->Update(cTime(20));
    EXPECT_EQ(body->GetCurrentConfig(), config);
    EXPECT_EQ(body->GetNextConfig(), nullptr);
    ePartialChannel* channel = entity->GetModel().GetAnimationChannel(1);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->m_entries[0].m_hAnimation.Get(), config->m_hAnimation.Get());
    EXPECT_EQ(channel->m_entries[0].m_fScale, 0.25f);
    // The controller uses slot 1, and channel 0 does not exist at all, because a channel is made
    // when something is first played on it.
    EXPECT_EQ(entity->GetModel().GetAnimationChannel(0), nullptr);
    // Replaying the same non-looping configuration counts again, so a receiver restarts it.
    body->Play(config, false);
    EXPECT_EQ(body->GetPlayCount(), 2);
    EXPECT_EQ(body->GetNextConfig(), config);
}

TEST_F(PartialControllerTest, AHardStartStopsTheChannelAndGivesTheNewLayerFullFade) {
    gcEntity* entity = Make(PartialTemplate(0, 0));
    gcPartialBodyController* body = Body(entity);
    body->SetActive(true);
    // A looping animation is running first, so a start without the hard flag would have an older
    // layer to blend with.
    body->Play(m_pSet->GetAt(1), false);
    body->Update(cTime(20));
    gcEntityAnimationConfig* hard =
        MakeConfig(MakeAnimation(300, false), gcEntityAnimationConfig::EACF_HARD_START);
    // MakeAnimation does not mark its animation as partial-body the way PartialTemplate does for
    // the set, so the test marks it before playing.
    hard->m_hAnimation.Get()->m_bPartialBody = true;
    body->Play(hard, false);
    body->Update(cTime(20));
    const ePartialChannel* channel = entity->GetModel().GetAnimationChannel(0);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->m_entries[0].m_hAnimation.Get(), hard->m_hAnimation.Get());
    // The new layer is at full weight right after its start instead of fading in, and the empty
    // second entry below shows that the old layer was removed and not left to fade out.
    EXPECT_EQ(channel->m_entries[0].m_fWeight, 1.0f);
    EXPECT_EQ(channel->m_entries[1].m_hAnimation.Get(), nullptr);
}

// Slots past the model template's channels, and negative ones from a file, are refused alike.
TEST_F(PartialControllerTest, AnInvalidSlotReportsOnActivationAndPlaysNothing) {
    for (int16_t slot : {int16_t(2), int16_t(-1)}) {
        SCOPED_TRACE(slot);
        gcEntity* entity = Make(PartialTemplate(0, slot));
        gcPartialBodyController* body = Body(entity);
        cLogCapture log;
        body->SetActive(true);
        EXPECT_TRUE(
            log.Contains("[Ent]'s partial body controller slot # [" + std::to_string(slot) +
                         "] is invalid. ModelTemplate: [TestTemplate]. Increase count on model template."));
        // The set is the one from this round's template, since each PartialTemplate call replaces
        // m_pSet.
        body->Play(m_pSet->GetAt(0), false);
        body->Update(cTime(20));
        body->UpdateFinal(cTime(20));
        // The queued configuration never becomes current, and neither channel is created, so the
        // bad slot is not redirected to a valid one.
        EXPECT_EQ(body->GetCurrentConfig(), nullptr);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(entity->GetModel().GetAnimationChannel(i), nullptr);
    }
}

TEST_F(PartialControllerTest, DeactivationLetsTheChannelGoAndForgetsTheConfigurations) {
    gcEntity* entity = Make(PartialTemplate(0, 0));
    gcPartialBodyController* body = Body(entity);
    body->SetActive(true);
    body->Play(m_pSet->GetAt(1), false);
    body->Update(cTime(20));
    // The looping configuration is current and this one is queued behind it, so the deactivation
    // has both a current and a next configuration to clear.
    body->Play(m_pSet->GetAt(0), false);
    body->SetActive(false);
    EXPECT_EQ(body->GetCurrentConfig(), nullptr);
    EXPECT_EQ(body->GetNextConfig(), nullptr);
}

TEST_F(PartialControllerTest, AFullPassCarriesTheConfigurationCounterAndAClampedWeight) {
    gcEntityTemplate* entityTemplate = PartialTemplate(0, 0);
    gcEntity* from = Make(entityTemplate, "From");
    gcEntity* to = Make(entityTemplate, "To");
    Body(from)->SetActive(true);
    Body(to)->SetActive(true);
    Body(from)->Play(m_pSet->GetAt(0), false);
    Body(from)->Update(cTime(20));
    // This second play is left without an Update so that the sender has element 0 as current and
    // element 1 as next, and the pass must carry both.
    Body(from)->Play(m_pSet->GetAt(1), false);
    const struct {
        float weight;
        float expected;
    } weights[] = {{0.5f, 0.5f}, {1.0f, 1.0f}, {3.0f, 1.0f}, {-4.0f, -1.0f}, {0.99995f, 1023.0f / 1024.0f}};
    for (const auto& w : weights) {
        SCOPED_TRACE(w.weight);
        Body(from)->SetWeight(w.weight);
        Pass(*Body(from), *Body(to), false);
        EXPECT_EQ(Body(to)->GetCurrentConfig(), m_pSet->GetAt(0));
        EXPECT_EQ(Body(to)->GetNextConfig(), m_pSet->GetAt(1));
        // Only the low three bits are compared, so counts that differ by a multiple of 8 would
        // look the same here.
        EXPECT_EQ(Body(to)->GetPlayCount() & 7, Body(from)->GetPlayCount() & 7);
        EXPECT_EQ(Body(to)->GetWeight(), w.expected);
    }
    // The receiving body never had an Update, so the animation on its channel was started by the
    // pass itself.
    const ePartialChannel* channel = to->GetModel().GetAnimationChannel(0);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->m_entries[0].m_hAnimation.Get(), m_pSet->GetAt(0)->m_hAnimation.Get());
}

TEST_F(PartialControllerTest, PoolResetsForgetConfigurationsHeldThere) {
    gcEntity* entity = Make(PartialTemplate(0, 0));
    gcPartialBodyController* body = Body(entity);
    body->Play(m_pSet->GetAt(0), false);
    cLogCapture log;
    // The set's configurations live in this pool. The controller must drop its reference before
    // that memory goes away, and it reports that it did.
    entity->OnPoolReset(&m_gamePool, 0);
    EXPECT_EQ(body->GetNextConfig(), nullptr);
    EXPECT_TRUE(log.Contains("MemPool [" + std::string(m_gamePool.GetName()) +
                             "] containing Partial Animation Config for entity [Ent] is being deleted."));
}

// The attack state exists exactly while the template has attack sets; a play with the reset flag
// clears it.
TEST_F(PartialControllerTest, TheAttackStateFollowsTheTemplatesAttackSets) {
    gcEntityTemplate* entityTemplate = PartialTemplate(0, 0);
    auto* bodyTemplate = static_cast<gcPartialBodyControllerTemplate*>(entityTemplate->m_PartialTemplates[1]);
    // This entity is made while the template still has no attack sets; the sets are added
    // afterwards, and the next entity gets the state when its controller is set up.
    gcEntity* plain = Make(entityTemplate, "Plain");
    EXPECT_EQ(Body(plain)->GetAttackState(), nullptr);
    auto* set = New<gcEntityAttackSet>(bodyTemplate);
    set->SetSize(1);
    auto* attack = New<gcEntityAttack>(set);
    attack->m_Animation.m_hAnimation = MakeAnimation(300, false);
    set->m_Elements.SetAt(0, attack);
    bodyTemplate->m_AttackSets.Add(set);
    gcEntity* armed = Make(entityTemplate, "Armed");
    gcPartialBodyController* body = Body(armed);
    ASSERT_NE(body->GetAttackState(), nullptr);
    gcEntityAnimationConfig* config = body->GetAttackState()->BeginAttack(attack);
    // BeginAttack hands back the configuration embedded in the attack, not a copy, so Play works
    // on the same object the attack refers to.
    EXPECT_EQ(config, &attack->m_Animation);
    body->Play(config, false);
    // Playing without the reset flag keeps the attack waiting as next, which an attack's own play
    // needs: the attack must still be there when its animation starts.
    EXPECT_EQ(body->GetAttackState()->GetNextAttack(), attack);
    body->Play(m_pSet->GetAt(0), true);
    EXPECT_EQ(body->GetAttackState()->GetNextAttack(), nullptr);
    // Without attack sets again, re-initialising drops the state.
    bodyTemplate->m_AttackSets.RemoveAll();
    // Changing the template alone does not reach a controller that already exists; it takes
    // Initialize to compare the two again and drop the state.
    body->Initialize(&m_gamePool, false);
    EXPECT_EQ(body->GetAttackState(), nullptr);
}

// The attack begun on the partial body becomes current with its animation's start; the update
// records the spheres' nodes and the final update tests hits at the channel's time (a node the model
// lacks is reported by each).
TEST_F(PartialControllerTest, APartialBodyAttackRecordsItsSpheresAndTestsHitsAtTheChannelTime) {
    gcEntityTemplate* entityTemplate = PartialTemplate(0, 0);
    auto* bodyTemplate = static_cast<gcPartialBodyControllerTemplate*>(entityTemplate->m_PartialTemplates[1]);
    auto* set = New<gcEntityAttackSet>(bodyTemplate);
    set->SetSize(1);
    auto* attack = New<gcEntityAttack>(set);
    eAnimation* animation = MakeAnimation(300, false);
    animation->m_bPartialBody = true;
    attack->m_Animation.m_hAnimation = animation;
    // The window ends far beyond the 300 ticks of the animation, so only its opening decides the
    // outcome of the checks below.
    attack->m_tHitEnd = cTime(6000);
    auto* sphere = New<gcEntityAttackHelper>(attack);
    // The model has no node with this name, so each attempt to find it writes one message. The
    // test counts those messages to see when the spheres are looked up.
    sphere->m_nodeName = cName("Hand");
    attack->m_HitSpheres.Add(sphere);
    set->m_Elements.SetAt(0, attack);
    bodyTemplate->m_AttackSets.Add(set);
    gcEntity* entity = Make(entityTemplate);
    gcPartialBodyController* body = Body(entity);
    body->SetActive(true);
    body->Play(body->GetAttackState()->BeginAttack(attack), false);
    const char* missing = "Entity attack node [Hand] not found on entity [Ent].";
    cLogCapture log;
    body->Update(cTime(20));
    EXPECT_EQ(body->GetAttackState()->GetCurrentAttack(), attack);
    EXPECT_EQ(body->GetCurrentConfig(), &attack->m_Animation);
    // The first message comes from Update recording the node as the attack becomes current.
    EXPECT_EQ(log.Count(missing), 1);
    // At time 0 the window is not open yet; one frame on it is.
    ePartialChannel* channel = entity->GetModel().GetAnimationChannel(0);
    ASSERT_NE(channel, nullptr);
    // The channel's time is set by hand, because the hit test goes by the animation's own time and
    // not by the frame time passed to UpdateFinal.
    channel->m_entries[0].SetTime(cTime(0));
    body->UpdateFinal(cTime(20));
    EXPECT_EQ(log.Count(missing), 1);
    channel->m_entries[0].SetTime(cTime(20));
    body->UpdateFinal(cTime(20));
    // The second message comes from the hit test itself, which now runs because the channel stands
    // at 20 ticks, inside the window.
    EXPECT_EQ(log.Count(missing), 2);
}

// A receiver restarts a configuration played again, though it is the same one, by the counter.
TEST_F(PartialControllerTest, APlayOfTheSameConfigurationRestartsItOnTheReceiver) {
    gcEntityTemplate* entityTemplate = PartialTemplate(0, 0);
    gcEntity* from = Make(entityTemplate, "From");
    gcEntity* to = Make(entityTemplate, "To");
    Body(from)->SetActive(true);
    Body(to)->SetActive(true);
    gcEntityAnimationConfig* config = m_pSet->GetAt(0);
    Body(from)->Play(config, false);
    Body(from)->Update(cTime(20));
    Pass(*Body(from), *Body(to), PassKind::NET_UPDATE);
    // The configuration arrives as the next one, so the receiver starts it through its own Update
    // just as if Play had been called there.
    EXPECT_EQ(Body(to)->GetNextConfig(), config);
    Body(to)->Update(cTime(20));
    ASSERT_EQ(Body(to)->GetCurrentConfig(), config);
    // Nothing new: the receiver keeps playing.
    gcReplication::SetCounter(static_cast<uint16_t>(gcReplication::GetCounter() + 5));
    Body(from)->SetWeight(0.5f);
    Pass(*Body(from), *Body(to), PassKind::NET_UPDATE);
    // The play counter is still 1, so nothing is queued and the running animation is left alone,
    // while the changed weight still gets through.
    EXPECT_EQ(Body(to)->GetNextConfig(), nullptr);
    EXPECT_EQ(Body(to)->GetWeight(), 0.5f);
    // Played again: the same configuration, the counter one on.
    Body(from)->Play(config, false);
    // After this Update the sender again has the configuration as current and nothing as next,
    // exactly as in the first pass. Only the play counter, now 2 instead of 1, tells the receiver
    // to start it again.
    Body(from)->Update(cTime(20));
    gcReplication::SetCounter(static_cast<uint16_t>(gcReplication::GetCounter() + 5));
    Pass(*Body(from), *Body(to), PassKind::NET_UPDATE);
    EXPECT_EQ(Body(to)->GetNextConfig(), config);
}

}  // namespace
