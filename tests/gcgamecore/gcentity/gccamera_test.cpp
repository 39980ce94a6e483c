// The game camera: its damped filters, the state stack with its pushes, merges and blends, shake,
// the modes that follow an entity, and the network state a peer sends.
#include "gcgamecore/gcgame/gccamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "ccore/cbitstream.h"
#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cstaticmempool.h"
#include "common/pooledobjects.h"
#include "eengine/eworld/eroomenvironment.h"
#include "eengine/eworld/eworld.h"
#include "eengine/eworld/geomtestkit.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "mmath/mmatrix4.h"
#include "roombuilder.h"

namespace {

// Checks the camera from its filters up to its network state. The first tests run the scalar,
// angle and point filters alone, against numbers worked out by hand or against the full Step
// function. The fixture then holds one camera and one registered entity: a test pushes states with
// the Look, Chase and Orbit calls, advances the clock with Step, and reads the states, the pose or
// the view. A push soon after another starts with a negative clock, and many tick counts are
// chosen around that wait. The later tests pass states through a bit stream and compare the debug
// readout.
TEST(gcCameraFilter, ATargetSetOverASecondArrivesWithoutPassingIt) {
    for (int ticks : {1, 20, 60}) {
        SCOPED_TRACE(ticks);
        gcCameraFilter filter;
        filter.Snap(2.0f);
        ASSERT_TRUE(filter.SetTarget(12.0f, cTime(cTime::TICKS_PER_SECOND)));
        const float dt = cTime(ticks).GetSeconds();
        int steps = 0;
        float previous = filter.m_fValue;
        while (filter.m_fValue < 12.0f - 1e-4f && steps < 10000) {
            filter.Update(dt);
            ++steps;
            EXPECT_LE(filter.m_fValue, 12.0f + 1e-4f);
            EXPECT_GE(filter.m_fValue, previous);
            previous = filter.m_fValue;
        }
        EXPECT_LE(steps * ticks, cTime::TICKS_PER_SECOND + ticks);
    }
}

// Covers the edges of SetTarget first, then the speed limit of Update: slowing down takes effect
// at once, speeding up is held back.
TEST(gcCameraFilter, ZeroTicksSnapsAndAFilterAboveItsSpeedBrakesAtOnce) {
    gcCameraFilter filter;
    // A leftover speed, which the snap has to clear, or the next update would carry the value past
    // its target.
    filter.m_fVelocity = 3.0f;
    filter.SetTarget(5.0f, cTime(0));
    EXPECT_EQ(filter.m_fValue, 5.0f);
    EXPECT_EQ(filter.m_fVelocity, 0.0f);
    // A NaN is refused and changes nothing: the target stays at the 5 set before.
    EXPECT_FALSE(filter.SetTarget(NAN, cTime(60)));
    EXPECT_EQ(filter.m_fTarget, 5.0f);

    // Moving at 50 per second toward a target it wants to reach at 1 per second: with a tiny
    // acceleration gain it would coast; braking is never limited.
    gcCameraFilter braking;
    braking.m_gains.Set(0.001f, 1.0f, 100.0f);
    braking.m_fTarget = 1.0f;
    braking.m_fVelocity = 50.0f;
    // Distance 1 times gain 1 asks for a speed of 1, and the filter drops from 50 to 1 in this
    // single step.
    braking.Update(1.0f);
    EXPECT_NEAR(braking.m_fVelocity, 1.0f, 1e-4f);
    // Speeding up is limited: rate x gain per step.
    gcCameraFilter speeding;
    speeding.m_gains.Set(0.01f, 1.0f, 100.0f);
    speeding.m_fTarget = 50.0f;
    // Distance 50 times gain 1 asks for 50, but the step may add only 100 x 0.01 = 1, so the speed
    // becomes 1.
    speeding.Update(1.0f);
    EXPECT_NEAR(speeding.m_fVelocity, 1.0f, 1e-4f);
}

// The raw bits are compared because == calls -0 and 0 equal and a NaN unequal to itself.
uint32_t Bits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Filters resting on their targets skip their step; each case must come out bit for bit as the
// full step leaves it (a -0 value, a velocity of -0, an angle outside its range and a NaN are not
// at rest).
TEST(gcCameraFilter, AFilterOnItsTargetEndsAsTheFullStepLeavesIt) {
    const float nan = std::nanf("");
    struct tCase {
        float value, target, velocity;
    };
    // Value and target agree in each case, up to the sign of zero and the NaN. 190 is at rest for
    // the scalar filter, but as an angle it must still be wrapped to -170. The speed of 1e-30 is
    // tiny but not zero, so that filter must not be taken as resting.
    const tCase cases[] = {{0.0f, 0.0f, 0.0f},     {-0.0f, -0.0f, 0.0f},   {3.5f, 3.5f, 0.0f},
                           {3.5f, 3.5f, -0.0f},    {-0.0f, 0.0f, 0.0f},    {0.0f, -0.0f, 0.0f},
                           {190.0f, 190.0f, 0.0f}, {89.95f, 89.95f, 0.0f}, {nan, nan, 0.0f},
                           {2.0f, 2.0f, 1e-30f}};
    gcCameraGains gains;
    gains.Set(0.7f, 0.7f, 15.0f);
    const float dt = 0.02f;
    for (const tCase& c : cases) {
        gcCameraFilter scalar;
        scalar.m_fValue = c.value;
        scalar.m_fTarget = c.target;
        scalar.m_fVelocity = c.velocity;
        scalar.m_gains = gains;
        float value = c.value, velocity = c.velocity;
        // The reference: Step called directly has no shortcut for a filter at rest, so Update must
        // give the same bits whether it took the shortcut or not.
        gcCameraFilter::Step(c.target - c.value, value, velocity, gains, dt);
        scalar.Update(dt);
        EXPECT_EQ(Bits(scalar.m_fValue), Bits(value)) << c.value;
        EXPECT_EQ(Bits(scalar.m_fVelocity), Bits(velocity)) << c.value;

        // Each angle the same, pitch included.
        gcCameraAngleFilter angles;
        angles.m_vValue = mVector3(c.value, c.value, c.value);
        angles.m_vTarget = mVector3(c.target, c.target, c.target);
        angles.m_vVelocity = mVector3(c.velocity, c.velocity, c.velocity);
        angles.m_gains = gains;
        mVector3 expected = angles.m_vValue, speed = angles.m_vVelocity;
        // For a target that is not finite the reference uses the angle itself, so that the target
        // gives no turn.
        const bool finite = std::isfinite(c.target);
        for (int i = 0; i < 3; ++i) {
            gcCameraFilter::Step(gcCameraAngleFilter::Turn(expected[i], finite ? c.target : expected[i]),
                                 expected[i], speed[i], gains, dt);
            // Each angle is wrapped after its step, and the pitch, in y, is clamped last. The
            // reference must keep this order to match Update bit for bit.
            expected[i] = gcCameraAngleFilter::Wrap(expected[i]);
        }
        expected.y = gcCameraAngleFilter::ClampPitch(expected.y);
        angles.Update(dt);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Bits(angles.m_vValue[i]), Bits(expected[i])) << c.value << " lane " << i;
            EXPECT_EQ(Bits(angles.m_vVelocity[i]), Bits(speed[i])) << c.value << " lane " << i;
        }
    }

    // A point at rest keeps its bits; a -0 lane steps to +0.
    gcCameraVectorFilter point;
    point.Snap(mVector3(1.0f, -2.0f, 0.0f));
    point.m_gains = gains;
    point.Update(dt);
    EXPECT_EQ(Bits(point.m_vValue.x), Bits(1.0f));
    EXPECT_EQ(Bits(point.m_vValue.y), Bits(-2.0f));
    EXPECT_EQ(Bits(point.m_vVelocity.x), 0u);
    // At rest the step adds +0, and -0 plus +0 is +0. A shortcut that kept this lane as it is
    // would leave the sign bit set.
    point.Snap(mVector3(1.0f, -0.0f, 0.0f));
    point.Update(dt);
    EXPECT_EQ(Bits(point.m_vValue.y), Bits(0.0f));
    EXPECT_EQ(Bits(point.m_vValue.x), Bits(1.0f));
}

