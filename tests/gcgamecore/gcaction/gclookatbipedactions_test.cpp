// The look-at action over an entity's look-at controllers (each mode, the walk over the controllers
// an entry names, the report of an index outside the model's list) and the biped-shape action's
// switch of the biped's collider with its refusals; both leave an entity another machine controls
// alone.
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <memory>
#include <string>

#include "ccore/cnewobject.h"
#include "ccore/ctextwriter.h"
#include "common/logcapture.h"
#include "eengine/emodels/bipedtestkit.h"
#include "eengine/emodels/dynamicmodeltestkit.h"
#include "eengine/emodels/edynamicmodellookattemplate.h"
#include "eengine/ephysics/ebipedcontroller.h"
#include "eengine/eworld/epoint.h"
#include "gcgamecore/gcaction/gcdoentitybipedsetshape.h"
#include "gcgamecore/gcaction/gcdoentitysetlookattarget.h"
#include "gcgamecore/gcentity/controllertestkit.h"
#include "gcgamecore/gcentity/gcbipedcontroller.h"
#include "gcgamecore/gcentity/gclookatcontroller.h"
#include "gcgamecore/gcentity/gclookatcontrollertemplate.h"
#include "gcgamecore/gcentity/gcpcbipedcontrollertemplate.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"

namespace {

// The buffer starts zeroed and the text is returned as a std::string copy, so the result stays
// valid after the local array is gone. The whole editor text has to fit into 256 characters.
std::string LookAtBipedText(const gcExpression& action) {
    char buffer[256] = {};
    cTextWriter text(buffer, sizeof(buffer));
    action.Describe(text);
    return buffer;
}

// Look-at entities share one cached model template and walkers share one biped kit. Both are built
// on first use, so a test pays only for the kind of entity it asks for.
class LookAtBipedActionTest : public ControllerTest {
protected:
    // The context receives the addresses of m_params and m_frame, so both must outlive it. It is
    // created once the base fixture is set up.
    void SetUp() override {
        ControllerTest::SetUp();
        m_pContext = std::make_unique<gcScriptContext>(&m_params, &m_frame, nullptr);
    }
    // The context goes first and the role returns to no network game before the base cleans up, so
    // a test that played a client does not pass that role on. The biped kit goes last because the
    // walkers were placed in its world and use its character template.
    void TearDown() override {
        m_pContext.reset();
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        ControllerTest::TearDown();
        m_pWalk.reset();
    }

