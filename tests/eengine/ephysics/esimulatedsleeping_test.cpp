// Putting a simulated controller's bodies to sleep and waking them: only the bodies not yet in the
// asked condition are touched.
#include <gtest/gtest.h>

#include "eengine/ephysics/esimulatedcontroller.h"
#include "simulatedtestkit.h"

namespace {

class SimulatedSleeping : public ::testing::Test {
protected:
    // One controller with three boxes in a row.
    void SetUp() override {
        controller = kit.Add(mVector3(0, 0, 0), &config);
        for (float x : {3.0f, 6.0f}) {
            eRigidBodyState* body = world.Add(mVector3(x, 0, 0), mVector3(0.5f, 0.5f, 0.5f), true);
            body->pController = controller;
            controller->AddState(body, &config);
        }
        controller->AddToPhysics(nullptr);
        ASSERT_EQ(controller->GetNumStates(), 3);
    }
    int Awake() const {
        int awake = 0;
        for (int i = 0; i < controller->GetNumStates(); ++i) awake += controller->GetState(i).IsAwake();
        return awake;
    }

    PhysicsTestWorld world;
    TestSimulatedConfig config;
    SimulatedTestKit kit{world};
    TestSimulatedController* controller = nullptr;
};

}  // namespace

TEST_F(SimulatedSleeping, SleepsAndWakesEveryBodyOnce) {
    ASSERT_EQ(Awake(), 3);
    controller->SetSleeping(true);
    EXPECT_EQ(Awake(), 0);
    EXPECT_TRUE(controller->AllAsleep());
    // A sleeping body is not put to sleep again: Sleep would zero this velocity.
    eRigidBodyState& first = *controller->GetState(0).pBody;
    first.vLinearVelocity = mVector3(1, 0, 0);
    controller->SetSleeping(true);
    EXPECT_EQ(first.vLinearVelocity, mVector3(1, 0, 0));

    controller->SetSleeping(false);
    EXPECT_EQ(Awake(), 3);
    // An awake body is not woken again: Wake would reset its counter.
    controller->GetState(1).nSleepCounter = 2;
    controller->SetSleeping(false);
    EXPECT_EQ(controller->GetState(1).nSleepCounter, 2);
}

// A mixed controller: only the awake bodies sleep, only the sleeping ones wake.
TEST_F(SimulatedSleeping, LeavesBodiesAlreadyInTheAskedCondition) {
    controller->GetState(2).Sleep();
    controller->GetState(0).nSleepCounter = 3;
    controller->SetSleeping(false);
    EXPECT_EQ(Awake(), 3);
    EXPECT_EQ(controller->GetState(0).nSleepCounter, 3);
}
