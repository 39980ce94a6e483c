// Dynamic lights, projectors and shadows: their template records and their culls, which put one
// entry per pass into the bins and leave the drawing to the video layer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "common/logcapture.h"
#include "common/recordfile.h"
#include "eengine/emodels/edynamiclight.h"
#include "eengine/emodels/edynamiclighttemplate.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/emodels/eprojector.h"
#include "eengine/emodels/eprojectortemplate.h"
#include "eengine/emodels/eshadow.h"
#include "eengine/emodels/eshadowtemplate.h"
#include "eengine/erender/evideo.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/geomtestkit.h"

namespace {

// Culls lights, projectors and shadows into draw lists and checks the entries, then writes their
// template records and reads them back. The parameterised tests run the shared rules once per
// Kind, and the others cover what differs: radius and statistics, distance fade, the parent's
// flags. Each cull goes through the fixture's Cull, which makes a new list and a new stamp, so the
// count it returns belongs to that call alone. Render flags and statistics are static, so SetUp
// resets them. The fixture owns both geoms and templates and deletes the geoms first.
mMatrix4 At(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos.Set(x, y, z);
    return m;
}

// What differs between the kinds in the shared tests: the render flag that switches the kind off,
// the key bit its entries carry and a maker for a template with default settings.
struct Kind {
    const char* name;
    uint32_t renderSwitch;
    uint16_t key;
    std::function<eDynamicGeomTemplate*()> makeTemplate;
};

class RedrawGeomTest : public cRecordFileTest, public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override {
        eCameraBins::SetRenderFlags(eCameraBins::DEFAULT_RENDER_FLAGS);
        eVideo::s_nStats[eVideo::STAT_DYNAMIC_LIGHTS] = 0;
        m_camera.SetPerspective(90.0f, 0.1f, 1000.0f);
        m_camera.SetCameraToWorld(mMatrix4::Identity(), true);
    }
    void TearDown() override {
        // The flags are static, and a test that stops at a failed ASSERT may leave a switch
        // cleared for the next one.
        eCameraBins::SetRenderFlags(eCameraBins::DEFAULT_RENDER_FLAGS);
        // Back to front, so children go before the parents that were inserted at the front.
        for (auto it = m_geoms.rbegin(); it != m_geoms.rend(); ++it) delete *it;
        for (eDynamicGeomTemplate* t : m_templates) delete t;
    }
    // A geom of the kind 10 units in front of the camera; from no template when none is given.
    eDynamicGeom* Make(eDynamicGeomTemplate* t, float distance = 10.0f) {
        eGeom* slot = nullptr;
        if (t) {
            // The fixture takes the template over and deletes it in TearDown, so the same template
            // must not be passed in twice.
            m_templates.push_back(t);
            eGeomTemplate::CreateInstance(&m_pool, nullptr, t, &slot);
        }
        auto* geom = static_cast<eDynamicGeom*>(slot);
        m_geoms.push_back(geom);
        geom->SetLocalToWorld(At(0, distance, 0));
        return geom;
    }
    // Shadows need a parent to be culled in.
    eDynamicGeom* Placed(const Kind& kind, float distance = 10.0f) {
        eDynamicGeom* geom = Make(kind.makeTemplate(), distance);
        if (geom->IsA(eShadow::Type())) Parent()->AddChild(geom, -1);
        return geom;
    }
    TestDynamicGeom* Parent() {
        auto* parent = new TestDynamicGeom();
        // At the front although it is made after its child, because TearDown deletes from the back
        // and the parent has to go last.
        m_geoms.insert(m_geoms.begin(), parent);
        return parent;
    }
    // The default mask leaves out 0x08, since these geoms add nothing to bins that have it.
    int Cull(eDynamicGeom* geom, int redraw = 0, uint32_t binMask = eCameraBins::ALL_BINS & ~0x08u) {
        // Replaces the list of the call before, so a reference taken from GetEntry is valid only
        // until the next Cull.
        m_bins = std::make_unique<eCameraBins>(binMask, nullptr);
        // The stamp goes up on each call, because a geom ignores a second cull with a stamp it has
        // already seen.
        geom->Cull(++m_nStamp, &m_camera, nullptr, m_bins.get(), mFrustum::CLIP_INSIDE, redraw, nullptr,
                   1.0f);
        return m_bins->GetCount();
    }

