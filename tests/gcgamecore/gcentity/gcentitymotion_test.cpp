// Entity motion: the lerp, the move's finish, orientation smoothing, root motion, network
// interpolation, the navigation position, path following and the movement requests.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/logcapture.h"
#include "eengine/emodels/dynamicmodeltestkit.h"
#include "eengine/eworld/epath.h"
#include "eengine/eworld/navtestworld.h"
#include "gcgamecore/gcentity/controllertestkit.h"
#include "gcgamecore/gcentity/entitytestkit.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentityanimationconfig.h"
#include "gcgamecore/gcentity/gcentitycontroller.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "support/testasserts.h"

namespace {

// Drives single frames of entity motion by hand and compares the resulting matrices, flags and
// logged calls. The fixture places walkers directly through their model's matrix and supplies
// paths, a floor mesh and a looping walk. The tests then call the controller's steps one at a
// time, such as FinishMove, MoveByAnimation or UpdateOrientation, so each rule is seen without the
// rest of the update. A call that only computes a matrix or angles leaves the entity where it was
// until the test writes the result back. The network role and the controller's call list are
// static and have to be reset around the tests that use them.
constexpr float TOLERANCE = 1e-4f;

// The fixture owns the navigation world and the model kit, while m_meshes only remembers which
// meshes have to be switched off again.
class MotionTest : public ControllerTest {
protected:
    void TearDown() override {
        // The network role is static state. One test turns the process into a server, and without
        // this reset the tests after it would run under that role.
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        ControllerTest::TearDown();
    }
    // An entity of one test controller (primary), placed at the position with the heading.
    gcEntity* Walker(const mVector3& at = mVector3::Zero(), float heading = 0.0f,
                     gcStateMachine* low = nullptr, gcStateMachine* high = nullptr,
                     gcEntityTemplate* entityTemplate = nullptr) {
        // A template that is passed in wins, and the two state machines are then ignored. They
        // count only when the template is made here.
        gcEntity* entity = MakeEntity(entityTemplate ? entityTemplate : MakeTemplate(1, low, high), "Walker");
        Place(entity, at, heading);
        return entity;
    }
    // Writes the model's matrix directly instead of going through SnapTo or FinishMove, so a test
    // can set up a position without asking for a move.
    static void Place(gcEntity* entity, const mVector3& at, float heading) {
        mMatrix4 m = mMatrix4::Identity();
        m.SetHeadingPitchRoll(heading, 0.0f, 0.0f);
        m[3] = at;
        entity->GetModel().SetLocalToWorld(m);
    }
    static mVector3 At(const gcEntity* entity) {
        mMatrix4 m;
        entity->GetLocalToWorld(m);
        return m[3];
    }
    static float Heading(const gcEntity* entity) {
        mMatrix4 m;
        entity->GetLocalToWorld(m);
        return m.GetHeading();
    }
    // The cast is unchecked, so the entity must come from a template whose primary controller is a
    // tEntityController.
    static tEntityController* Mover(gcEntity* entity) {
        return static_cast<tEntityController*>(entity->GetPrimaryController());
    }
    // One frame of a controller that stands still: its matrix as it is, finished.
    static void Frame(gcEntity* entity, int ticks) {
        mMatrix4 m;
        entity->GetLocalToWorld(m);
        // Feeding the entity's own matrix back means that a change of position seen afterwards
        // came from FinishMove itself, for example from a lerp.
        Mover(entity)->FinishMove(cTime(ticks), m);
    }
    ePath* Path(std::initializer_list<mVector3> points, const char* name = "Route") {
        ePath* path = m_nav.Make<ePath>(name);
        for (const mVector3& p : points) path->AddPoint(p, 0.0f);
        // The lengths are computed once after the last point has been added. An empty list is
        // allowed and gives a path without points.
        path->RecomputeLengths();
        return path;
    }
    // A flat mesh over -8..8 x -4..4, active until the test ends.
    eNavMesh* Floor() {
        eNavMesh* mesh = m_nav.Mesh("Floor", NavTestFloor(false));
        // A fatal assertion cannot be used in a function that returns a value, so a failure is
        // recorded here and the callers assert on the returned pointer.
        EXPECT_NE(mesh, nullptr);
        if (mesh) {
            mesh->SetActive(true);
            // Remembered so that TearDownMeshes can switch the mesh off again.
            m_meshes.push_back(mesh);
        }
        return mesh;
    }
    // A model whose root walks 0.1 along +y per 20-tick frame, looping, on the entity.
    void GiveWalkingModel(gcEntityTemplate* entityTemplate) {
        eMeshBuilder builder;
        // Two nodes are enough: the root, which carries the motion, and one child.
        DynamicModelTestKit::AddChain(builder, 2);
        eDynamicModelTemplate* modelTemplate = m_models.MakeTemplate(m_models.BuildMesh(builder));
        entityTemplate->m_hGeomTemplate = cHandleT<eGeomTemplate>(modelTemplate);
        // Two nodes, eleven frames, 20 ticks a frame. The root goes from 0 to 1.0 over ten steps,
        // and looping lets root motion continue past the last frame.
        eAnimationBuilder walk(2, 11, cTime(20));
        walk.SetLooping(true);
        for (int f = 0; f < 11; ++f)
            for (int n = 0; n < 2; ++n) {
                eNodePose pose;
                // Only node 0 advances. Node 1 keeps a fixed offset of 1, so the walk is pure root
                // motion.
                pose.translation = mVector3(0.0f, n == 0 ? 0.1f * float(f) : 1.0f, 0.0f);
                walk.SetPose(f, n, pose);
            }
        m_pWalk = m_models.BuildAnimation(walk, "Walk");
    }
    // A walker at the origin playing the walk; step is its root motion over one frame.
    gcEntity* WalkingEntity(mVector3& step) {
        gcEntityTemplate* entityTemplate = MakeTemplate(1);
        // The model goes onto the template before Walker makes the entity from it, since the
        // animation is played on that entity's model straight away.
        GiveWalkingModel(entityTemplate);
        gcEntity* e = Walker(mVector3::Zero(), 0.0f, nullptr, nullptr, entityTemplate);
        e->GetModel().PlayAnimation(cHandleT<eAnimation>(m_pWalk), cTime(0));
        mQuat rotation;
        // The step is measured on the model rather than taken as 0.1, so the tests compare against
        // what the animation really yields for 20 ticks.
        e->GetModel().GetRootMotion(cTime(20), 0, step, rotation);
        return e;
    }
    void TearDownMeshes() {
        // Clearing the list afterwards makes a second call harmless.
        for (eNavMesh* mesh : m_meshes) mesh->SetActive(false);
        m_meshes.clear();
    }
    // The destructor's body runs before the members are destroyed, so the meshes are switched off
    // while m_nav still exists.
    ~MotionTest() override { TearDownMeshes(); }

