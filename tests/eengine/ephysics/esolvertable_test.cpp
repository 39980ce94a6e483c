// The collision-constraint pool and the solver table: the row builders' targets and effective
// masses, the friction bound, warm starting, the sweeps and a full table.
#include "eengine/ephysics/esolvertable.h"

#include <gtest/gtest.h>

#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"
#include "eengine/ephysics/ecollisionconstraint.h"
#include "simulatedtestkit.h"

namespace {

const mVector3 UP(0.0f, 0.0f, 1.0f);

TEST(eCollisionConstraint, PoolHandsOutTheLastRecordFirstAndWarnsWhenEmpty) {
    cStaticMemPool pool("ConstraintTest", 0x4000, 0);
    ASSERT_TRUE(eCollisionConstraint::CreatePool(&pool, 3));
    EXPECT_EQ(eCollisionConstraint::GetNumFree(), 3);
    eCollisionFeatureKey key;
    key.Set(7, 9);
    eCollisionConstraint* got[3];
    for (eCollisionConstraint*& c : got) {
        c = eCollisionConstraint::Alloc(key);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->fImpulse, 0.0f);
        EXPECT_EQ(c->key, key);
        c->fImpulse = 5.0f;
    }
    EXPECT_GT(got[0], got[1]);
    EXPECT_GT(got[1], got[2]);
    cLogCapture log;
    EXPECT_EQ(eCollisionConstraint::Alloc(key), nullptr);
    EXPECT_EQ(log.Count("Out of collision constraints."), 1);
    eCollisionConstraint::Free(got[1]);
    eCollisionConstraint* again = eCollisionConstraint::Alloc(key);
    EXPECT_EQ(again, got[1]);
    EXPECT_EQ(again->fImpulse, 0.0f);
    eCollisionConstraint::DestroyPool();
    // Gone with the pool: records still held are ignored when they come back.
    eCollisionConstraint::Free(got[0]);
    EXPECT_EQ(eCollisionConstraint::GetNumFree(), 0);
    EXPECT_EQ(eCollisionConstraint::Alloc(key), nullptr);
}

TEST(eCollisionConstraint, TheWorldMakesThePoolFromTheConfiguration) {
    {
        PhysicsTestWorld world;
        EXPECT_EQ(eCollisionConstraint::GetNumFree(), 1000);
        EXPECT_EQ(ePhysics::Get()->GetSubsteps(), 2);
    }
    EXPECT_EQ(eCollisionConstraint::GetNumFree(), 0);
}

// Unit boxes with unit mass and the unit cube's inertia; the ground is pB = null.
class SolverTable : public ::testing::Test {
protected:
    eRigidBodyState* Box(const mVector3& position, eSimulatedControllerConfig* c = nullptr) {
        return &SimulatedTestKit::Body(kit.Add(position, c ? c : &config));
    }

    PhysicsTestWorld world;
    TestSimulatedConfig config;
    SimulatedTestKit kit{world};
    eSolverTable table{64};
};

TEST_F(SolverTable, ContactRowsBounceOnlyAboveTheThreshold) {
    EXPECT_NEAR(eSolverTable::GetRestitutionThreshold(), -0.653333f, 1e-5f);
    eRigidBodyState* box = Box(mVector3(0, 0, 0.5f));
    const mVector3 point(0.0f, 0.0f, 0.0f);
    struct Case {
        float speed, target;
    } cases[] = {{0.5f, 0.0f}, {0.65f, 0.0f}, {1.0f, 0.3f}, {2.0f, 0.6f}};
    for (const Case& c : cases) {
        box->vLinearVelocity = mVector3(0, 0, -c.speed);
        eSolverRow* row = table.AddContactRow(box, nullptr, 0.3f, UP, point, point, nullptr);
        ASSERT_NE(row, nullptr);
        EXPECT_FLOAT_EQ(row->fTarget, c.target) << c.speed;
        EXPECT_EQ(row->fFriction, 0.0f);
        EXPECT_EQ(row->pBounds, nullptr);
    }
}

