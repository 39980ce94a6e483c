// Ray and sphere casts through the two-room query world: the nearest hit, triggers, the ignored
// geoms, the plain and the swept sphere, degenerate casts and the result they leave.

#include <gtest/gtest.h>

#include "common/logcapture.h"
#include "eengine/emodels/eraycast.h"
#include "support/testasserts.h"
#include "worldquerykit.h"

namespace {

class RayCasts : public ::testing::Test {
protected:
    WorldQueryKit m_kit;
};

TEST_F(RayCasts, RaysSkipTriggersUnlessToldAndLookThroughIgnoredModels) {
    // Only the trigger sheet (z 4) lies on this ray.
    eRayCast ray(mVector3(-10.5f, 0.5f, 5), mVector3(-10.5f, 0.5f, 3), WorldQueryKit::ALL, false);
    EXPECT_FALSE(ray.RayCast(&m_kit.World(), nullptr));
    EXPECT_EQ(ray.m_result.pGeom, nullptr);
    ray.SetQueryFlag(0);
    ASSERT_TRUE(ray.RayCast(&m_kit.World(), nullptr));
    EXPECT_EQ(ray.m_result.hSurface.Get(), m_kit.Surface(2));
    EXPECT_NEAR(ray.m_result.fDistance, 1.0f, 1e-5f);

    // Ignoring the model ignores the child attached below it; ignoring static geometry does nothing.
    eRayCast down(mVector3(10, 5, 9), mVector3(10, 5, -0.5f), WorldQueryKit::ALL, false);
    ASSERT_TRUE(down.RayCast(&m_kit.World(), nullptr));
    EXPECT_EQ(down.m_result.pGeom, m_kit.m_pChild);
    down.AddIgnoredGeom(m_kit.m_pModel);
    down.AddIgnoredGeom(m_kit.m_pRoomFloor);
    ASSERT_TRUE(down.RayCast(&m_kit.World(), m_kit.RoomB()));
    EXPECT_EQ(down.m_result.pGeom, m_kit.m_pRoomFloor);
    EXPECT_NEAR(down.m_result.vPoint.z, 0.0f, 1e-5f);
    EXPECT_EQ(down.m_result.nSubIndex, 0);

    // Stop at the first hit: something is hit, not necessarily the nearest.
    eRayCast first(mVector3(-10.5f, 0.5f, 9), mVector3(-10.5f, 0.5f, -0.5f), WorldQueryKit::ALL, true);
    EXPECT_TRUE(first.RayCast(&m_kit.World(), nullptr));
    EXPECT_EQ(first.m_result.pGeom, m_kit.m_pSteps);
}

TEST_F(RayCasts, DegenerateAndMissingCastsLeaveTheResult) {
    eRayCast unset(WorldQueryKit::ALL, false);
    EXPECT_FALSE(unset.RayCast(&m_kit.World(), nullptr));
    EXPECT_EQ(unset.m_result.fDistance, mFLOAT_MAX);
    unset.SetSegment(mVector3(18, 8, 5), mVector3(18, 8, -0.5f));
    ASSERT_TRUE(unset.RayCast(&m_kit.World(), nullptr));
    const eRayCastResult hit = unset.m_result;
    // A second cast that misses keeps the first one's answer.
    unset.SetSegment(mVector3(18, 8, 5), mVector3(18, 8, 4));
    EXPECT_FALSE(unset.RayCast(&m_kit.World(), nullptr));
    EXPECT_EQ(unset.m_result.fDistance, hit.fDistance);
    EXPECT_EQ(unset.m_result.pGeom, hit.pGeom);

    eRayCast sphere(WorldQueryKit::ALL);
    sphere.Init(mVector3(18, 8, 5), mVector3(18, 8, 5), 0.5f, WorldQueryKit::ALL, false);
    EXPECT_FALSE(sphere.SphereCast(&m_kit.World(), nullptr));
    sphere.Init(mVector3(18, 8, 5), mVector3(18, 8, 0), 0.0f, WorldQueryKit::ALL, true);
    EXPECT_FALSE(sphere.SphereCast(&m_kit.World(), nullptr));
    EXPECT_EQ(sphere.m_result.pGeom, nullptr);
    EXPECT_EQ(sphere.m_result.vPoint.z, 0.0f);
    sphere.Init(mVector3(18, 8, 5), mVector3(18, 8, 0), 0.5f, WorldQueryKit::ALL, false);
    EXPECT_ASSERTS(EXPECT_FALSE(sphere.SphereCast(nullptr, nullptr)), "pWorld != NULL");

    cLogCapture log;
    for (int i = 0; i < 5; ++i) sphere.AddIgnoredGeom(m_kit.m_pModel);
    EXPECT_EQ(sphere.GetNumIgnoredGeoms(), 4);
    EXPECT_TRUE(log.Contains("SweptTest: Too many ignored geoms!"));
}

TEST_F(RayCasts, SphereCastsPlainAndSwept) {
    // Plain: the sphere's centre travels until it touches the floor.
    eRayCast plain(WorldQueryKit::ALL);
    plain.Init(mVector3(18, 8, 5), mVector3(18, 8, -2), 0.5f, WorldQueryKit::ALL, false);
    ASSERT_TRUE(plain.SphereCast(&m_kit.World(), nullptr));
    EXPECT_EQ(plain.m_result.pGeom, m_kit.m_pRoomFloor);
    EXPECT_NEAR(plain.m_result.fDistance, 4.5f, 1e-3f);
    EXPECT_NEAR(plain.m_result.vNormal.z, 1.0f, 1e-4f);

    // Swept at a shallow angle into the floor: it slides along it and ends beside it.
    eRayCast swept(WorldQueryKit::ALL);
    swept.Init(mVector3(14, 8, 0.6f), mVector3(18, 8, 0.2f), 0.5f, WorldQueryKit::ALL, true);
    ASSERT_TRUE(swept.SphereCast(&m_kit.World(), nullptr));
    EXPECT_NEAR(swept.m_result.vPoint.z, 0.5f, 2e-3f);
    EXPECT_GT(swept.m_result.vPoint.x, 17.5f);
    EXPECT_NEAR(swept.m_result.vPoint.y, 8.0f, 1e-3f);
    EXPECT_NEAR(swept.m_result.vNormal.z, 1.0f, 1e-3f);
    EXPECT_EQ(swept.m_result.pGeom, m_kit.m_pRoomFloor);
    EXPECT_EQ(swept.m_result.nTriangle, 0);

    // Swept through nothing: false, the end of the sweep, the rest kept.
    const eRayCastResult before = swept.m_result;
    swept.Init(mVector3(18, 8, 12), mVector3(18, 6, 12), 0.5f, WorldQueryKit::ALL, true);
    EXPECT_FALSE(swept.SphereCast(&m_kit.World(), nullptr));
    EXPECT_NEAR(swept.m_result.vPoint.y, 6.0f, 1e-5f);
    EXPECT_EQ(swept.m_result.pGeom, before.pGeom);
    EXPECT_EQ(swept.m_result.fDistance, before.fDistance);
}

}  // namespace
