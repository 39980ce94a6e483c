// Walking characters: the biped physics binding and its hooks, the air timer and the orientation
// rules, the player's move request and finish with the touched surfaces' events, and the network
// state with its physics fields.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ccore/cbitstream.h"
#include "common/logcapture.h"
#include "eengine/emodels/bipedtestkit.h"
#include "eengine/emodels/dynamicmodeltestkit.h"
#include "gcgamecore/gcentity/controllertestkit.h"
#include "gcgamecore/gcentity/entitytestkit.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "gcgamecore/gcentity/gcnpcbipedcontrollertemplate.h"
#include "gcgamecore/gcentity/gcpcbipedcontrollertemplate.h"
#include "gcgamecore/gcgame/gcsurface.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/scripttestnodes.h"
#include "support/testasserts.h"

namespace {

// Drives biped entities in a physics test world and checks what their controller hands to the
// biped physics and takes from it. A spawned entity gets that physics once it is active and its
// biped is the primary controller. The tests then call Update, Move or PostPhysicsMove themselves,
// step the world where motion is needed, and read the result from the motion, the physics
// controller or the script runs that a probe records. The network tests write a state with one
// walker, or field by field, and read it into another.
constexpr int FRAME = BipedTestKit::FRAME_TICKS;

class BipedTest : public ControllerTest {
protected:
    // The walkers' physics takes the game's configuration, so it comes after it and goes after the
    // entities.
    void SetUp() override {
        ControllerTest::SetUp();
        m_pWalk = std::make_unique<BipedTestKit>();
    }
    // The network role and the probe's hook are static and would outlive the test, so they are
    // reset here, also when a test stopped at a failed assertion.
    void TearDown() override {
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        tDoProbe::s_pOnRun = nullptr;
        ControllerTest::TearDown();
        m_pWalk.reset();
    }

    // An entity template of one biped of the class on the walkers' character model, or on no model.
    template <class T>
    gcEntityTemplate* BipedTemplate(bool freeOrientation = false, bool withPhysics = true) {
        auto* entityTemplate = MakeObject<gcEntityTemplate>("Walker");
        auto* controllerTemplate = New<T>(entityTemplate);
        controllerTemplate->m_bFreeOrientation = freeOrientation;
        entityTemplate->m_ControllerTemplates.Add(controllerTemplate);
        // Leaving the handle unset is how the query test gets a biped without a character model.
        if (withPhysics)
            entityTemplate->m_hGeomTemplate = cHandleT<eGeomTemplate>(Walk().CharacterTemplate());
        return entityTemplate;
    }
    // An entity of the template in the walkers' world at the point, its bodies on its nodes.
    gcEntity* Spawn(gcEntityTemplate* entityTemplate, const mVector3& at = mVector3(0.0f, 0.0f, 1.0f)) {
        // The counter gives each entity its own GUID, since several walkers can live in one test.
        gcEntity* entity = NewTestEntity(&m_gamePool, entityTemplate, "Walker", cGUID(0xB1, ++m_nGuids));
        mMatrix4 placed = mMatrix4::Identity();
        placed[3] = at;
        // Placed before it joins the world, so the entity enters at its point rather than at the
        // origin.
        entity->GetModel().SetLocalToWorld(placed);
        {
            // The inner scope limits the capture to AddToWorld; messages after it are not
            // swallowed.
            cLogCapture quiet;
            entity->AddToWorld(&Walk().World());
        }
        entity->GetModel().SetGeomFlags(eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE, 0);
        BipedTestKit::Settle(&entity->GetModel());
        m_entities.push_back(entity);
        // Script runs caused by the spawn itself are dropped, so a test counts just those it
        // provokes.
        ClearRuns();
        return entity;
    }
    // An active entity of a PC biped on the character model.
    gcEntity* ActiveWalker(bool freeOrientation = false, const mVector3& at = mVector3(0.0f, 0.0f, 1.0f)) {
        gcEntity* entity = Spawn(BipedTemplate<gcPCBipedControllerTemplate>(freeOrientation), at);
        entity->Activate(true);
        return entity;
    }
    // The cast is unchecked: call it only while the primary controller is a biped. In the hook
    // test, where another controller can be primary, the biped is held through GetController
    // instead.
    static gcBipedController* Biped(gcEntity* entity) {
        return static_cast<gcBipedController*>(entity->GetPrimaryController());
    }
    // Null when no biped physics is bound to the model, which the tests use as the sign that the
    // hooks selected nothing.
    static eBipedController* Physics(gcEntity* entity) {
        return DynamicCast<eBipedController>(entity->GetModel().GetPhysicsController());
    }
    static void Place(gcEntity* entity, const mVector3& at) {
        mMatrix4 placed = mMatrix4::Identity();
        placed[3] = at;
        entity->GetModel().SetLocalToWorld(placed);
    }
    static mVector3 At(const gcEntity* entity) {
        mMatrix4 m;
        entity->GetLocalToWorld(m);
        return m[3];
    }

