// The simulated controller as the physics step drives it: accessors, impulses and forces, the
// collision reports, the world's awake and sleeping rings, sleeping and waking, and the phases.
#include "eengine/ephysics/esimulatedcontroller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctype.h"
#include "common/logcapture.h"
#include "eengine/ephysics/ebodyworldconstraint.h"
#include "eengine/ephysics/ebodyworldconstraintconfig.h"
#include "eengine/ephysics/ecollisionpair.h"
#include "eengine/ephysics/ephysicscontroller.h"
#include "eengine/ephysics/esimplemotor.h"
#include "eengine/ephysics/esimplemotorconfig.h"
#include "eengine/ephysics/esphereshape.h"
#include "eengine/ephysics/esubmergedsurface.h"
#include "eengine/eworld/efluidvolume.h"
#include "mmath/mplane.h"
#include "roombuilder.h"
#include "simulatedtestkit.h"

namespace {

constexpr const char* SUB_ASSERT = "nSubObject >= 0 && nSubObject < m_state.GetSize( )";

// A physics world with simulated unit boxes.
class SimulatedController : public ::testing::Test {
protected:
    TestSimulatedController* Add(const mVector3& position) { return kit.Add(position, &config); }
    static eRigidBodyState& Body(eSimulatedController* c) { return SimulatedTestKit::Body(c); }
    static bool InRing(eSimulatedController* head, eSimulatedController* c) {
        for (eSimulatedController* p = head; p; p = p->m_pNext == head ? nullptr : p->m_pNext)
            if (p == c) return true;
        return false;
    }
    ePhysics& Physics() { return *ePhysics::Get(); }

