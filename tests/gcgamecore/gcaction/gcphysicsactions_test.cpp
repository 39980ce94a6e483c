// The physics actions: the engine's settings and the map's gravity.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ccore/cnewobject.h"
#include "ccore/ctextwriter.h"
#include "eengine/ephysics/ephysics.h"
#include "gcgamecore/gcaction/gcdophysicsop.h"
#include "gcgamecore/gcgame/gamefixture.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"

namespace {

class PhysicsOpTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        m_pMap = Game().CreateMap(cGUID(0x9E1, 1), 0);
        ASSERT_NE(m_pMap, nullptr);
    }
    void TearDown() override {
        ePhysics::Destroy();
        gcMap::DeleteCurrent();
        GameTest::TearDown();
    }
    float Run(int32_t operation, float value) {
        gcDoPhysicsOp op;
        op.m_nOperation = operation;
        auto* number = static_cast<gcValNumber*>(cNewObject<gcValNumber>(&m_gamePool, &op));
        number->m_fValue = value;
        op.m_value.Set(number);
        return op.Execute();
    }

    gcMap* m_pMap = nullptr;
};

TEST_F(PhysicsOpTest, CountsTakeAtLeastOne) {
    struct Case {
        int32_t op;
        float value;
        int32_t substeps, iterations, extra;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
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
    m_pMap->SetGravity(mVector3::Zero());
    physics->SetGravity(1.0f);
    EXPECT_EQ(Run(gcDoPhysicsOp::OP_GRAVITY, -9.8f), 1.0f);
    EXPECT_EQ(m_pMap->GetGravity(), mVector3(0.0f, 0.0f, -9.8f));
    EXPECT_FLOAT_EQ(physics->GetGravity(), 9.8f);
    // A number that is none leaves no NaN in any body's gravity.
    EXPECT_EQ(Run(gcDoPhysicsOp::OP_GRAVITY, std::numeric_limits<float>::quiet_NaN()), 1.0f);
    EXPECT_EQ(m_pMap->GetGravity(), mVector3::Zero());
    EXPECT_EQ(physics->GetGravity(), 0.0f);
}

TEST_F(PhysicsOpTest, WithoutAPhysicsWorldOnlyTheMapChanges) {
    ASSERT_EQ(ePhysics::Get(), nullptr);
    for (int32_t op : {0, 1, 2}) EXPECT_EQ(Run(op, 3.0f), 1.0f);
    EXPECT_EQ(Run(gcDoPhysicsOp::OP_GRAVITY, -4.0f), 1.0f);
    EXPECT_EQ(m_pMap->GetGravity(), mVector3(0.0f, 0.0f, -4.0f));
    gcMap::DeleteCurrent();
    EXPECT_EQ(Run(gcDoPhysicsOp::OP_GRAVITY, -4.0f), 1.0f);
}

}  // namespace