TEST(gcCameraAngleFilter, TurnsTheShortWayAndKeepsItsPitch) {
    gcCameraAngleFilter filter;
    filter.Snap(mVector3(170.0f, 80.0f, 0.0f));
    filter.m_vTarget = mVector3(-170.0f, 120.0f, 0.0f);
    // The short way from 170 to -170 is 20 degrees, and the rate is capped at 10 per second. Half
    // a second gives 175; the full second after it gives 185, which wraps to -175.
    filter.m_gains.Set(1.0f, 1.0f, 10.0f);
    filter.Update(0.5f);
    EXPECT_NEAR(filter.m_vValue.x, 175.0f, 1e-3f);  // through 180, not back through 0
    EXPECT_LE(filter.m_vValue.y, gcCameraAngleFilter::MAX_PITCH);
    filter.Update(1.0f);
    EXPECT_NEAR(filter.m_vValue.x, -175.0f, 1e-3f);
    // Written straight into the field, past the check in SetTarget, so Update itself has to cope
    // with the NaN.
    filter.m_vTarget.x = NAN;
    filter.Update(1.0f);
    EXPECT_TRUE(std::isfinite(filter.m_vValue.x));
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Handles resolve only to registered objects.
        m_entity.SetGUID(cGUID(0xCA3E, 0x1));
        ASSERT_TRUE(cManager::Add(&m_entity));
        Reset();
    }
    // A new camera with the entity back at its start, so a test that loops over cases carries no
    // state from one to the next.
    void Reset() {
        m_pCamera = std::make_unique<gcCamera>();
        Place(mVector3(0.0f, 10.0f, 0.0f));
    }

    void Place(const mVector3& position) {
        mMatrix4 m = mMatrix4::Identity();
        m.m_pos = position;
        m_geom.SetLocalToWorld(m);
    }
    // The second argument repeats the update: Step(20, 40) runs 40 updates of 20 ticks, which
    // filters and blends see as 40 frames and not as one of 800.
    void Step(int ticks, int times = 1) {
        for (int i = 0; i < times; ++i) m_pCamera->Update(cTime(ticks));
    }
    gcCamera& Camera() { return *m_pCamera; }

    std::unique_ptr<gcCamera> m_pCamera;
    // Must stay declared before m_geom, which binds to this entity's model when the fixture is
    // built.
    gcEntity m_entity;
    // The entity's own model is its geometry.
    eDynamicModel& m_geom = m_entity.GetModel();
};