    // A chain of three nodes ("root", "node", "node") with two look-at definitions on node 1.
    eDynamicModelTemplate* LookAtModel() {
        // A second call returns the same template, so all lookers of a test share one list of
        // look-at definitions.
        if (m_pLookAtModel) return m_pLookAtModel;
        eMeshBuilder builder;
        DynamicModelTestKit::AddChain(builder, 3);
        builder.AddLookAt("Head", 1, mMatrix4::Identity());
        builder.AddLookAt("Eyes", 1, mMatrix4::Identity());
        m_pLookAtModel = m_models.MakeTemplate(m_models.BuildMesh(builder), 2);
        // The two slots match the two definitions added to the mesh. Valid look-at indices are
        // therefore 0 and 1, which the test of an index outside the list relies on.
        m_pLookAtModel->m_lookAts.SetSize(2);
        for (int i = 0; i < 2; ++i)
            m_pLookAtModel->m_lookAts.SetAt(
                i, static_cast<eDynamicModelLookAtTemplate*>(
                       cNewObject<eDynamicModelLookAtTemplate>(m_models.Pool(), m_pLookAtModel)));
        // Initialization comes last, when the mesh and both look-at entries are in place.
        m_pLookAtModel->Initialize(m_models.Pool(), false);
        return m_pLookAtModel;
    }
    // An entity whose look-at controllers, all named LOOK, turn the definitions of the indices.
    gcEntity* Looker(std::initializer_list<int8_t> indices, const char* name = "Ent") {
        // One controller template is added for each index, in the order given, so LookAt(entity,
        // n) finds the controller made from the n-th index. An empty list gives an entity without
        // look-at controllers, which serves as a mere target. Indices are not checked here, so a
        // test can pass one that the model does not have.
        gcEntityTemplate* entityTemplate = MakeTemplate(0);
        entityTemplate->m_hGeomTemplate = cHandleT<eGeomTemplate>(LookAtModel());
        for (int8_t index : indices) {
            auto* lookAt = New<gcLookAtControllerTemplate>(entityTemplate);
            // The shared name is what lets a single entry in the action reach more than one
            // controller.
            lookAt->m_Name = LOOK();
            lookAt->m_nLookAtIndex = index;
            entityTemplate->m_PartialTemplates.Add(lookAt);
        }
        gcEntity* entity = MakeEntity(entityTemplate, name);
        entity->GetModel().Update(0.0f);
        return entity;
    }
    // The controller templates, the action and the lookup all take their name from here, so they
    // cannot drift apart.
    static gcEnumerationEntryRef LOOK() { return Entry(30); }
    // The n-th look-at controller named LOOK.
    static gcLookAtController* LookAt(const gcEntity* entity, int n) {
        // Each round passes the previous result back in, and the search goes on behind it. For n =
        // 1 the first call, given null, yields the first controller and the second call yields the
        // next one. Keep n below the number of controllers, because a null result would be handed
        // in again as the starting value.
        gcPartialEntityController* controller = nullptr;
        for (int i = 0; i <= n; ++i)
            controller = entity->GetPartialController(LOOK(), controller, gcLookAtController::Type(), true);
        return static_cast<gcLookAtController*>(controller);
    }
    // A null entity is accepted and gives a fixed selection that resolves to nothing, which the
    // missing-entity test uses.
    static void Fix(gcDesiredEntity& desired, gcEntity* entity) {
        desired.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_FIXED;
        desired.m_Helper.m_hObject = entity;
    }
    // Sets only what the modes have in common: the entity, the controller name and the mode. The
    // target entity, point and node are left to the caller.
    static void LookAction(gcDoEntitySetLookAtTarget& action, gcEntity* entity, int32_t mode) {
        Fix(action.m_entity, entity);
        action.m_controller.m_Selection.m_nKind = gcDesiredEnumerationEntry::ENUMSEL_FIXED;
        action.m_controller.m_Selection.m_Fixed = LOOK();
        action.m_nMode = mode;
    }
    ePoint* Spot() {
        // Caching keeps the pointer the same through a test, so an expectation may call Spot()
        // again and compare by address.
        if (m_pSpot) return m_pSpot;
        m_pSpot = MakeObject<ePoint>("Spot");
        m_pSpot->m_transform = mMatrix4::Identity();
        m_pSpot->m_transform[3] = mVector3(7.0f, 8.0f, 9.0f);
        return m_pSpot;
    }

    // An active walker of a PC biped on the kit's character model ("Body", "Alt", "Hand").
    gcEntity* Walker() {
        // The kit is kept for later walkers, so two walkers of one test stand in the same world
        // and have the same colliders.
        if (!m_pWalk) m_pWalk = std::make_unique<BipedTestKit>();
        auto* entityTemplate = MakeObject<gcEntityTemplate>("Walker");
        entityTemplate->m_ControllerTemplates.Add(New<gcPCBipedControllerTemplate>(entityTemplate));
        entityTemplate->m_hGeomTemplate = cHandleT<eGeomTemplate>(m_pWalk->CharacterTemplate());
        // The counter is raised for each walker, which gives every one its own GUID although they
        // share a name.
        gcEntity* entity = NewTestEntity(&m_gamePool, entityTemplate, "Walker", cGUID(0xB2, ++m_nGuids));
        // Walkers start at the same position, (0, 0, 1). The shape test needs this when it
        // compares the collider positions of two of them.
        mMatrix4 placed = mMatrix4::Identity();
        placed[3] = mVector3(0.0f, 0.0f, 1.0f);
        entity->GetModel().SetLocalToWorld(placed);
        {
            // Keeps the log output of entering the world away from the test. The scope ends the
            // capture before the walker is used.
            cLogCapture quiet;
            entity->AddToWorld(&m_pWalk->World());
        }
        entity->GetModel().SetGeomFlags(eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE, 0);
        BipedTestKit::Settle(&entity->GetModel());
        m_entities.push_back(entity);
        // Activation comes after the model is in the world and settled. An active biped has a
        // physics controller; an inactive one has none.
        entity->Activate(true);
        ClearRuns();
        return entity;
    }
    // Gives null when the model has no physics controller, as after Activate(false), so a test has
    // to check the result before it reads a collider.
    static const eBipedController* Physics(const gcEntity* entity) {
        return DynamicCast<eBipedController>(entity->GetModel().GetPhysicsController());
    }
    // The shape is an expression and not a plain index, so it is wrapped in a number owned by the
    // action. Being a float, it can also carry fractions and NaN.
    void Shape(gcDoEntityBipedSetShape& action, gcEntity* entity, float shape, const mVector3& offset) {
        Fix(action.m_entity, entity);
        auto* number = New<gcValNumber>(&action);
        number->m_fValue = shape;
        action.m_shape.Set(number);
        action.m_offset = offset;
    }

