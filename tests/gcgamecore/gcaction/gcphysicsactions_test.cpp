// The physics actions: the engine's settings and the map's gravity; impulses, forces and collision
// masks on an entity's physics body; attractors on its motion record; and their editor texts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ccore/cnewobject.h"
#include "ccore/ctextwriter.h"
#include "common/logcapture.h"
#include "eengine/ephysics/ephysics.h"
#include "eengine/ephysics/erigidbodycontroller.h"
#include "gcgamecore/gcaction/gcdoentityapplyrigidbodyimpulse.h"
#include "gcgamecore/gcaction/gcdoentitysetattractor.h"
#include "gcgamecore/gcaction/gcdoentitysetcollisionmask.h"
#include "gcgamecore/gcaction/gcdophysicsop.h"
#include "gcgamecore/gcaction/physicsactiontestkit.h"
#include "gcgamecore/gcentity/entitytestkit.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "gcgamecore/gcgame/gamefixture.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"

namespace {

// NaN compares unequal to everything, itself included, so the cases that feed it in check the
// finite result that comes out.
constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();

// Directions come from angles, where a component such as the cosine of 90 degrees is not exactly 0
// in floats, hence the tolerance of 1e-5 on each component. The checks are non-fatal, so one wrong
// axis does not hide the other two.
void ExpectNear(const mVector3& a, const mVector3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

// The number is created with the reference's owner as its own owner, then handed to the reference.
// Use it for values of an action that already exists.
void SetNumber(gcValueRef& ref, float value) {
    auto* number = static_cast<gcValNumber*>(cNewObject<gcValNumber>(cMemPool::GetGlobal(), ref.GetOwner()));
    number->m_fValue = value;
    ref.Set(number);
}

// Calling this again on the same action redirects it to another entity, which the mask and
// attractor tests rely on.
void Fix(gcDesiredEntity& desired, gcEntity* entity) {
    desired.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_FIXED;
    desired.m_Helper.m_hObject = entity;
}

// The buffer starts zeroed, so an action that writes nothing gives an empty string, as the last
// case of EditorTexts expects. The return copies the characters into the string before the buffer
// goes out of scope.
std::string Text(const gcExpression& action) {
    char buffer[256] = {};
    cTextWriter text(buffer, sizeof(buffer));
    action.Describe(text);
    return buffer;
}

// Sets up a map but no physics engine: each test creates the engine itself, because one of them
// needs it to be absent.
class PhysicsOpTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        m_pMap = Game().CreateMap(cGUID(0x9E1, 1), 0);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // m_pMap without checking it.
        ASSERT_NE(m_pMap, nullptr);
    }
    // The engine and the current map are reached through static calls and would otherwise outlive
    // the test; a leftover engine would break the test that asserts there is none. Both calls also
    // run when there is nothing left to remove, as after that same test, which deletes the map
    // itself.
    void TearDown() override {
        ePhysics::Destroy();
        gcMap::DeleteCurrent();
        GameTest::TearDown();
    }
    // Builds a one-off action around the operation and value and returns its result. The operation
    // is passed as a plain number so that unknown ones, such as 7, can be tried too.
    float Run(int32_t operation, float value) {
        gcDoPhysicsOp op;
        op.m_nOperation = operation;
        auto* number = static_cast<gcValNumber*>(cNewObject<gcValNumber>(&m_gamePool, &op));
        number->m_fValue = value;
        op.m_value.Set(number);
        return op.Execute();
    }

    // Not owned here: gcMap::DeleteCurrent removes the map, and the pointer must not be used after
    // that.
    gcMap* m_pMap = nullptr;
};