TEST_F(SolverTable, EffectiveMassOfAnOffCentreContact) {
    eRigidBodyState* box = Box(mVector3(0, 0, 0.5f));
    // r = (0.5, 0, -0.5): r x n = (0, -0.5, 0), I (r x n) = (0, -3, 0), its share 1.5.
    eSolverRow* row =
        table.AddContactRow(box, nullptr, 0.0f, UP, mVector3(0.5f, 0, 0), mVector3(0.5f, 0, 0), nullptr);
    EXPECT_FLOAT_EQ(row->fEffectiveMass, 1.0f / 2.5f);
    EXPECT_TRUE(row->vAngularA.ApproxEqual(mVector3(0, -3, 0), 1e-5f));
    // Against a body that nothing moves the row has no effect at all.
    TestSimulatedConfig fixed(0.0f, 0.0f);
    eRigidBodyState* still = Box(mVector3(5, 0, 0.5f), &fixed);
    EXPECT_EQ(table.AddContactRow(still, nullptr, 0.0f, UP, mVector3(5, 0, 0), mVector3(5, 0, 0), nullptr)
                  ->fEffectiveMass,
              0.0f);
}

TEST_F(SolverTable, PenetrationTargetsAndSharing) {
    eRigidBodyState* box = Box(mVector3(0, 0, 0.5f));
    eRigidBodyState* other = Box(mVector3(0, 0, 1.5f));
    eRigidBodyState* keyframed = world.Add(mVector3(3, 0, 0), mVector3(0.5f, 0.5f, 0.5f), false);
    struct Case {
        eRigidBodyState* b;
        float depth, target, mass;
    } cases[] = {{nullptr, 0.001f, 0.0f, 1.0f},
                 {nullptr, 0.0005f, 0.0f, 1.0f},
                 {nullptr, 0.011f, 0.6f, 1.0f},
                 {keyframed, 0.011f, 0.6f, 1.0f},
                 {other, 0.011f, 0.6f, 0.5f}};
    for (const Case& c : cases) {
        box->vPseudoVelocity = mVector3::Zero();
        other->vPseudoVelocity = mVector3::Zero();
        table.Clear();
        eSolverRow* row =
            table.AddPenetrationRow(box, c.b, UP, mVector3(0, 0, 1), mVector3(0, 0, 1), c.depth);
        EXPECT_NEAR(row->fTarget, c.target, 1e-5f);
        EXPECT_FLOAT_EQ(row->fEffectiveMass, c.mass);
        // One solve: each body receives axis x its inverse mass x the impulse change.
        table.Solve(1);
        const float impulse = row->GetImpulse();
        EXPECT_NEAR(impulse, c.target * c.mass, 1e-5f);
        EXPECT_TRUE(box->vPseudoVelocity.ApproxEqual(mVector3(0, 0, impulse), 1e-6f));
        if (c.b == other) {
            EXPECT_TRUE(other->vPseudoVelocity.ApproxEqual(mVector3(0, 0, -impulse), 1e-6f));
        }
    }
    EXPECT_EQ(keyframed->vPseudoVelocity, mVector3::Zero());
    // Pairs order their bodies by serial, so a body that nothing moves can be A: the simulated B
    // still takes the whole correction.
    box->vPseudoVelocity = mVector3::Zero();
    table.Clear();
    eSolverRow* row =
        table.AddPenetrationRow(keyframed, box, -UP, mVector3(0, 0, 1), mVector3(0, 0, 1), 0.011f);
    EXPECT_FLOAT_EQ(row->fEffectiveMass, 1.0f);
    table.Solve(1);
    EXPECT_TRUE(box->vPseudoVelocity.ApproxEqual(mVector3(0, 0, 0.6f), 1e-5f));
    EXPECT_EQ(keyframed->vPseudoVelocity, mVector3::Zero());
}

