// The camera actions on the cameras of the viewports: the states the three modes push (read back
// from the camera's stack), the hold condition against the camera's script lock, every camera
// operation, the missing camera, and the editor texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ccore/cfile.h"
#include "ccore/ctextwriter.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "eengine/emodels/dynamicmodeltestkit.h"
#include "eengine/erender/ecameraeffect.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/epoint.h"
#include "gcgamecore/gcaction/actionfamily.h"
#include "gcgamecore/gcaction/gcdobreak.h"
#include "gcgamecore/gcaction/gcdocamerafollowentity.h"
#include "gcgamecore/gcaction/gcdocameralookfromentitynode.h"
#include "gcgamecore/gcaction/gcdocameralookfrompoint.h"
#include "gcgamecore/gcaction/gcdocameraop.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcui/desiredtestkit.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"
#include "mmath/mmatrix3.h"
#include "support/testasserts.h"

namespace {

constexpr const char* INVALID_CAMERA = "Action/Evaluation: Selects invalid camera";
constexpr const char* INVALID_ENTITY = "Action/Evaluation selects invalid entity.";

// Renders the action as its one line of editor text. The longest line expected by these tests, a
// mask with all 32 bits, comes to 138 characters, so 256 leave room.
std::string CameraLine(const gcExpression& node) {
    char buffer[256];
    cTextWriter text(buffer, sizeof(buffer));
    node.DescribeLine(text);
    return buffer;
}

class CameraActionTest : public DesiredTest {
protected:
    void SetUp() override {
        DesiredTest::SetUp();
        m_pCrate = MakeEntity("Crate");
        m_pSpot = MakeObject<ePoint>("Spot");
        m_pSpot->m_transform.SetHeadingPitchRoll(90.0f, 10.0f, 0.0f);
        m_pSpot->m_transform.m_pos = mVector3(1.0f, 2.0f, 3.0f);
    }

    static gcCamera& Camera() { return *gcViewport::Get(0)->GetCamera(); }

    // An action on the camera of viewport 0, deleted with the test's objects.
    template <class X>
    X* Action() {
        X* action = Make<X>();
        // Camera numbers count from 1, so 1 means viewport 0. Tests that want an entity's own
        // camera leave this number at its default or set it to 0.
        action->m_camera.m_nCamera = 1;
        m_objects.push_back(action);
        return action;
    }
    gcValNumber* Number(cBase* owner, float value) {
        auto* number = Make<gcValNumber>(owner);
        number->m_fValue = value;
        return number;
    }
    // A null entity makes a fixed choice that resolves to nothing, which is how the tests provoke
    // the invalid entity report; choosing none at all is KIND_NONE.
    static void Fix(gcDesiredEntity& desired, gcEntity* entity) {
        desired.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_FIXED;
        desired.m_Helper.m_hObject = entity;
    }
    static void Fix(gcDesiredPoint& desired, ePoint* point) {
        desired.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_FIXED;
        desired.m_Helper.m_hObject = point;
    }
    // Runs the action in a script without params.
    static float Run(gcExpression& action) {
        tScript script;
        return action.Execute();
    }