TEST_F(PhysicsOpTest, CountsTakeAtLeastOne) {
    struct Case {
        int32_t op;
        float value;
        // The expected state of all three settings, not just the one the row changes, so a row
        // also fails if an operation touches a neighbour.
        int32_t substeps, iterations, extra;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The untouched values are 2 substeps, 10 iterations and 10 extra iterations. Fractions are
    // cut off, not rounded: 2.9 gives 2 and 6.5 gives 6. Zero, negative numbers and NaN end at 1.
    // Operation 7 is unknown and changes nothing, yet still returns 1.
    const Case cases[] = {
        {gcDoPhysicsOp::OP_SUBSTEPS, 0.0f, 1, 10, 10},
        {gcDoPhysicsOp::OP_SUBSTEPS, -3.0f, 1, 10, 10},
        {gcDoPhysicsOp::OP_SUBSTEPS, 2.9f, 2, 10, 10},
        {gcDoPhysicsOp::OP_SUBSTEPS, nan, 1, 10, 10},
        {gcDoPhysicsOp::OP_ITERATIONS, 0.0f, 2, 1, 10},
        {gcDoPhysicsOp::OP_ITERATIONS, 4.9f, 2, 4, 10},
        {gcDoPhysicsOp::OP_EXTRA_ITERATIONS, -3.0f, 2, 10, 1},
        {gcDoPhysicsOp::OP_EXTRA_ITERATIONS, 6.5f, 2, 10, 6},
        {7, 5.0f, 2, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.op) + " " + std::to_string(c.value));
        // A new engine for each row brings the default settings back, so no row sees what the one
        // before it set.
        ePhysics* physics = ePhysics::Create();
        ASSERT_NE(physics, nullptr);
        EXPECT_EQ(Run(c.op, c.value), 1.0f);
        EXPECT_EQ(physics->GetSubsteps(), c.substeps);
        EXPECT_EQ(physics->GetIterations(), c.iterations);
        EXPECT_EQ(physics->GetExtraIterations(), c.extra);
        EXPECT_EQ(physics->GetGravity(), ePhysics::DEFAULT_GRAVITY);
        EXPECT_EQ(m_pMap->GetGravity(), mVector3(0.0f, 0.0f, -9.8f));
        ePhysics::Destroy();
    }
}

TEST_F(PhysicsOpTest, GravityGoesToTheMapAndTheEngine) {
    ePhysics* physics = ePhysics::Create();
    ASSERT_NE(physics, nullptr);
    // Both gravities are first moved away from the values expected below. The map already starts
    // at -9.8, so without this the check on it would pass even if the operation did nothing.
    m_pMap->SetGravity(mVector3::Zero());
    physics->SetGravity(1.0f);
    EXPECT_EQ(Run(gcDoPhysicsOp::OP_GRAVITY, -9.8f), 1.0f);
    // The map keeps a signed vector and the engine a positive downward strength, so the one input
    // -9.8 becomes (0, 0, -9.8) here and 9.8 there.
    EXPECT_EQ(m_pMap->GetGravity(), mVector3(0.0f, 0.0f, -9.8f));
    EXPECT_FLOAT_EQ(physics->GetGravity(), 9.8f);
    // A number that is none leaves no NOT_A_NUMBER in any body's gravity.
    EXPECT_EQ(Run(gcDoPhysicsOp::OP_GRAVITY, std::numeric_limits<float>::quiet_NaN()), 1.0f);
    EXPECT_EQ(m_pMap->GetGravity(), mVector3::Zero());
    EXPECT_EQ(physics->GetGravity(), 0.0f);
}

TEST_F(PhysicsOpTest, WithoutAPhysicsWorldOnlyTheMapChanges) {
    ASSERT_EQ(ePhysics::Get(), nullptr);
    // With no engine to hold these settings the operations still return 1, so the result does not
    // tell whether anything was changed.
    for (int32_t op : {0, 1, 2}) EXPECT_EQ(Run(op, 3.0f), 1.0f);
    EXPECT_EQ(Run(gcDoPhysicsOp::OP_GRAVITY, -4.0f), 1.0f);
    EXPECT_EQ(m_pMap->GetGravity(), mVector3(0.0f, 0.0f, -4.0f));
    // With neither map nor engine left, the gravity operation must still run through and return 1.
    gcMap::DeleteCurrent();
    EXPECT_EQ(Run(gcDoPhysicsOp::OP_GRAVITY, -4.0f), 1.0f);
}

