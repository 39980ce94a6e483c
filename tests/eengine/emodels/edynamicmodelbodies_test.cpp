// Dynamic models' bodies, controllers, skins and sets: the record, initialisation, colliders that
// follow their nodes, the broadphase as the collidable flag turns, the active controller, material
// set transitions, surface sets and the template check.
#include <gtest/gtest.h>

#include <string>

#include "ccore/cfile.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "dynamicmodelpartskit.h"
#include "eengine/ephysics/ecollisioninfo.h"
#include "eengine/ephysics/econtactcollector.h"
#include "eengine/ephysics/ekeyframedcontroller.h"
#include "eengine/ephysics/erigidbodystate.h"
#include "eengine/ephysics/physicstestworld.h"
#include "mmath/msegment.h"

namespace {

mMatrix4 At(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos = mVector3(x, y, z);
    return m;
}

// Fixture for the body tests. The raw pointers come from the kit and are not freed here. Members
// are destroyed in reverse order, so the kit is torn down while the log capture is still alive.
class ModelBodies : public ::testing::Test {
protected:
    // Root and an arm one unit up; a box on the root reaching 0.9 below the origin and a sphere on
    // the arm; two material slots.
    void SetUp() override {
        eMeshBuilder builder;
        builder.AddNode(-1, mMatrix4::Identity(), "Root");
        builder.AddNode(0, At(0, 0, 1), "Arm");
        // The box's centre lies 0.4 below the root and its half height is 0.5, so its bottom is at
        // -0.4 - 0.5 = -0.9. Base is added first and Hand second, and the body indices in the
        // tests follow that order.
        builder.AddCollider(m_kit.Box(mVector3(0.5f, 0.5f, 0.5f)), 0, "Base", At(0, 0, -0.4f));
        auto* ball = static_cast<eSphereShape*>(cNewObject<eSphereShape>(m_kit.Pool(), nullptr));
        ball->SetRadius(0.25f);
        // Picks entry 1 of the surface set for the hand. The box keeps its default index, which
        // has to resolve to entry 0, so a mix-up between the two bodies would show.
        ball->SetSurfaceIndex(1);
        builder.AddCollider(ball, 1, "Hand", mMatrix4::Identity());
        builder.SetMaterials(2, 2.0f);
        m_pMesh = m_kit.Mesh(builder);
        m_surfaces[0] = m_kit.New<ModelTestSurface>();
        m_surfaces[1] = m_kit.New<ModelTestSurface>();
        // One separate bit per material, so an OR of them tells which took part: 0x15 is red, blue
        // and pass together, 0x14 is blue with its extra pass.
        m_pMaterials[0] = m_kit.Material("red", 0x01);
        m_pMaterials[1] = m_kit.Material("blue", 0x04);
        m_pMaterials[2] = m_kit.Material("pass", 0x10);
        m_pMaterials[1]->m_hMultipass.Add(cHandleT<eMaterial>(m_pMaterials[2]));
        m_pSets[0] = m_kit.MaterialSet({m_pMaterials[0], m_pMaterials[0]}, "Red");
        m_pSets[1] = m_kit.MaterialSet({m_pMaterials[1], m_pMaterials[1]}, "Blue");
        m_pSurfaceSet = m_kit.SurfaceSet({m_surfaces[0], m_surfaces[1]});
        m_pSkin = m_kit.Skin({m_pSets[0], m_pSets[1]}, {m_pSurfaceSet});
        m_pTemplate = m_kit.Template(m_pMesh, {m_pSkin});
    }
    // Makes a new model on skin 0, material set 0 and surface set 0; the zero time applies them
    // without a transition. The models share one template and mesh, so a test that edits either
    // affects them all.
    eDynamicModel* Model() {
        eDynamicModel* model = m_kit.Model(m_pTemplate);
        model->SetSkinIndex(0, 0, 0, cTime());
        return model;
    }