    PhysicsTestWorld world;
    TestSimulatedConfig config;
    SimulatedTestKit kit{world};
};

// The base class: what a controller that keeps the base operations answers.
TEST(PhysicsController, BaseOperationsAnswerNeutrally) {
    TestSimulatedController controller;
    ePhysicsController& base = controller;
    EXPECT_EQ(base.ePhysicsController::GetCollisionMask(), 0u);
    base.ePhysicsController::SetCollisionMask(5);
    EXPECT_EQ(controller.GetCollisionMask(), 0u);
    EXPECT_EQ(std::string(ePhysicsController::Type()->GetDisplayName()), "PhysicsController");
    EXPECT_EQ(eSimulatedController::Type()->GetTypeId(), 563);
    EXPECT_TRUE(controller.IsA(ePhysicsController::Type()));
}

TEST_F(SimulatedController, AccessorsReadTheBodyAndConfig) {
    TestSimulatedController* c = Add(mVector3(1, 2, 3));
    eRigidBodyState& body = Body(c);
    // A quarter turn about z: the body's x axis points along world y.
    body.transform.SetAxisAngle(mVector3::UnitZ(), 90.0f);
    body.vLinearVelocity = mVector3(1, 0, 0);
    body.vAngularVelocity = mVector3(0, 0, 2);
    mVector3 v;
    c->GetPointVelocity(0, mVector3(2, 2, 3), v);  // one unit along world x from the centre
    EXPECT_TRUE(v.ApproxEqual(mVector3(1, 2, 0), 1e-5f)) << v.x << " " << v.y << " " << v.z;
    float inverseMass = 0;
    mVector3 inertia;
    c->GetInverseMass(0, inverseMass, inertia);
    EXPECT_EQ(inverseMass, 1.0f);
    EXPECT_EQ(inertia, mVector3(6, 6, 6));
    mVector3 position;
    c->GetPosition(0, position);
    EXPECT_EQ(position, mVector3(1, 2, 3));

    cLogCapture log;
    mVector3 linear(9, 9, 9), angular(9, 9, 9);
    c->GetVelocity(1, linear, angular);
    EXPECT_TRUE(log.Asserted(SUB_ASSERT));
    EXPECT_EQ(linear, mVector3::Zero());
    c->AddVelocity(-1, mVector3(1, 0, 0), mVector3::Zero());
    EXPECT_EQ(body.vLinearVelocity, mVector3(1, 0, 0));
    // A state without a config is invalid: zeros, and nothing changes.
    c->GetState(0).pConfig = nullptr;
    c->GetInverseMass(0, inverseMass, inertia);
    EXPECT_EQ(inverseMass, 0.0f);
    c->AddVelocity(0, mVector3(1, 0, 0), mVector3::Zero());
    EXPECT_EQ(body.vLinearVelocity, mVector3(1, 0, 0));
}

TEST_F(SimulatedController, ImpulsesForcesAndTorquesInTheBodyFrame) {
    TestSimulatedController* c = Add(mVector3(0, 0, 0));
    eRigidBodyState& body = Body(c);
    body.transform.SetAxisAngle(mVector3::UnitZ(), 90.0f);
    // Too short: ignored, also for the point force.
    c->AddImpulseAtPoint(0, mVector3(1, 0, 0), mVector3(0, 0.000009f, 0));
    c->AddForceAtPoint(0, mVector3(1, 0, 0), mVector3(0, 0.000009f, 0));
    EXPECT_EQ(body.vLinearVelocity, mVector3::Zero());
    EXPECT_EQ(c->GetState(0).vForce, mVector3::Zero());
    // At (1, 0, 0) along +y: moment (0, 0, 1) about world z, which is the body's z too.
    c->AddImpulseAtPoint(0, mVector3(1, 0, 0), mVector3(0, 1, 0));
    EXPECT_TRUE(body.vLinearVelocity.ApproxEqual(mVector3(0, 1, 0), 1e-6f));
    EXPECT_TRUE(body.vAngularVelocity.ApproxEqual(mVector3(0, 0, 6), 1e-5f));
    // A world torque about x is about the body's -y after the quarter turn.
    c->AddForceAndTorque(0, mVector3(0, 0, 2), mVector3(1, 0, 0));
    EXPECT_TRUE(c->GetState(0).vTorque.ApproxEqual(mVector3(0, -1, 0), 1e-5f));
    EXPECT_EQ(c->GetState(0).vForce, mVector3(0, 0, 2));
    c->AddLocalTorque(0, mVector3(0, 1, 0));
    EXPECT_TRUE(c->GetState(0).vTorque.ApproxEqual(mVector3::Zero(), 1e-5f));
    c->ClearForces();
    c->AddForceAtPoint(0, mVector3(0, 1, 0), mVector3(0, 0, 3));
    EXPECT_TRUE(c->GetState(0).vTorque.ApproxEqual(mVector3(0, -3, 0), 1e-5f));
}

TEST_F(SimulatedController, ReportsHoldFourDistinctOthers) {
    TestSimulatedController* c = Add(mVector3(0, 0, 0));
    TestSimulatedController other;
    c->AddToPhysics(nullptr);
    for (uint32_t i = 1; i <= 6; ++i)
        c->AddCollisionReport(mVector3(float(i), 0, 0), mVector3::UnitZ(), &other,
                              cHandle(i % 5 == 0 ? 1 : i), 0, 1.0f, 0.5f);
    // 5 repeats handle 1; 6 finds the table full.
    ASSERT_EQ(c->GetNumCollisionReports(), 4);
    EXPECT_EQ(c->GetCollisionReport(3).vPoint, mVector3(4, 0, 0));
    c->AddCollisionReport(mVector3::Zero(), mVector3::UnitZ(), nullptr, cHandle(1), 0, 1.0f, 0.5f);
    EXPECT_EQ(c->GetNumCollisionReports(), 4);
    c->RemoveFromPhysics(nullptr);
    EXPECT_EQ(c->GetNumCollisionReports(), 0);
    c->AddCollisionReport(mVector3::Zero(), mVector3::UnitZ(), nullptr, cHandle(1), 0, 1.0f, 0.5f);
    c->GetState(0).Sleep();
    EXPECT_EQ(c->GetNumCollisionReports(), 0);
}

TEST_F(SimulatedController, RingsFollowTheBodiesSleep) {
    TestSimulatedController* a = Add(mVector3(0, 0, 0));
    TestSimulatedController* b = Add(mVector3(5, 0, 0));
    Body(b).SetFlags(RBSF_SLEEPING, 0);
    a->AddToPhysics(nullptr);
    b->AddToPhysics(nullptr);
    EXPECT_TRUE(InRing(Physics().GetFirstController(), a));
    EXPECT_FALSE(a->m_bAsleep);
    EXPECT_TRUE(InRing(Physics().GetFirstSleepingController(), b));
    EXPECT_TRUE(b->m_bAsleep);
    // Waking and sleeping re-file the controller.
    b->SetAsleep(false);
    EXPECT_FALSE(b->m_bAsleep);
    EXPECT_EQ(Physics().GetFirstSleepingController(), nullptr);
    EXPECT_TRUE(InRing(Physics().GetFirstController(), b));
    a->SetAsleep(true);
    EXPECT_EQ(Physics().GetFirstController(), b);
    EXPECT_EQ(b->m_pNext, b);
    // Removed, a controller stays out of the rings whatever its bodies do; removing twice is harmless.
    a->RemoveFromPhysics(nullptr);
    a->RemoveFromPhysics(nullptr);
    a->SetAsleep(false);
    EXPECT_EQ(a->m_pNext, nullptr);
    EXPECT_EQ(Physics().GetFirstSleepingController(), nullptr);
    // No valid body counts as all asleep.
    TestSimulatedController* empty = Add(mVector3(10, 0, 0));
    empty->GetState(0).pConfig = nullptr;
    empty->AddToPhysics(nullptr);
    EXPECT_TRUE(empty->m_bAsleep);
}

TEST_F(SimulatedController, SleepCounterAndSleepingState) {
    TestSimulatedController* c = Add(mVector3(0, 0, 0));
    eSimulatedState& state = c->GetState(0);
    eRigidBodyState& body = Body(c);
    struct Case {
        mVector3 linear, angular;
        uint16_t flags;
        int counter;  // after one update from 3
    } cases[] = {
        {mVector3(0.049f, 0, 0), mVector3(0, 0, 0.019f), 0, 4},
        {mVector3(0.05f, 0, 0), mVector3::Zero(), 0, 0},
        {mVector3::Zero(), mVector3(0.02f, 0, 0), 0, 0},
        {mVector3::Zero(), mVector3::Zero(), RBSF_NEVERSLEEP, 0},
    };
    for (const Case& k : cases) {
        body.vLinearVelocity = k.linear;
        body.vAngularVelocity = k.angular;
        body.SetFlags(k.flags, RBSF_NEVERSLEEP);
        state.nSleepCounter = 3;
        state.UpdateSleepCounter();
        EXPECT_EQ(state.nSleepCounter, k.counter);
    }
    body.vLinearVelocity = mVector3(1, 0, 0);
    state.Sleep();
    EXPECT_TRUE(body.HasFlags(RBSF_SLEEPING));
    EXPECT_EQ(body.vLinearVelocity, mVector3::Zero());
    // Zero vectors do not wake; a real change does, and resets the counter.
    state.nSleepCounter = 7;
    c->AddVelocity(0, mVector3::Zero(), mVector3::Zero());
    c->AddPseudoVelocity(0, mVector3::Zero());
    EXPECT_TRUE(body.HasFlags(RBSF_SLEEPING));
    c->AddPseudoVelocity(0, mVector3(0, 0, 1));
    EXPECT_FALSE(body.HasFlags(RBSF_SLEEPING));
    EXPECT_EQ(state.nSleepCounter, 0);
    EXPECT_EQ(body.vPseudoVelocity, mVector3(0, 0, 1));
}

// Waking one body wakes every sleeping simulated body it touches through pairs with contacts,
// transitively; a pair without contacts carries no wake.
TEST_F(SimulatedController, WakeSpreadsThroughTouchingBodies) {
    TestSimulatedController* chain[4];
    for (int i = 0; i < 4; ++i) chain[i] = Add(mVector3(0.9f * float(i), 0, 0));
    TestSimulatedController* apart = Add(mVector3(-0.9f, 0, 0));
    ASSERT_EQ(world.Broadphase().GetNumPairs(), 4);
    for (eCollisionPair* p = world.Broadphase().GetFirstActivePair(); p;) {
        p->nConstraints = (p->pA == &Body(apart) || p->pB == &Body(apart)) ? 0 : 1;
        p = p->pNext == world.Broadphase().GetFirstActivePair() ? nullptr : p->pNext;
    }
    for (TestSimulatedController* c : chain) c->GetState(0).Sleep();
    apart->GetState(0).Sleep();
    chain[2]->GetState(0).Wake();
    for (TestSimulatedController* c : chain) EXPECT_FALSE(Body(c).HasFlags(RBSF_SLEEPING));
    EXPECT_TRUE(Body(apart).HasFlags(RBSF_SLEEPING));
}

TEST_F(SimulatedController, GravityGoesToAwakeBodiesWithMass) {
    TestSimulatedController* c = Add(mVector3(0, 0, 0));
    TestSimulatedConfig fixed(0.0f);
    TestSimulatedConfig heavy(0.5f);
    TestSimulatedController* still = kit.Add(mVector3(5, 0, 0), &fixed);
    TestSimulatedController* twoKg = kit.Add(mVector3(10, 0, 0), &heavy);
    kit.Template().SetGravityFactor(0.5f);
    c->m_fGravityScale = 2.0f;
    c->m_vGravityDir = mVector3(1, 0, 0);
    Body(c).SetFlags(RBSF_INFLUID, 0);
    for (TestSimulatedController* k : {c, still, twoKg}) k->ApplyForces(1.0f / 60.0f, 9.8f);
    EXPECT_TRUE(c->GetState(0).vForce.ApproxEqual(mVector3(9.8f, 0, 0), 1e-5f));
    EXPECT_FALSE(Body(c).HasFlags(RBSF_INFLUID));
    EXPECT_EQ(still->GetState(0).vForce, mVector3::Zero());
    EXPECT_TRUE(twoKg->GetState(0).vForce.ApproxEqual(mVector3(0, 0, -9.8f), 1e-5f));
    twoKg->m_bNoGravity = true;
    twoKg->ClearForces();
    twoKg->ApplyForces(1.0f / 60.0f, 9.8f);
    EXPECT_EQ(twoKg->GetState(0).vForce, mVector3::Zero());
}

// Outside every room a body stops; without a room the test world has nowhere else to put it.
TEST_F(SimulatedController, BodiesOutsideEveryRoomStop) {
    TestSimulatedController* c = Add(mVector3(0, 0, 3));
    Body(c).vLinearVelocity = mVector3(1, 2, 3);
    Body(c).vAngularVelocity = mVector3(1, 0, 0);
    c->GetState(0).nSleepCounter = 2;
    c->ApplyForces(1.0f / 60.0f, 9.8f);
    c->IntegrateVelocity(1.0f / 60.0f);
    EXPECT_EQ(Body(c).vLinearVelocity, mVector3::Zero());
    Body(c).vLinearVelocity = mVector3(1, 2, 3);
    c->IntegratePosition(1.0f / 60.0f);
    EXPECT_EQ(Body(c).vLinearVelocity, mVector3::Zero());
    EXPECT_EQ(Body(c).vAngularVelocity, mVector3::Zero());
    EXPECT_EQ(Body(c).GetPosition(), mVector3(0, 0, 3));
    EXPECT_EQ(c->GetState(0).nSleepCounter, 3);
}

// The position step of a body in a room: velocity, position-only velocity and the force term move
// it, the displacement and the spin are limited, the turn follows the point velocities, and a zero
// step leaves everything as it was.
TEST_F(SimulatedController, PositionStepMovesTurnsAndLimits) {
    TestSimulatedController* c = Add(mVector3(0, 0, 3));
    eSimulatedState& state = c->GetState(0);
    eRigidBodyState& body = Body(c);
    body.vLinearVelocity = mVector3(1, 0, 0);
    body.vPseudoVelocity = mVector3(0, 0, 2);
    state.vForce = mVector3(0, 0, -9.8f);
    state.nSleepCounter = 5;
    c->IntegrateState(state, 0.1f, 2);
    EXPECT_TRUE(body.GetPosition().ApproxEqual(mVector3(0.1f, 0, 3.2f - 0.049f), 1e-5f));
    EXPECT_EQ(body.vPseudoVelocity, mVector3::Zero());
    EXPECT_EQ(state.nSleepCounter, 0);

    const float limit = body.pShape->GetStepLimit();
    ASSERT_GT(limit, 0.0f);
    state.vForce = mVector3::Zero();
    body.SetPosition(mVector3::Zero());
    body.vLinearVelocity = mVector3(100, 0, 0);
    body.vAngularVelocity = mVector3(0, 0, 20);
    c->IntegrateState(state, 1.0f / 60.0f, 2);
    EXPECT_NEAR(body.GetPosition().x, limit, 1e-5f);
    EXPECT_NEAR(body.vLinearVelocity.x, limit * 60.0f, 1e-3f);
    EXPECT_NEAR(body.vAngularVelocity.z, 15.0f, 1e-5f);

    // A point one unit out along the body's x moves by its point velocity.
    body.SetTransform(mMatrix4::Identity(), true);
    body.vLinearVelocity = mVector3::Zero();
    body.vAngularVelocity = mVector3(0, 0, 1);
    mVector3 expected;
    c->GetPointVelocity(0, mVector3(1, 0, 0), expected);
    c->IntegrateState(state, 0.01f, 2);
    mVector3 moved;
    moved.Sub(body.transform[0], mVector3(1, 0, 0));
    expected.Scale(0.01f);
    EXPECT_TRUE(moved.ApproxEqual(expected, 1e-4f)) << moved.x << " " << moved.y << " " << moved.z;
    EXPECT_NEAR(body.transform[0].Length(), 1.0f, 1e-5f);

    const mMatrix4 before = body.transform;
    body.vPseudoVelocity = mVector3(0, 0, 1);
    c->IntegrateState(state, 0.0f, 2);
    EXPECT_EQ(body.transform, before);
    EXPECT_EQ(body.vPseudoVelocity, mVector3(0, 0, 1));
}

TEST_F(SimulatedController, BaseOffsetIsTheLowestShapePoint) {
    TestSimulatedController* c = kit.Add(mVector3(0, 0, 4), &config, mVector3(1, 1, 0.25f));
    EXPECT_FLOAT_EQ(c->GetBaseOffset(), 0.25f);
    c->GetState(0).pConfig = nullptr;
    EXPECT_EQ(c->GetBaseOffset(), -3.4028235e38f);
}

}  // namespace