// Entities of the physics test model in a physics world, inside a script run whose event may have
// a location.
class PhysicsEntityTest : public EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        // The physics world comes before any entity, because Body activates physics controllers
        // that need it. TearDown removes the two in the opposite order.
        ASSERT_NE(ePhysics::Create(), nullptr);
        m_pModelTemplate = tPhysicsModelTemplate(m_models);
        // The context gets the addresses of m_params and m_frame, so a test can change m_params
        // later, as PushesAtTheEventLocation does, and the running action sees the change.
        m_pContext = std::make_unique<gcScriptContext>(&m_params, &m_frame, nullptr);
    }
    // The order matters: the context goes while the parameters and frame it points to still exist,
    // and the entities go before the physics world their bodies live in. Resetting the network
    // role undoes the client role some tests take, which would otherwise carry over into the next
    // test.
    void TearDown() override {
        m_pContext.reset();
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        EntityTest::TearDown();
        ePhysics::Destroy();
    }
    // An entity of the model at the position, turned by the heading, with that many test
    // controllers (the first primary) and the physics controller of the type active (none: null).
    gcEntity* Body(const char* name, const cType* physics, int controllers = 1,
                   const mVector3& at = mVector3(5.0f, 0.0f, 0.0f), float heading = 0.0f) {
        gcEntityTemplate* entityTemplate = MakeTemplate(controllers, name);
        entityTemplate->m_hGeomTemplate = cHandleT<eGeomTemplate>(m_pModelTemplate);
        gcEntity* entity = MakeEntity(entityTemplate, name);
        mMatrix4 m = mMatrix4::Identity();
        m.SetHeadingPitchRoll(heading, 0.0f, 0.0f);
        m.m_pos = at;
        // The entity is placed and updated before its physics controller is activated, so the
        // controller starts with the model already at its final position and heading.
        entity->GetModel().SetLocalToWorld(m);
        entity->GetModel().Update(20.0f);
        if (physics) {
            // EXPECT rather than ASSERT, because a fatal assertion returns without a value and
            // cannot be used in a function that returns one.
            EXPECT_TRUE(entity->GetModel().SetActiveController(physics));
        }
        return entity;
    }
    // The cast is unchecked: call this only for entities made with tRecordingPhysics::Type(). It
    // returns the live controller, so recorded calls pile up across actions until a test clears
    // them.
    static tRecordingPhysics& Recorder(gcEntity* entity) {
        return *static_cast<tRecordingPhysics*>(entity->GetModel().GetPhysicsController());
    }
    static void Velocity(gcEntity* entity, mVector3& linear, mVector3& angular) {
        entity->GetModel().GetPhysicsController()->GetVelocity(0, linear, angular);
    }
    // The fixture owns the action. The vector holds pointers, so the returned reference stays
    // valid when later calls make it grow. Location and force flag keep their defaults, which mean
    // an impulse at a node.
    gcDoEntityApplyRigidBodyImpulse& Impulse(gcEntity* entity, float heading, float pitch, float magnitude) {
        auto* action = new gcDoEntityApplyRigidBodyImpulse;
        m_actions.emplace_back(action);
        Fix(action->m_entity, entity);
        SetNumber(action->m_heading, heading);
        SetNumber(action->m_pitch, pitch);
        SetNumber(action->m_magnitude, magnitude);
        return *action;
    }
    // The linear and angular form: linear (1, 2, 3), the angular part along (heading 0, pitch 0).
    gcDoEntityApplyRigidBodyImpulse& Pair(gcEntity* entity, float angularMagnitude) {
        // The zeros only fill the values of the other forms; this form reads its own linear and
        // angular ones.
        gcDoEntityApplyRigidBodyImpulse& action = Impulse(entity, 0.0f, 0.0f, 0.0f);
        action.m_nLocation = gcDoEntityApplyRigidBodyImpulse::LINEAR_ANGULAR;
        SetNumber(action.m_angularHeading, 0.0f);
        SetNumber(action.m_angularPitch, 0.0f);
        SetNumber(action.m_angularMagnitude, angularMagnitude);
        // Three different components, so that swapped axes would show up in the result.
        SetNumber(action.m_linearX, 1.0f);
        SetNumber(action.m_linearY, 2.0f);
        SetNumber(action.m_linearZ, 3.0f);
        return action;
    }

    DynamicModelTestKit m_models;
    eDynamicModelTemplate* m_pModelTemplate = nullptr;
    gcEventParams m_params;
    gcScriptFrame m_frame;
    std::unique_ptr<gcScriptContext> m_pContext;
    std::vector<std::unique_ptr<gcExpression>> m_actions;
};