TEST_F(CameraTest, APushWithoutBlendReplacesTheStackAndPlacesTheViewAtOnce) {
    Step(10);
    Camera().LookFromPoint(cTime(600), mVector3(1.0f, 0.0f, 0.0f), mVector3::Zero());
    Step(100);
    ASSERT_EQ(Camera().GetNumStates(), 2);
    // A blend time of 0 leaves nothing to blend from, so the state still waiting and the one below
    // it both go, and the next update shows this point without the push delay.
    Camera().LookFromPoint(cTime(0), mVector3(5.0f, 6.0f, 7.0f), mVector3(30.0f, 10.0f, 0.0f));
    EXPECT_EQ(Camera().GetNumStates(), 1);
    Step(20);
    const mMatrix4& view = Camera().GetView().GetCameraToWorld();
    EXPECT_NEAR(view.m_pos.x, 5.0f, 1e-5f);
    EXPECT_NEAR(view.m_pos.z, 7.0f, 1e-5f);
    mVector3 angles;
    // The angles are taken from the view's matrix, so the check includes the way from the state's
    // angles into the matrix.
    view.GetAngles(angles);
    EXPECT_NEAR(angles.x, 30.0f, 1e-3f);
    EXPECT_NEAR(angles.y, 10.0f, 1e-3f);
}

TEST_F(CameraTest, APushSoonAfterAnotherWaitsForIt) {
    Step(10);
    Camera().LookFromPoint(cTime(600), mVector3(10.0f, 0.0f, 0.0f), mVector3::Zero());
    ASSERT_EQ(Camera().GetNumStates(), 2);
    // The delay is 300 ticks, so the clock starts at 10 - 300 = -290. After 100 ticks it is at
    // -190 and the state has no effect; after 200 more it is at 10 and the blend has begun.
    EXPECT_EQ(Camera().GetState(1).m_elapsed.GetTicks(), 10 - gcCamera::PUSH_DELAY_TICKS);
    Step(100);
    EXPECT_EQ(Camera().GetPosition().x, 0.0f);  // the waiting state does not count yet
    Step(200);
    EXPECT_EQ(Camera().GetState(1).m_elapsed.GetTicks(), 10);
    EXPECT_GT(Camera().GetPosition().x, 0.0f);
}