namespace {

// Motors and constraints of a kit controller, made in a pool of their own.
class SimulatedParts : public SimulatedController {
protected:
    template <class T>
    T* New(cBase* owner = nullptr) {
        return static_cast<T*>(cNewObject<T>(&pool, owner));
    }
    cStaticMemPool pool{"SimulatedParts", 0x8000, 0};
};

// Turning by the angular velocity: a w of 0 in the rate quaternion keeps the spin true.
TEST_F(SimulatedParts, AFreeBoxTurnsByItsSpin) {
    TestSimulatedController* c = Add(mVector3(0, 0, 0));
    Body(c).vAngularVelocity = mVector3(0, 0, 1);
    for (int i = 0; i < 60; ++i) c->IntegrateState(c->GetState(0), 1.0f / 60.0f, 2);
    const mMatrix4& t = Body(c).transform;
    EXPECT_NEAR(std::atan2(t[0].y, t[0].x), 1.0f, 0.001f);
}

TEST_F(SimulatedParts, MotorsDriveTheirBody) {
    const float dt = 1.0f / 60.0f;
    struct Case {
        const char* name;
        bool enabled, velocityMode;
        float speed, step, spin;
        mVector3 torque;  // expected in the accumulator
        float spinAfter;  // expected about the axis
    } cases[] = {
        {"disabled", false, false, 45.0f, dt, 3.0f, mVector3::Zero(), 3.0f},
        {"velocity", true, true, 45.0f, dt, 3.0f, mVector3::Zero(), 0.75f},
        {"torque at rest", true, false, 45.0f, dt, 0.0f, mVector3(0, 0, 0.1f), 0.0f},
        {"torque at speed 0", true, false, 0.0f, dt, 3.0f, mVector3(0, 0, 0.1f), 3.0f},
        {"torque at dt 0", true, false, 45.0f, 0.0f, 3.0f, mVector3(0, 0, 0.1f), 3.0f},
    };
    for (const Case& k : cases) {
        TestSimulatedController* c = Add(mVector3(0, 0, 0));
        eSimpleMotorConfig* config = New<eSimpleMotorConfig>();
        config->m_bEnabled = k.enabled;
        config->m_bVelocityMode = k.velocityMode;
        config->m_fSpeed = k.speed;
        eSimpleMotor* motor = New<eSimpleMotor>(c);
        motor->Init(config, c);
        Body(c).vAngularVelocity = mVector3(0, 0, k.spin);
        EXPECT_TRUE(motor->Apply(k.step)) << k.name;
        EXPECT_NEAR(Body(c).vAngularVelocity.z, k.spinAfter, 1e-5f) << k.name;
        EXPECT_TRUE(c->GetState(0).vTorque.ApproxEqual(k.torque, 1e-6f)) << k.name;
        delete motor;
        delete config;
    }
    // Velocity mode wakes a sleeping body.
    TestSimulatedController* c = Add(mVector3(5, 0, 0));
    c->SetAsleep(true);
    eSimpleMotorConfig* config = New<eSimpleMotorConfig>();
    config->m_bVelocityMode = true;
    eSimpleMotor* motor = New<eSimpleMotor>(c);
    motor->Init(config, c);
    motor->Apply(dt);
    EXPECT_FALSE(Body(c).HasFlags(RBSF_SLEEPING));
    // A sub-object past the states leaves the motor inert, with a warning.
    cLogCapture log;
    config->m_nSubObject = 7;
    motor->Init(config, c);
    EXPECT_TRUE(log.Contains("Motor sub-object 7 is past the 1 states of its controller"));
    Body(c).vAngularVelocity = mVector3::Zero();
    motor->Apply(dt);
    EXPECT_EQ(Body(c).vAngularVelocity, mVector3::Zero());
    delete motor;
    delete config;
}

// A constraint anchors at the body's position plus the rotated local point, and follows the body
// when the controller re-anchors; it never moves the body.
TEST_F(SimulatedParts, ConstraintsAnchorAndRebase) {
    TestSimulatedController* c = Add(mVector3(1, 2, 3));
    Body(c).transform.SetAxisAngle(mVector3::UnitZ(), 90.0f);
    eBodyWorldConstraintConfig* config = New<eBodyWorldConstraintConfig>();
    config->m_vLocalPoint = mVector3(1, 0, 0);
    eBodyWorldConstraint* constraint = New<eBodyWorldConstraint>(c);
    constraint->Init(config, c);
    EXPECT_TRUE(constraint->GetAnchor().ApproxEqual(mVector3(1, 3, 3), 1e-5f));
    EXPECT_EQ(constraint->GetInverseMass(), 1.0f);
    Body(c).transform.m_pos = mVector3(4, 4, 4);
    const mMatrix4 before = Body(c).transform;
    EXPECT_FALSE(constraint->Apply(1.0f / 60.0f));
    EXPECT_EQ(Body(c).transform, before);
    constraint->Rebase();
    EXPECT_TRUE(constraint->GetAnchor().ApproxEqual(mVector3(4, 5, 4), 1e-5f));
    delete constraint;
    delete config;
}

}  // namespace