// The push at a node: the direction of heading and pitch times the magnitude, at the node's world
// position; a node the model lacks and its first node push at the model's origin.
TEST_F(PhysicsEntityTest, PushesAtANode) {
    // One crate at (5, 0, 0) with heading 0 serves all rows, so a node's world position is its
    // model offset plus 5 on x.
    gcEntity* crate = Body("Crate", tRecordingPhysics::Type());
    struct Case {
        float heading, pitch, magnitude;
        int32_t force;
        const char* node;
        tRecordingPhysics::eCall call;
        mVector3 point, push;
    };
    // Heading 0 with pitch 0 points along +y, heading 90 along -x and pitch 90 along +z, so
    // heading 90 with magnitude 10 gives (-10, 0, 0). Hand lies at (0, 1, 0) in the model, hence
    // the point (5, 1, 0). A NaN heading acts as heading 0; a NaN magnitude still makes one call,
    // with a zero push.
    const Case cases[] = {
        {90.0f, 0.0f, 10.0f, 0, "Hand", tRecordingPhysics::ADD_IMPULSE_AT_POINT, {5, 1, 0}, {-10, 0, 0}},
        {0.0f, 90.0f, 10.0f, 0, "Hand", tRecordingPhysics::ADD_IMPULSE_AT_POINT, {5, 1, 0}, {0, 0, 10}},
        {0.0f, 0.0f, 4.0f, 1, "Hand", tRecordingPhysics::ADD_FORCE_AT_POINT, {5, 1, 0}, {0, 4, 0}},
        {0.0f, 0.0f, 4.0f, 0, "N3", tRecordingPhysics::ADD_IMPULSE_AT_POINT, {5, 1, 1}, {0, 4, 0}},
        {0.0f, 0.0f, 4.0f, 0, "Missing", tRecordingPhysics::ADD_IMPULSE_AT_POINT, {5, 0, 0}, {0, 4, 0}},
        {0.0f, 0.0f, 4.0f, 0, "Root", tRecordingPhysics::ADD_IMPULSE_AT_POINT, {5, 0, 0}, {0, 4, 0}},
        // Numbers that are none push as 0.
        {NOT_A_NUMBER, 0.0f, 4.0f, 0, "Hand", tRecordingPhysics::ADD_IMPULSE_AT_POINT, {5, 1, 0}, {0, 4, 0}},
        {0.0f, 0.0f, NOT_A_NUMBER, 0, "Hand", tRecordingPhysics::ADD_IMPULSE_AT_POINT, {5, 1, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.node) + " " + std::to_string(c.heading) + " " + std::to_string(c.pitch));
        gcDoEntityApplyRigidBodyImpulse& action = Impulse(crate, c.heading, c.pitch, c.magnitude);
        action.m_nForce = c.force;
        action.m_node = cName(c.node);
        // The crate is shared by the rows, so the calls of the previous row must go before the
        // count of one can hold.
        Recorder(crate).m_calls.clear();
        EXPECT_EQ(action.Execute(), 1.0f);
        // Fatal, because the next line reads element 0.
        ASSERT_EQ(Recorder(crate).m_calls.size(), 1u);
        const tRecordingPhysics::Call& call = Recorder(crate).m_calls[0];
        EXPECT_EQ(call.eKind, c.call);
        EXPECT_EQ(call.nSub, 0);
        ExpectNear(call.a, c.point, "point");
        ExpectNear(call.b, c.push, "push");
    }
}