TEST_F(CameraTest, SevenPushesKeepSixStatesTheOldestTwoMerged) {
    Step(10);
    for (int i = 1; i <= 6; ++i) {
        // The blend is far longer than the test, so no state takes over and drops those below it.
        // The 400 ticks after each push are more than the push delay.
        Camera().LookFromPoint(cTime(60000), mVector3(float(i), 0.0f, 0.0f), mVector3::Zero());
        Step(400);
    }
    ASSERT_EQ(Camera().GetNumStates(), gcCamera::MAX_STATES);
    // Copies, because the next push merges and shifts the states in the stack; a reference would
    // then show something else.
    const gcCameraState lower = Camera().GetState(0);
    gcCameraState upper = Camera().GetState(1);
    const gcCameraState merged = gcCamera::BlendStates(lower, upper, Camera().GetView().GetNear());
    // With the first state at the bottom, five pushes fill the stack of six. The sixth merges the
    // bottom two, leaving the merged state and points 2 to 6; the seventh merges again, so index 1
    // holds 3 and index 5 holds 7.
    Camera().LookFromPoint(cTime(60000), mVector3(7.0f, 0.0f, 0.0f), mVector3::Zero());
    EXPECT_EQ(Camera().GetNumStates(), gcCamera::MAX_STATES);
    EXPECT_FLOAT_EQ(Camera().GetState(0).m_vPosition.x, merged.m_vPosition.x);
    EXPECT_EQ(Camera().GetState(1).m_vBasePosition.x, 3.0f);  // the sixth push merged the first two
    EXPECT_EQ(Camera().GetState(5).m_vBasePosition.x, 7.0f);
}

TEST_F(CameraTest, RepeatingALookDoesNotRestartItsBlend) {
    Step(10);
    const mVector3 point(3.0f, 0.0f, 0.0f);
    for (int i = 0; i < 5; ++i) {
        Camera().LookFromPoint(cTime(6000), point, mVector3::Zero());
        Step(100);
    }
    EXPECT_EQ(Camera().GetNumStates(), 2);
    // 10 - 300 + 5 x 100 = 210: the clock ran through all five calls. A restart on each call would
    // have left it far lower.
    EXPECT_EQ(Camera().GetCurrentState().m_elapsed.GetTicks(), 10 - gcCamera::PUSH_DELAY_TICKS + 500);
    for (int i = 0; i < 5; ++i) {
        Camera().LookFromPointAtEntity(cTime(6000), point, &m_entity);
        Step(100);
    }
    EXPECT_EQ(Camera().GetNumStates(), 3);
    EXPECT_EQ(Camera().GetCurrentState().m_nMode, gcCameraState::MODE_POINT_AT_ENTITY);
    // The new mode was a new state, whose clock began at that of the state before it less the
    // delay: 210 - 300 = -90. Five steps of 100 bring it to 410.
    EXPECT_EQ(Camera().GetCurrentState().m_elapsed.GetTicks(), 210 - gcCamera::PUSH_DELAY_TICKS + 500);
    // A shorter blend is a new request.
    Camera().LookFromPointAtEntity(cTime(600), point, &m_entity);
    EXPECT_EQ(Camera().GetNumStates(), 4);
}

TEST_F(CameraTest, AStateThatHasTakenOverDropsTheOnesBelowInTheSameUpdate) {
    Step(10);
    Camera().LookFromPoint(cTime(60), mVector3(4.0f, 0.0f, 0.0f), mVector3::Zero());
    // The clock goes from -290 to 0, so the blend is just starting and both states are needed.
    Step(290);
    EXPECT_EQ(Camera().GetNumStates(), 2);
    // The clock reaches 60, the full blend time, and the lower state must go in this update, not
    // in the one after it.
    Step(60);
    EXPECT_EQ(Camera().GetNumStates(), 1);
    EXPECT_NEAR(Camera().GetPosition().x, 4.0f, 1e-5f);
}

TEST_F(CameraTest, AHeadingBlendThroughTheBackKeepsTurningTheSameWay) {
    Camera().LookFromPoint(cTime(0), mVector3::Zero(), mVector3(170.0f, 0.0f, 0.0f));
    // Longer than the push delay of 300, so the next push does not count as one soon after
    // another.
    Step(400);
    Camera().LookFromPoint(cTime(600), mVector3::Zero(), mVector3(-170.0f, 0.0f, 0.0f));
    float previous = Camera().GetAngles().x;
    float turned = 0.0f;
    // 60 updates of 20 ticks are 1200, twice the blend time, so the turn is complete at the end.
    for (int i = 0; i < 60; ++i) {
        Step(20);
        // Turn gives the signed short way, which stays right where the heading passes 180: from
        // 179 to -179 it is 2, while a plain difference would be -358.
        const float turn = gcCameraAngleFilter::Turn(previous, Camera().GetAngles().x);
        EXPECT_GE(turn, -1e-4f);
        turned += turn;
        previous = Camera().GetAngles().x;
    }
    // 20 degrees in total means the blend went through 180; the way back through 0 would be 340.
    EXPECT_NEAR(turned, 20.0f, 1e-2f);
    EXPECT_NEAR(Camera().GetAngles().x, -170.0f, 1e-3f);
}

