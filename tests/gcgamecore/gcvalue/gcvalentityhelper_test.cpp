// What the entity values share: node names built from a name and an index value, node transforms
// with the model's own as the fall-back, the angles of directions and transforms, and resolution
// with and without the report.

#include <gtest/gtest.h>

#include <string>

#include "ccore/cnewobject.h"
#include "ccore/ctextwriter.h"
#include "common/logcapture.h"
#include "eengine/emodels/dynamicmodeltestkit.h"
#include "gcgamecore/gcentity/entitytestkit.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcvalue/gcvalentityhelper.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"

namespace {

namespace H = gcValEntityHelper;

// Checks the shared helpers in gcValEntityHelper by calling them directly and comparing the
// results with worked-out numbers. A small two-node model, put on an entity at a chosen transform,
// gives the node lookups something to find, while an index held in a gcValueRef drives the naming
// tests. The angle tests need no entity and go from directions and matrices to degrees and back.
// Where a helper can fail, the tests check both its return value and what it leaves behind: the
// fall-back transform or the log line.
class ValEntityHelperTest : public EntityTest {
protected:
    // An entity with a model of the nodes "root" and "node" (1 along y), at the transform.
    gcEntity* WithModel(const mMatrix4& at) {
        eMeshBuilder builder;
        DynamicModelTestKit::AddChain(builder, 2);
        gcEntityTemplate* entityTemplate = MakeTemplate(0);
        entityTemplate->m_hGeomTemplate =
            cHandleT<eGeomTemplate>(m_models.MakeTemplate(m_models.BuildMesh(builder)));
        gcEntity* entity = MakeEntity(entityTemplate, "Crate");
        entity->GetModel().SetLocalToWorld(at);
        entity->GetModel().Update(0.0f);
        return entity;
    }
    void SetIndex(gcValueRef& ref, float value) {
        auto* number = New<gcValNumber>(ref.GetOwner());
        number->m_fValue = value;
        ref.Set(number);
    }

