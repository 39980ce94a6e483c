// The camera's sphere sweeps through a world of static collision: the orbit pulled in to a wall,
// the rise check onto a ledge, the chase jumping past a thin wall, and what a sweep ignores.
#include <gtest/gtest.h>

#include <memory>

#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "eengine/emodels/worldquerykit.h"
#include "eengine/eworld/geomtestkit.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "mmath/mmatrix4.h"

namespace {

// Two-sided, so a sweep from either side meets it.
void AddTwoSided(eMeshShapeBuilder& builder, const mVector3 (&corners)[4]) {
    int v[4];
    for (int i = 0; i < 4; ++i) v[i] = builder.AddVertex(corners[i]);
    builder.AddQuad(v[0], v[1], v[2], v[3], 0);
    builder.AddQuad(v[3], v[2], v[1], v[0], 0);
}

class CameraSweepTest : public ::testing::Test {
protected:
    static constexpr float GROUND = 1.0f;

    void SetUp() override {
        m_entity.SetGUID(cGUID(0xCA3E, 0x5));
        ASSERT_TRUE(cManager::Add(&m_entity));
        Reset();
    }
    void TearDown() override { m_pCamera->GetView().ForgetRoom(); }
    // A fresh camera in the world and the target back on the ground.
    void Reset() {
        if (m_pCamera) m_pCamera->GetView().ForgetRoom();
        Place(mVector3(10.0f, 0.0f, GROUND));
        m_pCamera = std::make_unique<gcCamera>();
        m_pCamera->GetView().SetWorld(&m_world.World(), nullptr);
    }

    void Place(const mVector3& position) {
        mMatrix4 m = mMatrix4::Identity();
        m.m_pos = position;
        m_geom.SetLocalToWorld(m);
    }
    // A wall in the plane x = at.x (across y from y0 to y1) or y = at.y, from z = -1 to 5.
    eStaticModel* WallAcrossX(const mVector3& at, float halfWidth) {
        eMeshShapeBuilder builder;
        const float w = halfWidth;
        AddTwoSided(builder,
                    {mVector3(0, -w, -1), mVector3(0, w, -1), mVector3(0, w, 5), mVector3(0, -w, 5)});
        return m_world.StaticModel(builder.Build(m_world.Kit().Pool()), at);
    }
    eStaticModel* WallAcrossY(const mVector3& at, float halfWidth) {
        eMeshShapeBuilder builder;
        const float w = halfWidth;
        AddTwoSided(builder,
                    {mVector3(-w, 0, -1), mVector3(w, 0, -1), mVector3(w, 0, 5), mVector3(-w, 0, 5)});
        return m_world.StaticModel(builder.Build(m_world.Kit().Pool()), at);
    }
    eStaticModel* Ledge(const mVector3& at) {
        eMeshShapeBuilder builder;
        WorldQueryKit::AddGrid(builder, -2, -2, 2, 2, 0.0f, 2, 0);
        return m_world.StaticModel(builder.Build(m_world.Kit().Pool()), at);
    }
    // A new entity in the kit's pool whose model is made from the model's template and takes its
    // place in the world, which the model leaves.
    gcEntity& Wear(eDynamicModel& model) {
        auto* entity = static_cast<gcEntity*>(cNewObject<gcEntity>(m_world.Kit().Pool(), nullptr));
        eDynamicModel& own = entity->GetModel();
        own.SetTemplate(model.GetTemplate()->GetHandle(), true);
        own.SetSkinIndex(0, 0, 0, cTime());
        own.SetLocalToWorld(model.GetLocalToWorld());
        model.SetGeomFlags(0, eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE);
        model.ClearWorld();
        own.SetWorld(&m_world.World());
        own.SetGeomFlags(eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE, 0);
        eGeom::UpdateAll();
        own.ResetBodies(true);
        own.Update(0.0f);
        return *entity;
    }
    static void Remove(eGeom* geom) {
        geom->SetGeomFlags(0, eGeom::GF_COLLIDABLE);
        eGeom::UpdateAll();
    }
    void Step(int ticks, int times = 1) {
        eGeom::UpdateAll();
        for (int i = 0; i < times; ++i) m_pCamera->Update(cTime(ticks));
    }
    gcCamera& Camera() { return *m_pCamera; }
    float ClipRadius() { return Camera().GetClipRadius(Camera().GetCurrentState().m_target.m_fMinRadius); }

    WorldQueryKit m_world;
    gcEntity m_entity;
    // The entity's own model is its geometry.
    eDynamicModel& m_geom = m_entity.GetModel();
    std::unique_ptr<gcCamera> m_pCamera;
};

TEST_F(CameraSweepTest, TheOrbitBehindAWallIsPulledInAndEasesBackOutOnceItIsGone) {
    // The orbit stands 5 behind the target along -y; the wall lies 2 behind it.
    eStaticModel* wall = WallAcrossY(mVector3(10.0f, -2.0f, 0.0f), 4.0f);
    Camera().OrbitEntity(cTime(0), &m_entity);
    gcCameraTarget& target = Camera().GetCurrentState().m_target;
    target.m_distance.m_gains.m_fMaxRate = 2.0f;
    Step(2);
    const mVector3 point(10.0f, 0.0f, GROUND);
    const mVector3& base = Camera().GetCurrentState().m_vBasePosition;
    EXPECT_NEAR(base.x, 10.0f, 1e-3f);
    EXPECT_GT(base.y, -2.0f);
    EXPECT_LE(base.y + 2.0f, ClipRadius() + 1e-3f);
    EXPECT_NEAR(target.m_distance.m_fValue, mVector3::Distance(point, base), 1e-4f);

    Remove(wall);
    gcCameraFilter expected = target.m_distance;
    expected.m_fTarget = target.m_fDesiredDistance;
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        expected.Update(cTime(2).GetSeconds());
        Step(2);
        EXPECT_NEAR(mVector3::Distance(point, Camera().GetCurrentState().m_vBasePosition), expected.m_fValue,
                    1e-3f);
    }
    EXPECT_LT(expected.m_fValue, target.m_fDesiredDistance);
}