TEST_F(CameraTest, ShakeSaturatesAndLastsOneUpdate) {
    Step(20);
    const mVector3 still = Camera().GetAngles();
    Camera().AddShake(0.7f);
    // 0.7 + 0.7 would be 1.4, but the shake stops at 1. Without that limit an angle could move by
    // 5.6 degrees instead of 4.
    Camera().AddShake(0.7f);
    Step(20);
    const float moved = std::fabs(Camera().GetAngles().x - still.x) +
                        std::fabs(Camera().GetAngles().y - still.y) +
                        std::fabs(Camera().GetAngles().z - still.z);
    EXPECT_LE(moved, 3.0f * 4.0f + 1e-3f);  // at most 1 x 4 degrees on each angle
    // No shake was added for this update, so the angles must return to exactly the values from
    // before.
    Step(20);
    EXPECT_EQ(Camera().GetAngles().x, still.x);
    EXPECT_EQ(Camera().GetAngles().y, still.y);
}

TEST_F(CameraTest, LookingAtAnEntityTurnsTowardItWithoutOvershoot) {
    Place(mVector3(-10.0f, 0.0f, 0.0f));
    // Without a blend the first update faces the entity directly. Heading 0 looks along +y, and an
    // entity on the -x side is at heading 90.
    Camera().LookFromPointAtEntity(cTime(0), mVector3::Zero(), &m_entity);
    Step(20);
    EXPECT_NEAR(Camera().GetAngles().x, 90.0f, 1e-3f);
    Place(mVector3(0.0f, 10.0f, 0.0f));
    float previous = Camera().GetAngles().x;
    // From here the entity stands at heading 0. The heading may only fall, and may not drop below
    // 0 at any frame, so a turn that overshoots and comes back fails even if it ends well.
    for (int i = 0; i < 600; ++i) {
        Step(20);
        EXPECT_LE(Camera().GetAngles().x, previous + 1e-4f);
        EXPECT_GE(Camera().GetAngles().x, -1e-3f);
        previous = Camera().GetAngles().x;
    }
    EXPECT_NEAR(Camera().GetAngles().x, 0.0f, 0.05f);
}

TEST_F(CameraTest, ANodeViewOfAMissingNodeUsesTheModel) {
    Place(mVector3(2.0f, 3.0f, 4.0f));
    Camera().LookFromEntityNode(cTime(0), &m_entity, "NoSuchNode", false);
    // -1 stands for no node. The view then follows the model itself, which the position check
    // confirms with the model's y of 3.
    EXPECT_EQ(Camera().GetCurrentState().m_target.m_nNode, -1);
    Step(20);
    EXPECT_NEAR(Camera().GetPosition().y, 3.0f, 1e-5f);
}

TEST_F(CameraTest, ChaseInputNeverTakesTheViewPitchOutOfItsLimits) {
    for (float orbitPitch : {-40.0f, 0.0f, 30.0f}) {
        for (float input : {-80.0f, -40.0f, 40.0f, 80.0f}) {
            SCOPED_TRACE(testing::Message() << orbitPitch << " " << input);
            Reset();
            Camera().ChaseEntity(cTime(0), &m_entity);
            gcCameraTarget& target = Camera().GetCurrentState().m_target;
            // Value and target are set together, so the orbit starts at rest at this pitch and
            // does not travel there first.
            target.m_orbit.m_vValue.y = target.m_orbit.m_vTarget.y = orbitPitch;
            // Only the target is set, so the offset moves in over the updates. The sums reach well
            // past both limits: -40 - 80 = -120 against -85, and 30 + 80 = 110 against 60.
            target.m_inputOffset.m_vTarget.y = input;
            for (int i = 0; i < 120; ++i) {
                Step(20);
                // Checked in each update, because the pitch could leave its limits on the way and
                // be back inside them at the end.
                const float pitch = Camera().GetCurrentState().m_vBaseAngles.y;
                ASSERT_GE(pitch, -85.0f - 1e-3f);
                ASSERT_LE(pitch, 60.0f + 1e-3f);
            }
        }
    }
}

TEST_F(CameraTest, AChaseOfATargetMovingOnlySidewaysKeepsTheOrbitPitch) {
    Camera().ChaseEntity(cTime(0), &m_entity);
    gcCameraTarget& target = Camera().GetCurrentState().m_target;
    target.m_orbit.m_vValue.y = target.m_orbit.m_vTarget.y = -20.0f;
    Step(20);
    for (int i = 1; i < 30; ++i) {
        // The entity moves along x at a constant height. Such a move has no slope of its own, so
        // the facing must take its pitch from the orbit, here near -20, and not level out.
        Place(mVector3(0.1f * float(i), 10.0f, 0.0f));
        Step(20);
        EXPECT_NEAR(target.m_facing.m_vTarget.y, target.m_orbit.m_vValue.y, 0.5f);
    }
}

