// The biped controller moving characters through a world of static models: standing and falling,
// slopes, walls, free moves, surfaces, the committed transform, and the operations' messages.
#include "eengine/ephysics/ebipedcontroller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bipedtestkit.h"
#include "ccore/cthread.h"
#include "common/logcapture.h"
#include "eengine/ephysics/etrianglecontact.h"
#include "mmath/mbox.h"

namespace {

constexpr float DT = 1.0f / 30.0f;
constexpr float G = 9.8f;
// The centre height of a multisphere (radius 0.3, half length 0.6) standing at z = 0.
constexpr float STAND = 0.9f;

// The scene every test walks: a floor (z = 0 over x -30..30, y -30..20); ramps of 40, 50, 51 and 60
// degrees rising along +y from y = 20 in lanes centred on x = -25, -15, -5 and 5; a wall in x = 20
// (y -10..10) meeting a wall in y = 10 (x 10..20) at a corner; a ledge at z = 2 (x -30..-20,
// y -30..-20); a conveyor floor and a special floor at z = 1 (x 0..10 and 12..22, y -30..-20); a
// trigger wall in x = -8 (y -5..0).
class BipedController : public ::testing::Test {
protected:
    void SetUp() override {
        eMeshShapeBuilder b;
        BipedTestKit::Floor(b, -30, -30, 30, 20, 0, 0);
        const float slopes[] = {40.0f, 50.0f, 51.0f, 60.0f};
        for (int i = 0; i < 4; ++i)
            BipedTestKit::Ramp(b, -28.0f + 10.0f * float(i), -22.0f + 10.0f * float(i), 20, 6, slopes[i], 0);
        BipedTestKit::Quad(b, mVector3(20, -10, 0), mVector3(20, -10, 4), mVector3(20, 10, 4),
                           mVector3(20, 10, 0), 0);
        BipedTestKit::Quad(b, mVector3(10, 10, 0), mVector3(20, 10, 0), mVector3(20, 10, 4),
                           mVector3(10, 10, 4), 0);
        BipedTestKit::Floor(b, -30, -30, -20, -20, 2, 0);
        BipedTestKit::Floor(b, 0, -30, 10, -20, 1, 2);
        BipedTestKit::Floor(b, 12, -30, 22, -20, 1, 3);
        BipedTestKit::Quad(b, mVector3(-8, -5, 0), mVector3(-8, -5, 3), mVector3(-8, 0, 3),
                           mVector3(-8, 0, 0), 1);
        m_pScene = m_world.Static(b, 60.0f);
    }
    BipedTestKit::Character Stand(float x, float y, float floor = 0.0f) {
        return m_world.AddCharacter(mVector3(x, y, floor + STAND + 0.01f));
    }

