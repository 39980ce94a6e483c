// Keyframed controllers: the bodies they place sleep when still and derive their velocities from
// each move, wake the sleeping simulated bodies they touch, ignore every push, and report the
// base offset of their base collider; and the three records.
#include "eengine/ephysics/ekeyframedcontroller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ccore/cnewobject.h"
#include "ccore/ctype.h"
#include "common/logcapture.h"
#include "common/pooledobjects.h"
#include "common/recordfile.h"
#include "eengine/ephysics/ekeyframedcontrollerconfig.h"
#include "eengine/ephysics/ekeyframedcontrollertemplate.h"
#include "simulatedtestkit.h"
#include "support/testasserts.h"

namespace {

// The model is only a key here: the hook hands back the test's body.
eRigidBodyState* s_pBody = nullptr;
// The model pointer is ignored. With no body set the result is a count of 0 and a null pointer, so
// the two agree.
eRigidBodyState* TestBodies(eDynamicModel*, int32_t& count) {
    count = s_pBody ? 1 : 0;
    return s_pBody;
}

// Each test gets its own world and pool. The link from model to body runs through the static hook
// and s_pBody, so the fixture has to undo both at the end.
class KeyframedController : public ::testing::Test {
protected:
    // The hook is process-wide state: the old one is kept here so that the destructor can put it
    // back for other tests.
    KeyframedController() : m_objects(m_pool) {
        m_pPrevious = eKeyframedController::GetModelBodiesHook();
        eKeyframedController::SetModelBodiesHook(&TestBodies);
    }
    // This body runs before the members are destroyed. Clearing s_pBody here keeps the static from
    // outliving the world that made the body.
    ~KeyframedController() override {
        eKeyframedController::SetModelBodiesHook(m_pPrevious);
        s_pBody = nullptr;
    }
    // A keyframed controller of one unit box at the position, in the world.
    eKeyframedController* Keyframed(const mVector3& position) {
        // Half extents of 0.5 make the unit box. The body must be set before Initialize, so that
        // the hook has something to hand over when the controller asks for its model's bodies.
        s_pBody = world.Add(position, mVector3(0.5f, 0.5f, 0.5f), false);
        auto* controller = m_objects.New<eKeyframedController>();
        controller->SetTemplate(m_pTemplate);
        // Any non-null address will do as the model, since TestBodies does not look at it. The
        // pool's address is simply at hand.
        controller->SetModel(reinterpret_cast<eDynamicModel*>(&m_pool));
        controller->Initialize(&m_pool, true);
        // The link from body to controller is made by hand, once the controller has been
        // initialized.
        s_pBody->pController = controller;
        return controller;
    }
    static mMatrix4 At(const mVector3& position) {
        mMatrix4 m = mMatrix4::Identity();
        m.m_pos = position;
        return m;
    }