    cNavTestWorld m_nav{"MotionNav"};
    DynamicModelTestKit m_models;
    std::vector<eNavMesh*> m_meshes;
    eAnimation* m_pWalk = nullptr;
};

// -- The motion rules, one case each --------------------------------------------------------------------

TEST_F(MotionTest, TheMotionRules) {
    // Each case is a sentence for the trace and a body that captures the fixture. A fatal
    // assertion inside a body leaves only that body, and the loop goes on to the next case.
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"a lerp of 100 ticks at 20 a frame closes 1/4, 1/3, 1/2 and all of the gap, then ends",
         [this] {
             gcEntity* e = Walker();
             mMatrix4 target = mMatrix4::Identity();
             target[3] = mVector3(100.0f, 0.0f, 0.0f);
             e->LerpToTransform(target, cTime(100), true);
             // The fractions are of the gap still open, not of the whole way: 25 of 100, 25 of 75,
             // 25 of 50, then the last 25. The frame's 20 ticks are taken off first, so the first
             // share is 20 / 80 and the walker moves evenly through 25, 50, 75 and 100.
             const float covered[] = {0.25f, 1.0f / 3.0f, 0.5f, 1.0f};
             for (float fraction : covered) {
                 const float before = At(e).x;
                 Frame(e, 20);
                 EXPECT_NEAR((At(e).x - before) / (100.0f - before), fraction, TOLERANCE);
                 EXPECT_TRUE(e->GetMotion()->IsLerping());
             }
             // The fourth frame arrives but leaves the lerp running; it takes this fifth one to
             // clear the flags.
             Frame(e, 20);
             EXPECT_FALSE(e->GetMotion()->HasFlags(gcEntityMotion::MF_LERP_BITS));
             EXPECT_EQ(At(e), mVector3(100.0f, 0.0f, 0.0f));
         }},
        {"a position-only transform lerp ends exactly on the position, the orientation untouched",
         [this] {
             gcEntity* e = Walker(mVector3(1.0f, 2.0f, 3.0f), 30.0f);
             mMatrix4 target = mMatrix4::Identity();
             // The target's heading of 90 and pitch of 10 are there to be ignored; the walker has
             // to keep its 30.
             target.SetHeadingPitchRoll(90.0f, 10.0f, 0.0f);
             target[3] = mVector3(5.3f, -7.1f, 0.7f);
             e->LerpToTransform(target, cTime(40), true);
             Frame(e, 20);
             Frame(e, 20);
             // The lerp lasts 40 ticks, so this third frame runs after its time is used up and
             // must not move the walker again.
             Frame(e, 20);
             // Compared exactly, because repeated interpolation towards values such as 5.3 could
             // end a rounding error away.
             EXPECT_EQ(At(e), target[3]);
             EXPECT_NEAR(Heading(e), 30.0f, TOLERANCE);
             EXPECT_FALSE(e->GetMotion()->IsLerping());
         }},
        {"a node lerp whose target entity is gone ends at once without moving",
         [this] {
             gcEntity* e = Walker(mVector3(1.0f, 1.0f, 0.0f));
             gcEntity* other = NewTestEntity(&m_gamePool, MakeTemplate(0), "Other", cGUID(0xD1E, 1));
             Place(other, mVector3(50.0f, 0.0f, 0.0f), 0.0f);
             e->LerpTo(other, -1, cTime(100), false);
             // The target is deleted before the first frame, so the lerp finds it gone when it
             // looks for the node. Moving towards (50, 0, 0) or to the origin would both show in
             // the position.
             delete other;
             Frame(e, 20);
             EXPECT_EQ(At(e), mVector3(1.0f, 1.0f, 0.0f));
             EXPECT_FALSE(e->GetMotion()->HasFlags(gcEntityMotion::MF_LERP_BITS));
         }},
        {"a zero step with no time left ends the lerp on its target rather than divide by zero",
         [this] {
             gcEntity* e = Walker();
             mMatrix4 target = mMatrix4::Identity();
             target[3] = mVector3(4.0f, 0.0f, 0.0f);
             {
                 cLogCapture log;
                 // The zero duration is asserted on but the request is still recorded, which lets
                 // the next frame run with no step and no time left.
                 e->LerpToTransform(target, cTime(0), false);
                 EXPECT_TRUE(log.Asserted("timeToLerp > 0"));
             }
             Frame(e, 0);
             EXPECT_EQ(At(e), target[3]);
             EXPECT_FALSE(e->GetMotion()->IsLerping());
         }},
        {"at rest the velocity is 0 and the navigation position stays current",
         [this] {
             gcEntity* e = Walker(mVector3(2.0f, 0.0f, 0.0f));
             gcEntityMotion* motion = e->GetMotion();
             // The velocity and the flag are set by hand to values that FinishMove has to change
             // or keep, so neither expectation holds by default.
             motion->m_velocity = mVector3(3.0f, 0.0f, 0.0f);
             motion->m_nFlags |= gcEntityMotion::MF_NAV_POSITION_CURRENT;
             mMatrix4 m;
             e->GetLocalToWorld(m);
             // A shift this small counts as standing still: the velocity becomes 0 and the
             // navigation position is not marked stale.
             m[3].x += 0.000009f;
             Mover(e)->FinishMove(cTime(20), m);
             EXPECT_EQ(motion->m_velocity, mVector3::Zero());
             EXPECT_TRUE(motion->HasFlags(gcEntityMotion::MF_NAV_POSITION_CURRENT));
             // A real move sets the velocity per second and makes the position stale.
             m[3].x += 1.0f;
             // One unit in 60 ticks gives 10 units per second, at 600 ticks to the second.
             Mover(e)->FinishMove(cTime(60), m);
             EXPECT_NEAR(motion->m_velocity.x, 10.0f, 1e-3f);
             EXPECT_FALSE(motion->HasFlags(gcEntityMotion::MF_NAV_POSITION_CURRENT));
             // A zero step leaves the velocity as it was.
             m[3].x += 1.0f;
             // The matrix moves, but no time passes to divide by, so the previous 10 stays.
             Mover(e)->FinishMove(cTime(0), m);
             EXPECT_NEAR(motion->m_velocity.x, 10.0f, 1e-3f);
         }},
        {"turn smoothing 1 never turns, 0 turns at once, and a gap within 0.00001 closes",
         [this] {
             gcEntity* e = Walker(mVector3::Zero(), 10.0f);
             gcEntityMotion* motion = e->GetMotion();
             mVector3 angles;
             motion->m_targetAngles = mVector3(100.0f, 20.0f, 0.0f);
             motion->m_turnSmoothing = mVector3(1.0f, 1.0f, 1.0f);
             // UpdateOrientation hands its result out through angles and does not turn the entity,
             // so each call in this case starts again from heading 10 and pitch 0.
             Mover(e)->UpdateOrientation(angles, cTime(20));
             EXPECT_NEAR(angles.x, 10.0f, TOLERANCE);
             EXPECT_NEAR(angles.y, 0.0f, TOLERANCE);
             motion->m_targetAngles = mVector3(10.000005f, 0.0f, 0.0f);
             // The smoothing is still 1 here, which would normally hold the heading. The gap of
             // about 0.000005 is small enough to be closed exactly all the same.
             Mover(e)->UpdateOrientation(angles, cTime(20));
             EXPECT_EQ(angles.x, 10.000005f);
             motion->m_targetAngles = mVector3(-170.0f, 20.0f, 0.0f);
             motion->m_turnSmoothing = mVector3(0.0f, 0.0f, 0.0f);
             Mover(e)->UpdateOrientation(angles, cTime(20));
             EXPECT_NEAR(angles.x, -170.0f, TOLERANCE);
             EXPECT_NEAR(angles.y, 20.0f, TOLERANCE);
             // 0.85 closes 15 % of the wrapped gap: from 10 to -170 the short way is +180.
             motion->m_targetAngles = mVector3(-160.0f, 0.0f, 0.0f);
             motion->m_turnSmoothing = mVector3(0.85f, 0.85f, 0.85f);
             Mover(e)->UpdateOrientation(angles, cTime(20));
             // The gap from 10 to -160 is -170, and 15 % of it is -25.5, which leaves a heading of
             // -15.5.
             EXPECT_NEAR(angles.x, 10.0f - 0.15f * 170.0f, 1e-3f);
         }},
        {"the full navigation search runs at most once per 1200 ticks while the position is valid",
         [this] {
             ASSERT_NE(Floor(), nullptr);
             gcEntity* e = Walker(mVector3(1.5f, 0.5f, 0.0f));
             tEntityController* mover = Mover(e);
             // Lets far more than 1200 ticks pass, so the first refresh is due for a full search.
             // Such a search sets the timer back to 0, which is how the checks below tell the two
             // kinds apart.
             mover->Update(cTime(5000));
             ASSERT_TRUE(mover->RefreshNavPosition());
             EXPECT_EQ(mover->GetNavSearchTimer().GetTicks(), 0);  // searched in full
             ASSERT_NE(mover->GetNavPosition(), nullptr);
             // Exactly 1200 ticks is still within the limit; the single tick added further down
             // tips it over.
             mover->Update(cTime(1200));
             // The walker moves one unit but stays on the mesh, so the known position can be
             // carried along without a full search.
             Place(e, mVector3(2.5f, 0.5f, 0.0f), 0.0f);
             ASSERT_TRUE(mover->RefreshNavPosition());
             EXPECT_EQ(mover->GetNavSearchTimer().GetTicks(), 1200);  // moved across the mesh
             EXPECT_NEAR(mover->GetNavPosition()->m_position.x, 2.5f, TOLERANCE);
             mover->Update(cTime(1));
             ASSERT_TRUE(mover->RefreshNavPosition());
             EXPECT_EQ(mover->GetNavSearchTimer().GetTicks(), 0);
             // An invalid position is searched at once.
             mover->Update(cTime(20));
             // A triangle index that the position cannot use makes it invalid, and the search
             // happens although only 20 ticks have passed.
             e->GetMotion()->m_navPosition.m_nTri = 255;
             ASSERT_TRUE(mover->RefreshNavPosition());
             EXPECT_EQ(mover->GetNavSearchTimer().GetTicks(), 0);
             // Off the meshes the entity is lost; a move off them ends navigation mode.
             mover->Update(cTime(20));
             e->GetMotion()->SetNavigationMode(true);
             mMatrix4 m;
             e->GetLocalToWorld(m);
             // The floor ends at x = 8, so 40 is well off it.
             m[3] = mVector3(40.0f, 0.5f, 0.0f);
             mover->FinishMove(cTime(20), m);
             EXPECT_FALSE(e->GetMotion()->IsNavigationMode());
             EXPECT_EQ(mover->GetNavPosition(), nullptr);
         }},
        {"with rotation from the animation an identity root rotation leaves matrix and target alone",
         [this] {
             gcEntity* e = Walker(mVector3(1.0f, 2.0f, 0.0f), 45.0f);
             gcEntityAnimationConfig* config =
                 MakeConfig(nullptr, gcEntityAnimationConfig::EACF_ROTATE_BY_ANIMATION);
             Mover(e)->SetCurrentConfig(config);
             // The target heading of 10 differs from the walker's 45, so a turn towards it would
             // change the matrix. The returned angles must be the entity's own.
             e->GetMotion()->m_targetAngles = mVector3(10.0f, 0.0f, 0.0f);
             mMatrix4 before;
             e->GetLocalToWorld(before);
             mMatrix4 m;
             mVector3 angles;
             Mover(e)->MoveByAnimation(cTime(20), m, &angles);
             EXPECT_EQ(m, before);
             EXPECT_EQ(e->GetMotion()->m_targetAngles, mVector3(10.0f, 0.0f, 0.0f));
             EXPECT_NEAR(angles.x, 45.0f, TOLERANCE);
             Mover(e)->SetCurrentConfig(nullptr);
         }},
    };
    // The cases run in order on one fixture, so the floor switched on by the navigation case is
    // still active in the case after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
    }
}