    gcEntity* m_pCrate = nullptr;
    ePoint* m_pSpot = nullptr;
};

TEST_F(CameraActionTest, FollowKindsOrbitChaseOrNothing) {
    const struct {
        int32_t kind;
        int mode;
    } cases[] = {
        {0, gcCameraState::MODE_ORBIT}, {1, gcCameraState::MODE_CHASE}, {2, gcCameraState::MODE_POINT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Without the reset a target left by the previous kind would still be on the stack, and
        // kind 2, which pushes nothing, would seem to have set it.
        Camera().Reset();
        auto* follow = Action<gcDoCameraFollowEntity>();
        Fix(follow->m_entity, m_pCrate);
        follow->m_nFollowKind = c.kind;
        // An unknown kind is no failure: 2 answers 1 like the others, but the camera stays in its
        // point mode without a target.
        EXPECT_EQ(Run(*follow), 1.0f);
        EXPECT_EQ(Camera().GetTopMode(), c.mode);
        EXPECT_EQ(Camera().GetTopTarget(), c.kind < 2 ? m_pCrate : nullptr);
    }
}

// A record older than the follow kind chases; a new action orbits.
TEST_F(CameraActionTest, AFirstVersionFollowRecordChases) {
    const tActionRow* row = nullptr;
    for (const tActionRow& r : tActionRows())
        if (std::string(r.m_sName) == gcDoCameraFollowEntity::TYPE_NAME) row = &r;
    ASSERT_NE(row, nullptr);
    // The initiator is followed: a fixed entity's handle would need the factory that read it.
    auto* source = Action<gcDoCameraFollowEntity>();
    cScratchDir dir;
    const std::string path = dir / "follow1";
    {
        cFile file;
        ASSERT_TRUE(file.Create(path.c_str()));
        // Lays the record out as version 1, which has no place for the follow kind. The reader
        // therefore has to supply chase, although the source it was written from orbits.
        row->m_pLay(file, *source, 1);
    }
    auto* read = Action<gcDoCameraFollowEntity>();
    cFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    ASSERT_TRUE(read->Read(file, cMemPool::GetPool(read)));
    tScript script;
    script.params.pParticipants[0] = m_pCrate;
    EXPECT_EQ(read->Execute(), 1.0f);
    EXPECT_EQ(Camera().GetTopMode(), gcCameraState::MODE_CHASE);
    EXPECT_EQ(Camera().GetTopTarget(), m_pCrate);
    // The source, which never went through the file, orbits in the same script, so the chase above
    // comes from reading the old record and not from the action's default.
    EXPECT_EQ(source->Execute(), 1.0f);
    EXPECT_EQ(Camera().GetTopMode(), gcCameraState::MODE_ORBIT);
}

TEST_F(CameraActionTest, ABlendTimeGivesTheStatesTicksAndNoneReplacesTheStack) {
    auto* follow = Action<gcDoCameraFollowEntity>();
    Fix(follow->m_entity, m_pCrate);
    follow->m_blendTime.Set(Number(follow, 0.5f));
    Camera().Update(cTime(600));
    EXPECT_EQ(Run(*follow), 1.0f);
    // The state the camera started with plus the pushed one. A blend of 0.5 s is stored as 300
    // ticks, at 600 a second.
    EXPECT_EQ(Camera().GetNumStates(), 2);
    EXPECT_EQ(Camera().GetCurrentState().m_blendTime.GetTicks(), 300);
    follow->m_blendTime.Clear();
    follow->m_nFollowKind = gcDoCameraFollowEntity::FOLLOW_CHASE;
    EXPECT_EQ(Run(*follow), 1.0f);
    // With no blend time the new state replaces both earlier ones, so the count falls from 2 to 1.
    EXPECT_EQ(Camera().GetNumStates(), 1);
    EXPECT_EQ(Camera().GetTopMode(), gcCameraState::MODE_CHASE);
}

// The camera of the initiator, through its player's viewport.
TEST_F(CameraActionTest, AnEntitysOwnCameraFollows) {
    gcEntity* hero = MakePlayerEntity(0);
    gcPlayer::Get(0)->SetViewport(2);
    // Made without Action(), which would set camera 1 and so pick viewport 0 whatever viewport the
    // initiator's player has.
    auto* follow = Make<gcDoCameraFollowEntity>();
    m_objects.push_back(follow);
    Fix(follow->m_entity, m_pCrate);
    tScript script;
    script.params.pParticipants[0] = hero;
    EXPECT_EQ(follow->Execute(), 1.0f);
    EXPECT_EQ(gcViewport::Get(2)->GetCamera()->GetTopTarget(), m_pCrate);
    EXPECT_EQ(Camera().GetTopTarget(), nullptr);
}

// An action runs only if its m_bHoldCondition equals the camera's script lock; otherwise it
// answers 0 and leaves the camera alone. Hold and follow keep the default false, release and held
// are set to true, so each pair works on one side of the lock.
TEST_F(CameraActionTest, TheHoldConditionMatchesTheScriptLock) {
    auto* hold = Action<gcDoCameraOp>();
    hold->m_nOperation = gcDoCameraOp::OP_HOLD;
    auto* release = Action<gcDoCameraOp>();
    release->m_nOperation = gcDoCameraOp::OP_RELEASE;
    release->m_bHoldCondition = true;
    auto* follow = Action<gcDoCameraFollowEntity>();
    Fix(follow->m_entity, m_pCrate);
    auto* held = Action<gcDoCameraFollowEntity>();
    Fix(held->m_entity, m_pCrate);
    held->m_bHoldCondition = true;
    held->m_nFollowKind = gcDoCameraFollowEntity::FOLLOW_CHASE;

    EXPECT_EQ(Run(*hold), 1.0f);
    EXPECT_TRUE(Camera().IsScriptLocked());
    EXPECT_EQ(Run(*hold), 0.0f);  // an operation keeps the condition too
    EXPECT_EQ(Run(*follow), 0.0f);
    EXPECT_EQ(Camera().GetTopMode(), gcCameraState::MODE_POINT);
    EXPECT_EQ(Run(*held), 1.0f);
    EXPECT_EQ(Camera().GetTopMode(), gcCameraState::MODE_CHASE);

    EXPECT_EQ(Run(*release), 1.0f);
    EXPECT_FALSE(Camera().IsScriptLocked());
    EXPECT_EQ(Run(*held), 0.0f);
    EXPECT_EQ(Camera().GetTopMode(), gcCameraState::MODE_CHASE);
    EXPECT_EQ(Run(*follow), 1.0f);
    EXPECT_EQ(Camera().GetTopMode(), gcCameraState::MODE_ORBIT);
}

// Following resolves its entity before the hold test, the node view after it.
TEST_F(CameraActionTest, AMissingEntityIsReportedBeforeTheHoldTestOnlyByFollowing) {
    // Both actions keep the condition false, so the lock makes both fail the hold test. The count
    // shows the order: following reports its missing entity all the same (1), while the node view
    // stays silent until the lock is gone (2).
    Camera().SetScriptLock(true);
    auto* follow = Action<gcDoCameraFollowEntity>();
    Fix(follow->m_entity, static_cast<gcEntity*>(nullptr));
    auto* node = Action<gcDoCameraLookFromEntityNode>();
    Fix(node->m_entity, static_cast<gcEntity*>(nullptr));
    cLogCapture log;
    EXPECT_EQ(Run(*node), 0.0f);
    EXPECT_EQ(log.Count(INVALID_ENTITY), 0);
    EXPECT_EQ(Run(*follow), 0.0f);
    EXPECT_EQ(log.Count(INVALID_ENTITY), 1);
    Camera().SetScriptLock(false);
    EXPECT_EQ(Run(*node), 0.0f);
    EXPECT_EQ(log.Count(INVALID_ENTITY), 2);
    EXPECT_EQ(Camera().GetNumStates(), 1);
    EXPECT_EQ(Camera().GetTopMode(), gcCameraState::MODE_POINT);
}

TEST_F(CameraActionTest, ANodeViewTakesTheNameAndTheTruncatedIndex) {
    DynamicModelTestKit kit;
    eMeshBuilder builder;
    builder.AddNode(-1, mMatrix4::Identity(), "root");
    // Both nodes hang under node 0, the root, and one name is the other plus a digit, so a lookup
    // that ignored the index would find the wrong node.
    for (const char* name : {"Head", "Head2"}) builder.AddNode(0, mMatrix4::Identity(), name);
    builder.SetMaterials(0, 1.0f);
    eDynamicModelTemplate* modelTemplate = kit.MakeTemplate(kit.BuildMesh(builder));
    m_pCrate->GetModel().SetTemplate(modelTemplate->GetHandle(), true);
    const eDynamicGeom* geom = m_pCrate->GetGeom();
    // Without these guards two failed lookups could return the same value and the comparisons
    // further down would pass for nothing.
    ASSERT_GE(geom->FindSubIndex("Head2", 0), 0);
    ASSERT_NE(geom->FindSubIndex("Head", 0), geom->FindSubIndex("Head2", 0));

    auto* node = Action<gcDoCameraLookFromEntityNode>();
    Fix(node->m_entity, m_pCrate);
    node->m_nodeName = cName("Head");
    // 2.9 is cut to 2 and joined to the name, giving Head2; rounding up would ask for Head3, which
    // the mesh does not have.
    node->m_nodeIndex.Set(Number(node, 2.9f));
    node->m_bNodeFlag = true;
    EXPECT_EQ(Run(*node), 1.0f);
    EXPECT_EQ(Camera().GetTopMode(), gcCameraState::MODE_ENTITY_NODE);
    EXPECT_EQ(Camera().GetCurrentState().m_target.m_nNode, geom->FindSubIndex("Head2", 0));
    EXPECT_TRUE(Camera().GetCurrentState().m_bPullBack);
    node->m_nodeIndex.Clear();
    EXPECT_EQ(Run(*node), 1.0f);
    EXPECT_EQ(Camera().GetCurrentState().m_target.m_nNode, geom->FindSubIndex("Head", 0));
    // The crate belongs to the fixture and outlives the local kit, so it must let go of the kit's
    // template before the kit is destroyed.
    m_pCrate->GetModel().SetTemplate(cHandle(), true);
}

TEST_F(CameraActionTest, LookingFromAPointOrTowardATarget) {
    auto* look = Action<gcDoCameraLookFromPoint>();
    Fix(look->m_point, m_pSpot);
    mVector3 angles;
    m_pSpot->m_transform.GetAngles(angles);
    EXPECT_EQ(Run(*look), 1.0f);
    EXPECT_EQ(Camera().GetTopMode(), gcCameraState::MODE_POINT);
    EXPECT_EQ(Camera().GetCurrentState().m_vBasePosition, m_pSpot->m_transform.m_pos);
    EXPECT_EQ(Camera().GetCurrentState().m_vBaseAngles, angles);

    Fix(look->m_target, m_pCrate);
    EXPECT_EQ(Run(*look), 1.0f);
    EXPECT_EQ(Camera().GetTopMode(), gcCameraState::MODE_POINT_AT_ENTITY);
    EXPECT_EQ(Camera().GetTopTarget(), m_pCrate);
    EXPECT_EQ(Camera().GetCurrentState().m_vBasePosition, m_pSpot->m_transform.m_pos);

    // No point: from where the camera is, and the missing point is reported.
    Camera().Reset();
    // Puts the camera at a place that is neither the spot nor the origin, so the fallback position
    // can be recognised. The update comes before GetPosition so that the position read is the new
    // one.
    Camera().LookFromPoint(cTime(0), mVector3(7.0f, 8.0f, 9.0f), mVector3::Zero());
    Camera().Update(cTime(10));
    const mVector3 here = Camera().GetPosition();
    Fix(look->m_point, static_cast<ePoint*>(nullptr));
    cLogCapture log;
    EXPECT_EQ(Run(*look), 1.0f);
    EXPECT_EQ(Camera().GetTopMode(), gcCameraState::MODE_POINT_AT_ENTITY);
    EXPECT_EQ(Camera().GetCurrentState().m_vBasePosition, here);

    // Neither: nothing to look along.
    look->m_target.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_NONE;
    Camera().Reset();
    EXPECT_EQ(Run(*look), 0.0f);
    EXPECT_EQ(Camera().GetNumStates(), 1);
    EXPECT_EQ(Camera().GetTopMode(), gcCameraState::MODE_POINT);
}

// Every code on a fresh camera, run with an empty time (at once); each case checks what it changed.
TEST_F(CameraActionTest, OperationsChangeTheirSetting) {
    eCameraEffect* effect = MakeObject<eCameraEffect>("Glow");
    gcEntity* watched = MakeEntity("Watched");
    auto* op = Action<gcDoCameraOp>();
    op->m_hEffect = effect;
    Fix(op->m_entity, watched);
    // Value A means something different for each code: a size, an angle, a distance, a material
    // index or an effect slot. Value B, the time, stays empty except for the effect fade.
    auto setA = [&](float a) { op->m_valueA.Set(Number(op, a)); };
    auto run = [&](int32_t code) {
        op->m_nOperation = code;
        EXPECT_EQ(Run(*op), 1.0f);
        Camera().Update(cTime(1));
    };
    eCamera& view = Camera().GetView();

    // The two colors differ in the top byte alone and must give the same view color: 0x80 is 128,
    // so x is 128/255, y is 0 and 0xFF makes z 1. The top byte has no effect there.
    for (uint32_t color : {0x008000FFu, 0xFF8000FFu}) {
        Camera().Reset();
        op->m_color = mColor(color);
        run(gcDoCameraOp::OP_COLOR);
        EXPECT_NEAR(view.GetViewColor().x, 128.0f / 255.0f, 1e-6f);
        EXPECT_EQ(view.GetViewColor().y, 0.0f);
        EXPECT_NEAR(view.GetViewColor().z, 1.0f, 1e-6f);
    }

    Camera().Reset();
    setA(4.0f);
    run(gcDoCameraOp::OP_ORTHO_SIZE);
    EXPECT_TRUE(Camera().IsOrtho());
    EXPECT_NEAR(view.GetOrthoSize(), 4.0f, 1e-5f);
    setA(40.0f);
    run(gcDoCameraOp::OP_FIELD_OF_VIEW);
    EXPECT_FALSE(Camera().IsOrtho());

    Camera().Reset();
    const float nearDistance = view.GetNear(), drawDistance = view.GetDrawDistance();
    setA(250.0f);
    run(gcDoCameraOp::OP_FAR_DISTANCE);
    EXPECT_NEAR(view.GetFar(), 250.0f, 1e-3f);
    EXPECT_EQ(view.GetNear(), nearDistance);
    EXPECT_EQ(view.GetDrawDistance(), drawDistance);

    // The index is cut toward zero, so 1.7 gives 1, and a missing value gives 0. The negative
    // values, NaN and 3e9, which lies beyond a 32-bit int, give -1.
    const struct {
        bool present;
        float a;
        int index;
    } materials[] = {{true, 1.7f, 1},           {false, 0.0f, 0},  {true, -1.0f, -1},
                     {true, std::nanf(""), -1}, {true, -7.5f, -1}, {true, 3e9f, -1}};
    for (const auto& m : materials) {
        SCOPED_TRACE(m.a);
        // 5 is none of the expected results, so an operation that did nothing would be caught.
        view.SetMaterialOverride(5);
        if (m.present)
            setA(m.a);
        else
            op->m_valueA.Clear();
        run(gcDoCameraOp::OP_MATERIAL_OVERRIDE);
        EXPECT_EQ(view.GetMaterialOverride(), m.index);
    }

    // The two masks are set one at a time with different values; each check of the other one shows
    // that the codes do not share a field.
    op->m_mask = eCollisionMask(5);
    run(gcDoCameraOp::OP_SWEEP_MASK);
    EXPECT_EQ(Camera().GetSweepMask(), 5u);
    EXPECT_EQ(Camera().GetObstacleMask(), ~0u);
    op->m_mask = eCollisionMask(6);
    run(gcDoCameraOp::OP_OBSTACLE_MASK);
    EXPECT_EQ(Camera().GetObstacleMask(), 6u);
    EXPECT_EQ(Camera().GetSweepMask(), 5u);

    // Effects: slot 2 started and faded out; slot 9 refused by the list.
    Camera().Reset();
    const eCameraEffectSlots& slots = view.GetEffectSlots();
    setA(2.0f);
    run(gcDoCameraOp::OP_START_EFFECT);
    EXPECT_TRUE(slots.GetSlot(2).m_bActive);
    EXPECT_EQ(slots.GetSlot(2).m_hEffect.Get(), effect);
    EXPECT_EQ(slots.GetSlot(2).m_fWeight, 1.0f);
    // One second gives a fade of 600 ticks. The operation is run without the update in run(), so
    // direction and fade time are read before any time passes.
    op->m_valueB.Set(Number(op, 1.0f));
    op->m_nOperation = gcDoCameraOp::OP_STOP_EFFECT;
    EXPECT_EQ(Run(*op), 1.0f);
    EXPECT_EQ(slots.GetSlot(2).m_fDirection, -1.0f);
    EXPECT_EQ(slots.GetSlot(2).m_fadeTime.GetTicks(), 600);
    setA(9.0f);
    op->m_nOperation = gcDoCameraOp::OP_START_EFFECT;
    // Slot 9 lies outside the list, so its bounds assertion fires, yet the action still answers 1.
    // The loop then shows that no slot but 2 was started.
    EXPECT_ASSERTS(EXPECT_EQ(Run(*op), 1.0f), "nSlot >= 0 && nSlot < MAX_EFFECTS");
    for (int i = 0; i < eCameraEffectSlots::MAX_EFFECTS; ++i) {
        if (i != 2) {
            EXPECT_FALSE(slots.GetSlot(i).m_bActive) << i;
        }
    }
    op->m_valueB.Clear();

    run(gcDoCameraOp::OP_OVERRIDE_TARGET);
    EXPECT_EQ(Camera().GetOverrideTarget().Get(), watched);
    // A null entity is reported, but the operation goes on and answers 1: the override target set
    // above is cleared.
    Fix(op->m_entity, static_cast<gcEntity*>(nullptr));
    {
        cLogCapture log;
        run(gcDoCameraOp::OP_OVERRIDE_TARGET);
        EXPECT_EQ(log.Count(INVALID_ENTITY), 1);
    }
    EXPECT_EQ(Camera().GetOverrideTarget().Get(), nullptr);

    // Each operation changes one of the two bits and starts from what the one before left: 0x10,
    // then 0x30, then 0x20, then 0. The order of the rows is therefore part of the test.
    const struct {
        int32_t code;
        uint32_t flags;
    } flags[] = {{gcDoCameraOp::OP_DISTANCE_LIMITS_OFF, 0x10},
                 {gcDoCameraOp::OP_FADING_OFF, 0x30},
                 {gcDoCameraOp::OP_DISTANCE_LIMITS_ON, 0x20},
                 {gcDoCameraOp::OP_FADING_ON, 0x00}};
    for (const auto& f : flags) {
        run(f.code);
        EXPECT_EQ(view.GetFlags() & 0x30u, f.flags) << f.code;
    }

    // A code without an operation changes nothing.
    const uint32_t viewFlags = view.GetFlags();
    op->m_nOperation = 99;
    EXPECT_EQ(Run(*op), 1.0f);
    EXPECT_EQ(view.GetFlags(), viewFlags);
    EXPECT_EQ(Camera().GetSweepMask(), ~0u);
    EXPECT_FALSE(Camera().IsScriptLocked());
    EXPECT_EQ(Camera().GetNumStates(), 1);
}

TEST_F(CameraActionTest, NoCameraIsReportedAndEveryClassAnswersZero) {
    auto* follow = Action<gcDoCameraFollowEntity>();
    Fix(follow->m_entity, m_pCrate);
    auto* node = Action<gcDoCameraLookFromEntityNode>();
    Fix(node->m_entity, m_pCrate);
    auto* look = Action<gcDoCameraLookFromPoint>();
    Fix(look->m_point, m_pSpot);
    auto* op = Action<gcDoCameraOp>();
    op->m_nOperation = gcDoCameraOp::OP_HOLD;
    gcAction* const actions[] = {follow, node, look, op};
    // The three views share the camera field of gcDoCameraMode, while gcDoCameraOp has its own,
    // which is why op is set apart. No viewport answers to number 8.
    for (gcDoCameraMode* mode : {static_cast<gcDoCameraMode*>(follow), static_cast<gcDoCameraMode*>(node),
                                 static_cast<gcDoCameraMode*>(look)})
        mode->m_camera.m_nCamera = 8;
    op->m_camera.m_nCamera = 8;
    for (gcAction* action : actions) {
        SCOPED_TRACE(action->GetType()->GetTypeName());
        cLogCapture log;
        EXPECT_EQ(Run(*action), 0.0f);
        EXPECT_EQ(log.Count(INVALID_CAMERA), 1);
    }
    EXPECT_FALSE(Camera().IsScriptLocked());
    EXPECT_EQ(Camera().GetTopMode(), gcCameraState::MODE_POINT);
}

// The camera-mode part is a block of its own inside each derived record: one of another version
// fails the derived record with both names; the next record reads.
TEST_F(CameraActionTest, AModeBlockOfAnotherVersionIsRefusedNamingTheMode) {
    cScratchDir dir;
    const std::string path = dir / "follow";
    auto* good = Action<gcDoCameraFollowEntity>();
    good->m_nFollowKind = gcDoCameraFollowEntity::FOLLOW_CHASE;
    {
        cFile file;
        ASSERT_TRUE(file.Create(path.c_str()));
        // Builds by hand a follow record whose inner mode block claims version 2, where the reader
        // knows 1. The inner block has to end before the entity and the kind are written, since
        // those belong to the outer one.
        cWriteBlock own(file, gcDoCameraFollowEntity::VERSION);
        cWriteBlock mode(file, 2);
        gcDoBreak().Write(file);  // stands for the action part
        mode.End();
        good->m_entity.Write(file);
        own.WriteInt(0);
        own.End();
        // Written straight after the bad record, so it can be read only if the failed Read leaves
        // the file at the end of that record's outer block.
        good->Write(file);
    }
    auto* first = Action<gcDoCameraFollowEntity>();
    auto* second = Action<gcDoCameraFollowEntity>();
    cLogCapture log;
    cFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_FALSE(first->Read(file, cMemPool::GetPool(first)));
    EXPECT_TRUE(second->Read(file, cMemPool::GetPool(second)));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [gcDoCameraMode]. FileVersion: [2/1]"));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [gcDoCameraFollowEntity]. FileVersion: [2/1]"));
    EXPECT_EQ(second->m_nFollowKind, gcDoCameraFollowEntity::FOLLOW_CHASE);
    EXPECT_EQ(second->m_camera.m_nCamera, 1);
}

