// Dynamic model templates: the record across its versions, the state controller it makes, the
// look-at templates named after the mesh and the override nodes; and the look-at template record.
#include "eengine/emodels/edynamicmodeltemplate.h"

#include <gtest/gtest.h>

#include "ccore/cnewobject.h"
#include "common/logcapture.h"
#include "common/recordfile.h"
#include "dynamicmodeltestkit.h"
#include "eengine/ephysics/ekeyframedcontrollertemplate.h"

namespace {

// Fixture for tests that write a record to a file, read it into a new template, hand over the mesh
// and call Initialize. Initialize is what resolves node names and look-ats against the mesh, so
// results that depend on the mesh are checked after it.
class DynamicModelTemplateTest : public cRecordFileTest {
protected:
    eDynamicModelTemplate* NewTemplate() { return m_kit.Objects().New<eDynamicModelTemplate>(); }
    // Look-at i sits on node i + 1 of the chain, so "Head" is on node 1 and "EyeR" on node 3.
    // There are three names, so lookAts must be from 0 to 3.
    eDynamicMesh* MeshWithLookAts(int lookAts) {
        eMeshBuilder builder;
        DynamicModelTestKit::AddChain(builder, 4);
        const char* names[] = {"Head", "EyeL", "EyeR"};
        for (int i = 0; i < lookAts; ++i) builder.AddLookAt(names[i], i + 1, mMatrix4::Identity());
        return m_kit.BuildMesh(builder);
    }
    // A hand-made record of version with fade settings in its base part (far 200, near 5, y cull,
    // axes x and y) and a near fade of 7, a y cull of false and axes z where the version holds them.
    void WriteVersion(const char* name, uint32_t version, eDynamicMesh* mesh, bool stateController) {
        // These values go into the base part of the record. They differ from the ones written
        // later for older versions, so a test can tell which of the two the reader kept.
        eDynamicModelTemplate* base = NewTemplate();
        base->m_fFarFadeStart = 200.0f;
        base->m_fNearFadeEnd = 5.0f;
        base->m_bCameraYCull = true;
        base->m_nFadeAxes = eDynamicGeomTemplate::FADE_XY;
        WriteFile(name, [&](cFile& file) {
            cWriteBlock block(file, version);
            // The qualified call writes just the inherited part. The derived fields follow by hand
            // in the order the reader takes them, so a line moved here would shift every value
            // after it.
            base->eDynamicGeomTemplate::Write(file);
            block << cHandleT<eDynamicMesh>(mesh);
            block.WriteU32(0);  // skins
            block.WriteBool(true);
            block.WriteFloat(250.0f);
            block.WriteU32(2);
            block.WriteU32(0);  // look-ats
            block.WriteU32(1);
            block.WriteName(cName("node"));
            block.WriteBool(true);
            // Version 16 stores only the near fade of its own, 17 adds the y cull and 18 adds the
            // axes as well. Version 19 stores none of the three, so the base part alone decides.
            if (version <= 18) block.WriteFloat(7.0f);
            block.WriteU32(0);  // controllers
            block.WriteFloat(4.0f);
            if (version == 17 || version == 18) block.WriteBool(false);
            if (version == 18) block.WriteInt(eDynamicGeomTemplate::FADE_Z);
            // Lives on the stack until the lambda ends, which is after the block is closed. A null
            // reference is written when the caller wants a record without a state controller.
            eKeyframedControllerTemplate state;
            block.WriteObjectRef(stateController ? &state : nullptr);
            block.End();
        });
    }