// The root walks 0.1 along the model's forward per frame: turned to the move heading unless the
// configuration keeps the heading, and scaled by the speed scale.
TEST_F(MotionTest, RootMotionTurnsToTheMoveHeadingAndScalesBySpeed) {
    mVector3 step;
    gcEntity* e = WalkingEntity(step);
    ASSERT_NEAR(step.y, 0.1f, 2e-3f);
    tEntityController* mover = Mover(e);
    gcEntityMotion* motion = e->GetMotion();
    // With no smoothing the turn to the move heading is complete in one frame, so the whole step
    // points the new way.
    motion->m_turnSmoothing = mVector3(0.0f, 0.0f, 0.0f);
    motion->m_moveDirection = mVector2(90.0f, 0.0f);
    // Doubles the step, so the expected shift is about 0.2.
    mover->SetSpeedScale(2.0f);
    mMatrix4 m;
    mover->MoveByAnimation(cTime(20), m, nullptr);
    // Heading 90 is the model's left: -x.
    EXPECT_NEAR(m[3].x, -2.0f * step.y, 1e-4f);
    EXPECT_NEAR(m[3].y, 0.0f, 1e-4f);
    gcEntityAnimationConfig* keep = MakeConfig(nullptr, gcEntityAnimationConfig::EACF_KEEP_HEADING);
    mover->SetCurrentConfig(keep);
    // The first result was not written back to the entity, so this call starts from the origin
    // again and the two shifts do not add up. With the heading kept, the step stays on +y.
    mover->MoveByAnimation(cTime(20), m, nullptr);
    EXPECT_NEAR(m[3].x, 0.0f, 1e-4f);
    EXPECT_NEAR(m[3].y, 2.0f * step.y, 1e-4f);
    mover->SetCurrentConfig(nullptr);
}