namespace {

class FluidTestGeom : public PhysicsTestGeom {
public:
    using eGeom::SetRadius;
};

// A box body in a room whose fluid volume is water below z = 0.
class SimulatedFluid : public ::testing::Test {
protected:
    void SetUp() override {
        eRoom* room = rooms.AddBox(mBox(mVector3(-50, -50, -50), mVector3(50, 50, 50)));
        water = static_cast<eFluidVolume*>(cNewObject<eFluidVolume>(&pool, room));
        water->SetTree(rooms.MakeBoxTree(mBox(mVector3(-40, -40, -40), mVector3(40, 40, 0)), water));
        room->AddFluidVolume(water);
        rooms.Finish();
        rooms.AddToWorld(world);
        geom.SetRadius(0.5f);
        geom.SetLocalToWorld(mMatrix4::Identity());
        geom.SetWorld(&world);
        geom.SetGeomFlags(eGeom::GF_VISIBLE, 0);
        shape.SetHalfExtents(mVector3(0.5f, 0.5f, 0.5f));
        body.pGeom = &geom;
        body.SetShape(&shape);
        body.SetFlags(RBSF_INWORLD | RBSF_SIMULATED, RBSF_SLEEPING);
        controller =
            static_cast<TestSimulatedController*>(cNewObject<TestSimulatedController>(&pool, nullptr));
        body.pController = controller;
        controller->AddState(&body, &config);
    }
    void TearDown() override { delete controller; }
    // One substep as the world runs it.
    void Step(float h) {
        controller->ApplyForces(h, 9.8f);
        controller->IntegrateVelocity(h);
        controller->ClearForces();
        controller->IntegratePosition(h);
    }
    float SubmergedShare() const {
        eSubmergedSurface surface;
        float volume = 0.0f;
        mVector3 centre;
        shape.GetSubmergedVolume(surface, mPlane(mVector3::UnitZ(), 0.0f), body.transform, volume, centre);
        return volume / shape.GetVolume();
    }