    DynamicModelTestKit m_models;
    eDynamicModelTemplate* m_pLookAtModel = nullptr;
    ePoint* m_pSpot = nullptr;
    std::unique_ptr<BipedTestKit> m_pWalk;
    gcEventParams m_params;
    gcScriptFrame m_frame;
    // Declared after m_params and m_frame, which it points to, so it would be destroyed before
    // them even without the reset in TearDown.
    std::unique_ptr<gcScriptContext> m_pContext;
};

// Every controller the entry names takes the target of the mode: the target entity's node, the
// point, or the own node; another mode changes nothing and still answers 1.0.
TEST_F(LookAtBipedActionTest, EachModeTurnsEveryNamedController) {
    struct Case {
        const char* name;
        int32_t mode;
        uint16_t kind;
    };
    // Mode 7 matches no mode of the action. KIND_ANGLES is the kind an untouched controller
    // reports, so that row shows that nothing was set.
    const Case cases[] = {
        {"entity node", gcDoEntitySetLookAtTarget::MODE_ENTITY_NODE, gcLookAtController::KIND_NODE},
        {"point", gcDoEntitySetLookAtTarget::MODE_POINT, gcLookAtController::KIND_POINT},
        {"own node", gcDoEntitySetLookAtTarget::MODE_OWN_NODE, gcLookAtController::KIND_OWN_NODE},
        {"another mode", 7, gcLookAtController::KIND_ANGLES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New entities for each case keep a target from an earlier mode from showing up in the
        // next, which the last row depends on.
        gcEntity* entity = Looker({0, 1});
        gcEntity* target = Looker({}, "Target");
        gcDoEntitySetLookAtTarget action;
        LookAction(action, entity, c.mode);
        // Target, point and node are filled in for every mode, so the resulting kind can only come
        // from the mode itself.
        Fix(action.m_target, target);
        action.m_hPoint = Spot();
        action.m_node = cName("node");
        EXPECT_EQ(action.Execute(), 1.0f);
        for (int i = 0; i < 2; ++i) {
            const gcLookAtController* lookAt = LookAt(entity, i);
            ASSERT_NE(lookAt, nullptr);
            EXPECT_EQ(lookAt->GetTargetKind(), c.kind);
            // A getter that does not belong to the kind must give null. In the point case the
            // target entity is null and the point is Spot(); in the own-node case both are null.
            EXPECT_EQ(lookAt->GetTargetEntity(), c.kind == gcLookAtController::KIND_NODE ? target : nullptr);
            EXPECT_EQ(lookAt->GetTargetPoint(), c.kind == gcLookAtController::KIND_POINT ? Spot() : nullptr);
        }
    }
}

// The walk stops at a controller whose index is outside the model's list, past it or negative:
// it is reported, the controllers after it keep their targets, and the action still answers 1.0.
TEST_F(LookAtBipedActionTest, AnIndexOutsideTheModelsListEndsTheWalk) {
    // The model has two definitions, so 2 is the first index past the end and -1 the first below
    // the start.
    for (int8_t bad : {int8_t(2), int8_t(-1)}) {
        // Widened to int because an int8_t would be streamed as a character.
        SCOPED_TRACE(int(bad));
        gcEntity* entity = Looker({0, bad, 1});
        gcDoEntitySetLookAtTarget action;
        LookAction(action, entity, gcDoEntitySetLookAtTarget::MODE_POINT);
        action.m_hPoint = Spot();
        cLogCapture log;
        EXPECT_EQ(action.Execute(), 1.0f);
        EXPECT_TRUE(log.Contains("Controller [" + std::to_string(bad) + "] is invalid for model template ["));
        EXPECT_EQ(LookAt(entity, 0)->GetTargetKind(), gcLookAtController::KIND_POINT);
        EXPECT_EQ(LookAt(entity, 1)->GetTargetKind(), gcLookAtController::KIND_ANGLES);
        // The third controller has the valid index 1. That it still reports angles shows that the
        // walk ended at the bad one instead of skipping it.
        EXPECT_EQ(LookAt(entity, 2)->GetTargetKind(), gcLookAtController::KIND_ANGLES);
    }
}

// A new action looks at an entity node; without the entity it answers 0.0.
TEST_F(LookAtBipedActionTest, TheLookAtDefaultsAndAMissingEntity) {
    gcDoEntitySetLookAtTarget action;
    EXPECT_EQ(action.m_nMode, gcDoEntitySetLookAtTarget::MODE_ENTITY_NODE);
    Fix(action.m_entity, nullptr);
    cLogCapture quiet;
    EXPECT_EQ(action.Execute(), 0.0f);
}

// "Alt" with an offset switches the collider, placed at the offset from where it sits without
// one; an index outside the list is refused, and so is a biped without its physics controller.
TEST_F(LookAtBipedActionTest, TheShapeSwitchesTheBipedsCollider) {
    // Two walkers are needed: the one without an offset gives the position against which the other
    // is measured.
    gcEntity* plain = Walker();
    gcEntity* offset = Walker();
    ASSERT_NE(Physics(plain), nullptr);
    gcDoEntityBipedSetShape toPlain;
    // 1.9 selects collider 1, so the fraction is cut off; rounding would have given 2.
    Shape(toPlain, plain, 1.9f, mVector3::Zero());
    gcDoEntityBipedSetShape toOffset;
    Shape(toOffset, offset, 1.0f, mVector3(0.0f, 0.5f, 1.0f));
    EXPECT_EQ(toPlain.Execute(), 1.0f);
    EXPECT_EQ(toOffset.Execute(), 1.0f);
    EXPECT_EQ(Physics(plain)->m_nCollider, 1);
    EXPECT_EQ(Physics(offset)->m_nCollider, 1);
    // Both walkers were placed alike, so the difference between the two bodies is the offset
    // alone: 0, 0.5 and 1.
    const mVector3& moved = Physics(offset)->GetCollider(1).pBody->GetPosition();
    const mVector3& still = Physics(plain)->GetCollider(1).pBody->GetPosition();
    EXPECT_NEAR(moved.x - still.x, 0.0f, 1e-4f);
    EXPECT_NEAR(moved.y - still.y, 0.5f, 1e-4f);
    EXPECT_NEAR(moved.z - still.z, 1.0f, 1e-4f);

    // One index past the list, one below it and one that is no number. All three get the same
    // report.
    for (float index : {5.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(index);
        gcDoEntityBipedSetShape refused;
        Shape(refused, plain, index, mVector3::Zero());
        cLogCapture log;
        EXPECT_EQ(refused.Execute(), 0.0f);
        EXPECT_TRUE(log.Contains("Invalid index for biped collider"));
        // The collider chosen earlier by toPlain stays in use, so a refusal does not fall back to
        // collider 0.
        EXPECT_EQ(Physics(plain)->m_nCollider, 1);
    }

    // Inactive, the biped has no physics controller: refused without reaching its assertion.
    plain->Activate(false);
    ASSERT_EQ(Physics(plain), nullptr);
    // The same action succeeded above, so only the missing physics controller can explain the 0.0.
    EXPECT_EQ(toPlain.Execute(), 0.0f);
}

// The shape value is valid here, so the refusal comes from the entity, which has no biped
// controller. The report is checked up to the type name only.
TEST_F(LookAtBipedActionTest, TheShapeNeedsABipedPrimaryController) {
    gcEntity* entity = MakeEntity(MakeTemplate(1), "Crate");
    gcDoEntityBipedSetShape action;
    Shape(action, entity, 1.0f, mVector3::Zero());
    cLogCapture log;
    EXPECT_EQ(action.Execute(), 0.0f);
    EXPECT_TRUE(log.Contains("Entity [Crate] does not have a current primary controller of type: ["));
}

// Neither action touches an entity another machine controls, nor reports.
TEST_F(LookAtBipedActionTest, AnEntityControlledElsewhereIsLeftAlone) {
    gcEntity* looker = Looker({0});
    gcEntity* walker = Walker();
    // The local machine becomes client 1, and control then goes to machine 0. The entities are
    // built before the switch, while no network game is running.
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, nwConnectionHandle());
    looker->AssignControl(uint8_t(0));
    walker->AssignControl(uint8_t(0));
    // Without these checks the 0.0 answers below could have another cause and the test would still
    // pass.
    ASSERT_FALSE(looker->IsLocallyControlled());
    ASSERT_FALSE(walker->IsLocallyControlled());
    gcDoEntitySetLookAtTarget look;
    LookAction(look, looker, gcDoEntitySetLookAtTarget::MODE_POINT);
    look.m_hPoint = Spot();
    gcDoEntityBipedSetShape shape;
    Shape(shape, walker, 1.0f, mVector3::Zero());
    cLogCapture log;
    EXPECT_EQ(look.Execute(), 0.0f);
    EXPECT_EQ(shape.Execute(), 0.0f);
    EXPECT_EQ(LookAt(looker, 0)->GetTargetKind(), gcLookAtController::KIND_ANGLES);
    // A new walker uses collider 0, while the action asks for 1, so a switch would be visible.
    EXPECT_EQ(Physics(walker)->m_nCollider, 0);
    EXPECT_EQ(log.Count("Entity ["), 0);
}

// The editor texts of every look-at mode and of the shape.
TEST_F(LookAtBipedActionTest, EditorTexts) {
    // The same entity is both the one that acts and the target, which is why mode 0 prints its
    // name twice.
    gcEntity* crate = Looker({}, "Crate");
    gcDoEntitySetLookAtTarget look;
    Fix(look.m_entity, crate);
    Fix(look.m_target, crate);
    look.m_hPoint = Spot();
    look.m_node = cName("Head");
    struct Case {
        int32_t mode;
        const char* text;
    };
    // No controller name is set on the action, which the text shows as <any>. Mode 3 is none of
    // the known ones and leaves just the entity's name.
    const Case cases[] = {
        {0, "Crate[<any>].LookAtEntityNode( Crate.Head )"},
        {1, "Crate[<any>].LookAtPoint( Spot )"},
        {2, "Crate[<any>].AlignToEntityNode( Head )"},
        {3, "Crate"},
    };
    for (const Case& c : cases) {
        look.m_nMode = c.mode;
        EXPECT_EQ(LookAtBipedText(look), c.text);
    }
    gcDoEntityBipedSetShape shape;
    Shape(shape, crate, 2.0f, mVector3(0.0f, 0.5f, 1.0f));
    EXPECT_EQ(LookAtBipedText(shape), "Crate.BipedController.SetShape( 2.000, offset{ 0.0, 0.5, 1.0 } )");
    // Taking the value away prints a plain 0 instead of a number with three decimals.
    shape.m_shape.Set(nullptr);
    EXPECT_EQ(LookAtBipedText(shape), "Crate.BipedController.SetShape( 0, offset{ 0.0, 0.5, 1.0 } )");
}

}  // namespace