    cLogCapture m_log;
    BipedTestKit m_world;
    eStaticModel* m_pScene = nullptr;
};

TEST_F(BipedController, StandingOnTheFloor) {
    auto c = Stand(0, 0);
    m_world.Step(3);
    eBipedController& biped = *c.pBiped;
    EXPECT_EQ(biped.m_pGround, m_pScene);
    EXPECT_EQ(biped.m_nGroundSub, -1);
    EXPECT_EQ(biped.m_fFallSpeed, 0.0f);
    EXPECT_TRUE(biped.IsOnGround());
    EXPECT_FALSE(biped.IsFalling());
    EXPECT_NEAR(c.pBody->GetPosition().z, STAND, 0.002f);
    EXPECT_FALSE(m_log.Contains("Warning"));
}

// Off the ledge the fall speed grows by dt g a frame until the character lands on the floor.
TEST_F(BipedController, WalkingOffALedgeFallsUntilItLands) {
    auto c = Stand(-21, -25, 2.0f);
    eBipedController& biped = *c.pBiped;
    m_world.Step(2);
    ASSERT_TRUE(biped.IsOnGround());
    biped.m_vVelocity = mVector3(3, 0, 0);
    int falling = 0;
    float last = 0.0f;
    for (int frame = 0; frame < 60 && !(falling && biped.IsOnGround()); ++frame) {
        m_world.Step();
        if (!biped.IsFalling()) continue;
        if (falling++ > 1) {
            EXPECT_NEAR(biped.m_fFallSpeed - last, DT * G, 1e-3f) << frame;
        }
        last = biped.m_fFallSpeed;
    }
    EXPECT_GT(falling, 5);
    EXPECT_TRUE(biped.IsOnGround());
    EXPECT_NEAR(c.pBody->GetPosition().z, STAND, 0.002f);
}

// Without gravity nothing falls; the probe finds the floor below a hovering character.
TEST_F(BipedController, GravityAndTheGroundProbe) {
    struct Case {
        bool noGravity;
        float hover;
        bool probed, onGround;
    } cases[] = {{true, 0.0015f, true, false}, {false, 0.0015f, false, true}};
    for (const Case& k : cases) {
        auto c = m_world.AddCharacter(mVector3(float(k.noGravity) * 3.0f, 5, STAND + k.hover));
        eBipedController& biped = *c.pBiped;
        biped.m_bNoGravity = k.noGravity;
        m_world.Step();
        EXPECT_EQ(biped.m_bGroundGapValid, k.probed) << k.noGravity;
        EXPECT_EQ(biped.m_pGround, m_pScene) << k.noGravity;
        EXPECT_EQ(biped.IsOnGround(), k.onGround) << k.noGravity;
        EXPECT_FALSE(biped.IsFalling()) << k.noGravity;
        // Re-measured from what the fall actually covered.
        EXPECT_NEAR(biped.m_fFallSpeed, k.noGravity ? 0.0f : k.hover / DT, 1e-3f) << k.noGravity;
        if (k.probed) {
            EXPECT_NEAR(biped.m_fGroundGap, k.hover, 1e-4f);
            EXPECT_EQ(c.pBody->GetPosition().z, STAND + k.hover);
        }
    }
}

TEST_F(BipedController, AZeroStepChangesNothing) {
    auto c = m_world.AddCharacter(mVector3(0, 0, 3));
    c.pBiped->m_vVelocity = mVector3(1, 0, 0);
    c.pBiped->m_fFallSpeed = 2.0f;
    const mMatrix4 before = c.pBody->transform;
    m_world.Step(1, 0);
    c.pBiped->PhysicsBipedUpdate(cTime(0), G);
    EXPECT_EQ(c.pBody->transform, before);
    EXPECT_EQ(c.pBiped->m_fFallSpeed, 2.0f);
}

// A reset in mid-fall leaves nothing of the fall: no speed and no walls touched on the way down.
TEST_F(BipedController, AResetStopsAFall) {
    auto c = m_world.AddCharacter(mVector3(-8.5f, -2, 2.5f));
    eBipedController& biped = *c.pBiped;
    biped.m_vVelocity = mVector3(2, 0, 0);
    m_world.Step(4);
    ASSERT_TRUE(biped.IsFalling());
    ASSERT_GT(biped.m_fFallSpeed, 0.0f);
    ASSERT_GT(biped.GetTouched().nCount, 0);
    biped.OnReset();
    EXPECT_EQ(biped.m_fFallSpeed, 0.0f);
    EXPECT_EQ(biped.GetTouched().nCount, 0);
    EXPECT_EQ(biped.m_pGround, nullptr);
}

// Walking at 2 units a second along +y for 4 s into each ramp, or along +x into the wall.
TEST_F(BipedController, SlopesWithinTheMaximumAreWalkedAndSteeperOnesBlock) {
    struct Case {
        float x, y;
        mVector3 velocity;
        bool climbs, steep;
    } cases[] = {
        {-25, 17, mVector3(0, 2, 0), true, false}, {-15, 17, mVector3(0, 2, 0), true, false},
        {-5, 17, mVector3(0, 2, 0), false, true},  {5, 17, mVector3(0, 2, 0), false, true},
        {17, 0, mVector3(2, 0, 0), false, false},
    };
    for (const Case& k : cases) {
        auto c = Stand(k.x, k.y);
        c.pBiped->m_vVelocity = k.velocity;
        bool steep = false;
        for (int frame = 0; frame < 120; ++frame) {
            m_world.Step();
            steep = steep || c.pBiped->m_bOnSteepSlope;
        }
        const mVector3& p = c.pBody->GetPosition();
        EXPECT_EQ(p.z > STAND + 1.0f, k.climbs) << k.x << " " << p.z;
        EXPECT_EQ(steep, k.steep) << k.x;
        if (k.velocity.x > 0) {
            EXPECT_LE(p.x, 20.0f - 0.3f + 1e-3f);
        }
        if (!k.climbs && k.velocity.y > 0) {
            EXPECT_LT(p.y, 20.5f) << k.x;
        }
    }
}

// Standing on the 50-degree ramp for 10 s slides nowhere.
TEST_F(BipedController, AWalkableSlopeHoldsAStandingCharacter) {
    const float a = 50.0f * 3.14159265f / 180.0f;
    const mVector3 normal(0, -std::sin(a), std::cos(a));
    mVector3 foot(-15, 23, 3 * std::tan(a));
    foot.AddScaled(normal, 0.31f);
    foot.z += 0.6f;
    auto c = m_world.AddCharacter(foot);
    m_world.Step(10);
    ASSERT_TRUE(c.pBiped->IsOnGround());
    const mVector3 settled = c.pBody->GetPosition();
    m_world.Step(300);
    EXPECT_LE(mVector3::Distance(settled, c.pBody->GetPosition()), 0.001f);
}

TEST_F(BipedController, ACornerStopsAWalkerOutsideBothWalls) {
    auto c = Stand(17, 7);
    c.pBiped->m_vVelocity = mVector3(2, 2, 0);
    for (int frame = 0; frame < 90; ++frame) {
        m_world.Step();
        ASSERT_LE(c.pBody->GetPosition().x, 19.7f + 1e-3f) << frame;
        ASSERT_LE(c.pBody->GetPosition().y, 9.7f + 1e-3f) << frame;
    }
    EXPECT_GT(c.pBody->GetPosition().x, 19.6f);
    EXPECT_GT(c.pBody->GetPosition().y, 9.6f);
}

TEST_F(BipedController, AFreeMoveGoesThroughWallsToTheTarget) {
    auto c = Stand(18, 0);
    m_world.Step(2);
    ASSERT_TRUE(c.pBiped->IsOnGround());
    c.pBiped->m_bFreeMove = true;
    c.pBiped->m_vVelocity = mVector3(90, 0, 0);
    c.pBiped->m_mOrientation.SetHeading(30.0f);
    const mVector3 start = c.pBody->GetPosition();
    ePhysics::Get()->Update(cTime(BipedTestKit::FRAME_TICKS));
    EXPECT_TRUE(c.pBody->GetPosition().ApproxEqual(mVector3(start.x + 3, start.y, start.z), 1e-4f));
    EXPECT_TRUE(c.pBody->transform.ApproxEqual(c.pBiped->m_mOrientation, 1e-6f));
    EXPECT_EQ(c.pBiped->m_pGround, nullptr);
}

// A trigger is walked through and touched; a conveyor pushes from the next frame; a special floor
// keeps the character from walking.
TEST_F(BipedController, SurfacesTriggerConveyAndHold) {
    auto trigger = Stand(-9, -2);
    trigger.pBiped->m_vVelocity = mVector3(2, 0, 0);
    bool touched = false;
    auto conveyor = Stand(5, -25, 1.0f);
    auto special = Stand(17, -25, 1.0f);
    m_world.Step(2);
    special.pBiped->m_vVelocity = mVector3(2, 0, 0);
    const mVector3 conveyed = conveyor.pBody->GetPosition();
    const mVector3 held = special.pBody->GetPosition();
    EXPECT_TRUE(conveyor.pBiped->m_vSurfaceVelocity.ApproxEqual(mVector3(-2, 0, 0), 1e-5f));
    for (int frame = 0; frame < 60; ++frame) {
        m_world.Step();
        const eBipedTouchList& list = trigger.pBiped->GetTouched();
        for (int i = 0; i < list.nCount; ++i)
            touched = touched || list.touches[i].pSurface == m_world.Surface(1);
    }
    EXPECT_TRUE(touched);
    EXPECT_GT(trigger.pBody->GetPosition().x, -7.0f);
    EXPECT_NEAR(conveyor.pBody->GetPosition().x - conveyed.x, -2.0f * 60 * DT, 1e-3f);
    EXPECT_TRUE(special.pBiped->m_bOnSpecialSurface);
    EXPECT_EQ(special.pBiped->m_pSpecialSurface, m_world.Surface(3));
    EXPECT_NEAR(special.pBody->GetPosition().x, held.x, 1e-4f);
}

// Gravity follows the normal of the ground while aligning, and only then.
TEST_F(BipedController, AlignedGravityFollowsTheGround) {
    const float a = 40.0f * 3.14159265f / 180.0f;
    const mVector3 normal(0, -std::sin(a), std::cos(a));
    mVector3 foot(-25, 23, 3 * std::tan(a));
    foot.AddScaled(normal, 0.31f);
    foot.z += 0.6f;
    auto c = m_world.AddCharacter(foot);
    c.pBiped->SetAlignToGround(true);
    m_world.Step(5);
    EXPECT_TRUE(c.pBiped->m_vGravityDir.ApproxEqual(-normal, 1e-4f));
    c.pBiped->SetAlignToGround(false);
    EXPECT_EQ(c.pBiped->m_vGravityDir, mVector3(0, 0, -1));
}

// The committed rotation is the wanted heading about z (-180 comes out as +180); a move too short to
// commit keeps position and velocity and takes the wanted orientation as it is.
TEST_F(BipedController, TheCommitTakesTheHeading) {
    auto c = Stand(0, 0);
    m_world.Step(2);
    eBipedController& biped = *c.pBiped;
    biped.m_vVelocity = mVector3(1, 0, 0);
    biped.m_mOrientation.m_rows[0].Set(-1, 0, 0);
    biped.m_mOrientation.m_rows[1].Set(-0.0f, -1, 0);
    biped.PhysicsBipedUpdate(cTime(BipedTestKit::FRAME_TICKS), G);
    const mMatrix4& t = c.pBody->transform;
    EXPECT_TRUE(t.m_rows[0].ApproxEqual(mVector3(-1, 0, 0), 1e-6f));
    EXPECT_TRUE(t.m_rows[1].ApproxEqual(mVector3(0, -1, 0), 1e-6f));
    EXPECT_EQ(t.m_rows[2], mVector3(0, 0, 1));
    // The wanted velocity plus the fall move per second (one frame of gravity on the floor).
    EXPECT_TRUE(c.pBody->vLinearVelocity.ApproxEqual(mVector3(1, 0, -DT * G), 1e-4f));
    biped.m_vVelocity = mVector3(0.01f, 0, 0);
    biped.m_mOrientation.SetHeadingPitchRoll(10, 20, 0);
    const mMatrix4 before = c.pBody->transform;
    const mVector3 velocity = c.pBody->vLinearVelocity;
    biped.PhysicsBipedUpdate(cTime(BipedTestKit::FRAME_TICKS), G);
    EXPECT_EQ(c.pBody->GetPosition(), before.m_pos);
    EXPECT_EQ(c.pBody->vLinearVelocity, velocity);
    EXPECT_TRUE(c.pBody->transform.ApproxEqual(biped.m_mOrientation, 1e-6f));
    // Aligned to the ground, a committed move keeps the wanted pitch as well as the heading.
    biped.SetAlignToGround(true);
    biped.m_vVelocity = mVector3(1, 0, 0);
    biped.PhysicsBipedUpdate(cTime(BipedTestKit::FRAME_TICKS), G);
    EXPECT_GT(c.pBody->GetPosition().x, before.m_pos.x + 0.03f);
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(c.pBody->transform.m_rows[r].ApproxEqual(biped.m_mOrientation.m_rows[r], 1e-5f)) << r;
}

// Configuration errors are logged with their texts; the operations answer zeros for a bad entry.
TEST_F(BipedController, OperationsReportAndGuardTheirCollider) {
    auto c = Stand(0, 0);
    eBipedController& biped = *c.pBiped;
    EXPECT_TRUE(c.pBody->HasFlags(RBSF_BIPED));
    EXPECT_EQ(c.pBody->pController, &biped);
    EXPECT_NEAR(biped.GetBaseOffset(), 0.9f, 1e-5f);
    float inverseMass = 0;
    mVector3 inertia(1, 1, 1);
    biped.GetInverseMass(0, inverseMass, inertia);
    EXPECT_EQ(inverseMass, 1.0f);
    EXPECT_EQ(inertia, mVector3::Zero());
    mBox box;
    mVector3 position;
    biped.GetWorldBounds(box, position);
    EXPECT_EQ(position, c.pBody->GetPosition());
    EXPECT_NEAR(box.m_max.z - box.m_min.z, 1.8f, 1e-4f);
    // The model's origin at the body with its rotation rows kept.
    c.pBody->transform.SetHeading(90.0f);
    mMatrix4 out;
    biped.GetModelTransform(out, c.pModel);
    EXPECT_TRUE(out.ApproxEqual(c.pBody->transform, 1e-6f));
    // Outside the entries, nothing is touched and the index is reported.
    biped.m_nCollider = 7;
    out = mMatrix4::Identity();
    biped.AddToPhysics(c.pModel);
    biped.RemoveFromPhysics(c.pModel);
    biped.GetModelTransform(out, c.pModel);
    EXPECT_EQ(out, mMatrix4::Identity());
    EXPECT_FALSE(biped.SetCollider(9, mVector3::Zero()));
    EXPECT_EQ(m_log.Count("Invalid index for biped collider"), 4);
    mVector3 linear(1, 1, 1), angular(1, 1, 1);
    biped.GetVelocity(0, linear, angular);
    biped.GetInverseMass(0, inverseMass, inertia);
    EXPECT_EQ(linear, mVector3::Zero());
    EXPECT_EQ(inverseMass, 0.0f);
    // A shape below the mesh root is refused.
    biped.m_nCollider = 2;
    biped.AddToPhysics(c.pModel);
    EXPECT_TRUE(m_log.Contains(
        "Warning: biped controller is trying to use a shape [Hand] not attached to the mesh root"));
    biped.GetModelTransform(out, c.pModel);
    EXPECT_TRUE(m_log.Contains(
        "Warning: rigid body controller is trying to use a shape [Hand] not attached to the mesh root"));
    EXPECT_FALSE(biped.SetCollider(0, mVector3::Zero()));
    // A switch hands the old body back and moves the new one by the offset.
    biped.m_nCollider = 0;
    eRigidBodyState* alt = c.pModel->FindColliderBody(cName("Alt"));
    const mVector3 altAt = alt->GetPosition();
    ASSERT_TRUE(biped.SetCollider(1, mVector3(0, 0, 0.5f)));
    EXPECT_EQ(biped.m_nCollider, 1);
    EXPECT_FALSE(c.pBody->HasFlags(RBSF_BIPED));
    EXPECT_TRUE(alt->HasFlags(RBSF_BIPED));
    EXPECT_TRUE(alt->GetPosition().ApproxEqual(mVector3(altAt.x, altAt.y, altAt.z + 0.5f), 1e-6f));
}

TEST_F(BipedController, ShapesThatAreNotMultispheresAreReported) {
    auto box = m_world.AddCharacter(mVector3(0, 0, 3), BipedTestKit::BOX);
    EXPECT_TRUE(m_log.Contains(
        "Warning: biped controller is trying to use a shape [Body] that is not a multisphere or sphere"));
    EXPECT_TRUE(box.pBody->HasFlags(RBSF_BIPED));
    auto capsule = m_world.AddCharacter(mVector3(5, 0, 3), BipedTestKit::CAPSULE);
    capsule.pBiped->m_vVelocity = mVector3(3, 0, 0);
    m_world.Step(2);
    EXPECT_EQ(
        m_log.Count("Object [<none>] is using a capsule [Body] as its movement shape. Please change this "
                    "shape to a multisphere."),
        2);
    EXPECT_GT(capsule.pBody->GetPosition().x, 5.1f);
    // A box is not moved at all.
    EXPECT_EQ(box.pBody->GetPosition(), mVector3(0, 0, 3));
}

// The ground is dropped by a reset and when its geom leaves the world; the slope is the template's
// at initialisation.
TEST_F(BipedController, GroundAndSettingsLifecycle) {
    auto c = Stand(0, 0);
    m_world.Step(2);
    eBipedController& biped = *c.pBiped;
    ASSERT_EQ(biped.m_pGround, m_pScene);
    biped.OnReset();
    EXPECT_EQ(biped.m_pGround, nullptr);
    m_world.Step();
    ASSERT_EQ(biped.m_pGround, m_pScene);
    ePhysics::Get()->OnGeomRemoved(m_pScene);
    EXPECT_EQ(biped.m_pGround, nullptr);
    EXPECT_EQ(biped.m_fMaxSlope, 50.0f);
    auto* biped_template = static_cast<eBipedControllerTemplate*>(biped.GetTemplate());
    biped_template->m_fMaxSlope = 10.0f;
    EXPECT_EQ(biped.m_fMaxSlope, 50.0f);
    // A config whose collider the mesh lacks is named.
    eBipedControllerTemplate* missing = m_world.BipedTemplate(nullptr, {"Foot"});
    biped.SetTemplate(missing);
    biped.Initialize(m_world.Kit().Pool(), false);
    EXPECT_TRUE(m_log.Contains("Cannot find collider name [Foot] on dynamic model using mesh [TestMesh]"));
    EXPECT_EQ(biped.GetMovementCollider(), nullptr);
    biped.SetTemplate(biped_template);
    biped.Initialize(m_world.Kit().Pool(), false);
    EXPECT_EQ(biped.m_fMaxSlope, 10.0f);
    delete missing;
}

mMatrix4 Placed(float heading, const mVector3& at) {
    mMatrix4 m = mMatrix4::Identity();
    m.SetHeading(heading);
    m.m_pos = at;
    return m;
}

// A keyframed deck that moves 1 along x and turns 90 degrees about z over 2 s carries the point the
// character stands on, and turns it.
TEST_F(BipedController, AKeyframedPlatformCarriesAndTurnsItsRider) {
    const mVector3 centre(-14, -14, 0.26f);
    auto deck = m_world.AddBox(centre, mVector3(2, 2, 0.25f), false);
    auto c = m_world.AddCharacter(mVector3(-13, -14, 0.51f + STAND + 0.01f));
    m_world.Step(3);
    ASSERT_EQ(c.pBiped->m_pGround, deck.pModel);
    ASSERT_TRUE(c.pBiped->IsOnGround());
    mVector3 local;
    local.InverseTransform(c.pBody->GetPosition(), Placed(0, centre));
    for (int frame = 1; frame <= 60; ++frame) {
        const float t = float(frame) / 60.0f;
        BipedTestKit::MoveModel(deck.pModel, Placed(90.0f * t, mVector3(centre.x + t, centre.y, centre.z)));
        m_world.Step();
        ASSERT_TRUE(c.pBiped->IsOnGround()) << frame;
    }
    mVector3 expected;
    expected.Transform(local, Placed(90.0f, mVector3(centre.x + 1, centre.y, centre.z)));
    EXPECT_TRUE(c.pBody->GetPosition().ApproxEqual(expected, 1e-3f))
        << c.pBody->GetPosition().x << " " << c.pBody->GetPosition().y << " " << c.pBody->GetPosition().z;
    EXPECT_TRUE(c.pBody->transform.m_rows[1].ApproxEqual(mVector3(-1, 0, 0), 1e-3f));
}

// Decks that the simulation or a biped moves carry nothing; another character is no ground.
TEST_F(BipedController, SimulatedAndBipedPlatformsCarryNothing) {
    auto simulated = m_world.AddBox(mVector3(-14, -14, 0.25f), mVector3(2, 2, 0.25f), true);
    auto rider = m_world.AddCharacter(mVector3(-14, -14, 0.5f + STAND + 0.01f));
    auto carrier = Stand(-4, -14);
    auto top = m_world.AddCharacter(mVector3(-4, -14, 2 * STAND + STAND + 0.01f));
    m_world.Step(5);
    ASSERT_EQ(rider.pBiped->m_pGround, simulated.pModel);
    ASSERT_EQ(top.pBiped->m_pGround, carrier.pModel);
    EXPECT_TRUE(rider.pBiped->IsOnGround());
    EXPECT_FALSE(top.pBiped->IsOnGround());
    const float riderX = rider.pBody->GetPosition().x;
    const float topX = top.pBody->GetPosition().x;
    for (int frame = 0; frame < 5; ++frame) {
        for (eRigidBodyState* body : {simulated.pBody, carrier.pBody}) {
            mVector3 p = body->GetPosition();
            p.x += 0.05f;
            body->SetPosition(p);
        }
        m_world.Step();
    }
    EXPECT_NEAR(rider.pBody->GetPosition().x, riderX, 1e-3f);
    EXPECT_NEAR(top.pBody->GetPosition().x, topX, 1e-3f);
}

// Walking into a resting simulated box wakes it and queues an external contact for the substeps,
// and the box then moves on ahead of the character.
TEST_F(BipedController, TouchingASimulatedBoxQueuesAContactAndPushesIt) {
    auto box = m_world.AddBox(mVector3(10, -15, 0.25f), mVector3(0.25f, 0.25f, 0.25f), true);
    auto c = Stand(9.2f, -15);
    m_world.Step(10);
    ASSERT_TRUE(box.pBody->HasFlags(RBSF_SLEEPING));
    c.pBiped->m_vVelocity = mVector3(2, 0, 0);
    int queued = 0;
    bool woken = false;
    for (int frame = 0; frame < 10; ++frame) {
        c.pBiped->PhysicsBipedUpdate(cTime(BipedTestKit::FRAME_TICKS), G);
        queued = std::max(queued, ePhysics::Get()->GetNumPendingContacts());
        woken = woken || !box.pBody->HasFlags(RBSF_SLEEPING);
        m_world.Step();
    }
    EXPECT_GT(queued, 0);
    EXPECT_TRUE(woken);
    const eBipedTouchList& touched = c.pBiped->GetTouched();
    bool listed = false;
    for (int i = 0; i < touched.nCount; ++i)
        listed = listed || touched.touches[i].pOwner == box.pModel->GetOwner() ||
                 touched.touches[i].pSurface == m_world.Surface(0);
    EXPECT_TRUE(listed);

    const float start = box.pBody->GetPosition().x;
    m_world.Step(20);
    const mVector3 at = box.pBody->GetPosition();
    EXPECT_GT(at.x - start, 0.5f);
    EXPECT_GT(box.pBody->vLinearVelocity.x, 1.0f);
    EXPECT_NEAR(at.y, -15.0f, 0.01f);
    // Pushed, not walked through: the sphere (0.3) and the box (0.25) stay apart.
    EXPECT_GT(at.x - c.pBody->GetPosition().x, 0.54f);
}

// A second scene beside the first: a half cylinder lying along x over 40..46 (axis at y = 0, z = 0,
// radius 3, facets of 10 degrees), a 40 degree ramp of surface 4 (left out of the ground normal)
// over x 50..56 rising from y = 0, and a conveyor floor centred on (70, 0, 0) turned 90 degrees
// about z.
class BipedSurfaces : public BipedController {
protected:
    static constexpr float RADIUS = 3.0f;
    static constexpr int FACETS = 18;
    static constexpr float RAMP = 40.0f * 3.14159265f / 180.0f;