    cLogCapture m_log;
    DynamicModelKit m_kit;
    eDynamicMesh* m_pMesh = nullptr;
    eSurface* m_surfaces[2] = {};
    eOnePassModelMtl* m_pMaterials[3] = {};
    eModelMtlSet* m_pSets[2] = {};
    eSurfaceSet* m_pSurfaceSet = nullptr;
    eSkin* m_pSkin = nullptr;
    eDynamicModelTemplate* m_pTemplate = nullptr;
};

// Body i, collider i and sub-object i belong together, so the order of the mesh's colliders
// matters. The lookup by collider name returns the element of the body array itself, not a copy,
// and null for an unknown name.
TEST_F(ModelBodies, InitializeMakesOneBodyPerColliderOnTheStateController) {
    eDynamicModel* model = Model();
    ASSERT_EQ(model->GetNumBodies(), 2);
    ASSERT_NE(model->GetStateController(), nullptr);
    EXPECT_TRUE(model->GetStateController()->IsA(eKeyframedController::Type()));
    for (int i = 0; i < 2; ++i) {
        const eRigidBodyState& body = model->GetBodies()[i];
        EXPECT_EQ(body.pController, model->GetStateController());
        EXPECT_EQ(body.pGeom, model);
        EXPECT_EQ(body.pShape, m_pMesh->GetCollider(i));
        EXPECT_EQ(body.nSubObject, i);
        EXPECT_TRUE(body.HasFlags(RBSF_FOLLOWSMODEL));
        EXPECT_EQ(body.hSurface, m_surfaces[i]) << "the surface set's entry of the shape's index";
    }
    EXPECT_EQ(model->FindColliderBody(cName("Hand")), &model->GetBodies()[1]);
    EXPECT_EQ(model->FindColliderBody(cName("Foot")), nullptr);
    EXPECT_NE(model->GetDynamicFlags() & eDynamicModel::DGF_ANIMATIONPENDING, 0u);
    EXPECT_FLOAT_EQ(model->GetRadius(), 2.0f);
}

TEST_F(ModelBodies, CollidersFollowTheirNodesUnlessHeld) {
    eDynamicModel* model = Model();
    model->SetLocalToWorld(At(10, 0, 0));
    model->Update(20.0f);
    mMatrix4 transform;
    model->GetColliderTransform(1, transform);
    EXPECT_EQ(transform.m_pos, mVector3(10, 0, 1));
    // The flag is gone once Update has placed the body: it marks a placement still owed, not a
    // lasting link to the model. ResetBodies(true) below gets one more such placement out of a
    // simulated body.
    EXPECT_FALSE(model->GetBodies()[1].HasFlags(RBSF_FOLLOWSMODEL));
    // A simulated body stays where it is while the model moves on, and is placed once after a reset.
    eRigidBodyState& hand = model->GetBodies()[1];
    model->AttachBody(&hand, model->GetStateController(), RBSF_SIMULATED);
    model->SetLocalToWorld(At(20, 0, 0));
    model->StopAllAnimations();
    model->Update(20.0f);
    EXPECT_EQ(hand.GetPosition(), mVector3(10, 0, 1));
    model->ResetBodies(true);
    model->Update(20.0f);
    EXPECT_EQ(hand.GetPosition(), mVector3(20, 0, 1));
    model->SetLocalToWorld(At(30, 0, 0));
    model->StopAllAnimations();
    model->Update(20.0f);
    EXPECT_EQ(hand.GetPosition(), mVector3(20, 0, 1)) << "placed once, then held again";
    // Given back to the state controller it follows again.
    model->AttachBody(&hand, nullptr, 0);
    EXPECT_FALSE(hand.HasFlags(RBSF_SIMULATED | RBSF_BIPED));
    // A null controller passed to AttachBody stands for the model's own state controller, and
    // attaching with no flags drops the simulated state set by the earlier attach.
    EXPECT_EQ(hand.pController, model->GetStateController());
}

// The scale is put on the model, not on a node, and reaches the colliders through the node
// transforms. Two updates must give two messages for Base, so the report may not be limited to the
// first time.
TEST_F(ModelBodies, ScaledColliderNodesAreReportedEveryUpdate) {
    eDynamicModel* model = Model();
    mMatrix4 scaled = mMatrix4::Identity();
    scaled.m_rows[0].Scale(1.5f);
    model->SetLocalToWorld(scaled);
    for (int i = 0; i < 2; ++i) {
        model->StopAllAnimations();
        model->Update(20.0f);
    }
    EXPECT_EQ(m_log.Count("Collider [Base] on [<none>] has a scaled collider. This is NOT allowed. Please "
                          "remove all scale on nodes with colliders attached to them."),
              2);
}

// The model stands at z = 5 to show that the offset is measured from its own origin. The box's
// bottom is at 5 - 0.9 = 4.1, which gives 0.9, positive downward. The sphere's bottom is at 5 + 1
// - 0.25 = 5.75, above the origin, so it does not count.
TEST_F(ModelBodies, BaseOffsetIsTheLowestColliderPointBelowTheOrigin) {
    eDynamicModel* model = Model();
    model->SetLocalToWorld(At(0, 0, 5));
    model->Update(20.0f);
    EXPECT_NEAR(model->GetBaseOffset(), 0.9f, 1e-5f);
}

// The physics world is a local of this test, while the model comes from the fixture's kit, which
// outlives it. The model therefore has to leave that world before the test returns; deleting it
// near the end does this.
TEST_F(ModelBodies, CollidableFlagMovesTheBodiesInAndOutOfTheBroadphase) {
    PhysicsTestWorld physics;
    eDynamicModel* model = Model();
    model->SetWorld(&physics.bodies.World());
    model->Update(20.0f);
    // Counts the bodies that hold a broadphase node; the comparison adds 0 or 1. The lambda reads
    // through the model pointer, so it must not be called once the model has been deleted.
    auto inTree = [&] {
        int n = 0;
        for (int i = 0; i < model->GetNumBodies(); ++i) n += model->GetBodies()[i].pTreeNode != nullptr;
        return n;
    };
    // A simulated box resting on the model's base makes pairs with it.
    physics.Add(mVector3(0, 0, 0.5f), mVector3(0.5f, 0.5f, 0.5f), true);
    // The first argument holds the flags to set, the second those to clear. With the model already
    // in a world, setting the flag has to insert both bodies at once, without waiting for an
    // Update.
    model->SetGeomFlags(eGeom::GF_COLLIDABLE, 0);
    EXPECT_EQ(inTree(), 2);
    model->SetGeomFlags(eGeom::GF_COLLIDABLE, 0);  // already on: nothing more
    EXPECT_EQ(inTree(), 2);
    model->Update(20.0f);
    // The added box spans z 0 to 1 and the model's base -0.9 to 0.1, so they overlap by 0.1. The
    // hand, from 0.75 to 1.25, overlaps the box too, so the check asks for some pairs and not for
    // an exact count.
    physics.Broadphase().BroadphaseBody(physics.bodies[0]);
    EXPECT_GT(physics.Broadphase().GetNumPairs(), 0);
    model->SetGeomFlags(0, eGeom::GF_COLLIDABLE);
    EXPECT_EQ(inTree(), 0);
    // No broadphase pass runs between clearing the flag and this check, so taking the bodies out
    // has to drop their pairs as well.
    EXPECT_EQ(physics.Broadphase().GetNumPairs(), 0);
    model->SetGeomFlags(eGeom::GF_COLLIDABLE, 0);
    EXPECT_EQ(inTree(), 2);
    // Leaving the world takes them out, and the bodies follow a collidable model back into it; a
    // model that is not collidable rejoins without them.
    model->ClearWorld();
    EXPECT_EQ(inTree(), 0);
    model->SetWorld(&physics.bodies.World());
    EXPECT_EQ(inTree(), 2);
    model->SetGeomFlags(0, eGeom::GF_COLLIDABLE);
    model->ClearWorld();
    model->SetWorld(&physics.bodies.World());
    EXPECT_EQ(inTree(), 0);
    model->SetGeomFlags(eGeom::GF_COLLIDABLE, 0);
    ASSERT_EQ(inTree(), 2);
    // So does the destructor of a model still collidable.
    physics.Broadphase().BroadphaseBody(physics.bodies[0]);
    m_kit.Delete(model);
    EXPECT_EQ(physics.Broadphase().GetNumPairs(), 0);
    physics.Broadphase().BroadphaseBody(physics.bodies[0]);  // a freed body left in the tree would be read
    EXPECT_EQ(physics.Broadphase().GetNumPairs(), 0);
}

class ModelControllers : public ModelBodies {
protected:
    void SetUp() override {
        ModelBodies::SetUp();
        // Owned by the template's array.
        m_pTemplate->m_controllers.Add(static_cast<TestModelControllerTemplate*>(
            cNewObject<TestModelControllerTemplate>(m_kit.Pool(), m_pTemplate)));
        // Has to come after the controller template is added and before a test makes its first
        // model, which then gets one controller from it.
        m_pTemplate->Initialize(m_kit.Pool(), true);
    }
};

TEST_F(ModelControllers, ActiveControllerIsRemovedBeforeTheNextIsAdded) {
    eDynamicModel* model = Model();
    ASSERT_EQ(model->GetNumControllers(), 1);
    auto* controller = static_cast<TestModelController*>(model->GetController(0));
    EXPECT_TRUE(model->SetActiveController(nullptr));
    EXPECT_TRUE(model->SetActiveController(TestModelController::Type()));
    EXPECT_EQ(model->GetPhysicsController(), controller);
    EXPECT_EQ(controller->m_nAdded, 1);
    EXPECT_TRUE(model->SetActiveController(TestModelController::Type()));
    EXPECT_EQ(controller->m_nAdded, 1) << "already active: nothing happens";
    // A type nobody has: the old one has left physics and no index names it.
    EXPECT_FALSE(model->SetActiveController(eKeyframedController::Type()));
    // The call returned false and still had an effect: the active controller was removed before
    // the search failed. The model's state controller is a keyframed one, but the lookup does not
    // consider it. A caller that gets false is left with no physics controller.
    EXPECT_EQ(controller->m_nRemoved, 1);
    EXPECT_EQ(model->GetPhysicsController(), nullptr);
    EXPECT_TRUE(model->SetActiveController(TestModelController::Type()));
    // Base offset and reset notifications go to the active controller.
    controller->m_fBaseOffset = 1.25f;
    EXPECT_FLOAT_EQ(model->GetBaseOffset(), 1.25f);
    // ResetBodies notifies the controller at once through one counter; the other moves when the
    // next Update has placed the bodies.
    model->ResetBodies(false);
    EXPECT_EQ(controller->m_nOnResets, 1);
    model->Update(20.0f);
    EXPECT_EQ(controller->m_nResets, 1) << "bodies were placed";
    // Leaving the world removes the active controller.
    model->OnRemovedFromWorld();
    EXPECT_EQ(controller->m_nRemoved, 2);
    EXPECT_EQ(model->GetPhysicsController(), nullptr);
}

TEST_F(ModelBodies, MaterialSetTransitionsCountDownAndClamp) {
    eDynamicModel* model = Model();
    EXPECT_EQ(model->GetMaterialSetIndex(), 0);
    EXPECT_EQ(model->GetMaterialFlags(), 0x01u);
    model->SetMaterialSetIndex(1, cTime(600));
    EXPECT_EQ(model->GetMaterialSetIndex(), 1) << "the new set answers during the transition";
    EXPECT_EQ(model->GetMaterialSet(), m_pSets[0]);
    EXPECT_EQ(model->GetGeomFlags() & 0, 0u);
    // The qualified call runs the geom's own version, not the model's. During the fade it gives
    // 0x01 | 0x04 | 0x10 = 0x15, and 0x04 | 0x10 = 0x14 once red is out of use.
    EXPECT_EQ(model->eGeom::GetMaterialFlags(), 0x15u) << "both sets and the extra pass";
    // Advances 599 in all: 29 steps of 20 make 580, and the last, at t = 580, is cut to 19. That
    // leaves 600 - 599 = 1, the last value at which the transition must still be running.
    for (int t = 0; t < 599; t += 20) model->UpdateSkinTransition(cTime(t + 20 <= 599 ? 20 : 599 - t));
    EXPECT_EQ(model->GetSkinTransitionLeft(), 1);
    EXPECT_EQ(model->GetTransitionMaterialSet(), m_pSets[1]);
    model->UpdateSkinTransition(cTime(1));
    EXPECT_EQ(model->GetMaterialSet(), m_pSets[1]);
    EXPECT_EQ(model->GetTransitionMaterialSet(), nullptr);
    EXPECT_EQ(model->GetSkinTransitionTime(), 0);
    EXPECT_EQ(model->eGeom::GetMaterialFlags(), 0x14u);
    // Time 0 switches at once; the current set with a time clears the transition.
    model->SetMaterialSetIndex(0, cTime());
    EXPECT_EQ(model->GetMaterialSet(), m_pSets[0]);
    model->SetMaterialSetIndex(1, cTime(300));
    model->SetMaterialSetIndex(0, cTime(300));
    EXPECT_EQ(model->GetMaterialSet(), m_pSets[1]) << "the running transition completed first";
    EXPECT_EQ(model->GetTransitionMaterialSet(), m_pSets[0]);
    // Interrupts the fade to set 0: that set becomes current at once and a new fade to set 1
    // starts. The next call then names the set already fading in, which ends the fade instead of
    // restarting it.
    model->SetMaterialSetIndex(1, cTime(300));
    EXPECT_EQ(model->GetMaterialSet(), m_pSets[0]);
    model->SetMaterialSetIndex(1, cTime(300));  // the set being faded in: now the set
    EXPECT_EQ(model->GetMaterialSet(), m_pSets[1]);
    EXPECT_EQ(model->GetTransitionMaterialSet(), nullptr);
    EXPECT_EQ(model->GetSkinTransitionLeft(), 0);
    // Longer than the 16-bit counters: clamped.
    model->SetMaterialSetIndex(0, cTime(100000));
    // 32767 is the largest signed 16-bit value; stored without the clamp, 100000 would wrap to
    // -31072.
    EXPECT_EQ(model->GetSkinTransitionTime(), 32767);
    EXPECT_EQ(model->GetSkinTransitionLeft(), 32767);
}

TEST_F(ModelBodies, SkinsAndSurfaceSets) {
    eDynamicModel* model = Model();
    EXPECT_EQ(model->GetSkinIndex(), 0);
    EXPECT_EQ(model->GetSurfaceSetIndex(), 0);
    EXPECT_EQ(model->GetSurface(1), m_surfaces[1]);
    EXPECT_EQ(model->GetSurface(2), nullptr);
    // The skin has one surface set, so 3 is out of range. The index becomes -1 and the surfaces
    // the bodies already held are cleared with it.
    model->SetSurfaceSetIndex(3);
    EXPECT_EQ(model->GetSurfaceSetIndex(), -1);
    EXPECT_EQ(model->GetBodies()[0].hSurface, nullptr);
    EXPECT_EQ(model->GetSurface(0), nullptr);
    model->SetSkinIndex(0, 1, 0, cTime());
    EXPECT_EQ(model->GetMaterialSetIndex(), 1);
    EXPECT_EQ(model->GetBodies()[1].hSurface, m_surfaces[1]);
    // With no skin the other two indices count for nothing: both would be valid in skin 0, yet
    // both sets come back null.
    model->SetSkinIndex(-1, 0, 0, cTime());
    EXPECT_EQ(model->GetSkin(), nullptr);
    EXPECT_EQ(model->GetMaterialSet(), nullptr);
    EXPECT_EQ(model->GetSurfaceSet(), nullptr);
    EXPECT_EQ(model->GetSkinIndex(), -1);
    EXPECT_EQ(model->GetMaterialSetIndex(), -1);
}

TEST_F(ModelBodies, TemplateCheckWarnsOnEachKindOfFault) {
    eModelMtlSet* shortSet = m_kit.MaterialSet({m_pMaterials[0]}, "Short");
    eModelMtlSet* gone = m_kit.MaterialSet({m_pMaterials[0], m_pMaterials[0]}, "Gone");
    eSkin* skin = m_kit.Skin({m_pSets[0], shortSet, nullptr, gone}, {});
    eDynamicModelTemplate* meshless = m_kit.Template(nullptr, {skin}, "Meshless");
    eDynamicModelTemplate* faulty = m_kit.Template(m_pMesh, {skin}, "Faulty");
    eDynamicModel* bare = m_kit.Model(m_pTemplate);
    bare->SetTemplate(cHandle(), false);
    eDynamicModel* noMesh = m_kit.Model(meshless);
    eDynamicModel* model = m_kit.Model(faulty);
    struct Step {
        eDynamicModel* model;
        int materialSet;  // -2: no skin; -1: as it is
        int transition;
        const char* warning;
    };
    const Step steps[] = {
        {bare, -1, 0, "DynamicModel has no assigned template!"},
        {noMesh, -1, 0, "DynamicModel template [Meshless] uses an invalid mesh"},
        {model, -2, 0, "DynamicModel template [Faulty] is attempting to use an invalid skin"},
        {model, 3, 0, "DynamicModel template [Faulty] is attempting to use an invalid material set"},
        {model, 2, 0, "DynamicModel template [Faulty] uses an NULL material set."},
        {model, 1, 0,
         "DynamicModel template [Faulty], with Mesh[TestMesh] uses a material set [Short] that does not have "
         "an equal number of materials"},
        {model, 1, 300,
         "DynamicModel template [Faulty], with Mesh[TestMesh] uses a transition material set [Short] that "
         "does "
         "not have an equal number of materials"},
    };
    for (const Step& step : steps) {
        if (step.materialSet == -2) step.model->SetSkinIndex(-1, 0, 0, cTime());
        if (step.materialSet >= 0) {
            // For the transition step set 0 is selected first, so the current set passes and the
            // set being faded in is the one fault left to report.
            step.model->SetSkinIndex(0, step.transition ? 0 : step.materialSet, 0, cTime());
            if (step.transition) step.model->SetMaterialSetIndex(step.materialSet, cTime(step.transition));
        }
        // The set is deleted after the model has selected it, so the model is left naming a set
        // that is gone. That is reported as invalid, unlike the null entry at index 2, which has
        // its own message.
        if (step.materialSet == 3) m_kit.Delete(gone);
        // Drops what the preparation logged, so a match has to come from CheckTemplate itself.
        m_log.Clear();
        EXPECT_FALSE(step.model->CheckTemplate()) << step.warning;
        EXPECT_TRUE(m_log.Contains(step.warning)) << step.warning;
    }
    model->SetSkinIndex(0, 0, 0, cTime());
    EXPECT_TRUE(model->CheckTemplate());
}

}  // namespace