    PhysicsTestWorld physics;
    cStaticMemPool pool{"SimulatedFluid", 0x40000, 0};
    eWorld world;
    FluidTestGeom geom;
    cRoomBuilder rooms{pool};
    eBoxShape shape;
    eRigidBodyState body;
    TestSimulatedConfig config;
    TestSimulatedController* controller = nullptr;
    eFluidVolume* water = nullptr;
};

// A box of buoyancy 2 comes to rest half under water, in fluid damping; at rest the forces stay
// finite.
TEST_F(SimulatedFluid, ABoxOfBuoyancyTwoFloatsHalfSubmerged) {
    config.m_fBuoyancy = 2.0f;
    body.transform.m_pos = mVector3(0, 0, -2);
    Step(1.0f / 60.0f);
    EXPECT_TRUE(body.HasFlags(RBSF_INFLUID));
    EXPECT_GT(body.vLinearVelocity.z, 0.0f) << "it rises";
    for (int i = 0; i < 1200; ++i) Step(1.0f / 60.0f);
    EXPECT_NEAR(SubmergedShare(), 0.5f, 0.005f);
    EXPECT_NEAR(body.vLinearVelocity.Length(), 0.0f, 0.01f);
    body.vLinearVelocity = mVector3::Zero();
    body.vAngularVelocity = mVector3::Zero();
    controller->ApplyForces(1.0f / 60.0f, 9.8f);
    const eSimulatedState& state = controller->GetState(0);
    EXPECT_TRUE(std::isfinite(state.vForce.z) && std::isfinite(state.vTorque.x));
    // Above the water nothing buoys it.
    controller->ClearForces();
    body.transform.m_pos = mVector3(0, 0, 5);
    controller->ApplyForces(1.0f / 60.0f, 9.8f);
    EXPECT_FALSE(body.HasFlags(RBSF_INFLUID));
    EXPECT_FLOAT_EQ(controller->GetState(0).vForce.z, -9.8f);
}

// A sphere of radius 0.5 and buoyancy 1.3 released under water rises and floats with 1/1.3 of its
// volume submerged: its centre stands where the spherical cap below the surface, of height h with
// pi h^2 (3r - h) / 3 = (4/3) pi r^3 / 1.3, puts it, within 1 % of the radius.
TEST_F(SimulatedFluid, ASphereOfBuoyancyOnePointThreeFloatsAtItsCap) {
    const float r = 0.5f;
    eSphereShape sphere;
    sphere.SetRadius(r);
    // SetRadius leaves the step limit at 0, which would hold the body still.
    sphere.ComputeStepLimit();
    body.SetShape(&sphere);
    config.m_fBuoyancy = 1.3f;
    body.transform.m_pos = mVector3(0, 0, -1.5f);
    Step(1.0f / 60.0f);
    EXPECT_GT(body.vLinearVelocity.z, 0.0f) << "it rises";
    for (int i = 0; i < 1800; ++i) Step(1.0f / 60.0f);
    EXPECT_NEAR(body.vLinearVelocity.Length(), 0.0f, 0.01f);
    const double pi = 3.14159265358979, wanted = 4.0 / 3.0 * pi * r * r * r / 1.3;
    double lo = 0.0, hi = 2.0 * r;
    for (int i = 0; i < 60; ++i) {
        const double h = 0.5 * (lo + hi);
        (pi * h * h * (3.0 * r - h) / 3.0 < wanted ? lo : hi) = h;
    }
    EXPECT_NEAR(body.GetPosition().z, r - 0.5 * (lo + hi), 0.01f * r);
    body.SetShape(&shape);
}

// Rising straight up under a level surface gains no horizontal speed.
TEST_F(SimulatedFluid, ALevelSurfaceAddsNoSidewaysPush) {
    body.transform.m_pos = mVector3(0, 0, -3);
    for (int i = 0; i < 60; ++i) Step(1.0f / 60.0f);
    EXPECT_GT(body.GetPosition().z, -3.0f);
    EXPECT_NEAR(body.vLinearVelocity.x, 0.0f, 1e-6f);
    EXPECT_NEAR(body.vLinearVelocity.y, 0.0f, 1e-6f);
}

// The water of the room, its top plane through the origin leaning by the angle about y, so that
// the surface falls towards +x.
eBspTree* LeaningWater(cMemPool& pool, cBase* owner, float degrees) {
    const float a = degrees * 3.14159265f / 180.0f;
    const mPlane planes[6] = {
        mPlane(mVector3(1, 0, 0), -40.0f), mPlane(mVector3(-1, 0, 0), -40.0f),
        mPlane(mVector3(0, 1, 0), -40.0f), mPlane(mVector3(0, -1, 0), -40.0f),
        mPlane(mVector3(0, 0, 1), -40.0f), mPlane(mVector3(-std::sin(a), 0, -std::cos(a)), 0.0f),
    };
    return cRoomBuilder::BuildConvexTree(pool, planes, owner);
}

// A sphere rising through the surface from just below it: under a level surface it gains no
// horizontal speed; under one leaning by 10 degrees it is pushed towards the downhill side.
TEST_F(SimulatedFluid, ALeaningSurfacePushesARisingBodyDownhill) {
    eSphereShape sphere;
    sphere.SetRadius(0.5f);
    sphere.ComputeStepLimit();
    body.SetShape(&sphere);
    for (float degrees : {0.0f, 10.0f}) {
        water->SetTree(LeaningWater(pool, water, degrees));
        body.transform = mMatrix4::Identity();
        body.transform.m_pos = mVector3(0, 0, -0.8f);
        body.vLinearVelocity = body.vAngularVelocity = mVector3::Zero();
        float fastest = 0.0f;
        for (int i = 0; i < 120; ++i) {
            Step(1.0f / 60.0f);
            fastest = std::max(fastest, body.vLinearVelocity.x);
        }
        EXPECT_GT(body.GetPosition().z, -0.5f) << degrees << ": it rises into the surface";
        EXPECT_NEAR(body.vLinearVelocity.y, 0.0f, 1e-6f) << degrees;
        if (degrees == 0.0f) {
            EXPECT_NEAR(fastest, 0.0f, 1e-6f);
            EXPECT_NEAR(body.GetPosition().x, 0.0f, 1e-6f);
        } else {
            EXPECT_GT(fastest, 1e-4f);
            EXPECT_GT(body.GetPosition().x, 1e-5f);
        }
    }
    body.SetShape(&shape);
}

}  // namespace