// A remote entity runs its target on by three steps of root motion, then closes the gap in three
// frames.
TEST_F(MotionTest, ARemoteEntityExtrapolatesAndClosesTheGapInThreeFrames) {
    mVector3 step;
    gcEntity* e = WalkingEntity(step);
    // Acting as server and handing control to 1 is what makes the entity remote here; the
    // assertion below guards that setup.
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_SERVER, 0, nwConnectionHandle());
    e->AssignControl(1);
    ASSERT_FALSE(e->IsLocallyControlled());
    gcEntityMotion* motion = e->GetMotion();
    motion->m_netTargetPosition = mVector3(3.0f, 0.0f, 0.0f);
    motion->m_nInterpolationSteps = 3;
    tEntityController* mover = Mover(e);
    mover->SetSpeedScale(1.0f);
    // The y part is the run-on: three steps of about 0.1 added to the received target.
    const mVector3 target(3.0f, 3.0f * step.y, 0.0f);
    // The shares of the way still left after each frame. Closing 1/3, then 1/2, then the whole of
    // the remaining gap puts x at 1, 2 and 3.
    const float gaps[] = {2.0f / 3.0f, 1.0f / 3.0f, 0.0f};
    for (float left : gaps) {
        mMatrix4 m;
        mover->MoveByAnimation(cTime(20), m, nullptr);
        // The result has to be written back, because the next frame measures the gap from the
        // entity's own matrix.
        e->GetModel().SetLocalToWorld(m);
        EXPECT_NEAR(m[3].x, 3.0f * (1.0f - left), 1e-4f);
        EXPECT_NEAR(m[3].y, target.y * (1.0f - left), 1e-4f);
    }
    EXPECT_EQ(motion->m_nInterpolationSteps, 0);
    // The target was run on only once. Adding root motion again in later frames would push y past
    // three steps.
    EXPECT_NEAR(motion->m_netTargetPosition.y, target.y, 1e-5f);
    // Control is given back before the fixture's teardown resets the network role.
    e->AssignControl(0);
}