TEST_F(CameraSweepTest, TheRiseCheckLeavesAJumpBehindAndLiftsHalfwayOntoALedge) {
    Camera().OrbitEntity(cTime(0), &m_entity);
    gcCameraTarget& target = Camera().GetCurrentState().m_target;
    target.m_bRiseCheck = true;
    Step(1);
    ASSERT_NEAR(target.m_height.m_fValue, GROUND, 1e-4f);

    // Straight up with nothing below but the floor it left: the height stays.
    Place(mVector3(10.0f, 0.0f, GROUND + 3.0f));
    Step(1, 10);
    EXPECT_NEAR(target.m_height.m_fTarget, GROUND, 1e-4f);
    EXPECT_NEAR(target.m_height.m_fValue, GROUND, 1e-4f);

    // Landing on a ledge at 2.5: the floor lies between the target and the camera's height.
    constexpr float LEDGE = 2.5f, STAND = 3.0f;
    Ledge(mVector3(10.0f, 0.0f, LEDGE));
    Place(mVector3(10.0f, 0.0f, STAND));
    Step(1);
    EXPECT_NEAR(target.m_height.m_fTarget, (STAND + LEDGE) * 0.5f, ClipRadius());
    EXPECT_GT(target.m_height.m_fTarget, (STAND + LEDGE) * 0.5f);
}

TEST_F(CameraSweepTest, AChaseFarBehindJumpsPastAThinWallToItsIdealPlace) {
    // Beyond 1.5 x the desired distance (5) the camera jumps to its ideal place; nearer, the wall
    // half a unit in front of it on its way there stops it.
    struct Case {
        float distance;
        bool jumps;
    };
    for (const Case& c : {Case{9.0f, true}, Case{8.0f, true}, Case{7.0f, false}}) {
        SCOPED_TRACE(c.distance);
        Reset();
        Camera().ChaseEntity(cTime(0), &m_entity);
        gcCameraState& state = Camera().GetCurrentState();
        gcCameraTarget& target = state.m_target;
        // Keep the heading at 0 so that the ideal place stays behind the target along -y.
        target.m_facing.m_gains.m_fMaxRate = 0.0f;
        target.m_distance.Snap(c.distance);
        state.m_vBasePosition = mVector3(16.0f, -c.distance, GROUND);
        eStaticModel* wall = WallAcrossX(mVector3(15.5f, -c.distance, 0.0f), 3.0f);
        Step(1);
        const mVector3& base = Camera().GetCurrentState().m_vBasePosition;
        if (c.jumps) {
            EXPECT_NEAR(base.x, 10.0f, 1e-3f);
        } else {
            EXPECT_GT(base.x, 15.5f);
            EXPECT_LE(base.x - 15.5f, ClipRadius() + 1e-3f);
        }
        EXPECT_NEAR(base.y, -c.distance, 1e-3f);
        EXPECT_NEAR(base.z, GROUND, 1e-3f);
        Remove(wall);
    }
}

TEST_F(CameraSweepTest, AZeroMaskNeverHitsAndTheEntityAndItsParentsAreLookedThrough) {
    WallAcrossY(mVector3(10.0f, -2.0f, 0.0f), 4.0f);
    const mVector3 from(10.0f, 0.0f, GROUND), towards(10.0f, -5.0f, GROUND);
    mVector3 to = towards;
    EXPECT_FALSE(Camera().Sweep(&m_entity, 0, from, to, 0.2f, 0, nullptr));
    EXPECT_EQ(to.y, towards.y);
    mVector3 normal = mVector3::Zero();
    ASSERT_TRUE(Camera().Sweep(&m_entity, ~0u, from, to, 0.2f, 0, &normal));
    EXPECT_NEAR(to.y, -1.8f, 1e-3f);
    EXPECT_NEAR(normal.y, 1.0f, 1e-3f);

    // The kit's model (spheres at z = 3) has a child above it; the entity wears the child and
    // its parent the model, as models of their own made from the kit's in their places. A sweep
    // through the model's spheres passes.
    gcEntity& parent = Wear(*m_world.m_pModel);
    gcEntity& child = Wear(*m_world.m_pChild);
    child.Attach(&parent, -1, false);
    const mVector3 left(7.0f, 5.0f, 3.0f), right(13.0f, 5.0f, 3.0f);
    to = right;
    EXPECT_FALSE(Camera().Sweep(&child, ~0u, left, to, 0.2f, 0, nullptr));
    EXPECT_FALSE(Camera().Sweep(&parent, ~0u, left, to, 0.2f, 0, nullptr));
    // Without the parent link the model stops it.
    child.Detach(false, true);
    EXPECT_TRUE(Camera().Sweep(&child, ~0u, left, to, 0.2f, 0, nullptr));
    EXPECT_LT(to.x, 9.0f);
    delete &child;
    delete &parent;
}

}  // namespace