    DynamicModelTestKit m_kit;
};

TEST_F(DynamicModelTemplateTest, OlderVersionsFillTheInheritedFadeSettings) {
    eDynamicMesh* mesh = MeshWithLookAts(0);
    struct Case {
        uint32_t version;
        float nearFade;
        bool yCull;
        // Each row lists what should win. For version 17 the near fade of 7 and the y cull of
        // false replace the inherited 5 and true, while the axes stay at the base part's x and y.
        int32_t axes;
    } cases[] = {{16, 7.0f, true, eDynamicGeomTemplate::FADE_XY},
                 {17, 7.0f, false, eDynamicGeomTemplate::FADE_XY},
                 {18, 7.0f, false, eDynamicGeomTemplate::FADE_Z},
                 {19, 5.0f, true, eDynamicGeomTemplate::FADE_XY}};
    for (const Case& c : cases) {
        WriteVersion("old.obj", c.version, mesh, false);
        eDynamicModelTemplate* read = NewTemplate();
        ASSERT_TRUE(ReadFile("old.obj", *read)) << c.version;
        EXPECT_FLOAT_EQ(read->m_fFarFadeStart, 200.0f);
        EXPECT_FLOAT_EQ(read->m_fNearFadeEnd, c.nearFade) << c.version;
        EXPECT_EQ(read->m_bCameraYCull, c.yCull) << c.version;
        EXPECT_EQ(read->m_nFadeAxes, c.axes) << c.version;
        // References resolve through the pool's factory, which these tests have not: the mesh is
        // given afterwards.
        read->m_hMesh = mesh;
        // Called after the mesh is set, because it looks up the override node's name there: "node"
        // becomes index 1. It is also expected to supply the missing state controller.
        read->Initialize(m_kit.Pool(), false);
        EXPECT_TRUE(read->GetFlag());
        EXPECT_FLOAT_EQ(read->GetPassFadeDistance(), 250.0f);
        EXPECT_EQ(read->GetNumPartialChannels(), 2u);
        EXPECT_TRUE(read->IsLightNotShared());
        EXPECT_FLOAT_EQ(read->GetShadowLength(), 4.0f);
        ASSERT_EQ(read->GetNumOverrideNodes(), 1);
        EXPECT_EQ(read->GetOverrideNode(0), 1);
        // No state controller stored: a keyframed one is made.
        ASSERT_NE(read->GetStateController(), nullptr);
        EXPECT_TRUE(read->GetStateController()->IsType(eKeyframedControllerTemplate::Type()));
    }

    // Created only now, so it captures the failing read and not the reads in the loop above.
    cLogCapture log;
    // One below the oldest version accepted, 16. The record does hold a state controller, so the
    // null check at the end shows that the failed read left none behind.
    WriteVersion("v15.obj", 15, mesh, true);
    eDynamicModelTemplate* read = NewTemplate();
    EXPECT_FALSE(ReadFile("v15.obj", *read));
    EXPECT_TRUE(
        log.Contains("Read failed for object of type: [eDynamicModelTemplate]. FileVersion: [15/16]"));
    EXPECT_EQ(read->GetStateController(), nullptr);
}

// Fills a template with recognisable values, then checks two ways of duplicating it: through a
// file, where the mesh must be set again, and through CopyFrom, which needs no further Initialize.
TEST_F(DynamicModelTemplateTest, RoundTripKeepsEveryFieldAndOwnedObject) {
    eDynamicMesh* mesh = MeshWithLookAts(2);
    eDynamicModelTemplate* source = m_kit.MakeTemplate(mesh, 3);
    source->m_bFlag = true;
    source->m_fPassFadeDistance = 123.0f;
    source->m_fShadowLength = 9.0f;
    source->m_bLightNotShared = true;
    // Both entries start as "node" and the second is then renamed, giving one name that the mesh
    // has and one that it lacks.
    source->m_overrideNodeNames.SetSize(2, cName("node"));
    source->m_overrideNodeNames[1] = cName("missing");
    auto* lookAt = static_cast<eDynamicModelLookAtTemplate*>(
        cNewObject<eDynamicModelLookAtTemplate>(m_kit.Pool(), source));
    lookAt->m_bLimitHeading = false;
    lookAt->m_fMinHeading = -30.0f;
    lookAt->m_fMaxPitch = 45.0f;
    lookAt->m_fSmoothing = 0.25f;
    // One stored template for a mesh with two look-ats. Initialize extends the list to the mesh's
    // count, which is why two are expected below.
    source->m_lookAts.SetSize(1);
    source->m_lookAts.SetAt(0, lookAt);
    source->m_controllers.SetSize(1);
    source->m_controllers.SetAt(0, static_cast<ePhysicsControllerTemplate*>(
                                       cNewObject<eKeyframedControllerTemplate>(m_kit.Pool(), source)));
    source->Initialize(m_kit.Pool(), false);
    // A name not found in the mesh gives -1 and is not dropped, so indices into the name list and
    // the resolved list stay in step.
    EXPECT_EQ(source->GetOverrideNode(1), -1);
    ASSERT_EQ(source->GetNumLookAts(), 2);

    WriteFile("t.obj", [&](cFile& file) { source->Write(file); });
    eDynamicModelTemplate* read = NewTemplate();
    ASSERT_TRUE(ReadFile("t.obj", *read));
    EXPECT_EQ(read->GetNumSkins(), 1);
    read->m_hMesh = mesh;
    read->Initialize(m_kit.Pool(), false);
    EXPECT_TRUE(read->GetFlag());
    EXPECT_FLOAT_EQ(read->GetPassFadeDistance(), 123.0f);
    EXPECT_FLOAT_EQ(read->GetShadowLength(), 9.0f);
    EXPECT_EQ(read->GetNumPartialChannels(), 3u);
    ASSERT_EQ(read->GetNumOverrideNodes(), 2);
    EXPECT_EQ(read->GetOverrideNode(0), 1);
    EXPECT_EQ(read->GetOverrideNode(1), -1);
    // The read's own Initialize found no mesh, which empties the look-ats; the record's look-at
    // templates are checked through the copy below and the look-at record test.
    EXPECT_EQ(read->GetNumLookAts(), 2);
    ASSERT_EQ(read->GetNumControllers(), 1);
    EXPECT_TRUE(read->GetController(0)->IsType(eKeyframedControllerTemplate::Type()));
    // Owned objects must belong to the template that read them, not to the source they were
    // written from.
    EXPECT_EQ(read->GetController(0)->GetOwner(), read);
    ASSERT_NE(read->GetStateController(), nullptr);
    EXPECT_EQ(read->GetStateController()->GetOwner(), read);

    eDynamicModelTemplate* copy = NewTemplate();
    copy->CopyFrom(source);
    EXPECT_EQ(copy->GetNumLookAts(), 2);
    ASSERT_NE(copy->GetLookAt(0), nullptr);
    // The copy makes its own look-at object, owned by the copy, with the same name and settings. A
    // shared pointer would tie the copy to the source's lifetime.
    EXPECT_NE(copy->GetLookAt(0), source->GetLookAt(0));
    EXPECT_EQ(copy->GetLookAt(0)->GetOwner(), copy);
    EXPECT_EQ(copy->GetLookAt(0)->GetLookAtName(), cName("Head"));
    EXPECT_FLOAT_EQ(copy->GetLookAt(0)->m_fSmoothing, 0.25f);
    ASSERT_NE(copy->GetStateController(), nullptr);
    EXPECT_NE(copy->GetStateController(), source->GetStateController());
    // The copy was never initialized, so the resolved node indices must have been copied along
    // with the names.
    EXPECT_EQ(copy->GetOverrideNode(1), -1);
    EXPECT_EQ(copy->GetInstanceType(), eDynamicModel::Type());
}

// Three mesh look-ats and one stored template: three entries, only the first filled and named.
TEST_F(DynamicModelTemplateTest, LookAtTemplatesFollowTheMeshsDefinitions) {
    eDynamicMesh* mesh = MeshWithLookAts(3);
    eDynamicModelTemplate* modelTemplate = NewTemplate();
    modelTemplate->m_lookAts.SetSize(1);
    modelTemplate->m_lookAts.SetAt(0,
                                   static_cast<eDynamicModelLookAtTemplate*>(
                                       cNewObject<eDynamicModelLookAtTemplate>(m_kit.Pool(), modelTemplate)));
    modelTemplate->m_hMesh = mesh;
    modelTemplate->Initialize(m_kit.Pool(), false);
    ASSERT_EQ(modelTemplate->GetNumLookAts(), 3);
    EXPECT_EQ(modelTemplate->GetLookAt(0)->GetLookAtName(), cName("Head"));
    // Look-ats without a stored template keep a null entry, so the position in the list still
    // equals the mesh's look-at number. Code that walks the list has to allow for null.
    EXPECT_EQ(modelTemplate->GetLookAt(1), nullptr);
    EXPECT_EQ(modelTemplate->GetLookAt(2), nullptr);

    // Without a mesh the list empties.
    modelTemplate->m_hMesh = nullptr;
    // A second Initialize works from the current mesh and does not keep the three entries from the
    // first call.
    modelTemplate->Initialize(m_kit.Pool(), false);
    EXPECT_EQ(modelTemplate->GetNumLookAts(), 0);
}

// Owned objects of another class fail the read.
TEST_F(DynamicModelTemplateTest, OwnedObjectsOfAnotherClassFailTheRead) {
    eDynamicMesh* mesh = MeshWithLookAts(0);
    eDynamicModelTemplate* base = NewTemplate();
    WriteFile("bad.obj", [&](cFile& file) {
        // Uses the current version and well-formed fields up to the last one, so the only thing
        // left for the reader to reject is the class of the final object.
        cWriteBlock block(file, eDynamicModelTemplate::VERSION);
        base->eDynamicGeomTemplate::Write(file);
        block << cHandleT<eDynamicMesh>(mesh);
        block.WriteU32(0);
        block.WriteBool(false);
        block.WriteFloat(1.0f);
        block.WriteU32(0);
        block.WriteU32(0);
        block.WriteU32(0);
        block.WriteBool(false);
        block.WriteU32(0);
        block.WriteFloat(1.0f);
        // A look-at template put where the state controller belongs.
        eDynamicModelLookAtTemplate wrong;
        block.WriteObjectRef(&wrong);
        block.End();
    });
    cLogCapture log;
    eDynamicModelTemplate* read = NewTemplate();
    EXPECT_FALSE(ReadFile("bad.obj", *read));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eDynamicModelTemplate]"));
    EXPECT_EQ(read->GetStateController(), nullptr);
}