// -- Paths ------------------------------------------------------------------------------------------

TEST_F(MotionTest, FollowingAPathWithoutPointsChangesNothing) {
    gcEntity* e = Walker();
    cLogCapture log;
    gcEntityController::PathRequest request;
    request.pPath = Path({}, "Empty");
    // Asking for a snap makes the check stricter: an empty path has no start to snap to, so the
    // flag and the position follower must stay untouched.
    request.bSnapToStart = true;
    Mover(e)->FollowPath(request);
    EXPECT_TRUE(log.Contains("Entity [Walker] attempting to follow path [Empty] has no points"));
    EXPECT_EQ(e->GetMotion()->m_nFlags, 0u);
    EXPECT_EQ(e->GetMotion()->m_pathFollower.m_hPath.Get(), nullptr);
    EXPECT_FALSE(e->GetEntityFlags() & gcEntity::EF_SNAPPED);
}

TEST_F(MotionTest, FollowingSnapsToTheStartOrApproachesItThroughTheMesh) {
    gcEntity* e = Walker(mVector3(0.0f, 3.0f, 0.0f));
    e->SetVelocity(mVector3(1.0f, 1.0f, 1.0f));
    gcEntityController::PathRequest request;
    request.pPath = Path({mVector3(0.0f, 0.0f, 0.0f), mVector3(10.0f, 0.0f, 0.0f)});
    // The start is a fraction of the path: 0.5 of a length of 10 is x = 5.
    request.fStart = 0.5f;
    request.bSnapToStart = true;
    // The call list is shared by the controllers, so entries from setting up the walker are
    // dropped before the request.
    tEntityController::Calls().clear();
    Mover(e)->FollowPath(request);
    EXPECT_EQ(At(e), mVector3(5.0f, 0.0f, 0.0f));
    mVector3 velocity;
    e->GetVelocity(velocity);
    EXPECT_EQ(velocity, mVector3::Zero());
    EXPECT_TRUE(e->GetEntityFlags() & gcEntity::EF_SNAPPED);
    EXPECT_EQ(tEntityController::Calls(), (std::vector<std::string>{"snap 0"}));
    EXPECT_TRUE(e->GetMotion()->IsFollowingPath());
    // A move in the frame of the snap is dropped.
    mMatrix4 m = mMatrix4::Identity();
    // The identity matrix would take the walker to the origin. While EF_SNAPPED is set the move is
    // ignored and the snapped position stays.
    Mover(e)->FinishMove(cTime(20), m);
    EXPECT_EQ(At(e), mVector3(5.0f, 0.0f, 0.0f));

    // In navigation mode the start is approached through the mesh, when a mesh holds it.
    ASSERT_NE(Floor(), nullptr);
    e->GetMotion()->SetNavigationMode(true);
    request.bSnapToStart = false;
    request.bApproachThroughNavMesh = true;
    // With the start still at 0.5, this path begins at the origin, which lies on the floor.
    request.pPath = Path({mVector3(-2.0f, 0.0f, 0.0f), mVector3(2.0f, 0.0f, 0.0f)}, "OnFloor");
    Mover(e)->FollowPath(request);
    EXPECT_TRUE(e->GetMotion()->HasFlags(gcEntityMotion::MF_PATH_APPROACH));
    EXPECT_TRUE(e->GetMotion()->IsNavigating());
    cLogCapture log;
    request.pPath = Path({mVector3(30.0f, 0.0f, 0.0f), mVector3(40.0f, 0.0f, 0.0f)}, "OffFloor");
    // The start is at x = 35, beyond the floor. The approach flag set by the previous request has
    // to go, so the new path does not inherit it.
    Mover(e)->FollowPath(request);
    EXPECT_FALSE(e->GetMotion()->HasFlags(gcEntityMotion::MF_PATH_APPROACH));
    EXPECT_TRUE(
        log.Contains("Attempting to move entity [Walker] to starting path position using NavMesh, but "
                     "starting point on path [OffFloor] not found on a NavMesh"));
}