    void SetUp() override {
        BipedController::SetUp();
        eMeshShapeBuilder b;
        for (int i = 0; i < FACETS; ++i)
            BipedTestKit::Quad(b, Rim(40, i), Rim(46, i), Rim(46, i + 1), Rim(40, i + 1), 0);
        BipedTestKit::Ramp(b, 50, 56, 0, 6, 40.0f, 4);
        m_world.Static(b, 60.0f);
        eMeshShapeBuilder belt;
        BipedTestKit::Floor(belt, -3, -3, 3, 3, 0, 2);
        mMatrix4 turned = mMatrix4::Identity();
        turned.m_rows[0] = mVector3(0, 1, 0);
        turned.m_rows[1] = mVector3(-1, 0, 0);
        turned.m_pos = mVector3(70, 0, 0);
        m_world.Static(belt, 10.0f, turned);
    }
    // The angle of facet edge i from the top, in radians (-90 to 90 degrees).
    static float Edge(int i) { return (-90.0f + 180.0f * float(i) / float(FACETS)) * 3.14159265f / 180.0f; }
    static mVector3 Rim(float x, int i) {
        return mVector3(x, RADIUS * std::sin(Edge(i)), RADIUS * std::cos(Edge(i)));
    }
    static mVector3 FacetNormal(int i) {
        const float a = 0.5f * (Edge(i) + Edge(i + 1));
        return mVector3(0, std::sin(a), std::cos(a));
    }
    // A character whose lower sphere rests on the plane through the point with the normal.
    BipedTestKit::Character StandOn(const mVector3& point, const mVector3& normal) {
        mVector3 centre = point;
        centre.AddScaled(normal, 0.31f);
        centre.z += 0.6f;
        return m_world.AddCharacter(centre);
    }
    BipedTestKit::Character StandOnFacet(int i, float x = 43.0f) {
        mVector3 middle;
        middle.Add(Rim(x, i), Rim(x, i + 1));
        middle.Scale(0.5f);
        return StandOn(middle, FacetNormal(i));
    }
};

// Aligned gravity on the half cylinder is minus the normal of the facet stood on, and after a walk
// over the top minus the normalised sum of the normals met where the walker stops; a surface left
// out of the ground normal leaves gravity straight down.
TEST_F(BipedSurfaces, AlignedGravityFollowsTheCylinderAndSkipsLeftOutSurfaces) {
    // Apart along the axis: characters collide with each other.
    const struct {
        int facet;
        float x;
    } standers[] = {{9, 41.6f}, {8, 42.6f}, {11, 43.6f}, {6, 44.6f}, {13, 45.5f}};
    for (const auto& stander : standers) {
        const int facet = stander.facet;
        SCOPED_TRACE(facet);
        auto c = StandOnFacet(facet, stander.x);
        c.pBiped->SetAlignToGround(true);
        m_world.Step(5);
        EXPECT_TRUE(c.pBiped->m_vGravityDir.ApproxEqual(-FacetNormal(facet), 1e-4f));
        EXPECT_TRUE(c.pBiped->IsOnGround());
    }

    auto walker = StandOnFacet(7, 40.6f);
    walker.pBiped->SetAlignToGround(true);
    m_world.Step(3);
    walker.pBiped->m_vVelocity = mVector3(0, 1.2f, 0);
    m_world.Step(45);
    walker.pBiped->m_vVelocity = mVector3::Zero();
    m_world.Step(5);
    EXPECT_GT(walker.pBody->GetPosition().y, 0.3f);  // over the top
    // Brute force: minus the normalised sum of the directions from the facets the lower sphere
    // touches to its centre.
    mVector3 lower = walker.pBody->GetPosition();
    lower.AddScaled(walker.pBody->transform.m_rows[2], -0.6f);
    mVector3 sum = mVector3::Zero();
    for (int i = 0; i < FACETS; ++i) {
        const mVector3 a = Rim(lower.x, i);
        mVector3 along;
        along.Sub(Rim(lower.x, i + 1), a);
        const float length = along.Normalize();
        mVector3 offset;
        offset.Sub(lower, a);
        mVector3 closest = a;
        closest.AddScaled(along, std::fmin(std::fmax(offset.Dot(along), 0.0f), length));
        mVector3 out;
        out.Sub(lower, closest);
        if (out.Length() <= 0.303f) sum.AddScaled(out, 1.0f / out.Length());
    }
    ASSERT_GT(sum.Normalize(), 0.0f);
    EXPECT_TRUE(walker.pBiped->m_vGravityDir.ApproxEqual(-sum, 1e-4f));

    const mVector3 normal(0, -std::sin(RAMP), std::cos(RAMP));
    auto leftOut = StandOn(mVector3(53, 3, 3 * std::tan(RAMP)), normal);
    leftOut.pBiped->SetAlignToGround(true);
    m_world.Step(5);
    EXPECT_EQ(leftOut.pBiped->m_vGravityDir, mVector3(0, 0, -1));
    EXPECT_TRUE(leftOut.pBiped->IsOnGround());
}

// A conveyor's heading is the world's, unless the surface is local: then it turns with the geom
// touched (here by 90 degrees about z).
TEST_F(BipedSurfaces, ALocalConveyorTurnsWithItsGeom) {
    struct Case {
        uint32_t flags;
        float x, y;
        mVector3 push;
    } cases[] = {
        {eSurface::SF_CONVEYOR, 71.5f, 1.5f, mVector3(-2, 0, 0)},
        {eSurface::SF_CONVEYOR | eSurface::SF_LOCALCONVEYOR, 70.0f, 0.0f, mVector3(0, -2, 0)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.flags);
        m_world.Surface(2)->SetFlags(test.flags);
        auto c = Stand(test.x, test.y);
        m_world.Step(2);
        const mVector3 start = c.pBody->GetPosition();
        EXPECT_TRUE(c.pBiped->m_vSurfaceVelocity.ApproxEqual(test.push, 1e-5f));
        m_world.Step(15);
        mVector3 moved;
        moved.Sub(c.pBody->GetPosition(), start);
        moved.z = 0.0f;
        mVector3 expected;
        expected.SetScaled(test.push, 15 * DT);
        EXPECT_TRUE(moved.ApproxEqual(expected, 1e-3f));
    }
}

// On the special ground the fall speed grows by dt g times the surface's gravity multiplier, and is
// held at dt times its minimum fall-speed factor; elsewhere the surface does nothing. The character
// starts in the air with the surface noted from the frame before, so the fall it makes is the
// speed the frame gives.
TEST_F(BipedSurfaces, TheSpecialGroundScalesAndHoldsTheFall) {
    struct Case {
        bool onSpecial;
        float multiplier, factor;
        float speed;  // the fall speed after the frame
    } cases[] = {
        {false, 0.5f, 30.0f, DT * G},      {true, 1.0f, 0.0f, DT * G},      {true, 0.5f, 0.0f, DT * G * 0.5f},
        {true, 2.0f, 1.0f, DT * G * 2.0f}, {true, 0.1f, 30.0f, DT * 30.0f},
    };
    eSurface* special = m_world.Surface(3);
    float x = -40.0f;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.multiplier);
        special->SetParams(test.multiplier, test.factor, 0.0f, 0.0f);
        auto c = Stand(x -= 3.0f, -40, 20.0f);
        c.pBiped->m_fFallSpeed = 0.0f;
        c.pBiped->m_bOnSpecialSurface = test.onSpecial;
        c.pBiped->m_pSpecialSurface = test.onSpecial ? special : nullptr;
        const float z = c.pBody->GetPosition().z;
        c.pBiped->PhysicsBipedUpdate(cTime(BipedTestKit::FRAME_TICKS), G);
        EXPECT_NEAR(c.pBiped->m_fFallSpeed, test.speed, 1e-4f);
        EXPECT_NEAR(z - c.pBody->GetPosition().z, DT * test.speed, 1e-5f);
        EXPECT_FALSE(c.pBiped->m_bOnSpecialSurface);
    }
}