TEST_F(CameraTest, EnteringAFoggedRoomFadesTheFogInButTakesItsColourAtOnce) {
    // The pool comes first because the builders below take their memory from it; as the first
    // local it is also the last one destroyed.
    cStaticMemPool pool{"CameraFog", 0x20000, 0};
    cRoomBuilder rooms{pool};
    cPooledObjects objects{pool};
    eWorld world;
    eRoom* clear = rooms.AddBox(mBox(mVector3(0, 0, 0), mVector3(10, 10, 4)));
    eRoom* fogged = rooms.AddBox(mBox(mVector3(10, 0, 0), mVector3(20, 10, 4)));
    rooms.AddDoor(clear, fogged, mVector3(10, 3, 0), mVector3(0, 1, 0), 4, 3);
    rooms.Finish();
    eRoomEnvironment* environment = objects.New<eRoomEnvironment>();
    environment->SetGUID(cGUID(0xCA3E, 0x2));
    // The room refers to its environment through a handle, which resolves only once the
    // environment is registered.
    ASSERT_TRUE(cManager::Add(environment));
    environment->SetFog(true, 12.0f, 90.0f, 0xFF336699u);
    environment->SetTransitionTime(cTime(600));
    fogged->SetEnvironment(environment->GetHandle());
    rooms.AddToWorld(world);
    Camera().GetView().SetWorld(&world, nullptr);

    Camera().LookFromPoint(cTime(0), mVector3(5, 5, 2), mVector3::Zero());
    Step(20);
    const float far = Camera().GetView().GetFar();
    EXPECT_EQ(Camera().GetView().GetRoom(), clear);
    // Without fog its start lies at the far plane, which is also where the fade into the other
    // room begins.
    EXPECT_EQ(Camera().GetView().GetFogStart(), far);
    EXPECT_FALSE(Camera().GetView().IsFogEnabled());

    // The new state waits out the push delay, then takes over within a tick.
    Camera().LookFromPoint(cTime(1), mVector3(15, 5, 2), mVector3::Zero());
    // The first state's clock was at 20, so the new one starts at 20 - 300 = -280 and reaches 0
    // here, still without effect. The next 20 ticks pass its blend time of 1, and the view is in
    // the other room.
    Step(280);
    EXPECT_EQ(Camera().GetView().GetRoom(), clear);
    Step(20);
    EXPECT_EQ(Camera().GetView().GetRoom(), fogged);
    EXPECT_EQ(Camera().GetView().GetFogColor(), 0xFF336699u);
    // Just after entry the start lies between its goal of 12 and the far plane, while the colour
    // above already has its final value.
    EXPECT_GT(Camera().GetView().GetFogStart(), 12.0f);
    EXPECT_LT(Camera().GetView().GetFogStart(), far);
    EXPECT_TRUE(Camera().GetView().IsFogEnabled());
    // 40 x 20 = 800 ticks, more than the environment's transition time of 600, so the fade is
    // over.
    Step(20, 40);
    EXPECT_NEAR(Camera().GetView().GetFogStart(), 12.0f, 1e-3f);
    EXPECT_NEAR(Camera().GetView().GetFogEnd(), 90.0f, 1e-3f);

    // Back into a room without an environment: the fog goes at once.
    Camera().LookFromPoint(cTime(1), mVector3(5, 5, 2), mVector3::Zero());
    Step(300);
    EXPECT_EQ(Camera().GetView().GetRoom(), clear);
    EXPECT_EQ(Camera().GetView().GetFogStart(), far);
    EXPECT_FALSE(Camera().GetView().IsFogEnabled());
    // The camera belongs to the fixture and outlives this world, so its view has to let go of the
    // room before the rooms are removed and destroyed.
    Camera().GetView().ForgetRoom();
    rooms.RemoveFromWorld();
}