TEST_F(MotionTest, CompletionSendsSixteenThenRaisesTheEndEventOnce) {
    // The walker stands on the path's last point and starts at the nearest one, so the first
    // update completes the path. Both machines log event 16.
    gcEntity* e =
        Walker(mVector3(10.0f, 0.0f, 0.0f), 0.0f, LoggingMachine('L', {16}), LoggingMachine('H', {16}));
    gcEvent* end = NewEvent();
    Probe(*end, 'E');
    gcEntityController::PathRequest request;
    request.pPath = Path({mVector3(0.0f, 0.0f, 0.0f), mVector3(10.0f, 0.0f, 0.0f)});
    request.pEndEvent = end;
    request.bStartAtNearest = true;
    Mover(e)->FollowPath(request);
    e->SetVelocity(mVector3(1.0f, 0.0f, 0.0f));
    // Cleared after FollowPath, so the expected string holds only what completion causes.
    ClearRuns();
    mVector3 angles;
    Mover(e)->UpdateOrientation(angles, cTime(20));
    // The second update shows that completion is not repeated.
    Mover(e)->UpdateOrientation(angles, cTime(20));
    // The order matters: the high machine gets 16 first, then the low one, and the end event runs
    // last.
    EXPECT_EQ(Runs(), "H16L16E");
    EXPECT_FALSE(e->GetMotion()->IsFollowingPath());
    EXPECT_EQ(e->GetMotion()->m_pPathEndEvent, nullptr);

    // A path that never completes keeps going and raises nothing.
    request.bNeverComplete = true;
    Mover(e)->FollowPath(request);
    ClearRuns();
    for (int i = 0; i < 3; ++i) Mover(e)->UpdateOrientation(angles, cTime(20));
    EXPECT_EQ(Runs(), "");
    EXPECT_TRUE(e->GetMotion()->IsFollowingPath());
    // The event stays stored for as long as the path is being followed.
    EXPECT_EQ(e->GetMotion()->m_pPathEndEvent, end);
    // The motion still points to the event, so the pointer is cleared before the event is deleted.
    e->GetMotion()->m_pPathEndEvent = nullptr;
    delete end;
}