TEST_F(DynamicModelTemplateTest, LookAtTemplateRecordReadsVersionTwoOnly) {
    eDynamicModelLookAtTemplate lookAt;
    // The minimum is above the maximum on purpose: the record must return both numbers as they
    // were, neither swapped nor clamped.
    lookAt.m_fMinHeading = 10.0f;
    lookAt.m_fMaxHeading = -10.0f;
    // The name is built from a format string and its arguments, here "Eye" and 2 into "Eye2".
    lookAt.SetName("%s%d", "Eye", 2);
    EXPECT_EQ(lookAt.GetLookAtName(), cName("Eye2"));
    WriteFile("l.obj", [&](cFile& file) { lookAt.Write(file); });
    eDynamicModelLookAtTemplate read;
    ASSERT_TRUE(ReadFile("l.obj", read));
    EXPECT_FLOAT_EQ(read.m_fMinHeading, 10.0f);
    EXPECT_FLOAT_EQ(read.m_fMaxHeading, -10.0f);
    // The name is not part of the record. It comes from the mesh's look-at when the owning
    // template is initialized.
    EXPECT_TRUE(read.m_name.IsEmpty());

    // A version 1 block with no fields is enough, since the version alone makes the read fail. The
    // log gives the version found and then the one expected, as in [1/2].
    WriteFile("l1.obj", [&](cFile& file) {
        cWriteBlock block(file, 1);
        block.End();
    });
    cLogCapture log;
    EXPECT_FALSE(ReadFile("l1.obj", read));
    EXPECT_TRUE(
        log.Contains("Read failed for object of type: [eDynamicModelLookAtTemplate]. FileVersion: [1/2]"));
}

}  // namespace