TEST_F(CameraTest, ScriptedCamerasGiveTheSamePosesEveryRun) {
    // Each run makes new cameras and places the entity by the frame number alone, so nothing from
    // an earlier run can reach the next one.
    auto run = [this] {
        std::vector<std::unique_ptr<gcCamera>> cameras;
        for (int i = 0; i < 5; ++i) cameras.push_back(std::make_unique<gcCamera>());
        uint64_t hash = 1469598103934665603ull;
        for (int frame = 0; frame < 600; ++frame) {
            Place(mVector3(std::sin(float(frame) * 0.01f) * 5.0f, 10.0f + float(frame) * 0.02f, 0.0f));
            for (int i = 0; i < 5; ++i) {
                gcCamera& camera = *cameras[size_t(i)];
                // Each camera goes through a cycle of 150 frames, 37 frames ahead of the one
                // before: camera 1 reaches phase 0 at frame 113. This way pushes, blends and
                // follow modes overlap differently in each camera.
                const int phase = (frame + 37 * i) % 150;
                if (phase == 0)
                    camera.LookFromPoint(cTime(120), mVector3(float(i), 0.0f, 2.0f), mVector3::Zero());
                if (phase == 50)
                    camera.LookFromPointAtEntity(cTime(200), mVector3(0.0f, float(-i), 3.0f), &m_entity);
                if (phase == 100) camera.ChaseEntity(cTime(90), &m_entity);
                if (phase == 120) camera.OrbitEntity(cTime(60), &m_entity);
                camera.Update(cTime(20));
                for (const mVector3* v : {&camera.GetPosition(), &camera.GetAngles()})
                    for (int k = 0; k < 3; ++k) {
                        uint32_t bits;
                        const float f = (*v)[k];
                        std::memcpy(&bits, &f, 4);
                        // The bits go in one float after another, so a change in the last bit of a
                        // pose, or in the order of the poses, alters the result.
                        hash = (hash ^ bits) * 1099511628211ull;
                    }
            }
        }
        return hash;
    };
    const uint64_t first = run();
    EXPECT_EQ(run(), first);
    // The fixed number ties the poses to one known outcome, where the check above only compares
    // two runs. An intended change to the camera's arithmetic needs a new number here; a failure
    // prints it in hex.
    EXPECT_EQ(first, 0xd9006aa8b17037f4ull) << std::hex << first;
}

std::vector<uint8_t> NetState(const gcCamera& camera) {
    std::vector<uint8_t> buffer(4096);
    cBitStreamWriter writer(buffer.data(), int(buffer.size()));
    EXPECT_TRUE(camera.WriteNetState(writer));
    // Cut to the bytes really written, so comparing two buffers compares the states and not the
    // unused rest.
    buffer.resize(size_t(writer.GetNumBytes()));
    return buffer;
}

TEST_F(CameraTest, ANetworkStateReplacesTheStackByOneStateAppliedAtOnce) {
    Step(10);
    Camera().LookFromPoint(cTime(600), mVector3(1.0f, 2.0f, 3.0f), mVector3(40.0f, -5.0f, 0.0f));
    Step(300);
    Camera().SetSweepMask(0x13);
    Camera().SetFieldOfView(50.0f, cTime(600));
    Camera().SetScriptLock(true);
    Step(20);
    const std::vector<uint8_t> bytes = NetState(Camera());

    gcCamera copy;
    // The copy first gets a different pose, so values that match afterwards must have come from
    // the stream.
    copy.LookFromPoint(cTime(0), mVector3(9.0f, 9.0f, 9.0f), mVector3::Zero());
    cBitStreamReader reader(bytes.data(), int(bytes.size()));
    ASSERT_TRUE(copy.ReadNetState(reader));
    EXPECT_EQ(copy.GetNumStates(), 1);
    EXPECT_EQ(copy.GetSweepMask(), 0x13u);
    EXPECT_TRUE(copy.IsScriptLocked());
    const gcCameraState& sent = Camera().GetCurrentState();
    const gcCameraState& got = copy.GetCurrentState();
    EXPECT_EQ(got.m_nMode, sent.m_nMode);
    EXPECT_EQ(got.m_elapsed.GetTicks(), sent.m_elapsed.GetTicks());
    EXPECT_EQ(got.m_blendTime.GetTicks(), sent.m_blendTime.GetTicks());
    EXPECT_EQ(got.m_vBasePosition.y, sent.m_vBasePosition.y);
    EXPECT_EQ(got.m_target.m_distance.m_fValue, sent.m_target.m_distance.m_fValue);
    EXPECT_EQ(got.m_target.m_orbit.m_gains.m_fMaxRate, sent.m_target.m_orbit.m_gains.m_fMaxRate);
    // No update has run on the copy: reading the state must place the view itself, at the sender's
    // blended position.
    EXPECT_EQ(copy.GetView().GetCameraToWorld().m_pos.x, sent.m_vPosition.x);
    // What was sent reads back the same.
    EXPECT_EQ(NetState(copy), bytes);
}