TEST_F(MotionTest, CompletionAndCancelInNavigationModeLookForTheMesh) {
    gcEntity* e = Walker(mVector3(10.0f, 0.0f, 0.0f));
    gcEntityMotion* motion = e->GetMotion();
    gcEntityController::PathRequest request;
    request.pPath = Path({mVector3(0.0f, 0.0f, 0.0f), mVector3(10.0f, 0.0f, 0.0f)});
    request.bStartAtNearest = true;
    // There is no mesh yet, so in navigation mode both ways of leaving a path search for one, fail
    // and report it with their own text.
    motion->SetNavigationMode(true);
    {
        cLogCapture log;
        Mover(e)->FollowPath(request);
        Mover(e)->CancelPath();
        EXPECT_TRUE(log.Contains("Entity [Walker] cancelled its path and did not find a valid navmesh"));
        EXPECT_EQ(motion->m_pathFollower.m_hPath.Get(), nullptr);
        Mover(e)->FollowPath(request);
        // The walker stands at the end of the path and moves along it, so the update completes the
        // path at once.
        e->SetVelocity(mVector3(1.0f, 0.0f, 0.0f));
        Mover(e)->UpdatePath(cTime(20));
        EXPECT_TRUE(log.Contains("Entity [Walker] completed its path and did not find a valid navmesh"));
    }
    // On a mesh both find the position and make it current.
    ASSERT_NE(Floor(), nullptr);
    Place(e, mVector3(1.0f, 0.5f, 0.0f), 0.0f);
    request.pPath = Path({mVector3(-1.0f, 0.5f, 0.0f), mVector3(1.0f, 0.5f, 0.0f)}, "Short");
    // A new capture, so the final check sees only the runs on the mesh and not the two reports
    // above.
    cLogCapture log;
    Mover(e)->FollowPath(request);
    Mover(e)->CancelPath();
    EXPECT_NE(Mover(e)->GetNavPosition(), nullptr);
    Mover(e)->FollowPath(request);
    // The position found by the cancel is discarded first. Otherwise the check after completion
    // would pass on the old one.
    Mover(e)->ClearNavPositionCurrent();
    EXPECT_EQ(Mover(e)->GetNavPosition(), nullptr);
    Mover(e)->UpdatePath(cTime(20));
    EXPECT_FALSE(motion->IsFollowingPath());
    EXPECT_NE(Mover(e)->GetNavPosition(), nullptr);
    EXPECT_FALSE(log.Contains("navmesh"));
}

TEST_F(MotionTest, PathHeightSmoothingPullsFifteenPercentTowardsThePath) {
    gcEntity* e = Walker(mVector3(2.0f, 0.0f, 0.0f));
    gcEntityController::PathRequest request;
    request.pPath = Path({mVector3(0.0f, 0.0f, 10.0f), mVector3(10.0f, 0.0f, 10.0f)});
    // The height is smoothed on this separate vector; the entity stays at z = 0 throughout.
    mVector3 position(2.0f, 0.0f, 0.0f);
    Mover(e)->SmoothPathHeight(position);
    EXPECT_EQ(position.z, 0.0f);  // not following
    Mover(e)->FollowPath(request);
    Mover(e)->SmoothPathHeight(position);
    // The new height is 0.85 of the old plus 0.15 of the path's 10, so 0 becomes 1.5.
    EXPECT_NEAR(position.z, 1.5f, 1e-5f);
    position.z = 20.0f;
    Mover(e)->SmoothPathHeight(position);
    // Coming from above works the same way: 17 + 1.5 = 18.5, down towards 10.
    EXPECT_NEAR(position.z, 0.85f * 20.0f + 1.5f, 1e-4f);
}

// -- Movement requests --------------------------------------------------------------------------------