TEST_F(PhysicsEntityTest, PushesAtTheEventLocation) {
    gcEntity* crate = Body("Crate", tRecordingPhysics::Type());
    gcDoEntityApplyRigidBodyImpulse& action = Impulse(crate, 90.0f, 0.0f, 2.0f);
    action.m_nLocation = gcDoEntityApplyRigidBodyImpulse::AT_EVENT_LOCATION;
    action.m_nForce = 1;
    mMatrix4 location = mMatrix4::Identity();
    location.m_pos = mVector3(1.0f, 2.0f, 3.0f);
    // Points at a local variable, so it may only be used while this test runs; it is set back to
    // null further down.
    m_params.pTransform = &location;
    EXPECT_EQ(action.Execute(), 1.0f);
    ASSERT_EQ(Recorder(crate).m_calls.size(), 1u);
    EXPECT_EQ(Recorder(crate).m_calls[0].eKind, tRecordingPhysics::ADD_FORCE_AT_POINT);
    ExpectNear(Recorder(crate).m_calls[0].a, mVector3(1, 2, 3), "point");
    ExpectNear(Recorder(crate).m_calls[0].b, mVector3(-2, 0, 0), "push");

    m_params.pTransform = nullptr;
    cLogCapture log;
    EXPECT_EQ(action.Execute(), 0.0f);
    EXPECT_TRUE(log.Contains("Applying impulse to entity [Crate] with invalid event location"));
    // Still the one call from the first run: without a location the action fails before it reaches
    // the body.
    EXPECT_EQ(Recorder(crate).m_calls.size(), 1u);
}

// The pair: the angular part is magnitude x 2 x the frame step's seconds long and turned into the
// collider's frame for the velocities; the force form takes both as they are.
TEST_F(PhysicsEntityTest, LinearAndAngularPair) {
    // The expected numbers depend on this step: 20 ticks are 1/30 second, so magnitude 1 gives 1 x
    // 2 x 1/30 = 2/30.
    ASSERT_EQ(cTime::GetFrameStep().GetTicks(), 20);
    // Turned by 90 degrees, the body's own x axis points along world +y. The world vector (0,
    // 2/30, 0) is therefore (2/30, 0, 0) in the body's frame, while the linear part stays (1, 2,
    // 3).
    gcEntity* crate = Body("Crate", tRecordingPhysics::Type(), 1, mVector3(5, 0, 0), 90.0f);
    gcDoEntityApplyRigidBodyImpulse& action = Pair(crate, 1.0f);
    EXPECT_EQ(action.Execute(), 1.0f);
    ASSERT_EQ(Recorder(crate).m_calls.size(), 1u);
    // A copy, because the second Execute below adds to m_calls, and growth may move its elements.
    const tRecordingPhysics::Call velocity = Recorder(crate).m_calls[0];
    EXPECT_EQ(velocity.eKind, tRecordingPhysics::ADD_VELOCITY);
    ExpectNear(velocity.a, mVector3(1, 2, 3), "linear");
    EXPECT_NEAR(velocity.b.Length(), 2.0f / 30.0f, 1e-5f);
    // (0, 2/30, 0) in the frame of a collider turned 90 degrees about z.
    ExpectNear(velocity.b, mVector3(2.0f / 30.0f, 0, 0), "turned angular");

    // Only the flag changes, so the difference in the second call comes from the force form alone.
    action.m_nForce = 1;
    EXPECT_EQ(action.Execute(), 1.0f);
    ASSERT_EQ(Recorder(crate).m_calls.size(), 2u);
    EXPECT_EQ(Recorder(crate).m_calls[1].eKind, tRecordingPhysics::ADD_FORCE_AND_TORQUE);
    ExpectNear(Recorder(crate).m_calls[1].a, mVector3(1, 2, 3), "force");
    ExpectNear(Recorder(crate).m_calls[1].b, mVector3(0, 2.0f / 30.0f, 0), "torque");
}