    std::unique_ptr<BipedTestKit> m_pWalk;
    BipedTestKit& Walk() { return *m_pWalk; }
    DynamicModelTestKit m_animations;
};

// -- Physics binding ----------------------------------------------------------------------------------

TEST_F(BipedTest, TheHooksSelectTheBipedPhysicsWhileActiveAndPrimary) {
    // The template starts with one controller, so the biped added next has index 1, and making 0
    // primary hands the entity to a controller that is not a biped.
    gcEntityTemplate* entityTemplate = MakeTemplate(1);
    entityTemplate->m_ControllerTemplates.Add(New<gcPCBipedControllerTemplate>(entityTemplate));
    entityTemplate->m_hGeomTemplate = cHandleT<eGeomTemplate>(Walk().CharacterTemplate());
    gcEntity* entity = Spawn(entityTemplate);
    gcEntityController* biped = entity->GetController(1);
    entity->SetPrimaryController(1, true);
    EXPECT_EQ(Physics(entity), nullptr) << "an inactive entity selects nothing";
    entity->Activate(true);
    EXPECT_NE(Physics(entity), nullptr);
    EXPECT_TRUE(biped->IsPhysicsDriven());
    entity->SetPrimaryController(0, true);
    EXPECT_EQ(Physics(entity), nullptr);
    EXPECT_FALSE(biped->IsPhysicsDriven());
    entity->SetPrimaryController(1, true);
    EXPECT_NE(Physics(entity), nullptr);
    // The biped is still primary here, so it is the deactivation alone that takes the physics
    // away.
    entity->Activate(false);
    EXPECT_EQ(Physics(entity), nullptr);
}

TEST_F(BipedTest, TheQueriesAndTheColliderNeedTheBipedPhysics) {
    gcEntity* bare = Spawn(BipedTemplate<gcNPCBipedControllerTemplate>(false, false));
    gcBipedController* controller = Biped(bare);
    // Setting a collider without physics is a caller's error and asserts, while the queries below
    // answer with neutral values: index 0 and false.
    EXPECT_ASSERTS(controller->SetCollider(1, mVector3::Zero()), "pBC != NULL");
    EXPECT_EQ(controller->GetColliderIndex(), 0);
    EXPECT_FALSE(controller->IsOnGround());
    EXPECT_FALSE(controller->IsAirborne());
    EXPECT_FALSE(controller->IsOrientationFree());

    gcEntity* walker = ActiveWalker();
    Biped(walker)->SetCollider(1, mVector3::Zero());
    EXPECT_EQ(Biped(walker)->GetColliderIndex(), 1);
    Biped(walker)->SetOrientationFree(true);
    // A tilted direction of unit length (0.6 and 0.8). Ending the free orientation must put it
    // back to straight down, which the last check compares exactly.
    Physics(walker)->m_vGravityDir = mVector3(0.0f, 0.6f, -0.8f);
    EXPECT_TRUE(Biped(walker)->IsOrientationFree());
    Biped(walker)->SetOrientationFree(false);
    EXPECT_EQ(Physics(walker)->m_vGravityDir, mVector3(0.0f, 0.0f, -1.0f));
}

// -- Update -------------------------------------------------------------------------------------------

TEST_F(BipedTest, PitchAndRollReturnToLevelUnlessTheOrientationIsFree) {
    // The last column is the factor left on the target pitch and roll: 1 keeps 20 and 10, 0 levels
    // both. The heading of 30 stays in each case.
    const struct {
        const char* name;
        bool templateFree;
        bool physicsFree;
        float kept;
    } cases[] = {
        {"fixed", false, false, 0.0f},
        {"template", true, false, 1.0f},
        {"physics flag", false, true, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gcEntity* entity = ActiveWalker(c.templateFree);
        if (c.physicsFree) Biped(entity)->SetOrientationFree(true);
        gcEntityMotion* motion = entity->GetMotion();
        // The angles are set again for the second frame, so the levelling must happen in each
        // Update and not just in the first.
        for (int frame = 0; frame < 2; ++frame) {
            motion->m_targetAngles = mVector3(30.0f, 20.0f, 10.0f);
            Biped(entity)->Update(cTime(FRAME));
            EXPECT_EQ(motion->m_targetAngles.x, 30.0f);
            EXPECT_EQ(motion->m_targetAngles.y, 20.0f * c.kept);
            EXPECT_EQ(motion->m_targetAngles.z, 10.0f * c.kept);
        }
        // Inactive, the walker gives up its physics before the next case spawns another at the
        // same point.
        entity->Activate(false);
    }
}

TEST_F(BipedTest, TheAirTimeCountsUpInTheAirAndResetsOnTheFirstUpdateOnTheGround) {
    eMeshShapeBuilder floor;
    BipedTestKit::Floor(floor, -20.0f, -20.0f, 20.0f, 20.0f, 0.0f, 0);
    Walk().Static(floor, 40.0f);
    gcEntity* entity = ActiveWalker(false, mVector3(0.0f, 0.0f, 2.0f));
    gcBipedController* biped = Biped(entity);
    int airborne = 0;
    bool landed = false;
    // The frame limit ends the test for a walker that does not land; the check of the landed flag
    // then fails.
    for (int frame = 0; frame < 90 && !landed; ++frame) {
        // Sampled before Update, because Update decides by the ground state of that moment. The
        // first frame in the air thus already counts: the air time reads FRAME before the world
        // has stepped once.
        const bool ground = biped->IsOnGround();
        biped->Update(cTime(FRAME));
        if (ground) {
            EXPECT_EQ(biped->GetAirTime().GetTicks(), 0);
            landed = true;
        } else {
            airborne += FRAME;
            EXPECT_EQ(biped->GetAirTime().GetTicks(), airborne);
        }
        Walk().Step();
    }
    EXPECT_TRUE(landed);
    // More than one frame in the air, so the timer was seen adding up and not just starting.
    EXPECT_GT(airborne, FRAME);
}

// In the air the airborne test holds, until a requested configuration switches gravity off.
TEST_F(BipedTest, TheAirborneTestIsFalseWhileTheConfigurationSwitchesGravityOff) {
    gcEntity* entity = ActiveWalker(false, mVector3(0.0f, 0.0f, 20.0f));
    gcBipedController* biped = Biped(entity);
    Walk().Step(3);
    EXPECT_TRUE(biped->IsAirborne());
    EXPECT_FALSE(biped->IsAirborneTouching());
    // No step runs between the two groups of checks: the same falling walker answers differently
    // just because of the requested configuration.
    biped->PlayAnimation(MakeConfig(MakeAnimation(60, true), 0x1), cTime(0), false);
    EXPECT_FALSE(biped->IsAirborne());
}

// -- The player's move --------------------------------------------------------------------------------

// The root walks 0.1 along +y and climbs 0.05 per frame: the speed scale takes the stride, the
// vertical root-motion scale the climb, and the physics is asked for the move over one frame.
TEST_F(BipedTest, ThePlayersMoveAsksThePhysicsForItsScaledRootMotion) {
    eAnimationBuilder climb(2, 11, cTime(FRAME));
    climb.SetLooping(true);
    // Node 0 is the root and carries the motion, reaching y 1.0 and z 0.5 at pose 10; node 1 keeps
    // a fixed offset.
    for (int f = 0; f < 11; ++f)
        for (int n = 0; n < 2; ++n) {
            eNodePose pose;
            pose.translation = n == 0 ? mVector3(0.0f, 0.1f * float(f), 0.05f * float(f)) : mVector3(0, 0, 1);
            climb.SetPose(f, n, pose);
        }
    eAnimation* animation = m_animations.BuildAnimation(climb, "Climb");
    gcEntity* entity = ActiveWalker();
    gcBipedController* biped = Biped(entity);
    gcEntityMotion* motion = entity->GetMotion();
    motion->m_turnSmoothing = mVector3::Zero();
    motion->m_fSpeedFactor = 3.0f;
    // Update comes before Move because it carries the motion's speed factor of 3 over to the speed
    // scale that Move applies. The assertion stops the test here if that failed, as the expected
    // velocity rests on it.
    biped->Update(cTime(FRAME));
    ASSERT_EQ(biped->GetSpeedScale(), 3.0f);
    biped->SetVerticalRootMotionScale(2.0f);
    entity->GetModel().PlayAnimation(cHandleT<eAnimation>(animation), cTime(0));
    biped->Move(cTime(FRAME));
    // Per frame the move is 3 x 0.1 = 0.3 along y and 2 x 0.05 = 0.1 upward; this factor turns
    // both into units per second, the form in which the physics takes them.
    const float perSecond = 1.0f / cTime(FRAME).GetSeconds();
    const mVector3 velocity = Physics(entity)->m_vVelocity;
    EXPECT_NEAR(velocity.x, 0.0f, 1e-3f);
    EXPECT_NEAR(velocity.y, 3.0f * 0.1f * perSecond, 0.05f);
    EXPECT_NEAR(velocity.z, 2.0f * 0.05f * perSecond, 0.05f);
    // Move also hands over the orientation, which must equal the matrix built from the desired
    // angles.
    mMatrix4 orientation = mMatrix4::Identity();
    const mVector3& angles = biped->GetDesiredAngles();
    orientation.SetHeadingPitchRoll(angles.x, angles.y, angles.z);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_NEAR(Physics(entity)->m_mOrientation[row][column], orientation[row][column], 1e-6f);
}

// Each contact of the step raises its surface's "OnTouched" with the entity, the touched object and
// the contact transform, on the controlling machine only; a surface of no script is passed over.
TEST_F(BipedTest, ContactsRaiseTheirSurfacesTouchedEventOnTheControllingMachine) {
    gcEntity* entity = ActiveWalker();
    gcEntity* rock = MakeEntity(MakeTemplate(1), "Rock");
    auto* surface = New<gcSurface>();
    m_objects.push_back(surface);
    auto* probe = New<tDoProbe>();
    probe->m_nTag = 't';
    surface->GetEvent(gcSurface::EVENT_TOUCHED).GetList().Append(probe);
    eSurface* plain = Walk().Surface(0);
    struct Heard {
        cBase* initiator;
        cBase* touched;
        mMatrix4 transform;
    };
    // Static, because the hook's lambda captures nothing and can reach only static data. It
    // therefore keeps its content between runs and has to be cleared by hand.
    static std::vector<Heard> s_heard;
    s_heard.clear();
    tDoProbe::s_pOnRun = [] {
        gcEventParams* params = gcScriptContext::GetEventParams();
        ASSERT_NE(params, nullptr);
        ASSERT_NE(params->pTransform, nullptr);
        // The transform is copied, so the entry stays valid after the event has ended.
        s_heard.push_back({params->pParticipants[0], params->pParticipants[1], *params->pTransform});
    };
    auto touch = [&] {
        // The contacts are filled in by hand instead of by a physics step, so their points and
        // normals are known exactly. The const_cast is needed because the getter gives a const
        // list.
        auto& touched = const_cast<eBipedTouchList&>(Physics(entity)->GetTouched());
        touched.nCount = 3;
        touched.touches[0] = {mVector3(1.0f, 2.0f, 0.0f), mVector3(0.0f, 0.0f, 1.0f), rock, surface};
        touched.touches[1] = {mVector3(0.0f, 0.0f, 0.0f), mVector3(0.0f, 1.0f, 0.0f), rock, plain};
        touched.touches[2] = {mVector3(0.0f, 3.0f, 1.0f), mVector3(-1.0f, 0.0f, 0.0f), nullptr, surface};
        ProbeRuns().clear();
        Biped(entity)->PostPhysicsMove(cTime(FRAME));
    };
    touch();
    // Two of three contacts are heard: the second has a surface without a script. The entry at
    // index 1 is therefore the third contact, which touched no object.
    ASSERT_EQ(s_heard.size(), 2u);
    EXPECT_EQ(s_heard[0].initiator, entity);
    EXPECT_EQ(s_heard[0].touched, rock);
    EXPECT_EQ(s_heard[0].transform[3], mVector3(1.0f, 2.0f, 0.0f));
    EXPECT_NEAR(s_heard[0].transform[1].z, 1.0f, 1e-5f) << "looking along the normal";
    EXPECT_EQ(s_heard[1].touched, nullptr);
    EXPECT_EQ(s_heard[1].transform[3], mVector3(0.0f, 3.0f, 1.0f));
    EXPECT_NEAR(s_heard[1].transform[1].x, -1.0f, 1e-5f);

    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_SERVER, 0, nwConnectionHandle());
    // With control assigned to 1 this machine is no longer the controlling one, so the same three
    // contacts raise nothing.
    entity->AssignControl(1);
    s_heard.clear();
    touch();
    EXPECT_TRUE(s_heard.empty());
    entity->AssignControl(0);
}

// -- Network state ------------------------------------------------------------------------------------

TEST_F(BipedTest, TheNetworkStateCarriesThePhysicsFieldsAndSnapsOnlyFarOff) {
    gcEntity* writer = ActiveWalker();
    gcEntity* reader = ActiveWalker();
    Biped(writer)->SetCollider(1, mVector3::Zero());
    Biped(writer)->SetOrientationFree(true);
    Physics(writer)->SetCollisionMask(0x00F0F00Fu);
    Physics(writer)->m_vGravityDir = mVector3(0.0f, 0.6f, -0.8f);
    // The two errors lie on either side of the snap limit. At 33 the reader jumps to the sent
    // position with no interpolation steps; at 31 it stays at 0 and gets three steps toward it.
    const struct {
        float error;
        bool snaps;
        bool peak;
    } cases[] = {{33.0f, true, true}, {31.0f, false, false}};
    // Reset once before both cases: 33 is logged as a new peak, and 31 then stays below it without
    // a message.
    gcBipedController::ResetPeakDistanceError();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        Place(writer, mVector3(c.error, 0.0f, 1.0f));
        // The first case moves the reader to 33, so it is put back each time; the distance between
        // the two is then exactly the error of the case.
        Place(reader, mVector3(0.0f, 0.0f, 1.0f));
        uint8_t buffer[64] = {};
        cBitStreamWriter out(buffer, sizeof(buffer));
        Biped(writer)->WriteNetState(out, false);
        out.GetNumBytes();
        cBitStreamReader in(buffer, sizeof(buffer));
        cLogCapture log;
        Biped(reader)->ReadNetState(in, false);
        // Equal offsets show that the reader took exactly the bits the writer put out. Otherwise
        // whatever follows in the stream would be read from the wrong place.
        EXPECT_EQ(in.GetOffset(), out.GetOffset());
        EXPECT_EQ(At(reader).x, c.snaps ? c.error : 0.0f);
        EXPECT_EQ(reader->GetMotion()->m_nInterpolationSteps, c.snaps ? 0 : 3);
        EXPECT_EQ(reader->GetMotion()->m_netTargetPosition.x, c.error);
        EXPECT_EQ(log.Contains("!!! New Peak fDistanceError Interpolation limit: "), c.peak);
        EXPECT_TRUE(Biped(reader)->IsOrientationFree());
        EXPECT_EQ(Biped(reader)->GetColliderIndex(), 1);
        EXPECT_EQ(Physics(reader)->GetCollisionMask(), 0x00F0F00Fu);
        const mVector3 down = Physics(reader)->m_vGravityDir;
        // The direction travels as quantized numbers and needs a tolerance, unlike the mask above,
        // which is sent whole.
        EXPECT_NEAR(down.y, 0.6f, 5e-3f);
        EXPECT_NEAR(down.z, -0.8f, 5e-3f);
    }
}