namespace {

// Puts three records into one file: the one Write makes, a version 2 block built by hand without a
// light id, and an empty version 4 block. They are read back in that order, so each successful
// read must stop exactly where the next record begins.
TEST_F(ModelBodies, RecordKeepsTheLightIdFromVersionThree) {
    cScratchDir dir;
    const std::string path = dir / "model.obj";
    eDynamicModel* source = Model();
    source->SetLightId(7);
    m_pMesh->m_bLit = true;
    m_pMesh->m_nLightId = 3;
    {
        cFile file;
        ASSERT_TRUE(file.Create(path.c_str()));
        source->Write(file);
        cWriteBlock two(file, 2);
        source->eDynamicGeom::Write(file);
        source->PlatformWrite(file);
        two.End();
        cWriteBlock four(file, 4);
        four.End();
        file.Close();
    }
    EXPECT_TRUE(m_log.Contains("Mesh [TestMesh] is not lit."));
    eDynamicModel* three = Model();
    eDynamicModel* two = Model();
    cFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_TRUE(three->Read(file, m_kit.Pool()));
    EXPECT_TRUE(two->Read(file, m_kit.Pool()));
    // Reads the version 4 block into the same model; the failure must leave its light id at 0.
    EXPECT_FALSE(two->Read(file, m_kit.Pool()));
    file.Close();
    EXPECT_EQ(three->GetLightId(), 7);
    EXPECT_EQ(two->GetLightId(), 0);
    EXPECT_TRUE(m_log.Contains("Read failed for object of type: [eDynamicModel]. FileVersion: [4/2]"));
}

TEST_F(ModelBodies, QueriesGoToTheCollidersShape) {
    eDynamicModel* model = Model();
    // Both rays run straight down from z = 5 to -5. The one at x = 0 goes through the box, whose
    // half width is 0.5, and the one at x = 5 passes beside it.
    eCollisionInfo info{model, m_pMesh->GetCollider(0), 0, 0, 0};
    mVector3 point, normal;
    float distance = 0.0f;
    EXPECT_TRUE(
        model->RayTest(info, mSegment(mVector3(0, 0, 5), mVector3(0, 0, -5)), point, normal, distance));
    EXPECT_FALSE(
        model->RayTest(info, mSegment(mVector3(5, 0, 5), mVector3(5, 0, -5)), point, normal, distance));
    // The ray that hit a moment ago must now miss, so the answer depends on the shape in the info,
    // and a null shape is answered with false.
    info.pShape = nullptr;
    EXPECT_FALSE(
        model->RayTest(info, mSegment(mVector3(0, 0, 5), mVector3(0, 0, -5)), point, normal, distance));
}

}  // namespace