TEST_F(CameraTest, AStateClockFromAPeerStopsAtItsLastTick) {
    Step(10);
    Camera().LookFromPoint(cTime(0), mVector3(1.0f, 2.0f, 3.0f), mVector3::Zero());
    // The first update would add 20 to a clock with room for 5. It must stop at INT32_MAX, as an
    // overflow would make it negative and turn the state into a waiting one; the position check
    // shows that it still counts.
    Camera().GetCurrentState().m_elapsed = cTime(INT32_MAX - 5);
    const std::vector<uint8_t> bytes = NetState(Camera());
    gcCamera copy;
    cBitStreamReader reader(bytes.data(), int(bytes.size()));
    ASSERT_TRUE(copy.ReadNetState(reader));
    for (int i = 0; i < 3; ++i) copy.Update(cTime(20));
    EXPECT_EQ(copy.GetCurrentState().m_elapsed.GetTicks(), INT32_MAX);
    EXPECT_FLOAT_EQ(copy.GetPosition().y, 2.0f);
}

TEST_F(CameraTest, ANetworkStateWithABadModeOrANaNIsRefused) {
    Step(20);
    for (int bad = 0; bad < 2; ++bad) {
        gcCamera sender;
        // The first round sends a mode the reader does not accept, the second a NaN inside an
        // otherwise valid state.
        if (bad == 0) sender.GetCurrentState().m_nMode = 9;
        if (bad == 1) sender.GetCurrentState().m_look.m_vTarget.y = NAN;
        const std::vector<uint8_t> bytes = NetState(sender);
        Camera().LookFromPoint(cTime(0), mVector3(3.0f, 0.0f, 0.0f), mVector3::Zero());
        cBitStreamReader reader(bytes.data(), int(bytes.size()));
        EXPECT_FALSE(Camera().ReadNetState(reader));
        // The receiver was set to x 3 just before, so this shows that a refused state leaves the
        // old one in place instead of half overwriting it.
        EXPECT_EQ(Camera().GetCurrentState().m_vBasePosition.x, 3.0f);
        // A truncated state is refused too.
        cBitStreamReader shortReader(bytes.data(), 8);
        EXPECT_FALSE(Camera().ReadNetState(shortReader));
    }
}

TEST_F(CameraTest, AStepBelowOneTickDoesNothing) {
    Camera().LookFromPoint(cTime(0), mVector3(1.0f, 0.0f, 0.0f), mVector3::Zero());
    // An update of 0 ticks must not place the view, even though a push without a blend is waiting
    // to be shown.
    Step(0);
    EXPECT_EQ(Camera().GetPosition().x, 0.0f);
    Step(1);
    EXPECT_EQ(Camera().GetPosition().x, 1.0f);
#if !defined(KG_FINAL)
    Step(1);
    EXPECT_STREQ(gcCamera::GetDebugReadout(), "Camera[R]: Pos[ 1.00,  0.00,  0.00] HPR[ 0.0,  0.0,  0.0]");
#endif
}

#if !defined(KG_FINAL)
// The readout line reads as printf would write it, rounding, signs and widths included.
TEST_F(CameraTest, TheReadoutReadsAsPrintfWritesIt) {
    // The values strain the formatting: 0.125 and 0.375 are exact in binary and so true ties at
    // two decimals, -0.004 rounds to zero but keeps its sign, and the large numbers outgrow the
    // field width.
    const mVector3 points[] = {mVector3(-123.456f, 0.125f, 0.375f), mVector3(99999.5f, -0.004f, -7.0f),
                               mVector3(1.0e9f, 2.5f, -0.0f), mVector3(0.0f, 3.14159f, -1.0e-6f)};
    for (const mVector3& point : points) {
        mVector3 target;
        target.Add(point, mVector3(1.0f, 2.0f, 3.0f));
        Camera().LookFromPoint(cTime(0), point, target);
        // The line shows the pose the update starts from: the second step shows the first's.
        Step(1);
        Step(1);
        const mMatrix4& view = Camera().GetView().GetCameraToWorld();
        mVector3 angles;
        view.GetAngles(angles);
        char expected[256];
        // Adding 0.0f turns a -0 into 0, so a coordinate of -0 prints without a sign, while a
        // small negative number such as -0.004 still prints as -0.00.
        std::snprintf(expected, sizeof(expected),
                      "Camera[R]: Pos[%5.2f, %5.2f, %5.2f] HPR[%4.1f, %4.1f, %4.1f]", view.m_pos.x + 0.0f,
                      view.m_pos.y + 0.0f, view.m_pos.z + 0.0f, angles.x + 0.0f, angles.y + 0.0f,
                      angles.z + 0.0f);
        EXPECT_STREQ(gcCamera::GetDebugReadout(), expected);
    }
}
#endif

}  // namespace