// On the landed rigid body: the linear values are velocity, not divided by the mass; an empty
// pair adds nothing; an impulse too short to count changes nothing.
TEST_F(PhysicsEntityTest, OnASimulatedBody) {
    gcEntity* crate = Body("Crate", eRigidBodyController::Type());
    ASSERT_NE(crate->GetModel().GetPhysicsController(), nullptr);
    mVector3 linear, angular;
    gcDoEntityApplyRigidBodyImpulse& pair = Pair(crate, 0.0f);
    EXPECT_EQ(pair.Execute(), 1.0f);
    Velocity(crate, linear, angular);
    ExpectNear(linear, mVector3(1, 2, 3), "linear");
    ExpectNear(angular, mVector3::Zero(), "angular");

    // A second body, because the first already moves at (1, 2, 3) and could not show that nothing
    // was added.
    gcEntity* other = Body("Other", eRigidBodyController::Type());
    gcDoEntityApplyRigidBodyImpulse& empty = Pair(other, 0.0f);
    for (gcValueRef* value : {&empty.m_angularHeading, &empty.m_angularPitch, &empty.m_angularMagnitude,
                              &empty.m_linearX, &empty.m_linearY, &empty.m_linearZ})
        value->Clear();
    EXPECT_EQ(empty.Execute(), 1.0f);
    gcDoEntityApplyRigidBodyImpulse& tiny = Impulse(other, 0.0f, 0.0f, 0.000001f);
    tiny.m_node = cName("Hand");
    EXPECT_EQ(tiny.Execute(), 1.0f);
    Velocity(other, linear, angular);
    // Compared exactly: ExpectNear allows 1e-5 and could let through the very push of 1e-6 that
    // must not count.
    EXPECT_EQ(linear, mVector3::Zero());
    EXPECT_EQ(angular, mVector3::Zero());
}

// Three reasons to return 0: no physics controller, which is reported; no controller at all
// besides the physics one, which is silent; and an entity controlled by another machine.
TEST_F(PhysicsEntityTest, ImpulsesThatCannotBeApplied) {
    gcEntity* still = Body("Still", nullptr);
    cLogCapture log;
    EXPECT_EQ(Impulse(still, 0, 0, 1).Execute(), 0.0f);
    EXPECT_TRUE(log.Contains("Applying impulse or force to a non simulated entity [Still]"));

    gcEntity* loose = Body("Loose", tRecordingPhysics::Type(), 0);
    // Removes the report about Still, so that the count of 0 below speaks for Loose alone.
    log.Clear();
    EXPECT_EQ(Impulse(loose, 0, 0, 1).Execute(), 0.0f);
    EXPECT_TRUE(Recorder(loose).m_calls.empty());
    EXPECT_EQ(log.Count("Applying"), 0);

    gcEntity* remote = Body("Remote", tRecordingPhysics::Type());
    // This machine becomes client 1 and the entity is given to 0, so it is no longer controlled
    // locally. The body is there and able to record, but must get no call.
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, nwConnectionHandle());
    remote->AssignControl(uint8_t(0));
    EXPECT_EQ(Impulse(remote, 0, 0, 1).Execute(), 0.0f);
    EXPECT_TRUE(Recorder(remote).m_calls.empty());
}

TEST_F(PhysicsEntityTest, CollisionMasks) {
    gcEntity* crate = Body("Crate", tRecordingPhysics::Type());
    gcEntity* source = Body("Source", tRecordingPhysics::Type());
    // Differs from the action's own mask of 5, so the result shows which of the two was used.
    Recorder(source).m_nMask = 9;
    gcDoEntitySetCollisionMask action;
    Fix(action.m_entity, crate);
    Fix(action.m_source, source);
    action.m_mask = eCollisionMask(5);
    EXPECT_EQ(action.Execute(), 1.0f);
    EXPECT_EQ(Recorder(crate).m_nMask, 5u);
    // The action's mask is still 5 here; when copying, the source's mask wins.
    action.m_nCopy = 1;
    EXPECT_EQ(action.Execute(), 1.0f);
    EXPECT_EQ(Recorder(crate).m_nMask, 9u);

    // The mask reaches the landed body, and one that another machine controls.
    gcEntity* rigid = Body("Rigid", eRigidBodyController::Type());
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, nwConnectionHandle());
    rigid->AssignControl(uint8_t(0));
    // Makes sure the setup took effect; otherwise the check below would say nothing about remote
    // entities. Impulses are refused in this state, masks are not.
    ASSERT_FALSE(rigid->IsLocallyControlled());
    Fix(action.m_entity, rigid);
    action.m_nCopy = 0;
    EXPECT_EQ(action.Execute(), 1.0f);
    EXPECT_EQ(rigid->GetModel().GetPhysicsController()->GetCollisionMask(), 5u);
}