    PhysicsTestWorld world;
    TestSimulatedConfig config;
    SimulatedTestKit kit{world};
    // Order matters from here down: m_objects is built on m_pool, and m_pTemplate's initializer
    // allocates through m_objects.
    cStaticMemPool m_pool{"KeyframedTest", 0x10000, 0};
    cPooledObjects m_objects;
    eKeyframedControllerTemplate* m_pTemplate = m_objects.New<eKeyframedControllerTemplate>();
    eKeyframedController::ModelBodiesFunc m_pPrevious = nullptr;
};

TEST_F(KeyframedController, StillBodiesSleepAndMovesGiveVelocitiesPerSecond) {
    eKeyframedController* controller = Keyframed(mVector3(0, 0, 0));
    eRigidBodyState& body = *controller->GetState(0);
    ASSERT_EQ(controller->GetNumStates(), 1);

    controller->MoveTo(0, At(mVector3(1, 0, 0)), cTime(20));
    // 20 ticks are a thirtieth of a second, so one unit per move becomes 1 * 30 = 30 units per
    // second.
    EXPECT_TRUE(body.vLinearVelocity.ApproxEqual(mVector3(30, 0, 0), 1e-3f));
    EXPECT_FALSE(body.HasFlags(RBSF_SLEEPING));
    EXPECT_TRUE(body.HasFlags(RBSF_INWORLD));
    EXPECT_EQ(body.GetPosition(), mVector3(1, 0, 0));

    // The target is the body's own transform, so the displacement is exactly zero. This is what
    // ends the motion and puts the body to sleep.
    controller->MoveTo(0, body.GetTransform(), cTime(20));
    EXPECT_EQ(body.vLinearVelocity, mVector3::Zero());
    EXPECT_EQ(body.vAngularVelocity, mVector3::Zero());
    EXPECT_TRUE(body.HasFlags(RBSF_SLEEPING | RBSF_REDUCEDVOLUME));
    mBox tight, fat;
    body.ComputeTightBox(tight);
    body.GetFatBox(fat);
    // A sleeping body has no motion to allow for, so its fat box shrinks to the tight one, without
    // any margin.
    EXPECT_EQ(fat.m_min, tight.m_min);
    EXPECT_EQ(fat.m_max, tight.m_max);

    // With no time elapsed there is no rate to derive: the body jumps to the new place and its
    // velocity stays zero instead of coming from a division by zero.
    controller->MoveTo(0, At(mVector3(1, 2, 0)), cTime(0));
    EXPECT_EQ(body.vLinearVelocity, mVector3::Zero());
    EXPECT_EQ(body.GetPosition(), mVector3(1, 2, 0));
}

TEST_F(KeyframedController, AWakingMoveWakesTheSleepingSimulatedPartners) {
    eKeyframedController* controller = Keyframed(mVector3(0, 0, 0));
    // Partners 0.9 to either side are expected to be touched by the box at the origin, while the
    // one at 5 is out of reach and serves as the control.
    TestSimulatedController* left = kit.Add(mVector3(-0.9f, 0, 0), &config);
    TestSimulatedController* right = kit.Add(mVector3(0.9f, 0, 0), &config);
    TestSimulatedController* far = kit.Add(mVector3(5, 0, 0), &config);
    for (TestSimulatedController* c : {left, right, far}) c->GetState(0).Sleep();
    // The still move puts the keyframed body to sleep first, so the next move is a true change
    // from sleeping to awake.
    controller->MoveTo(0, controller->GetState(0)->GetTransform(), cTime(20));
    ASSERT_TRUE(controller->GetState(0)->HasFlags(RBSF_SLEEPING));
    // A hundredth of a unit is enough: it gives 0.01 * 30 = 0.3 units per second, which is not
    // zero, so the body and its neighbours wake.
    controller->MoveTo(0, At(mVector3(0, 0, 0.01f)), cTime(20));
    EXPECT_FALSE(SimulatedTestKit::Body(left).HasFlags(RBSF_SLEEPING));
    EXPECT_FALSE(SimulatedTestKit::Body(right).HasFlags(RBSF_SLEEPING));
    EXPECT_TRUE(SimulatedTestKit::Body(far).HasFlags(RBSF_SLEEPING));
}

TEST_F(KeyframedController, PushesAreIgnoredAndTheMassIsInfinite) {
    eKeyframedController* controller = Keyframed(mVector3(0, 0, 0));
    // The move leaves a velocity of 0.2 * 30 = 6 along x, so a push that added to it or cleared it
    // would show in the comparison below.
    controller->MoveTo(0, At(mVector3(0.2f, 0, 0)), cTime(20));
    const mVector3 before = controller->GetState(0)->vLinearVelocity;
    controller->AddImpulseAtPoint(0, mVector3(0, 1, 0), mVector3(5, 5, 5));
    controller->AddVelocity(0, mVector3(1, 1, 1), mVector3(1, 1, 1));
    controller->AddForceAndTorque(0, mVector3(1, 1, 1), mVector3(1, 1, 1));
    controller->AddForceAtPoint(0, mVector3(0, 1, 0), mVector3(1, 1, 1));
    // A direct placement is dropped just like the pushes. The position checked below is still the
    // one MoveTo gave.
    controller->SetPosition(0, mVector3(9, 9, 9));
    mVector3 linear, angular;
    controller->GetVelocity(0, linear, angular);
    EXPECT_EQ(linear, before);
    EXPECT_EQ(angular, mVector3::Zero());
    EXPECT_EQ(controller->GetState(0)->GetPosition(), mVector3(0.2f, 0, 0));
    // Both outputs start at non-zero values, so the zeros below must have been written by the
    // call.
    float inverseMass = 1.0f;
    mVector3 inertia(1, 1, 1);
    controller->GetInverseMass(0, inverseMass, inertia);
    EXPECT_EQ(inverseMass, 0.0f);
    EXPECT_EQ(inertia, mVector3::Zero());
    // The controller has a single body, so index 1 is the first one out of range.
    EXPECT_ASSERTS(controller->GetVelocity(1, linear, angular), "outside the keyframed bodies");
}

// A turn about each axis at a tilted orientation: the velocity of a point one unit off the axis is
// the finite difference of that point over the frame.
TEST_F(KeyframedController, TurningBodiesReportTheirPointsVelocities) {
    eKeyframedController* controller = Keyframed(mVector3(2, 1, 0));
    eRigidBodyState& body = *controller->GetState(0);
    mMatrix4 tilt;
    // The axis is already a unit vector, as 0.36 + 0.64 = 1.
    tilt.SetAxisAngle(mVector3(0.6f, 0.0f, 0.8f), 50.0f);
    tilt.m_pos = body.GetPosition();
    // The zero time places the body in its tilted pose without giving it a velocity, so the loop
    // starts from rest.
    controller->MoveTo(0, tilt, cTime(0));
    const mVector3 axes[] = {mVector3::UnitX(), mVector3::UnitY(), mVector3::UnitZ()};
    const mVector3 offs[] = {mVector3::UnitY(), mVector3::UnitZ(), mVector3::UnitX()};
    for (int i = 0; i < 3; ++i) {
        mMatrix4 start = body.GetTransform();
        mMatrix4 turn;
        // The reported velocity is the tangent at the end of the arc and the expected one is its
        // chord. Over 1.5 degrees these differ in direction by half the angle, 0.75 degrees or
        // about 1.3 %, which fits the 2 % tolerance below.
        turn.SetAxisAngle(axes[i], 1.5f);
        turn.m_pos = mVector3::Zero();
        mMatrix4 target;
        target.Multiply(start, turn);
        // Restoring the position makes the body turn in place, so the linear velocity adds nothing
        // to the point's motion.
        target.m_pos = start.m_pos;
        mVector3 before, after;
        before.Add(start.m_pos, offs[i]);
        mVector3 local;
        // The point is fixed to the body: it goes into the local frame by the old pose and comes
        // out again by the new one.
        local.InverseTransform(before, start);
        after.Transform(local, target);
        controller->MoveTo(0, target, cTime(20));
        mVector3 expected;
        expected.Sub(after, before);
        expected.Scale(30.0f);
        mVector3 reported;
        controller->GetPointVelocity(0, after, reported);
        mVector3 error;
        error.Sub(reported, expected);
        EXPECT_LT(error.Length(), 0.02f * expected.Length())
            << "axis " << i << ": " << reported.x << " " << reported.y << " " << reported.z;
    }
}

TEST_F(KeyframedController, BaseOffsetIsTheDepthOfTheBaseCollider) {
    eKeyframedController* controller = Keyframed(mVector3(0, 0, 3));
    // The template has no configs yet, so there is no base to measure and the answer is zero.
    EXPECT_EQ(controller->GetBaseOffset(), 0.0f);
    auto* base = static_cast<eKeyframedControllerConfig*>(
        cNewObject<eKeyframedControllerConfig>(&m_pool, m_pTemplate));
    base->SetConfigName("Base");
    m_pTemplate->config.SetSize(1);
    m_pTemplate->config.SetAt(0, base);
    // A config named Base now exists, but the body's shape does not carry that name yet, so
    // nothing matches.
    EXPECT_EQ(controller->GetBaseOffset(), 0.0f);
    eShape* shape = controller->GetState(0)->pShape;
    shape->SetShapeName("Base");
    mMatrix4 local = mMatrix4::Identity();
    // The shape hangs 0.4 below the body's origin and reaches another 0.5 down, hence 0.9. The
    // body's own height of 3 does not enter.
    local.m_pos = mVector3(0, 0, -0.4f);
    shape->SetLocalTransform(local);
    EXPECT_NEAR(controller->GetBaseOffset(), 0.9f, 1e-5f);
    // Index 1 lies past the only config, which again gives zero.
    controller->SetBaseConfig(1);
    EXPECT_EQ(controller->GetBaseOffset(), 0.0f);
}

// Adds nothing to its base. The separate name keeps the record tests apart from the fixture that
// swaps the bodies hook.
class KeyframedRecords : public cRecordFileTest {};

TEST_F(KeyframedRecords, TypesAndVersionOneRecords) {
    EXPECT_EQ(eKeyframedController::Type()->GetTypeId(), 570);
    EXPECT_EQ(std::string(eKeyframedController::Type()->GetDisplayName()), "Keyframed Controller");
    EXPECT_EQ(eKeyframedControllerConfig::Type()->GetTypeId(), 613);
    EXPECT_EQ(std::string(eKeyframedControllerConfig::Type()->GetDisplayName()), "KeyframedControllerConfig");
    EXPECT_EQ(eKeyframedControllerTemplate::Type()->GetTypeId(), 569);
    EXPECT_EQ(eKeyframedControllerTemplate::Type()->GetFlags(), 2u);
    eKeyframedControllerTemplate keyframedTemplate;
    EXPECT_EQ(keyframedTemplate.GetControllerType(), eKeyframedController::Type());

    cPooledObjects objects(m_pool);
    auto* config = objects.New<eKeyframedControllerConfig>();
    config->SetConfigName("Arm");
    WriteFile("c.obj", [&](cFile& file) { config->Write(file); });
    auto* read = objects.New<eKeyframedControllerConfig>();
    ASSERT_TRUE(ReadFile("c.obj", *read));
    EXPECT_EQ(read->GetConfigName(), cName("Arm"));

    WriteFile("v2.obj", [&](cFile& file) {
        // A block with version 2 and no content: the reader has to refuse it by its number alone,
        // as it knows version 1. The log shows the version found, then the one supported.
        cWriteBlock block(file, 2);
        block.End();
    });
    cLogCapture log;
    EXPECT_FALSE(ReadFile("v2.obj", *read));
    EXPECT_TRUE(
        log.Contains("Read failed for object of type: [eKeyframedControllerConfig]. FileVersion: [2/1]"));
}

}  // namespace