// Twenty characters step on a thread with the program's 4 MB main-thread reserve: the bins of each
// move live on its stack.
TEST_F(BipedController, AFrameRunsOnAFourMegabyteStack) {
    for (int i = 0; i < 20; ++i) {
        auto c = Stand(-10.0f + float(i), 5);
        c.pBiped->m_vVelocity = mVector3(0, 1, 0);
    }
    class Stepper : public cThread {
    public:
        explicit Stepper(BipedTestKit& world) : cThread(0, 4 * 1024 * 1024, nullptr, 0), m_world(world) {}
        void Execute() override { m_world.Step(10); }
        BipedTestKit& m_world;
    } stepper(m_world);
    stepper.Run();
    stepper.WaitForFinish();
    EXPECT_EQ(ePhysics::Get()->GetFirstBiped() != nullptr, true);
}

TEST(BipedTouchList, KeepsEightDistinctOwnerSurfacePairs) {
    eBipedTouchList list;
    eTriangleContact contact{};
    ModelTestSurface a, b;
    ModelTestSurface owners[5];
    int filed = 0;
    for (cBase& owner : owners)
        for (eSurface* surface : {static_cast<eSurface*>(&a), static_cast<eSurface*>(&b)}) {
            contact.pOwner = &owner;
            contact.pSurface = surface;
            filed += list.Add(contact);
            EXPECT_FALSE(list.Add(contact));
        }
    EXPECT_EQ(filed, 8);
    EXPECT_EQ(list.nCount, 8);
    EXPECT_EQ(list.touches[7].pOwner, &owners[3]);
}

}  // namespace