    DynamicModelTestKit m_models;
};

TEST_F(ValEntityHelperTest, NodeNamesTakeTheIndexsWholeNumber) {
    gcDesiredEntity owner;
    gcValueRef index(&owner);
    EXPECT_STREQ(H::BuildNodeName(cName("Muzzle"), index).c_str(), "Muzzle");
    // The fraction is dropped toward zero, so 2.9 gives 2 and -1.5 gives -1, not -2. An index of 0
    // still adds its digit, unlike the unset index above, which leaves the name alone.
    const struct {
        float index;
        const char* name;
    } cases[] = {{2.0f, "Muzzle2"}, {2.9f, "Muzzle2"}, {-1.5f, "Muzzle-1"}, {0.0f, "Muzzle0"}};
    for (const auto& c : cases) {
        SetIndex(index, c.index);
        EXPECT_STREQ(H::BuildNodeName(cName("Muzzle"), index).c_str(), c.name) << c.index;
    }
    cLogCapture log;
    SetIndex(index, 12345.0f);
    // Sixteen letters and five digits make 21 characters. The name keeps the first MAX_LENGTH - 1
    // of them, and the cut must be logged, so the input has to stay longer than a name can hold.
    const cName cut = H::BuildNodeName(cName("ABCDEFGHIJKLMNOP"), index);
    EXPECT_EQ(std::string(cut.c_str()),
              std::string("ABCDEFGHIJKLMNOP12345").substr(0, cName::MAX_LENGTH - 1));
    EXPECT_FALSE(log.Lines().empty());
}

TEST_F(ValEntityHelperTest, TheNodeSuffixTakesTheIndexsEditorText) {
    gcDesiredEntity owner;
    gcValueRef index(&owner);
    // The buffer starts zeroed, so a call that writes nothing reads back as an empty string.
    auto suffix = [&](const char* name) {
        char buffer[128] = {};
        cTextWriter text(buffer, sizeof(buffer));
        H::DescribeNode(text, cName(name), index);
        return std::string(buffer);
    };
    EXPECT_EQ(suffix(""), "");
    EXPECT_EQ(suffix("Muzzle"), ".Muzzle");
    // The suffix prints the index as the editor shows a number, with three decimals, so 2 gives
    // "2.000" here but "2" in BuildNodeName. An index without a name still brings the dot.
    SetIndex(index, 2.0f);
    EXPECT_EQ(suffix("Muzzle"), ".Muzzle2.000");
    EXPECT_EQ(suffix(""), ".2.000");
}

TEST_F(ValEntityHelperTest, NodeTransformsFallBackToTheModelsOwn) {
    // A heading of 90 turns +y to -x, so the node 1 along y lands at 10 - 1 = 9 on x.
    mMatrix4 at = mMatrix4::Identity();
    at.SetHeadingPitchRoll(90.0f, 0.0f, 0.0f);
    at.m_pos = mVector3(10.0f, 0.0f, 0.0f);
    gcEntity* entity = WithModel(at);
    EXPECT_EQ(H::FindNode(*entity, ""), -1);
    EXPECT_EQ(H::FindNode(*entity, "gone"), -1);
    const int node = H::FindNode(*entity, "node");
    ASSERT_GE(node, 0);
    mMatrix4 m;
    H::GetNodeToWorld(*entity, node, m);
    EXPECT_TRUE(m.m_pos.ApproxEqual(mVector3(9.0f, 0.0f, 0.0f), 1e-4f));
    EXPECT_TRUE(H::GetNodeTransform(*entity, "node", m));
    EXPECT_TRUE(m.m_pos.ApproxEqual(mVector3(9.0f, 0.0f, 0.0f), 1e-4f));
    // A miss returns false yet still fills the matrix with the entity's own transform, so callers
    // can use it either way. An empty name asks for the entity itself and counts as success.
    EXPECT_FALSE(H::GetNodeTransform(*entity, "gone", m));
    EXPECT_TRUE(m.m_pos.ApproxEqual(at.m_pos, 1e-4f));
    EXPECT_TRUE(H::GetNodeTransform(*entity, "", m));
    EXPECT_TRUE(m[1].ApproxEqual(at[1], 1e-5f));
    // Past the model's nodes, and on an entity without a mesh: the entity's own transform.
    H::GetNodeToWorld(*entity, 99, m);
    EXPECT_TRUE(m.m_pos.ApproxEqual(at.m_pos, 1e-4f));
    gcEntity* bare = MakeEntity(MakeTemplate(0), "Bare");
    bare->GetModel().SetLocalToWorld(at);
    EXPECT_FALSE(H::GetNodeTransform(*bare, "node", m));
    EXPECT_TRUE(m.m_pos.ApproxEqual(at.m_pos, 1e-4f));
    EXPECT_TRUE(H::GetPosition(*bare).ApproxEqual(at.m_pos, 1e-4f));
}

TEST_F(ValEntityHelperTest, AnglesOfDirectionsAndTransforms) {
    // Heading is 0 along +y and grows toward -x. Vertical and zero directions must give heading 0,
    // even with a y of -0.0, and a z of 1.0005, just past unit length, must still give pitch 90
    // rather than NaN.
    const struct {
        mVector3 direction;
        float heading, pitch;
    } directions[] = {
        {mVector3(0.0f, 1.0f, 0.0f), 0.0f, 0.0f},   {mVector3(-1.0f, 0.0f, 0.0f), 90.0f, 0.0f},
        {mVector3(1.0f, 0.0f, 0.0f), -90.0f, 0.0f}, {mVector3(0.0f, -1.0f, 0.0f), 180.0f, 0.0f},
        {mVector3(0.0f, 0.0f, 1.0f), 0.0f, 90.0f},  {mVector3(0.0f, -0.0f, -1.0f), 0.0f, -90.0f},
        {mVector3(0.0f, 0.0f, 0.0f), 0.0f, 0.0f},   {mVector3(0.0f, 0.0f, 1.0005f), 0.0f, 90.0f},
    };
    for (const auto& d : directions) {
        EXPECT_NEAR(H::Heading(d.direction), d.heading, 1e-4f) << d.direction.x << " " << d.direction.y;
        EXPECT_NEAR(H::Pitch(d.direction), d.pitch, 1e-4f) << d.direction.z;
    }
    // Direction undoes Heading and Pitch: 30 and 45 give about (-0.354, 0.612, 0.707), from which
    // both angles are read back.
    const mVector3 unit = H::Direction(30.0f, 45.0f);
    EXPECT_NEAR(unit.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(H::Heading(unit), 30.0f, 1e-3f);
    EXPECT_NEAR(H::Pitch(unit), 45.0f, 1e-3f);

    mMatrix4 m = mMatrix4::Identity();
    m.SetHeadingPitchRoll(-120.0f, 20.0f, 35.0f);
    EXPECT_NEAR(H::Heading(m), -120.0f, 1e-3f);
    EXPECT_NEAR(H::Pitch(m), 20.0f, 1e-3f);
    EXPECT_NEAR(H::Roll(m), 35.0f, 1e-3f);
    // Straight up the roll takes the turn about z.
    m.SetHeadingPitchRoll(0.0f, 90.0f, 0.0f);
    EXPECT_NEAR(H::Roll(m), mAtan2(m[2].x, m[0].x), 1e-4f);
}

TEST_F(ValEntityHelperTest, ResolutionReportsOnlyWhenAsked) {
    gcDesiredEntity initiator;
    gcEventParams params;
    gcScriptFrame frame;
    gcScriptContext context(&params, &frame, nullptr);
    cLogCapture log;
    // The event params name no entity, so nothing resolves. The quiet call comes first because the
    // capture adds up: the log must be empty after it and hold one report after the default call.
    EXPECT_EQ(H::Resolve(initiator, false), nullptr);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(H::Resolve(initiator), nullptr);
    EXPECT_EQ(log.Count("Action/Evaluation selects invalid entity."), 1);
    gcEntity* entity = MakeEntity(MakeTemplate(0), "Crate");
    gcDesiredEntity fixed(nullptr, gcDesiredEntityHelper::KIND_FIXED);
    fixed.m_Helper.m_hObject = entity;
    EXPECT_EQ(H::Resolve(fixed), entity);
    EXPECT_EQ(H::ResolveLocal(fixed), entity);
}

}  // namespace