TEST_F(MotionTest, LerpRequestsReportAndAttachedEntitiesStillAct) {
    gcEntity* parent = Walker();
    gcEntity* e = Walker();
    e->Attach(parent, -1, false);
    cLogCapture log;
    mMatrix4 target = mMatrix4::Identity();
    // Being attached is reported but does not stop the request, so the flags below are still set.
    e->LerpToTransform(target, cTime(40), false);
    EXPECT_TRUE(log.Contains("Attached entity attempting to LerpTo."));
    EXPECT_TRUE(e->GetMotion()->HasFlags(gcEntityMotion::MF_LERP_TRANSFORM));
    EXPECT_FALSE(e->GetMotion()->HasFlags(gcEntityMotion::MF_LERP_POSITION_ONLY));
    e->LerpTo(parent, 3, cTime(40), true);
    // The whole group of lerp bits is compared, so the transform bit of the earlier request must
    // be gone. A new lerp replaces the old kind instead of adding to it.
    EXPECT_EQ(e->GetMotion()->m_nFlags & gcEntityMotion::MF_LERP_BITS,
              gcEntityMotion::MF_LERP_NODE | gcEntityMotion::MF_LERP_POSITION_ONLY);
    EXPECT_EQ(e->GetMotion()->m_hLerpTarget.Get(), parent);
    EXPECT_EQ(e->GetMotion()->m_nLerpNode, 3);
    // Without controllers there is no motion record to fill.
    gcEntity* still = MakeEntity(MakeTemplate(0), "Still");
    still->LerpTo(parent, -1, cTime(40), false);
    EXPECT_TRUE(
        log.Contains("LerpTo failed for entity [Still].  Entity has no primary controller assigned."));
    mVector3 velocity(1.0f, 2.0f, 3.0f);
    still->SetVelocity(velocity);
    // The same vector is passed in still holding (1, 2, 3), so the zero shows that the getter
    // writes its output even when there is no motion to read.
    still->GetVelocity(velocity);
    EXPECT_EQ(velocity, mVector3::Zero());
}

TEST_F(MotionTest, SnapToMovesAtOnceAndTellsTheController) {
    gcEntity* parent = Walker();
    gcEntity* e = Walker(mVector3(1.0f, 0.0f, 0.0f));
    mMatrix4 target = mMatrix4::Identity();
    target[3] = mVector3(0.0f, 7.0f, 0.0f);
    // A lerp is started first so that the snap has one to cancel; left running, it would drag the
    // entity away from the new position.
    e->LerpToTransform(target, cTime(100), false);
    e->SetVelocity(mVector3(1.0f, 0.0f, 0.0f));
    tEntityController::Calls().clear();
    // With false the velocity survives the snap; the second call passes true and clears it.
    e->SnapTo(target, false);
    EXPECT_EQ(At(e), target[3]);
    EXPECT_TRUE(e->GetEntityFlags() & gcEntity::EF_SNAPPED);
    EXPECT_FALSE(e->GetMotion()->IsLerping());
    mVector3 velocity;
    e->GetVelocity(velocity);
    EXPECT_EQ(velocity, mVector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(tEntityController::Calls(), (std::vector<std::string>{"snap 0"}));
    e->SnapTo(target, true);
    e->GetVelocity(velocity);
    EXPECT_EQ(velocity, mVector3::Zero());
    // The move pass clears the snap.
    e->Move(cTime(20));
    EXPECT_FALSE(e->GetEntityFlags() & gcEntity::EF_SNAPPED);
    cLogCapture log;
    e->Attach(parent, -1, false);
    // As with the lerps, an attached entity is reported but still snapped.
    e->SnapTo(target, true);
    EXPECT_TRUE(log.Contains("Attached entity attempting to SnapTo."));
    EXPECT_TRUE(e->GetEntityFlags() & gcEntity::EF_SNAPPED);
}

TEST_F(MotionTest, AttractionFindsItsNodeOrReports) {
    gcEntityTemplate* entityTemplate = MakeTemplate(1);
    // The model is put on the template before the target is made, because the attraction looks its
    // node up by name in the target's model.
    GiveWalkingModel(entityTemplate);
    gcEntity* target = Walker(mVector3::Zero(), 0.0f, nullptr, nullptr, entityTemplate);
    gcEntity* e = Walker();
    gcEntityMotion* motion = e->GetMotion();
    motion->AttractTo(target, "node");
    EXPECT_EQ(motion->m_hAttractionTarget.Get(), target);
    EXPECT_EQ(motion->m_nAttractionNode, 1);
    cLogCapture log;
    motion->AttractTo(target, "missing");
    // An unknown name gives -1 and a report, replacing the index 1 found before instead of keeping
    // a stale node.
    EXPECT_EQ(motion->m_nAttractionNode, -1);
    EXPECT_TRUE(log.Contains("Node [missing] not found while attracting to [Walker]"));
    // A null target is a valid request and ends the attraction.
    motion->AttractTo(nullptr, "node");
    EXPECT_EQ(motion->m_hAttractionTarget.Get(), nullptr);
}

}  // namespace
