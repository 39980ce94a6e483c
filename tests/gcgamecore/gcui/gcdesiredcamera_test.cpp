// Desired cameras: the viewport selections, the current camera, and the camera of an entity by
// override target, player and tracking viewport, with the control owner.
#include <gtest/gtest.h>

#include "desiredtestkit.h"
#include "gcgamecore/gcentity/gcdesiredcamera.h"
#include "gcgamecore/gcgame/gccamerascope.h"

namespace {

constexpr const char* INVALID_CAMERA = "Action/Evaluation: Selects invalid camera";

using DesiredCameraTest = DesiredTest;

gcCamera* ViewportCamera(int index) { return gcViewport::Get(index)->GetCamera(); }

std::string CameraText(const gcDesiredCamera& desired) {
    char buffer[128];
    cTextWriter text(buffer, sizeof(buffer));
    desired.Describe(text);
    return buffer;
}

TEST_F(DesiredCameraTest, ANewOneTakesTheInitiatorsCamera) {
    gcEntity* hero = MakePlayerEntity(0);
    gcPlayer::Get(0)->SetViewport(0);
    auto* desired = Make<gcDesiredCamera>();
    EXPECT_EQ(desired->m_nCamera, 0);
    EXPECT_EQ(CameraText(*desired), "<Initiator>.Camera");
    tScript script;
    script.params.pParticipants[0] = hero;
    EXPECT_EQ(desired->Resolve(true), ViewportCamera(0));
    // No entity: the entity's own report, none of the camera's.
    script.params.pParticipants[0] = nullptr;
    cLogCapture log;
    EXPECT_EQ(desired->Resolve(true), nullptr);
    EXPECT_EQ(log.Count("Action/Evaluation selects invalid entity."), 1);
    EXPECT_EQ(log.Count("camera"), 0);
    delete desired;
}

TEST_F(DesiredCameraTest, SelectionsNameViewportCameras) {
    auto* desired = Make<gcDesiredCamera>();
    const struct {
        int32_t selection;
        int viewport;
    } cases[] = {{1, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 3}, {7, 4}, {8, -1}, {-1, -1}, {0x7FFFFFFF, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selection);
        desired->m_nCamera = c.selection;
        cLogCapture log;
        EXPECT_EQ(desired->Resolve(true), c.viewport < 0 ? nullptr : ViewportCamera(c.viewport));
        EXPECT_EQ(log.Count(INVALID_CAMERA), c.viewport < 0 ? 1 : 0);
        EXPECT_EQ(CameraText(*desired), "???.Camera");
    }
    delete desired;
}

TEST_F(DesiredCameraTest, TheCurrentCameraExistsOnlyInsideACameraScope) {
    auto* desired = Make<gcDesiredCamera>();
    desired->m_nCamera = gcDesiredCamera::CAMERA_CURRENT;
    cLogCapture log;
    EXPECT_EQ(desired->Resolve(false), nullptr);
    EXPECT_EQ(log.Count(INVALID_CAMERA), 0);
    EXPECT_EQ(desired->Resolve(true), nullptr);
    EXPECT_EQ(log.Count(INVALID_CAMERA), 1);
    {
        const gcCameraScope outer(ViewportCamera(3));
        EXPECT_EQ(desired->Resolve(true), ViewportCamera(3));
        {
            const gcCameraScope inner(ViewportCamera(1));
            EXPECT_EQ(desired->Resolve(true), ViewportCamera(1));
        }
        EXPECT_EQ(desired->Resolve(true), ViewportCamera(3));
    }
    EXPECT_EQ(desired->Resolve(false), nullptr);
    delete desired;
}

TEST_F(DesiredCameraTest, AnEntitysCameraByOverridePlayerThenTracking) {
    gcEntity* hero = MakePlayerEntity(0, "Hero");
    gcEntity* mount = MakeEntity("Mount");
    gcEntity* rider = MakeEntity("Rider");
    rider->Attach(mount, -1, false);
    gcPlayer::Get(0)->SetViewport(0);
    // The viewport scan comes before the player, active or not.
    ViewportCamera(2)->SetOverrideTarget(hero);
    EXPECT_EQ(gcDesiredCamera::GetEntityCamera(hero, true), ViewportCamera(2));
    ViewportCamera(2)->SetOverrideTarget(nullptr);
    EXPECT_EQ(gcDesiredCamera::GetEntityCamera(hero, true), ViewportCamera(0));
    // A parent's player counts for its attached entities.
    gcPlayer::Get(3)->SetEntity(mount);
    gcPlayer::Get(3)->SetViewport(4);
    EXPECT_EQ(gcDesiredCamera::GetEntityCamera(rider, true), ViewportCamera(4));
    // Without a player: the first active viewport whose top state tracks the entity.
    gcEntity* crate = MakeEntity("Crate");
    ViewportCamera(1)->OrbitEntity(cTime(0), crate);
    ViewportCamera(3)->OrbitEntity(cTime(0), crate);
    gcViewport::Get(3)->SetActive(true);
    EXPECT_EQ(gcDesiredCamera::GetEntityCamera(crate, false), ViewportCamera(3));
    gcViewport::Get(1)->SetActive(true);
    EXPECT_EQ(gcDesiredCamera::GetEntityCamera(crate, false), ViewportCamera(1));
    ViewportCamera(1)->LookFromEntityNode(cTime(0), crate, nullptr, false);  // a node view tracks no entity
    EXPECT_EQ(gcDesiredCamera::GetEntityCamera(crate, false), ViewportCamera(3));
    cLogCapture log;
    EXPECT_EQ(gcDesiredCamera::GetEntityCamera(MakeEntity("Rock"), false), nullptr);
    EXPECT_EQ(log.Count("is not assigned a camera."), 0);
    EXPECT_EQ(gcDesiredCamera::GetEntityCamera(MakeEntity("Rock"), true), nullptr);
    EXPECT_TRUE(log.Contains("Action/Evaluation: [Rock] is not assigned a camera."));
    EXPECT_EQ(gcDesiredCamera::GetEntityCamera(nullptr, true), nullptr);
    EXPECT_EQ(log.Count("is not assigned a camera."), 1);
}

TEST_F(DesiredCameraTest, OutsideANetworkGameEveryOwnerIsThisMachine) {
    gcEntity* hero = MakePlayerEntity(0, "Hero");
    gcPlayer::Get(0)->SetViewport(0);
    auto* desired = Make<gcDesiredCamera>();
    tScript script;
    script.params.pParticipants[0] = hero;
    hero->AssignControl(1);
    EXPECT_EQ(hero->GetControlOwner(), 1);
    // Without a network game this machine controls every entity, whatever its owner.
    cLogCapture log;
    EXPECT_EQ(desired->Resolve(true), ViewportCamera(0));
    EXPECT_EQ(log.Count("camera"), 0);
    hero->AssignControl(0);
    EXPECT_EQ(desired->Resolve(true), ViewportCamera(0));
    // Copies take the selection and the entity selection.
    desired->m_nCamera = 4;
    desired->m_Entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_PLAYER1;
    auto* copy = Make<gcDesiredCamera>();
    copy->CopyFrom(desired);
    EXPECT_EQ(copy->m_nCamera, 4);
    EXPECT_EQ(copy->m_Entity.m_Helper.m_nKind, gcDesiredEntityHelper::KIND_PLAYER1);
    delete copy;
    delete desired;
}

// Cinematics may ask before the game loop made the viewports: no camera, nothing read. Viewports
// an earlier test of this process made are forgotten for the test, and made again after it.
TEST(DesiredCameraWithoutViewports, GivesNoCamera) {
    const bool made = gcViewport::Get(0) != nullptr;
    gcViewport::ForgetAll();
    gcEntity entity;
    EXPECT_EQ(gcDesiredCamera::GetEntityCamera(&entity, true), nullptr);
    gcDesiredCamera desired;
    desired.m_nCamera = 3;
    EXPECT_EQ(desired.Resolve(false), nullptr);
    if (made) gcViewport::CreateAll();
}

}  // namespace
