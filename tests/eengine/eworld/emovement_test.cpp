// Movement helpers: braking, moving to a target, springs, angle blending and turning.
#include "eengine/eworld/emovement.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/logcapture.h"
#include "mmath/mmatrix4.h"

namespace {

// Checks the eMovement helpers against results worked out by hand. A helper gets the elapsed
// ticks, the current state and the limits, writes a velocity change or a set of angles to an
// output argument, and returns whether the goal is already met. Speed limits come as a top speed
// and the time to gain or lose it, so 10 over 60 ticks is 1/6 per tick. The one-axis and vector
// forms are run on matching numbers, and tests of bad arguments open a cLogCapture before the
// calls so that the reported assertions can be read back.
const cTime TICK(1);

::testing::AssertionResult Near3(const mVector3& got, const mVector3& want, float tol) {
    // The caller chooses the tolerance, and the failure text prints both vectors because a bare
    // false would not show which component was off.
    if (got.ApproxEqual(want, tol)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") vs ("
                                         << want.x << ", " << want.y << ", " << want.z << ")";
}

TEST(eMovementStop, OneAxisBrakesByTheStepOrStops) {
    struct {
        float velocity, delta;
        bool stopped;
    } cases[] = {
        {5.0f, -1.0f / 3.0f, false},  // decel 10/600 per tick, 20 ticks
        {-5.0f, 1.0f / 3.0f, false}, {0.3f, 0.0f, true}, {1.0f / 3.0f, 0.0f, true},  // exactly one step
        {0.0f, 0.0f, true},
    };
    for (const auto& c : cases) {
        // 99 is no expected result, so an output left unwritten fails even in the cases that
        // expect 0.
        float delta = 99.0f;
        EXPECT_EQ(eMovement::Stop1D(cTime(20), c.velocity, &delta, 10.0f, cTime(600)), c.stopped)
            << c.velocity;
        EXPECT_NEAR(delta, c.delta, 1e-6f) << c.velocity;
    }
}

TEST(eMovementStop, VectorBrakesAgainstTheVelocity) {
    mVector3 delta;
    EXPECT_FALSE(eMovement::Stop(cTime(20), mVector3(3, 4, 0), &delta, 10.0f, cTime(600)));
    EXPECT_TRUE(Near3(delta, mVector3(-0.2f, -0.8f / 3.0f, 0), 1e-6f));
    EXPECT_TRUE(eMovement::Stop(cTime(20), mVector3(0.2f, 0.2f, 0), &delta, 10.0f, cTime(600)));
    EXPECT_EQ(delta, mVector3(0, 0, 0));
}

// The target is 100 away along (0.6, 0.8, 0), and the one-tick limit of 1/6 is shared out along
// that direction.
TEST(eMovementMoveTo, AcceleratesFromRestByTheLimit) {
    mVector3 delta;
    EXPECT_FALSE(eMovement::MoveTo(TICK, mVector3(0, 0, 0), mVector3(0, 0, 0), mVector3(60, 80, 0), &delta,
                                   10.0f, cTime(60), cTime(60)));
    // Desired speed 10 (no braking distance), change min(10, 10 / 60).
    EXPECT_TRUE(Near3(delta, mVector3(0.6f / 6.0f, 0.8f / 6.0f, 0), 1e-6f));
}

// Braking from speed 10 at 1/6 per tick takes 100 / (2 / 6) = 300 units, against 5 left. The
// change then points against the velocity although the target still lies ahead.
TEST(eMovementMoveTo, BrakesNearTheTargetAndArrives) {
    mVector3 delta;
    // 10 units a tick, 5 from the target: the braking distance is far longer, so it brakes at 10/60.
    EXPECT_FALSE(eMovement::MoveTo(TICK, mVector3(10, 0, 0), mVector3(0, 0, 0), mVector3(5, 0, 0), &delta,
                                   10.0f, cTime(60), cTime(60)));
    EXPECT_TRUE(Near3(delta, mVector3(-1.0f / 6.0f, 0, 0), 1e-6f));
    // Within a step of the target and slow enough to stop in one.
    EXPECT_TRUE(eMovement::MoveTo(TICK, mVector3(0.1f, 0, 0), mVector3(0, 0, 0), mVector3(0.5f, 0, 0), &delta,
                                  10.0f, cTime(60), cTime(60)));
    // delta held -1/6 from the call before, so an exact zero shows that arriving writes the output
    // too.
    EXPECT_EQ(delta, mVector3(0, 0, 0));
}

// Two cases leave the plain proportion. At 3.6 the desired 0.9 is only 0.1 below the speed, yet
// the full 1/6 is taken off. At 200 the ratio 200 / 4 would ask for 50, so the top speed of 10
// caps it and the change of 9 is then cut to 1/6.
TEST(eMovementMoveTo, InsideTheSlowDownRangeTheSpeedIsCutInProportion) {
    // fMaxVel 10, times of 60 ticks (decel and limit 1/6 a tick). At speed 1 the braking distance
    // is 1 / (2 / 6) = 3 plus one step of travel, so the desired speed is dist / stop * 1.
    struct {
        int ticks;
        float dist, delta;  // along the motion
    } cases[] = {
        {1, 4.2f, 0.05f},          // stop 4: desired 1.05, a change under the limit
        {2, 5.5f, 0.2f},           // stop 5: desired 1.1, the change of 0.1 over two ticks
        {1, 3.6f, -1.0f / 6.0f},   // desired 0.9: braking takes the whole deceleration
        {1, 200.0f, 1.0f / 6.0f},  // desired 10: cut by the limit
    };
    // A unit vector, so passing it as the velocity gives the speed of 1 that the one-axis calls
    // use, and the same expected change scales along it.
    const mVector3 dir(0.6f, 0.8f, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dist);
        float delta = 0.0f;
        EXPECT_FALSE(
            eMovement::MoveTo1D(cTime(c.ticks), 1.0f, 0.0f, c.dist, &delta, 10.0f, cTime(60), cTime(60)));
        EXPECT_NEAR(delta, c.delta, 1e-5f);
        // The mirrored motion must give the mirrored change, which catches a lost sign in the
        // one-axis form.
        EXPECT_FALSE(
            eMovement::MoveTo1D(cTime(c.ticks), -1.0f, 0.0f, -c.dist, &delta, 10.0f, cTime(60), cTime(60)));
        EXPECT_NEAR(delta, -c.delta, 1e-5f);
        mVector3 step, target;
        target.SetScaled(dir, c.dist);
        EXPECT_FALSE(eMovement::MoveTo(cTime(c.ticks), dir, mVector3(0, 0, 0), target, &step, 10.0f,
                                       cTime(60), cTime(60)));
        mVector3 want;
        want.SetScaled(dir, c.delta);
        EXPECT_TRUE(Near3(step, want, 1e-5f));
    }
}

// With the target at the position there is no direction to it, so the change has to come from the
// velocity alone. Even five ticks take off only 5/6 of the speed of 1, so none of the three counts
// as arrived.
TEST(eMovementMoveTo, TargetAtThePositionBrakesWithoutDividingByZero) {
    mVector3 delta;
    for (int ticks : {0, 1, 5}) {
        EXPECT_FALSE(eMovement::MoveTo(cTime(ticks), mVector3(1, 0, 0), mVector3(2, 3, 4), mVector3(2, 3, 4),
                                       &delta, 10.0f, cTime(60), cTime(60)))
            << ticks;
        EXPECT_TRUE(Near3(delta, mVector3(-ticks / 6.0f, 0, 0), 1e-6f)) << ticks;
    }
    // Barely moving: no braking distance, still no direction to aim along.
    EXPECT_FALSE(eMovement::MoveTo(cTime(0), mVector3(1e-4f, 0, 0), mVector3(2, 3, 4), mVector3(2, 3, 4),
                                   &delta, 10.0f, cTime(60), cTime(60)));
    // Normalising a zero offset would give NaN, which this catches without fixing an exact value.
    EXPECT_TRUE(std::isfinite(delta.x) && std::isfinite(delta.y) && std::isfinite(delta.z));
}

TEST(eMovementMoveTo, OneAxisMatchesTheVectorForm) {
    float delta = 0.0f;
    // Limit 1/6 per tick, 0.05 short of the maximum: the change is not cut to the step.
    EXPECT_FALSE(eMovement::MoveTo1D(cTime(10), 9.95f, 0.0f, 1000.0f, &delta, 10.0f, cTime(60), cTime(60)));
    // The change per tick is min(10 - 9.95, 1/6) = 0.05, and it is then multiplied by the ten
    // ticks, as in the two-tick case above.
    EXPECT_NEAR(delta, 0.5f, 1e-4f);
    EXPECT_FALSE(eMovement::MoveTo1D(cTime(10), -9.95f, 0.0f, -1000.0f, &delta, 10.0f, cTime(60), cTime(60)));
    EXPECT_NEAR(delta, -0.5f, 1e-4f);
    EXPECT_FALSE(eMovement::MoveTo1D(TICK, 10.0f, 0.0f, 5.0f, &delta, 10.0f, cTime(60), cTime(60)));
    EXPECT_NEAR(delta, -1.0f / 6.0f, 1e-6f);
    EXPECT_TRUE(eMovement::MoveTo1D(TICK, -0.1f, 0.0f, -0.5f, &delta, 10.0f, cTime(60), cTime(60)));
    EXPECT_EQ(delta, 0.0f);
    // Position and target are both 3, so the offset has no sign to steer by and the braking
    // follows the velocity instead.
    EXPECT_FALSE(eMovement::MoveTo1D(TICK, 1.0f, 3.0f, 3.0f, &delta, 10.0f, cTime(60), cTime(60)));
    EXPECT_NEAR(delta, -1.0f / 6.0f, 1e-6f);
}

// A null output is reported and the call returns false. The null target passed to TurnToward is
// allowed, so only hpr is reported there.
TEST(eMovementChecks, NullOutputsAreReportedAndNotWritten) {
    cLogCapture log;
    const mMatrix4 m = mMatrix4::Identity();
    EXPECT_FALSE(eMovement::TurnToward(0.5f, m, nullptr, 0.0f, nullptr, false, false, 0.001f));
    EXPECT_TRUE(log.Asserted("hpr != NULL"));
    EXPECT_FALSE(eMovement::MoveTo(TICK, mVector3(0, 0, 0), mVector3(0, 0, 0), mVector3(9, 0, 0), nullptr,
                                   10.0f, cTime(60), cTime(60)));
    EXPECT_FALSE(eMovement::Stop(TICK, mVector3(1, 0, 0), nullptr, 10.0f, cTime(60)));
    EXPECT_TRUE(log.Asserted("pdeltaVel"));
    EXPECT_FALSE(eMovement::MoveTo1D(TICK, 0.0f, 0.0f, 9.0f, nullptr, 10.0f, cTime(60), cTime(60)));
    EXPECT_FALSE(eMovement::Stop1D(TICK, 1.0f, nullptr, 10.0f, cTime(60)));
    EXPECT_TRUE(log.Asserted("pfDeltaVel"));
    // Asserted is satisfied by a single match, and two calls share each velocity expression. The
    // total of five shows that each call reported once.
    EXPECT_EQ(log.Assertions().size(), 5u);
}

// The speed step is the top speed divided by a time, so a limit of zero or less has no usable
// step. It is reported, and the output is set to zero rather than left alone.
TEST(eMovementChecks, LimitsThatAreNotPositiveChangeNothing) {
    struct {
        float fMaxVel;
        int accel, decel;
        const char* expr;
    } cases[] = {
        {0.0f, 60, 60, "fMaxVel > 0.0f"},
        {-1.0f, 60, 60, "fMaxVel > 0.0f"},
        {10.0f, 0, 60, "maxAccelTime > 0.0f"},
        {10.0f, 60, -5, "maxDecelTime > 0.0f"},
    };
    for (const auto& c : cases) {
        // A fresh capture per case keeps the count of two below to this case: one report from the
        // vector form and one from the one-axis form.
        cLogCapture log;
        mVector3 delta(7, 7, 7);
        float delta1 = 7.0f;
        EXPECT_FALSE(eMovement::MoveTo(TICK, mVector3(1, 0, 0), mVector3(0, 0, 0), mVector3(9, 0, 0), &delta,
                                       c.fMaxVel, cTime(c.accel), cTime(c.decel)));
        EXPECT_EQ(delta, mVector3(0, 0, 0));
        EXPECT_FALSE(
            eMovement::MoveTo1D(TICK, 1.0f, 0.0f, 9.0f, &delta1, c.fMaxVel, cTime(c.accel), cTime(c.decel)));
        EXPECT_EQ(delta1, 0.0f);
        EXPECT_TRUE(log.Asserted(c.expr)) << c.expr;
        EXPECT_EQ(log.Assertions().size(), 2u) << c.expr;
    }
    cLogCapture log;
    float delta1 = 7.0f;
    mVector3 delta(7, 7, 7);
    // The two stop forms get different bad limits, so each expression checked below can come from
    // only one of them.
    EXPECT_FALSE(eMovement::Stop1D(TICK, 5.0f, &delta1, 10.0f, cTime(0)));
    EXPECT_FALSE(eMovement::Stop(TICK, mVector3(5, 0, 0), &delta, 0.0f, cTime(60)));
    EXPECT_EQ(delta1, 0.0f);
    EXPECT_EQ(delta, mVector3(0, 0, 0));
    EXPECT_TRUE(log.Asserted("maxDecelTime > 0.0f"));
    EXPECT_TRUE(log.Asserted("fMaxVel > 0.0f"));
}

// The result is ticks * (rest length - length) * stiffness along the line from A to B, plus
// damping, and true means that nothing is left to correct.
TEST(eMovementSpring, PullsTowardsTheRestLengthWithDamping) {
    const mVector3 a(0, 0, 0), b(0, 0, 2);
    mVector3 out;
    EXPECT_FALSE(eMovement::Spring(cTime(2), 0.5f, 0.0f, a, b, b, 1.0f, out));
    EXPECT_TRUE(Near3(out, mVector3(0, 0, -1), 1e-6f));  // 2 ticks * (1 - 2) * 0.5
    EXPECT_TRUE(eMovement::Spring(cTime(2), 0.5f, 0.0f, a, b, b, 2.0f, out));
    EXPECT_TRUE(Near3(out, mVector3(0, 0, 0), 1e-6f));
    // C one unit beyond B: w = 2 along n, damping (w . n / length) * c = 0.25.
    EXPECT_FALSE(eMovement::Spring(cTime(2), 0.5f, 0.25f, a, b, mVector3(0, 0, 3), 2.0f, out));
    // The rest length equals the 2 between A and B, so the stretch adds nothing and the whole
    // result is damping: 0.25 over 2 ticks.
    EXPECT_TRUE(Near3(out, mVector3(0, 0, 0.5f), 1e-6f));
}

// Ends at one point give no line to push along. The answer is zero and true, even though the rest
// length of 2 is not met.
TEST(eMovementSpring, CoincidentEndsGiveZero) {
    mVector3 out(5, 5, 5);
    EXPECT_TRUE(eMovement::Spring(cTime(2), 0.5f, 0.25f, mVector3(1, 1, 1), mVector3(1, 1, 1),
                                  mVector3(0, 0, 3), 2.0f, out));
    EXPECT_EQ(out, mVector3(0, 0, 0));
}

// Weight 1 gives the first angles and weight 0 the second. The return value tells whether the two
// inputs match, not whether the output has arrived: weight 0 yields the second angles and still
// returns false.
TEST(eMovementBlend, EndsOfTheBlendAndTheMatch) {
    const mVector3 from(30, 10, 5), to(-60, 20, 0);
    mVector3 out;
    EXPECT_FALSE(eMovement::BlendAngles(1.0f, from, to, out, false, 0.001f));
    EXPECT_TRUE(Near3(out, from, 1e-3f));
    EXPECT_FALSE(eMovement::BlendAngles(0.0f, from, to, out, false, 0.001f));
    EXPECT_TRUE(Near3(out, to, 1e-3f));
    EXPECT_TRUE(eMovement::BlendAngles(0.5f, from, from, out, false, 0.001f));
    EXPECT_TRUE(Near3(out, from, 1e-3f));
    EXPECT_FALSE(eMovement::BlendAngles(0.5f, mVector3(0, 0, 0), mVector3(90, 0, 0), out, false, 0.001f));
    EXPECT_TRUE(Near3(out, mVector3(45, 0, 0), 1e-3f));
}

// Weight 0 takes the second angles as they are, so only the clamp to 80 degrees either way can
// alter the pitch.
TEST(eMovementBlend, ClampsPitchAndMatchesAcrossTheHalfTurn) {
    mVector3 out;
    eMovement::BlendAngles(0.0f, mVector3(0, 0, 0), mVector3(10, 85, 0), out, true, 0.001f);
    EXPECT_NEAR(out.y, 80.0f, 1e-3f);
    eMovement::BlendAngles(0.0f, mVector3(0, 0, 0), mVector3(10, -85, 0), out, true, 0.001f);
    EXPECT_NEAR(out.y, -80.0f, 1e-3f);
    eMovement::BlendAngles(0.0f, mVector3(0, 0, 0), mVector3(10, 85, 0), out, false, 0.001f);
    EXPECT_NEAR(out.y, 85.0f, 1e-2f);
    // 179.9 and -179.9 degrees are 0.2 apart though their quaternions have opposite signs.
    EXPECT_TRUE(
        eMovement::BlendAngles(0.5f, mVector3(179.9f, 0, 0), mVector3(-179.9f, 0, 0), out, false, 0.001f));
    // 180 and -180 are the same heading, so only the size is checked.
    EXPECT_NEAR(std::fabs(out.x), 180.0f, 1e-2f);
}

TEST(eMovementTurn, TurnsTowardsTheTarget) {
    const mMatrix4 m = mMatrix4::Identity();
    // Forward is +y under the identity, so a point on -x is a heading of +90.
    const mVector3 left(-5, 0, 0), ahead(0, 5, 0);
    mVector3 hpr;
    // The weight works as in BlendAngles: 0 turns all the way and takes the given roll of 15,
    // while 0.5 stops at a heading of 45.
    EXPECT_FALSE(eMovement::TurnToward(0.0f, m, &left, 15.0f, &hpr, false, false, 0.001f));
    EXPECT_TRUE(Near3(hpr, mVector3(90, 0, 15), 1e-3f));
    EXPECT_FALSE(eMovement::TurnToward(0.5f, m, &left, 0.0f, &hpr, false, false, 0.001f));
    EXPECT_TRUE(Near3(hpr, mVector3(45, 0, 0), 1e-3f));
    EXPECT_TRUE(eMovement::TurnToward(0.5f, m, &ahead, 0.0f, &hpr, false, false, 0.001f));
    EXPECT_TRUE(Near3(hpr, mVector3(0, 0, 0), 1e-3f));
    // Kept angles: the current orientation, and it matches itself.
    EXPECT_TRUE(eMovement::TurnToward(0.0f, m, &left, 15.0f, &hpr, true, false, 0.001f));
    // Keeping the angles sets aside both the target and the roll of 15, which gave (90, 0, 15)
    // above.
    EXPECT_TRUE(Near3(hpr, mVector3(0, 0, 0), 1e-3f));
}

TEST(eMovementTurn, WithoutATargetFollowsTheForwardRowAndClampsPitch) {
    mMatrix4 m;
    m.SetHeadingPitchRoll(30.0f, 85.0f, 0.0f);
    // A position away from the origin shows that, without a target, only the orientation counts.
    m.m_pos = mVector3(1, 2, 3);
    mVector3 hpr;
    EXPECT_TRUE(eMovement::TurnToward(0.0f, m, nullptr, 0.0f, &hpr, false, false, 0.001f));
    EXPECT_TRUE(Near3(hpr, mVector3(30, 85, 0), 1e-2f));
    eMovement::TurnToward(0.0f, m, nullptr, 0.0f, &hpr, false, true, 0.001f);
    EXPECT_TRUE(Near3(hpr, mVector3(30, 80, 0), 1e-2f));
    const mVector3 above(1, 2, 13);
    // The identity puts the viewer at the origin, so the pitch to this point is atan(13 /
    // sqrt(5)), about 80.2 degrees, just over the limit.
    eMovement::TurnToward(0.0f, mMatrix4::Identity(), &above, 0.0f, &hpr, false, true, 0.001f);
    EXPECT_NEAR(hpr.y, 80.0f, 1e-2f);
}

// An offset of 0.005 is too short to aim along. The current angles come back, with their roll of 5
// instead of the 0 passed in, and the call returns false, unlike the kept-angles case.
TEST(eMovementTurn, TargetAtThePositionKeepsTheCurrentAngles) {
    mMatrix4 m;
    m.SetHeadingPitchRoll(40.0f, 10.0f, 5.0f);
    m.m_pos = mVector3(1, 2, 3);
    const mVector3 target(1.005f, 2, 3);
    mVector3 hpr(99, 99, 99);
    EXPECT_FALSE(eMovement::TurnToward(0.0f, m, &target, 0.0f, &hpr, false, false, 0.001f));
    EXPECT_TRUE(Near3(hpr, mVector3(40, 10, 5), 1e-3f));
}

}  // namespace