TEST_F(PhysicsEntityTest, CollisionMaskReports) {
    gcEntity* body = Body("Body", tRecordingPhysics::Type());
    // Loose has a physics controller but no other, Still the reverse, so each one triggers a
    // different report.
    gcEntity* loose = Body("Loose", tRecordingPhysics::Type(), 0);
    gcEntity* still = Body("Still", nullptr);
    struct Case {
        // With 1 the source is the entity at fault, with 0 the target; the other one is the
        // complete Body, so just one thing is wrong in each row.
        int32_t copy;
        gcEntity* entity;
        gcEntity* source;
        const char* report;
    };
    const Case cases[] = {
        {1, body, loose, "Entity [Loose] does not have a controller, cannot copy mask"},
        {1, body, still, "Entity [Still] does not have a physics controller, cannot copy mask"},
        {0, loose, body, "Entity [Loose] does not have a controller, cannot set mask"},
        {0, still, body, "Entity [Still] does not have a physics controller, cannot awr mask"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        gcDoEntitySetCollisionMask action;
        action.m_nCopy = c.copy;
        action.m_mask = eCollisionMask(3);
        Fix(action.m_entity, c.entity);
        Fix(action.m_source, c.source);
        cLogCapture log;
        EXPECT_EQ(action.Execute(), 0.0f);
        EXPECT_TRUE(log.Contains(c.report));
        // Body is the target in the copying rows and the source in the others, and its mask must
        // stay 0 in both roles.
        EXPECT_EQ(Recorder(body).m_nMask, 0u);
    }
}

TEST_F(PhysicsEntityTest, Attractors) {
    gcEntity* crate = Body("Crate", nullptr);
    gcEntity* target = Body("Target", nullptr);
    gcEntityMotion* motion = crate->GetMotion();
    ASSERT_NE(motion, nullptr);
    gcDoEntitySetAttractor action;
    Fix(action.m_entity, crate);
    Fix(action.m_attractor, target);
    action.m_node = cName("N");
    // The index is appended to the name without decimals: "N" with 3.0 looks up "N3".
    SetNumber(action.m_nodeIndex, 3.0f);
    EXPECT_EQ(action.Execute(), 1.0f);
    EXPECT_EQ(motion->m_hAttractionTarget.Get(), target);
    // The lookup proves that the right node was found, the literal 2 that the lookup itself did
    // not just fail the same way.
    EXPECT_EQ(motion->m_nAttractionNode, crate->GetModel().FindSubIndex("N3", 0));
    EXPECT_EQ(motion->m_nAttractionNode, 2);

    action.m_node = cName("Q");
    action.m_nodeIndex.Clear();
    {
        cLogCapture log;
        // A missing node is reported but is no failure: the target is still set, with -1 for no
        // particular node.
        EXPECT_EQ(action.Execute(), 1.0f);
        EXPECT_TRUE(log.Contains("Node [Q] not found while attracting to [Target]"));
    }
    EXPECT_EQ(motion->m_hAttractionTarget.Get(), target);
    EXPECT_EQ(motion->m_nAttractionNode, -1);

    // An attractor that selects nothing changes nothing.
    action.m_node = cName("Hand");
    // Sets target and node Hand, index 1, as a known state that the run without an attractor must
    // leave alone.
    EXPECT_EQ(action.Execute(), 1.0f);
    action.m_attractor.m_Helper.m_hObject = nullptr;
    {
        cLogCapture log;
        EXPECT_EQ(action.Execute(), 1.0f);
    }
    EXPECT_EQ(motion->m_hAttractionTarget.Get(), target);
    EXPECT_EQ(motion->m_nAttractionNode, 1);

    // The attractor still selects nothing at this point, so cancelling does not depend on it.
    action.m_nOperation = gcDoEntitySetAttractor::OP_CANCEL;
    EXPECT_EQ(action.Execute(), 1.0f);
    EXPECT_EQ(motion->m_hAttractionTarget.Get(), nullptr);
    EXPECT_EQ(motion->m_nAttractionNode, -1);

    // Without a motion record there is nothing to set.
    gcEntity* loose = Body("Loose", nullptr, 0);
    // An entity made without controllers has no motion record.
    ASSERT_EQ(loose->GetMotion(), nullptr);
    Fix(action.m_entity, loose);
    // Operation and attractor are made valid again, so the missing motion record is the one reason
    // left for the 0.
    action.m_nOperation = gcDoEntitySetAttractor::OP_ATTRACT;
    Fix(action.m_attractor, target);
    EXPECT_EQ(action.Execute(), 0.0f);
}

TEST_F(PhysicsEntityTest, EditorTexts) {
    gcEntity* crate = Body("Crate", nullptr);
    gcEntity* target = Body("Target", nullptr);
    gcDoEntityApplyRigidBodyImpulse impulse;
    Fix(impulse.m_entity, crate);
    impulse.m_node = cName("Hand");
    gcDoPhysicsOp op;
    SetNumber(op.m_value, -9.8f);
    gcDoEntitySetCollisionMask mask;
    Fix(mask.m_entity, crate);
    Fix(mask.m_source, target);
    gcDoEntitySetAttractor attract;
    Fix(attract.m_entity, crate);
    Fix(attract.m_attractor, target);
    struct Case {
        gcExpression* action;
        // Each lambda has a type of its own; std::function lets them share a table. They capture
        // by reference and change the actions declared above.
        std::function<void()> set;
        const char* text;
    };
    const Case cases[] = {
        {&impulse, [&] {}, "Crate.ApplyImpulseAtHelper( Hand )"},
        {&impulse, [&] { impulse.m_nForce = 1, impulse.m_nLocation = 0; },
         "Crate.ApplyForceAtEventLocation(  )"},
        {&impulse, [&] { impulse.m_nForce = 0, impulse.m_nLocation = 2; },
         "Crate.ApplyImpulseAtLinearAngular( Hand )"},
        {&impulse, [&] { impulse.m_nLocation = 7; }, "Crate.ApplyImpulseAtLinearAngular( Hand )"},
        {&op, [&] {}, "Physics.?\?\?( -9.800 )"},
        {&mask, [&] { mask.m_mask = eCollisionMask(5); }, "Crate.SetCollisionMask( 1, 3 )"},
        {&mask, [&] { mask.m_mask = eCollisionMask(0); }, "Crate.SetCollisionMask( <none> )"},
        {&mask, [&] { mask.m_nCopy = 1, mask.m_mask = eCollisionMask(5); },
         "Crate.SetCollisionMask( Target )"},
        {&attract, [&] { attract.m_node = cName("N"), SetNumber(attract.m_nodeIndex, 3.0f); },
         "Crate.AttractTo( Target.N3.000 )"},
        {&attract, [&] { attract.m_node = cName(), attract.m_nodeIndex.Clear(); },
         "Crate.AttractTo( Target )"},
        {&attract, [&] { attract.m_nOperation = 1; }, "Crate.CancelAttract( )"},
        {&attract, [&] { attract.m_nOperation = 2; }, ""},
    };
    for (const Case& c : cases) {
        // Changes stay in the actions from row to row, so the order of the table matters: the row
        // with location 7 relies on the impulse flag set by the row before it.
        c.set();
        EXPECT_EQ(Text(*c.action), c.text);
    }
}

}  // namespace