TEST_F(CameraActionTest, EditorTexts) {
    auto* follow = Action<gcDoCameraFollowEntity>();
    follow->m_camera.m_nCamera = 0;
    Fix(follow->m_camera.m_Entity, m_pCrate);
    Fix(follow->m_entity, m_pCrate);
    auto* node = Action<gcDoCameraLookFromEntityNode>();
    Fix(node->m_entity, m_pCrate);
    node->m_nodeName = cName("Head");
    node->m_nodeIndex.Set(Number(node, 2.0f));
    auto* bare = Action<gcDoCameraLookFromEntityNode>();
    Fix(bare->m_entity, m_pCrate);
    bare->m_nodeName = cName("Head");
    auto* atEntity = Action<gcDoCameraLookFromPoint>();
    Fix(atEntity->m_point, m_pSpot);
    Fix(atEntity->m_target, m_pCrate);
    auto* fromPoint = Action<gcDoCameraLookFromPoint>();
    Fix(fromPoint->m_point, m_pSpot);
    // The backslashes in the expected lines only split runs of question marks, since two of them
    // before a parenthesis form a trigraph in older C++; the text itself is three plain question
    // marks.
    const struct {
        const gcExpression* action;
        const char* line;
    } modes[] = {{follow, "Crate.Camera.FollowEntity?\?\?( Crate )"},
                 {node, "?\?\?.Camera.LookFromEntityNode( Crate, 'Head2.000' )"},
                 {bare, "?\?\?.Camera.LookFromEntityNode( Crate, 'Head' )"},
                 {atEntity, "?\?\?.Camera.LookFromPointAtEntity( Spot, Crate )"},
                 {fromPoint, "?\?\?.Camera.LookFromPoint( Spot )"}};
    for (const auto& m : modes) EXPECT_EQ(CameraLine(*m.action), m.line);

    auto* op = Action<gcDoCameraOp>();
    op->m_color = mColor(0x008000FFu);
    op->m_mask = eCollisionMask(5);
    Fix(op->m_entity, m_pCrate);
    auto withValues = [&](bool values) {
        op->m_valueA.Clear();
        op->m_valueB.Clear();
        if (!values) return;
        op->m_valueA.Set(Number(op, 2.0f));
        op->m_valueB.Set(Number(op, 0.5f));
    };
    // Mask 5 has bits 0 and 2 set and prints as 1, 3, counted from 1. Codes 8 and 9 print none
    // because no effect is chosen yet.
    const struct {
        int32_t code;
        bool values;
        const char* line;
    } ops[] = {{0, true, "?\?\?.Camera.Set?\?\?( 0x008000ff, 0.500 )"},
               {1, true, "?\?\?.Camera.Set?\?\?( 2.000, 0.500 )"},
               {2, false, "?\?\?.Camera.Set?\?\?( 0, 0 )"},
               {3, true, "?\?\?.Camera.Set?\?\?( 2.000 )"},
               {4, false, "?\?\?.Camera.Set?\?\?( 0 )"},
               {5, false, "?\?\?.Camera.Set?\?\?( 1, 3 )"},
               {6, true, "?\?\?.Camera.?\?\?(  )"},
               {8, true, "?\?\?.Camera.?\?\?( 2.000, 0.500, none )"},
               {9, false, "?\?\?.Camera.?\?\?( 0, 0, none )"},
               {10, false, "?\?\?.Camera.?\?\?( 1, 3 )"},
               {11, false, "?\?\?.Camera.?\?\?( Crate )"},
               {15, false, "?\?\?.Camera.?\?\?(  )"},
               {99, true, "?\?\?.Camera.?\?\?(  )"}};
    for (const auto& o : ops) {
        op->m_nOperation = o.code;
        withValues(o.values);
        EXPECT_EQ(CameraLine(*op), o.line) << o.code;
    }
    op->m_mask = eCollisionMask(0);
    op->m_nOperation = gcDoCameraOp::OP_SWEEP_MASK;
    EXPECT_EQ(CameraLine(*op), "?\?\?.Camera.Set?\?\?( <none> )");
    // -1 sets all 32 bits, so the line lists 1 to 32 in full without joining neighbours into a
    // range.
    op->m_mask = eCollisionMask(-1);
    std::string all = "?\?\?.Camera.Set?\?\?( 1";
    for (int i = 2; i <= 32; ++i) all += ", " + std::to_string(i);
    EXPECT_EQ(CameraLine(*op), all + " )");
    op->m_hEffect = MakeObject<eCameraEffect>("Glow");
    op->m_nOperation = gcDoCameraOp::OP_START_EFFECT;
    // The 2.000 and 0.500 are left from the last row of the table, whose values flag is true.
    EXPECT_EQ(CameraLine(*op), "?\?\?.Camera.?\?\?( 2.000, 0.500, Glow )");
}

}  // namespace