    // An object of the pool (its arrays live there), deleted with the test.
    template <class T>
    std::unique_ptr<T> New() {
        return std::unique_ptr<T>(static_cast<T*>(T::Type()->New(&m_pool, nullptr)));
    }

    std::vector<eGeom*> m_geoms;
    std::vector<eDynamicGeomTemplate*> m_templates;
    std::unique_ptr<eCameraBins> m_bins;
    eCamera m_camera;
    int m_nStamp = 0;
};

TEST_P(RedrawGeomTest, OneEntryPerPassAndNoneWhenAnythingIsMissing) {
    const Kind& kind = GetParam();
    eDynamicGeom* geom = Placed(kind);
    // An ASSERT, because GetEntry(0) below needs an entry to exist.
    ASSERT_EQ(Cull(geom), 1);
    const eDrawInfo& entry = m_bins->GetEntry(0);
    EXPECT_EQ(entry.m_pMaterial, nullptr);
    EXPECT_EQ(entry.m_pGeom, geom);
    EXPECT_EQ(entry.m_nSubIndex, 0);
    EXPECT_TRUE(entry.m_nKey & kind.key);
    EXPECT_EQ(entry.m_nDepth, 50);  // 10 units, depth x 5
    EXPECT_EQ(entry.m_nFade, uint8_t(geom->ComputeFade(&m_camera, 1.0f) * 255.0f));
    // The list is kept and the stamp is not raised here, so the count would be 2 if the geom
    // didn't remember the stamp.
    geom->Cull(m_nStamp, &m_camera, nullptr, m_bins.get(), mFrustum::CLIP_INSIDE, 0, nullptr, 1.0f);
    EXPECT_EQ(m_bins->GetCount(), 1) << "a second cull with the same stamp";
    geom->Draw(entry);  // the video layer's

    EXPECT_EQ(Cull(geom, 1), 0) << "a redraw list";
    EXPECT_EQ(Cull(geom, 0, eCameraBins::ALL_BINS), 0) << "bins with 0x08";
    // Only the bit of this kind is cleared. The full set is restored before the next check, so
    // that each zero has a single cause.
    eCameraBins::SetRenderFlags(eCameraBins::DEFAULT_RENDER_FLAGS & ~kind.renderSwitch);
    EXPECT_EQ(Cull(geom), 0) << "the switch clear";
    eCameraBins::SetRenderFlags(eCameraBins::DEFAULT_RENDER_FLAGS);
    geom->SetFade(0.0f);
    EXPECT_EQ(Cull(geom), 0) << "opacity 0";

    // Without a template: never culled in, radius -1.
    auto* bare = static_cast<eDynamicGeom*>(geom->GetType()->New(&m_pool, nullptr));
    m_geoms.push_back(bare);
    bare->Initialize(&m_pool, false);
    EXPECT_EQ(bare->GetRadius(), -1.0f);
    // The shadow gets a parent here too, so the missing template is what keeps it out.
    if (bare->IsA(eShadow::Type())) Parent()->AddChild(bare, -1);
    EXPECT_EQ(Cull(bare), 0);
    EXPECT_EQ(bare->GetBinMask(), 1u);
}

TEST_P(RedrawGeomTest, TheClipCheckReports) {
    eDynamicGeom* geom = Placed(GetParam());
    eCameraBins bins(eCameraBins::ALL_BINS & ~0x08u, nullptr);
    // The capture has to exist before the cull, or the assert would go by unrecorded. Being
    // outside is for the caller to sort out before it calls Cull.
    cLogCapture log;
    geom->Cull(1, &m_camera, nullptr, &bins, mFrustum::CLIP_OUTSIDE, 0, nullptr, 1.0f);
    EXPECT_TRUE(log.Asserted("nClipFlags != mFrustum::CLIP_OUTSIDE"));
}

eDynamicGeomTemplate* LightTemplate() { return new eDynamicLightTemplate(); }
eDynamicGeomTemplate* ProjectorTemplate() { return new eProjectorTemplate(); }
eDynamicGeomTemplate* ShadowTemplate() { return new eShadowTemplate(); }

INSTANTIATE_TEST_SUITE_P(Kinds, RedrawGeomTest,
                         ::testing::Values(Kind{"Light", 0x20, eDrawInfo::SF_LIGHT, LightTemplate},
                                           Kind{"Projector", 0x10, eDrawInfo::SF_LIGHT, ProjectorTemplate},
                                           Kind{"Shadow", 0x08, eDrawInfo::SF_BLENDED, ShadowTemplate}),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return std::string(info.param.name);
                         });