// The collider index comes from another machine: one that names no collider of the model is left.
TEST_F(BipedTest, AReceivedColliderTheModelLacksIsNotTaken) {
    gcEntity* reader = ActiveWalker();
    Place(reader, mVector3(0.0f, 0.0f, 1.0f));
    for (int collider : {7, -1, 3}) {
        SCOPED_TRACE(collider);
        uint8_t buffer[64] = {};
        cBitStreamWriter out(buffer, sizeof(buffer));
        // Written by hand, because a walker could not send such an index itself. Order and widths
        // must match what ReadNetState takes; a field changed there has to be changed here too, or
        // the offset check below fails.
        for (float v : {0.0f, 0.0f, 1.0f}) out.TransferQuantized(v, 14, 11);
        for (int i = 0; i < 3; ++i) out.TransferQuantized(0.0f, 9, 2, true);
        out.TransferQuantized(0.0f, 3, 8, true);
        out.TransferBool(true);
        out.TransferBool(false);
        // A signed field of 4 bits holds -8 to 7, so 7 is the largest index that can arrive, and
        // -1 covers the negative side.
        out.TransferS(collider, 4);
        out.TransferU(0x5u, 32);
        for (int i = 0; i < 2; ++i) out.TransferQuantized(0.0f, 9, 2, true);
        out.GetNumBytes();
        cBitStreamReader in(buffer, sizeof(buffer));
        cLogCapture quiet;
        Biped(reader)->ReadNetState(in, false);
        EXPECT_EQ(in.GetOffset(), out.GetOffset());
        EXPECT_EQ(Biped(reader)->GetColliderIndex(), 0);
        EXPECT_EQ(Physics(reader)->GetCollisionMask(), 0x5u) << "the other fields still apply";
    }
}

}  // namespace