// A box sliding on the ground under a normal impulse of 2: friction 0.5 holds every friction row
// within 1, against the sliding, whichever way it goes; the rows' axes stay the basis that the normal
// fixes, whatever the sliding.
TEST_F(SolverTable, FrictionStaysWithinTheNormalImpulsesBound) {
    eRigidBodyState* box = Box(mVector3(0, 0, 0.5f));
    const mVector3 point(0, 0, 0);
    float normal = 2.0f;
    float store[4] = {0, 0, 0, 0};
    mMatrix4 basis;
    basis.SetLookDirection(UP);
    const mVector3 t1 = basis[0];
    box->vLinearVelocity.SetScaled(t1, 10.0f);
    box->vAngularVelocity = mVector3(0, 0, 3);
    eSolverRow* contact = table.AddContactRow(box, nullptr, 0.0f, UP, point, point, &normal);
    table.AddFrictionRows(box, nullptr, 0.5f, UP, point, point, store, 0.1f, contact, 1);
    ASSERT_EQ(table.GetNumRows(), 4);
    eSolverRow& torsion = table.GetRow(1);
    EXPECT_EQ(torsion.nKind, eSolverRow::KIND_ANGULAR);
    EXPECT_FLOAT_EQ(torsion.fFriction, 0.05f);
    EXPECT_TRUE(table.GetRow(2).vAxis.ApproxEqual(t1, 1e-5f));
    EXPECT_TRUE(table.GetRow(3).vAxis.ApproxEqual(basis[2], 1e-5f));
    for (int i = 1; i < 4; ++i) EXPECT_EQ(table.GetRow(i).pBounds, contact);
    table.Solve(1);
    EXPECT_FLOAT_EQ(store[0], -1.0f);
    EXPECT_FLOAT_EQ(store[2], -0.1f);  // against the spin about +z
    EXPECT_NEAR(box->vLinearVelocity.Dot(t1), 9.0f, 1e-4f);
    box->vLinearVelocity.SetScaled(t1, -10.0f);
    box->vAngularVelocity = mVector3(0, 0, -3);
    table.Solve(3);
    EXPECT_FLOAT_EQ(store[0], 1.0f);
    EXPECT_FLOAT_EQ(store[2], 0.1f);
    // The bound follows the normal impulse as it is now.
    normal = 0.5f;
    table.Solve(1);
    EXPECT_FLOAT_EQ(store[0], 0.25f);
    for (float f : store) EXPECT_LE(mAbs(f), 0.5f * normal + 1e-6f);
}

TEST_F(SolverTable, ARestingBasisIsBuiltAroundTheNormal) {
    eRigidBodyState* box = Box(mVector3(0, 0, 0.5f));
    table.AddFrictionRows(box, nullptr, 0.5f, UP, mVector3::Zero(), mVector3::Zero(), nullptr, 1.0f, nullptr,
                          0);
    const mVector3& t1 = table.GetRow(1).vAxis;
    const mVector3& t2 = table.GetRow(2).vAxis;
    EXPECT_NEAR(t1.Dot(UP), 0.0f, 1e-6f);
    EXPECT_NEAR(t2.Dot(UP), 0.0f, 1e-6f);
    EXPECT_NEAR(t1.Dot(t2), 0.0f, 1e-6f);
    EXPECT_NEAR(t1.Length(), 1.0f, 1e-6f);
}