using RedrawGeomKindTest = RedrawGeomTest;

// Tests of this suite run once and without a parameter, so nothing they use may call GetParam. The
// alias gives them a suite name apart from the parameterised tests.
TEST_F(RedrawGeomKindTest, ALightTakesItsRadiusAndCountsItsEntries) {
    auto* t = new eDynamicLightTemplate();
    EXPECT_EQ(t->m_fFarFadeStart, 50.0f);
    t->fRadius = 3.0f;
    eDynamicGeom* light = Make(t);
    EXPECT_EQ(light->GetRadius(), 3.0f);
    EXPECT_EQ(light->GetBinMask(), 1u);
    ASSERT_EQ(Cull(light), 1);
    Cull(light);
    // One light culled twice counts as 2: the statistic counts entries and not distinct lights.
    // SetUp had set it to 0.
    EXPECT_EQ(eVideo::s_nStats[eVideo::STAT_DYNAMIC_LIGHTS], 2);
    EXPECT_TRUE(m_bins->GetEntry(0).m_nKey & eDrawInfo::SF_LIGHT);
}

TEST_F(RedrawGeomKindTest, AProjectorFadesOverTheUnitPastItsFadeDistance) {
    auto* t = new eProjectorTemplate();
    EXPECT_EQ(t->m_fFarFadeStart, 20.0f);
    EXPECT_EQ(t->fFar, 4.0f);
    // The fade runs from 20 to 21 units. At 20.5 the factor is 1 - 0.5 = 0.5 on top of the usual
    // fade, and at 21 it is 0, so no entry is made.
    eDynamicGeom* near = Make(t, 20.5f);
    EXPECT_EQ(near->GetRadius(), 4.0f);
    ASSERT_EQ(Cull(near), 1);
    EXPECT_EQ(m_bins->GetEntry(0).m_nFade, uint8_t(near->ComputeFade(&m_camera, 1.0f) * 0.5f * 255.0f));
    eDynamicGeom* far = Make(new eProjectorTemplate(), 21.0f);
    EXPECT_EQ(Cull(far), 0);
    // An orthographic camera sees no distance.
    m_camera.SetOrthoSize(10.0f);
    ASSERT_EQ(Cull(far), 1);
    EXPECT_EQ(m_bins->GetEntry(0).m_nFade, 255);
    EXPECT_EQ(m_bins->GetEntry(0).m_nDepth, 0);
}

TEST_F(RedrawGeomKindTest, AShadowFollowsItsParentsHierarchyFlags) {
    auto* t = new eShadowTemplate();
    eDynamicGeom* shadow = Make(t);
    EXPECT_TRUE(shadow->GetDynamicFlags() & eDynamicGeom::DGF_POSITIONONLY);
    // The template is there and only the parent is missing, so the zero can be put down to the
    // parent.
    EXPECT_EQ(Cull(shadow), 0) << "no parent";
    TestDynamicGeom* parent = Parent();
    parent->AddChild(shadow, -1);
    ASSERT_EQ(Cull(shadow), 1);
    EXPECT_EQ(m_bins->GetEntry(0).m_nKey & eDrawInfo::SF_MULTIPASS_MASK, 3);
    EXPECT_TRUE(m_bins->GetEntry(0).m_nKey & eDrawInfo::SF_BLENDED);
    // Set on the direct parent, the flag keeps the shadow out; it is cleared again before the next
    // part.
    parent->SetDynamicFlags(eDynamicGeom::DGF_NOHIERARCHYCULL, 0);
    EXPECT_EQ(Cull(shadow), 0);
    parent->SetDynamicFlags(0, eDynamicGeom::DGF_NOHIERARCHYCULL);

    auto* upper = new eDynamicModel();
    m_geoms.insert(m_geoms.begin(), upper);
    upper->AddChild(parent, -1);
    // Further up, on a dynamic model, the flag works the other way round: the shadow is left out
    // while it is clear and let in once it is set. The parent's own flag stays clear for both
    // checks.
    upper->SetDynamicFlags(0, eDynamicGeom::DGF_NOHIERARCHYCULL);
    EXPECT_EQ(Cull(shadow), 0) << "under a dynamic model without 0x20";
    upper->SetDynamicFlags(eDynamicGeom::DGF_NOHIERARCHYCULL, 0);
    EXPECT_EQ(Cull(shadow), 1);
}