// Two stacked boxes falling onto the ground: the sweeps stop both, sequentially, and a second
// solve finds nothing to change; warm starting applies the stored impulses once, never the
// penetration row's.
TEST_F(SolverTable, SweepsRestAStackAndWarmStartReappliesTheImpulses) {
    eRigidBodyState* low = Box(mVector3(0, 0, 0.5f));
    eRigidBodyState* high = Box(mVector3(0, 0, 1.5f));
    low->vLinearVelocity = high->vLinearVelocity = mVector3(0, 0, -0.2f);
    float ground = 0.0f, between = 0.0f;
    table.AddContactRow(low, nullptr, 0.5f, UP, mVector3(0, 0, 0), mVector3(0, 0, 0), &ground);
    table.AddContactRow(high, low, 0.5f, UP, mVector3(0, 0, 1), mVector3(0, 0, 1), &between);
    table.AddPenetrationRow(high, low, UP, mVector3(0, 0, 1), mVector3(0, 0, 1), 0.0f);
    table.Solve(50);
    EXPECT_NEAR(low->vLinearVelocity.z, 0.0f, 1e-3f);
    EXPECT_NEAR(high->vLinearVelocity.z, 0.0f, 1e-3f);
    EXPECT_NEAR(ground, 0.4f, 1e-3f);
    EXPECT_NEAR(between, 0.2f, 1e-3f);
    const mVector3 before = high->vLinearVelocity;
    table.Solve(1);
    EXPECT_EQ(high->vLinearVelocity, before);

    low->vLinearVelocity = high->vLinearVelocity = mVector3::Zero();
    table.GetRow(2).fImpulse = 5.0f;
    table.WarmStart();
    EXPECT_NEAR(low->vLinearVelocity.z, ground - between, 1e-5f);
    EXPECT_NEAR(high->vLinearVelocity.z, between, 1e-5f);
    EXPECT_EQ(high->vPseudoVelocity, mVector3::Zero());
}

TEST_F(SolverTable, AFullTableDropsRowsWithTheWarning) {
    eRigidBodyState* box = Box(mVector3(0, 0, 0.5f));
    eSolverTable small(4);
    cLogCapture log;
    eSolverRow* contact =
        small.AddContactRow(box, nullptr, 0.0f, UP, mVector3::Zero(), mVector3::Zero(), nullptr);
    small.AddFrictionRows(box, nullptr, 0.5f, UP, mVector3::Zero(), mVector3::Zero(), nullptr, 1.0f, contact,
                          1);
    EXPECT_EQ(log.Count("Out of physics solver constraints"), 0);
    EXPECT_EQ(small.AddPenetrationRow(box, nullptr, UP, mVector3::Zero(), mVector3::Zero(), 0.1f), nullptr);
    small.AddFrictionRows(box, nullptr, 0.5f, UP, mVector3::Zero(), mVector3::Zero(), nullptr, 1.0f, contact,
                          1);
    EXPECT_EQ(small.AddRollingRow(box, nullptr, 0.1f, UP, mVector3::Zero(), mVector3::Zero(), nullptr, 1.0f,
                                  contact, 1),
              nullptr);
    EXPECT_EQ(log.Count("Out of physics solver constraints"), 5);
    EXPECT_EQ(small.GetNumRows(), 4);
    box->vLinearVelocity = mVector3(0, 0, -1);
    small.WarmStart();
    small.Solve(10);
    EXPECT_NEAR(box->vLinearVelocity.z, 0.0f, 1e-4f);
}

TEST(ePhysicsSolverRows, TheWorldCarvesTheConfiguredRowCapacity) {
    const uint32_t base = ePhysics::GetMemorySize(500, 1000);
    EXPECT_GT(ePhysics::GetMemorySize(500, 1000, 1000, 20000), base + 15904 * sizeof(eSolverRow));
    ePhysics::SetSolverRowCapacity(20000);
    {
        cLogCapture log;
        PhysicsTestWorld world;
        ASSERT_NE(ePhysics::Get(), nullptr);
        // Rows, constraints and the world fit the pool the capacities size.
        EXPECT_FALSE(log.Contains("Out of memory"));
        EXPECT_EQ(eCollisionConstraint::GetNumFree(), 1000);
    }
    ePhysics::SetSolverRowCapacity(eSolverTable::DEFAULT_CAPACITY);
}

}  // namespace