// ---- template records ----

TEST_F(RedrawGeomKindTest, TemplateRecordsRoundTrip) {
    // Made through New, because the material array needs the pool. Each record is read into a
    // second, fresh object, so no value can be left over from the one that was written.
    auto lightOwner = New<eDynamicLightTemplate>();
    eDynamicLightTemplate& light = *lightOwner;
    light.fRadius = 7.5f;
    // Two empty handles: the record has to bring back the length of the list, even with no
    // material in it.
    light.hRedrawMaterials.SetSize(2, cHandleT<eMaterial>());
    light.m_fFadeRange = 3.0f;
    WriteFile("light", [&](cFile& f) { light.Write(f); });
    auto readLightOwner = New<eDynamicLightTemplate>();
    eDynamicLightTemplate& readLight = *readLightOwner;
    ASSERT_TRUE(ReadFile("light", readLight));
    EXPECT_EQ(readLight.fRadius, 7.5f);
    EXPECT_EQ(readLight.hRedrawMaterials.GetSize(), 2);
    EXPECT_EQ(readLight.m_fFadeRange, 3.0f);

    auto projectorOwner = New<eProjectorTemplate>();
    eProjectorTemplate& projector = *projectorOwner;
    projector.bOrthographic = true;
    projector.fFieldOfView = 30.0f;
    projector.vOrthoSize = mVector2(2.0f, 3.0f);
    projector.fNear = 0.5f;
    // A new projector template has 4 here, so a reader that skipped the field would be caught.
    projector.fFar = 9.0f;
    WriteFile("projector", [&](cFile& f) { projector.Write(f); });
    auto readProjectorOwner = New<eProjectorTemplate>();
    eProjectorTemplate& readProjector = *readProjectorOwner;
    ASSERT_TRUE(ReadFile("projector", readProjector));
    EXPECT_TRUE(readProjector.bOrthographic);
    EXPECT_EQ(readProjector.fFieldOfView, 30.0f);
    EXPECT_EQ(readProjector.vOrthoSize.y, 3.0f);
    EXPECT_EQ(readProjector.fNear, 0.5f);
    EXPECT_EQ(readProjector.fFar, 9.0f);

    auto shadowOwner = New<eShadowTemplate>();
    eShadowTemplate& shadow = *shadowOwner;
    shadow.bUseRenderTarget = false;
    shadow.fNear = 0.2f;
    shadow.fFar = 6.0f;
    shadow.fSizeScale = 1.5f;
    WriteFile("shadow", [&](cFile& f) { shadow.Write(f); });
    auto readShadowOwner = New<eShadowTemplate>();
    eShadowTemplate& readShadow = *readShadowOwner;
    ASSERT_TRUE(ReadFile("shadow", readShadow));
    EXPECT_FALSE(readShadow.bUseRenderTarget);
    EXPECT_EQ(readShadow.fNear, 0.2f);
    EXPECT_EQ(readShadow.fFar, 6.0f);
    EXPECT_EQ(readShadow.fSizeScale, 1.5f);
}

TEST_F(RedrawGeomKindTest, OtherTemplateVersionsReport) {
    // The pair in each message is the version found and the version expected. The shadow template
    // is given an older version, 4 against 5, and the others a newer one, so both directions are
    // refused.
    const struct {
        uint32_t version;
        std::function<cBase*()> make;
        const char* message;
    } cases[] = {
        {2, [] { return new eDynamicLightTemplate(); }, "[eDynamicLightTemplate]. FileVersion: [2/1]"},
        {2, [] { return new eProjectorTemplate(); }, "[eProjectorTemplate]. FileVersion: [2/1]"},
        {4, [] { return new eShadowTemplate(); }, "[eShadowTemplate]. FileVersion: [4/5]"},
        {2, [] { return new eShadow(); }, "[eShadow]. FileVersion: [2/1]"},
    };
    for (const auto& c : cases) {
        WriteFile("bad", [&](cFile& f) {
            // A block with only a version and no fields is enough, since reading has to stop at
            // the version.
            cWriteBlock block(f, c.version);
            block.End();
        });
        std::unique_ptr<cBase> object(c.make());
        cLogCapture log;
        EXPECT_FALSE(ReadFile("bad", *object));
        EXPECT_TRUE(log.Contains(std::string("Read failed for object of type: ") + c.message)) << c.message;
    }
}

}  // namespace
