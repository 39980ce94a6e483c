// The redraws of dynamic lights, projectors and shadows: which geometry they draw again and with
// which material, the constants, transforms and stage states they leave for the redraw materials,
// the shadow's render-target pass, their reports, and the nesting of their draw lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"
#include "d3d9/d3d9.h"
#include "eengine/emodels/edynamiclight.h"
#include "eengine/emodels/edynamiclighttemplate.h"
#include "eengine/emodels/eprojector.h"
#include "eengine/emodels/eprojectortemplate.h"
#include "eengine/emodels/eshadow.h"
#include "eengine/emodels/eshadowtemplate.h"
#include "eengine/erender/ecamerabinsdraw.h"
#include "eengine/erender/eprojectionstate.h"
#include "eengine/erender/rendertargettestkit.h"
#include "eengine/eworld/eworld.h"
#include "mmath/mfrustum.h"
#include "mmath/mmatrix44.h"
#include "redrawtestkit.h"
#include "support/testasserts.h"

namespace {

// Runs the redraws on a real device, once per draw path, and checks what they drew and what they
// left behind. Redraw hands a geom a hand-made draw info; the light, projector or shadow then
// culls the world's test geoms into a draw list of its own and draws them again. The draws are
// logged in the static TestDynamicGeom::s_drawn, which the tests compare with the geoms' cull
// counters and with device state read back afterwards. A static hook records what exists only
// during a draw. These statics outlive a test, so SetUp clears them, and the nesting depth of the
// draw lists must be back at 0 when a test ends.
constexpr float ALPHA = 0.5f;

// a + b s.
mVector3 Plus(const mVector3& a, const mVector3& b, float s = 1.0f) {
    // AddScaled works in place, so it runs on a copy and the arguments stay as they were.
    mVector3 out = a;
    out.AddScaled(b, s);
    return out;
}

mMatrix4 At(const mVector3& p) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos = p;
    return m;
}

class RedrawTest : public cRenderTargetTest, public ::testing::WithParamInterface<cDrawPath> {
protected:
    // The returned pointer refers to m_line, a mutable member, so it stays valid after this const
    // method returns. A local string would leave it dangling.
    const char* CommandLine() const override {
        m_line = std::string("/width 64 /height 48 ") + GetParam().options;
        return m_line.c_str();
    }
    void SetUp() override {
        cRenderTargetTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the device is used.
        if (HasFatalFailure()) return;
        eCameraBinsDraw::InstallMaterialReader();
        ResetProjectionState();
        TestDynamicGeom::s_drawn.clear();
        TestDynamicGeom::s_pDrawHook = nullptr;
        m_camera.SetPerspective(90.0f, 0.1f, 1000.0f);
        m_camera.SetCameraToWorld(mMatrix4::Identity(), true);
        // Fog is switched on so that the light test can tell the light's fogless camera copy from
        // this camera.
        m_camera.SetFlags(eCamera::FLAG_FOG, 0);
        m_pFamily = Make<TestRedrawMtl>();
        m_pOther = Make<TestOtherRedrawMtl>();
    }
    void TearDown() override {
        TestDynamicGeom::s_pDrawHook = nullptr;
        // Newest first, so a shadow goes before the caster created ahead of it. The templates
        // follow the geoms made from them, and the base class comes last.
        for (auto it = m_geoms.rbegin(); it != m_geoms.rend(); ++it) delete *it;
        m_geoms.clear();
        m_templates.clear();
        cRenderTargetTest::TearDown();
    }
    // Tests branch on this because the two paths leave their results in different places: vertex
    // shader constants on one, fixed-function transforms, lights and stage states on the other.
    bool Shaders() const { return GetParam().options[0] == '\0'; }

    template <class T>
    T* NewTemplate() {
        // The fixture owns the template. The returned pointer survives later calls, since a
        // growing vector moves the unique_ptrs and not the objects they hold.
        m_templates.emplace_back(static_cast<eGeomTemplate*>(T::Type()->New(&m_pool, nullptr)));
        return static_cast<T*>(m_templates.back().get());
    }
    template <class T>
    T* Instance(eGeomTemplate* geomTemplate, const mVector3& at, eWorld* world) {
        eGeom* slot = nullptr;
        eGeomTemplate::CreateInstance(&m_pool, nullptr, geomTemplate, &slot);
        // Handed to TearDown for deletion, like the geoms from Geom. A null world leaves the
        // instance outside any world.
        m_geoms.push_back(slot);
        auto* geom = static_cast<T*>(slot);
        geom->SetLocalToWorld(At(at));
        if (world) geom->SetWorld(world);
        return geom;
    }
    TestRedrawGeom* Geom(const mVector3& at, float radius, eWorld* world) {
        auto* geom = new TestRedrawGeom();
        m_geoms.push_back(geom);
        geom->Place(world, at, radius);
        return geom;
    }
    static void SetMaterials(cArray<cHandleT<eMaterial>>& list, std::initializer_list<eMaterial*> materials) {
        // Sized first and then filled by index, so the list keeps the caller's order; the choice
        // of the first matching material depends on it.
        list.SetSize(static_cast<int>(materials.size()), cHandleT<eMaterial>());
        int i = 0;
        for (eMaterial* m : materials) list[i++] = m;
    }
    // The geom's Draw under the draw info of a frame, inside a scene.
    void Redraw(eGeom* geom) {
        // Value-initialised, so m_pMaterial is null here. Redrawn entries carry a material, and
        // the nesting test tells the two apart by that.
        eDrawInfo entry{};
        entry.m_pCamera = &m_camera;
        entry.m_pGeom = geom;
        entry.m_fAlpha = ALPHA;
        eVideoPlatform::BeginScene();
        geom->Draw(entry);
        eVideoPlatform::EndScene();
    }
    mVector3 Constant(int index) {
        mVector3 v;
        eVideoPlatform::Lock(true);
        // One register is four floats, so the read starting at x also fills w, which the light
        // test uses for the radius.
        eVideoPlatform::GetDevice()->GetVertexShaderConstantF(index, &v.x, 1);
        eVideoPlatform::Lock(false);
        return v;
    }
    // The projection the redraw left: c14-c17 transposed, or the TEXTURE1 transform and stage 1.
    void ExpectProjection(const mMatrix44& expected) {
        float got[16];
        eVideoPlatform::Lock(true);
        IDirect3DDevice9* device = eVideoPlatform::GetDevice();
        if (Shaders()) {
            mMatrix44 rows;
            // Four registers from c14 hold the matrix transposed. Transposing them back gives the
            // layout of the expected matrix, so one comparison loop serves both paths.
            device->GetVertexShaderConstantF(14, rows.Floats(), 4);
            mMatrix44 columns;
            columns.SetTranspose(rows);
            std::memcpy(got, columns.Floats(), sizeof(got));
        } else {
            D3DMATRIX m;
            device->GetTransform(D3DTS_TEXTURE1, &m);
            std::memcpy(got, m.m, sizeof(got));
            DWORD flags = 0, index = 0;
            device->GetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, &flags);
            device->GetTextureStageState(1, D3DTSS_TEXCOORDINDEX, &index);
            // 259 is D3DTTFF_PROJECTED (256) plus D3DTTFF_COUNT3 (3), and 0x20000 is
            // D3DTSS_TCI_CAMERASPACEPOSITION with coordinate set 0: the stage projects the
            // camera-space position.
            EXPECT_EQ(flags, 259u);
            EXPECT_EQ(index, 0x20000u);
        }
        eVideoPlatform::Lock(false);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], expected.Floats()[i], 1e-5f) << i;
    }
    std::vector<eGeom*> DrawnGeoms() const {
        std::vector<eGeom*> out;
        for (const eDrawInfo& e : TestDynamicGeom::s_drawn) out.push_back(e.m_pGeom);
        return out;
    }

    mutable std::string m_line;
    eWorld m_world;
    eCamera m_camera;
    TestRedrawMtl* m_pFamily = nullptr;
    TestOtherRedrawMtl* m_pOther = nullptr;
    std::vector<eGeom*> m_geoms;
    std::vector<std::unique_ptr<eGeomTemplate>> m_templates;
};

// ---- dynamic lights ----

TEST_P(RedrawTest, ALightRedrawsExactlyTheGeomsMeetingItsCube) {
    const mVector3 centre(0.3f, 5.0f, 0.2f);
    const float radius = 2.75f, geomRadius = 0.4f;
    auto* settings = NewTemplate<eDynamicLightTemplate>();
    settings->fRadius = radius;
    // The material of the other family stands first on purpose: a redraw that simply took entry 0
    // would fail the material check below.
    SetMaterials(settings->hRedrawMaterials, {m_pOther, m_pFamily});
    auto* light = Instance<eDynamicLight>(settings, centre, &m_world);
    // The entries' camera is the light's own copy, alive only while the light draws.
    static int s_nFogged;
    // A static local can be used by the hook without a capture. It keeps its value between the
    // runs for the two paths, so it is reset here.
    s_nFogged = 0;
    TestDynamicGeom::s_pDrawHook = [](const eDrawInfo& e) { s_nFogged += e.m_pCamera->IsFogEnabled(); };
    std::vector<TestRedrawGeom*> grid;
    // Steps of 0.8 put offset 2.4 inside the half-width 2.75, while 3.2 lies 0.45 outside, more
    // than the geom radius 0.4. With z offsets of at most 2.6, 7 * 7 * 3 = 147 of the 363 geoms
    // are expected. The corner ones at (2.4, 2.4, 2.6) are about 4.3 away, so a test against a
    // sphere of the light's radius would lose them.
    for (int x = -5; x <= 5; ++x)
        for (int y = -5; y <= 5; ++y)
            for (int z = -1; z <= 1; ++z)
                grid.push_back(
                    Geom(Plus(centre, mVector3(x * 0.8f, y * 0.8f, z * 2.6f)), geomRadius, &m_world));
    Redraw(light);

    std::vector<eGeom*> expected;
    for (TestRedrawGeom* g : grid) {
        // The sphere meets the cube when the cube's nearest point lies within the radius.
        const mVector3 d = Plus(g->GetLocalToWorld().m_pos, centre, -1.0f);
        float squared = 0.0f;
        for (int axis = 0; axis < 3; ++axis) {
            // Distance beyond the cube's face on this axis, and 0 between the faces, so a geom
            // inside the cube ends with a sum of 0.
            const float out = std::max(0.0f, std::fabs(d[axis]) - radius);
            squared += out * out;
        }
        if (squared <= geomRadius * geomRadius) expected.push_back(g);
    }
    std::vector<eGeom*> drawn = DrawnGeoms();
    // The order of the draws is not part of the check, so both lists are sorted by address.
    // Comparing whole vectors also catches a geom that is drawn twice.
    std::sort(drawn.begin(), drawn.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_GT(expected.size(), 20u);
    EXPECT_LT(expected.size(), grid.size() / 2);
    EXPECT_EQ(drawn, expected);
    for (const eDrawInfo& e : TestDynamicGeom::s_drawn) {
        EXPECT_EQ(e.m_pMaterial, m_pFamily) << "the first material of the geom's family";
        // 0.5 * 255 = 127.5 is cut to 127: the light passes the alpha of its own entry on to what
        // it redraws.
        EXPECT_EQ(e.m_nFade, static_cast<uint8_t>(ALPHA * 255.0f));
    }
    EXPECT_EQ(s_nFogged, 0) << "the light's camera copy draws without fog";
    EXPECT_TRUE(m_camera.IsFogEnabled());
    EXPECT_GT(m_pFamily->m_nBegins, 0);
    EXPECT_EQ(eCameraBins::GetNestingDepth(), 0);

    if (Shaders()) {
        // View space of the identity camera: (x, z, -y); w the scaled radius.
        const mVector3 c13 = Constant(13);
        EXPECT_NEAR(c13.x, 0.3f, 1e-5f);
        EXPECT_NEAR(c13.y, 0.2f, 1e-5f);
        EXPECT_NEAR(c13.z, -5.0f, 1e-5f);
        EXPECT_NEAR(c13.w, light->GetScaledRadius(), 1e-5f);
    } else {
        D3DLIGHT9 point{};
        eVideoPlatform::Lock(true);
        eVideoPlatform::GetDevice()->GetLight(0, &point);
        eVideoPlatform::Lock(false);
        EXPECT_EQ(point.Type, D3DLIGHT_POINT);
        // Direct3D takes lights in world space, so the centre's y stays 5 here, where the shader
        // constant has -5 in z.
        EXPECT_NEAR(point.Position.y, 5.0f, 1e-5f);
        EXPECT_NEAR(point.Range, radius, 1e-5f);
    }
}

TEST_P(RedrawTest, AFamilyWithoutAMaterialAndALightOutsideAWorldDrawNothing) {
    auto* settings = NewTemplate<eDynamicLightTemplate>();
    settings->fRadius = 3.0f;
    SetMaterials(settings->hRedrawMaterials, {m_pOther});
    auto* light = Instance<eDynamicLight>(settings, mVector3(0, 5, 0), &m_world);
    TestRedrawGeom* geom = Geom(mVector3(0, 5, 0), 1.0f, &m_world);
    Redraw(light);
    // The geom is culled once for the redraw, so the light did reach it; it is the missing
    // material of its family that keeps it from being drawn.
    EXPECT_EQ(geom->m_nRedrawCulls, 1);
    EXPECT_TRUE(TestDynamicGeom::s_drawn.empty());

    // Outside a world the constants are set and nothing is culled.
    SetMaterials(settings->hRedrawMaterials, {m_pFamily});
    // Placed at y 6 and not 5, so the -6 read from c13 below can't be left over from the first
    // light.
    auto* lonely = Instance<eDynamicLight>(settings, mVector3(1, 6, 2), nullptr);
    Redraw(lonely);
    EXPECT_EQ(geom->m_nRedrawCulls, 1);
    if (Shaders()) {
        EXPECT_NEAR(Constant(13).z, -6.0f, 1e-5f);
    }
}

TEST_P(RedrawTest, NoRedrawMaterialsAreReportedAndNothingIsDrawn) {
    TestRedrawGeom* geom = Geom(mVector3(0, 5, 0), 1.0f, &m_world);
    TestRedrawGeom* parent = Geom(mVector3(0, 5, 0), 1.0f, &m_world);
    auto* light = NewTemplate<eDynamicLightTemplate>();
    auto* projector = NewTemplate<eProjectorTemplate>();
    auto* shadow = NewTemplate<eShadowTemplate>();
    // Without a render target the shadow needs no fill material either, so the empty redraw list
    // is the thing reported.
    shadow->bUseRenderTarget = false;
    eShadow* shadowGeom = Instance<eShadow>(shadow, mVector3(0, 5, 0), &m_world);
    parent->AddChild(shadowGeom, -1);
    const struct {
        eGeom* geom;
        const char* warning;
    } cases[] = {
        {Instance<eDynamicLight>(light, mVector3(0, 5, 0), &m_world),
         "Dynamic light has no redraw materials!"},
        {Instance<eProjector>(projector, mVector3(0, 0, 0), &m_world), "Projector has no redraw materials!"},
        {shadowGeom, "Shadow has no redraw materials!"}};
    for (const auto& c : cases) {
        // A fresh capture per case, so each warning has to come from its own redraw.
        cLogCapture log;
        Redraw(c.geom);
        EXPECT_TRUE(log.Contains(c.warning, LOG_WARNING)) << c.warning;
        // No cull has reached the geom, so the report comes before the world is searched and not
        // after an empty draw.
        EXPECT_EQ(geom->m_nRedrawCulls, 0) << c.warning;
        EXPECT_TRUE(TestDynamicGeom::s_drawn.empty()) << c.warning;
    }
}

// ---- projectors ----

TEST_P(RedrawTest, AProjectorLeavesItsMatrixAndState) {
    // Both runs share m_world, and the geoms of the first stay in it for the second. The new lit
    // and behind geoms start with their own counters, and the draw log is cleared before each
    // redraw.
    for (bool ortho : {true, false}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        auto* settings = NewTemplate<eProjectorTemplate>();
        settings->bOrthographic = ortho;
        settings->vOrthoSize = mVector2(4.0f, 2.0f);
        settings->fFieldOfView = 60.0f;
        settings->fNear = 0.5f;
        settings->fFar = 8.0f;
        SetMaterials(settings->hRedrawMaterials, {m_pFamily});
        mMatrix4 place;
        place.SetHeadingPitchRoll(20.0f, -30.0f, 0.0f);
        place.m_pos.Set(1.0f, 2.0f, 3.0f);
        auto* projector = Instance<eProjector>(settings, mVector3(0, 0, 0), &m_world);
        projector->SetLocalToWorld(place);
        projector->SetFade(0.6f);
        mVector3 ahead;
        ahead.SetHeadingPitch(20.0f, -30.0f);
        // 4 units ahead lies between the near distance 0.5 and the far distance 8. The geom 4
        // units behind has radius 0.5 and can't reach into the volume.
        TestRedrawGeom* lit = Geom(Plus(place.m_pos, ahead, 4.0f), 0.5f, &m_world);
        TestRedrawGeom* behind = Geom(Plus(place.m_pos, ahead, -4.0f), 0.5f, &m_world);
        TestDynamicGeom::s_drawn.clear();
        Redraw(projector);

        // The expected frustum is built apart from the projector: the 4 x 2 size is halved to
        // -2..2 across and 1..-1 from top to bottom, and the one field of view of 60 serves both
        // axes.
        mFrustum local;
        if (ortho)
            local.SetOrtho(0.5f, 8.0f, -2.0f, 2.0f, 1.0f, -1.0f);
        else
            local.SetPerspective(60.0f, 60.0f, 0.5f, 8.0f);
        mMatrix44 expected;
        ComputeProjectionMatrix(expected, m_camera.GetCameraToWorld(), projector->GetLocalToWorld(), local,
                                ortho);
        ExpectProjection(expected);
        if (Shaders()) {
            const eProjectionState& state = GetProjectionState();
            // The fade takes only the last 0.01 before the far distance: it runs from 7.99 to 8.
            EXPECT_FLOAT_EQ(state.m_fFadeStart, 8.0f - 0.01f);
            EXPECT_FLOAT_EQ(state.m_fFadeEnd, 8.0f);
            // The plane passes through the point 0.5 ahead, which is the near distance, and its
            // positive side faces the way the projector looks.
            EXPECT_NEAR(state.m_plane.GetDistance(Plus(place.m_pos, ahead, 0.5f)), 0.0f, 1e-4f);
            EXPECT_GT(state.m_plane.GetDistance(Plus(place.m_pos, ahead)), 0.0f);
        }
        // (The first run's geoms stand where the second's do.)
        const std::vector<eGeom*> drawn = DrawnGeoms();
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), lit), drawn.end());
        EXPECT_EQ(lit->m_nRedrawCulls, 1);
        EXPECT_EQ(behind->m_nRedrawCulls, 0);
        // The projector's own fade of 0.6 counts here. The entry's alpha of 0.5 would have given
        // 127.
        for (const eDrawInfo& e : TestDynamicGeom::s_drawn)
            EXPECT_EQ(e.m_nFade, static_cast<uint8_t>(0.6f * 255.0f));
    }
}

// ---- shadows ----

class ShadowRedrawTest : public RedrawTest {
protected:
    void SetUp() override {
        RedrawTest::SetUp();
        if (HasFatalFailure()) return;
        m_pSettings = NewTemplate<eShadowTemplate>();
        m_pSettings->fNear = 0.5f;
        m_pSettings->fFar = 6.0f;
        m_pSettings->fSizeScale = 2.0f;
        m_pSettings->hRenderTarget = m_pTarget = MakeTarget(16, 16);
        m_pSettings->hFillMaterial = m_pFill = Make<TestRedrawMtl>();
        SetMaterials(m_pSettings->hRedrawMaterials, {m_pFamily});
        m_pCasterTemplate = NewTemplate<TestDynamicGeomTemplate>();
        // The radius 1.5 sets the size of the shadow's view, so the expected half sizes in the
        // tests derive from it.
        m_pCaster = Geom(mVector3(0, 6, 2), 1.5f, &m_world);
        m_pCaster->SetTemplateForTest(m_pCasterTemplate);
        m_pShadow = Instance<eShadow>(m_pSettings, mVector3(0, 0, 0), &m_world);
        m_pCaster->AddChild(m_pShadow, -1);
        // Looking down from the caster.
        mMatrix4 down;
        down.SetHeadingPitch(0.0f, -90.0f);
        down.m_pos.Set(0.0f, 6.0f, 2.0f, 1.0f);
        m_pShadow->SetLocalToWorld(down);
        // 3 units below the shadow, between its near distance 0.5 and far distance 6, so it
        // receives the redraw.
        m_pGround = Geom(mVector3(0, 6, -1), 1.0f, &m_world);
        // The pass's camera lives only while the shadow draws.
        TestDynamicGeom::s_pDrawHook = [](const eDrawInfo& entry) {
            // The hook runs once per logged draw, so element i here belongs to s_drawn[i]. The
            // viewport is copied by value because the camera is gone when the test looks at it.
            s_selected.push_back(eRenderTarget::GetSelected());
            s_viewports.push_back(entry.m_pCamera->GetViewport());
        };
        s_selected.clear();
        s_viewports.clear();
    }
    mMatrix44 Expected(float halfSize) {
        mFrustum local;
        // Near 0.5 and far 6 repeat the settings made in SetUp and have to change with them.
        local.SetOrtho(0.5f, 6.0f, -halfSize, halfSize, halfSize, -halfSize);
        mMatrix44 m;
        ComputeProjectionMatrix(m, m_camera.GetCameraToWorld(), m_pShadow->GetLocalToWorld(), local, true);
        return m;
    }

    // Static because the hook captures nothing. SetUp empties both lists, or entries of an earlier
    // test would shift the indices.
    static inline std::vector<eRenderTarget*> s_selected;
    static inline std::vector<eViewport> s_viewports;
    eShadowTemplate* m_pSettings = nullptr;
    eRenderTarget* m_pTarget = nullptr;
    TestRedrawMtl* m_pFill = nullptr;
    TestDynamicGeomTemplate* m_pCasterTemplate = nullptr;
    TestRedrawGeom* m_pCaster = nullptr;
    TestRedrawGeom* m_pGround = nullptr;
    eShadow* m_pShadow = nullptr;
};

TEST_P(ShadowRedrawTest, WithoutATargetTheSizeFactorHolds) {
    m_pSettings->bUseRenderTarget = false;
    // Logging starts after the fixture has made its target, so only calls of the redraw itself are
    // counted.
    StartCallLog();
    Redraw(m_pShadow);
    EXPECT_EQ(Calls("SetRenderTarget"), 0u);
    // Half size 1.5 * 2 = 3: the parent's radius times fSizeScale. With a target the factor is
    // left out and the half size is 1.5.
    ExpectProjection(Expected(1.5f * 2.0f));
    if (Shaders()) {
        // The fade starts halfway between near and far, (0.5 + 6) / 2 = 3.25, and ends at the far
        // distance.
        EXPECT_FLOAT_EQ(GetProjectionState().m_fFadeStart, (0.5f + 6.0f) / 2);
        EXPECT_FLOAT_EQ(GetProjectionState().m_fFadeEnd, 6.0f);
    }
    // The caster is inside the box too, and is redrawn like the ground.
    std::vector<eGeom*> drawn = DrawnGeoms();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), m_pGround), drawn.end());
    for (eRenderTarget* t : s_selected) EXPECT_EQ(t, nullptr);
}

TEST_P(ShadowRedrawTest, WithATargetTheCasterIsDrawnIntoItFirst) {
    Redraw(m_pShadow);
    ExpectProjection(Expected(1.5f));
    // At least the caster in the target and one redraw after it; the indexed checks below rely on
    // this.
    ASSERT_GE(TestDynamicGeom::s_drawn.size(), 2u);
    const eDrawInfo& first = TestDynamicGeom::s_drawn[0];
    EXPECT_EQ(first.m_pGeom, m_pCaster);
    EXPECT_EQ(first.m_pMaterial, m_pFill);
    EXPECT_EQ(s_selected[0], m_pTarget);
    // A border of one texel on each side of the 16 x 16 target leaves a viewport of 14 x 14 that
    // starts at (1, 1).
    EXPECT_EQ(s_viewports[0].nX, 1);
    EXPECT_EQ(s_viewports[0].nY, 1);
    EXPECT_EQ(s_viewports[0].nWidth, 14);
    EXPECT_EQ(s_viewports[0].nHeight, 14);
    for (size_t i = 1; i < TestDynamicGeom::s_drawn.size(); ++i) {
        EXPECT_EQ(TestDynamicGeom::s_drawn[i].m_pMaterial, m_pFamily);
        // The target must be deselected before the first redraw, since those draws go to the
        // normal output.
        EXPECT_EQ(s_selected[i], nullptr);
    }
    EXPECT_FALSE(m_pTarget->IsSelected());
}

TEST_P(ShadowRedrawTest, MissingPartsAssertAndDrawNothing) {
    const struct {
        const char* expr;
        std::function<void()> spoil;
    } cases[] = {
        {"pTemplate->hFillMaterial", [this] { m_pSettings->hFillMaterial = nullptr; }},
        {"pRenderTarget != NULL", [this] { m_pSettings->hRenderTarget = nullptr; }},
        {"m_pParent != NULL", [this] { m_pShadow->DetachFromParent(); }},
    };
    // The fill material and the target are put back before each case, so one part is missing at a
    // time. The parent is not put back, which is why the case that detaches the shadow stands
    // last.
    for (const auto& c : cases) {
        m_pSettings->hFillMaterial = m_pFill;
        m_pSettings->hRenderTarget = m_pTarget;
        c.spoil();
        ResetProjectionState();
        EXPECT_ASSERTS(Redraw(m_pShadow), c.expr);
        EXPECT_TRUE(TestDynamicGeom::s_drawn.empty()) << c.expr;
        // The state was reset just before, so a fade end of 0 shows that the redraw stopped before
        // it wrote any projection.
        EXPECT_EQ(GetProjectionState().m_fFadeEnd, 0.0f) << c.expr;
        EXPECT_FALSE(m_pTarget->IsSelected());
    }
    // Made directly from its type and not through CreateInstance, so it has no template. It gets a
    // parent so that the template is what the assert is about.
    auto* bare = static_cast<eShadow*>(eShadow::Type()->New(&m_pool, nullptr));
    m_geoms.push_back(bare);
    m_pCaster->AddChild(bare, -1);
    EXPECT_ASSERTS(Redraw(bare), "pTemplate != NULL");
    EXPECT_TRUE(TestDynamicGeom::s_drawn.empty());
}

// ---- nesting ----

TEST_P(RedrawTest, ALightInsideANestedListTakesTheNextDepth) {
    auto* settings = NewTemplate<eDynamicLightTemplate>();
    settings->fRadius = 3.0f;
    SetMaterials(settings->hRedrawMaterials, {m_pFamily});
    static eDynamicLight* s_pLight;
    s_pLight = Instance<eDynamicLight>(settings, mVector3(0, 5, 0), &m_world);
    TestRedrawGeom* lit = Geom(mVector3(0, 5, 1), 1.0f, &m_world);
    // An outer list (a reflection's, say) whose one geom draws the light.
    TestRedrawGeom* host = Geom(mVector3(0, 20, 0), 1.0f, nullptr);
    eCameraBins* outer = eCameraBins::Acquire(0x08, &m_world);
    ASSERT_NE(outer, nullptr);
    host->Cull(1, &m_camera, &m_camera.GetWorldFrustum(), outer, mFrustum::CLIP_START, 0, nullptr, 1.0f);
    TestDynamicGeom::s_pDrawHook = [](const eDrawInfo& entry) {
        // The outer list's entry has no material, while the light's redraws carry one. Without
        // this condition the redraw of the lit geom would draw the light again, and so on without
        // end.
        if (entry.m_pGeom != s_pLight && entry.m_pMaterial == nullptr) {
            eDrawInfo light = entry;
            light.m_pGeom = s_pLight;
            s_pLight->Draw(light);
        }
    };
    eVideoPlatform::BeginScene();
    eCameraBinsDraw::Draw(*outer, true);
    eVideoPlatform::EndScene();
    // The outer list holds depth 1, so the light's own list is depth 2 while it culls. Afterwards
    // the depth is 1 again, so the light has released its list.
    EXPECT_EQ(lit->m_nDepthAtCull, 2);
    EXPECT_EQ(eCameraBins::GetNestingDepth(), 1);
    eCameraBins::Release();
    EXPECT_EQ(eCameraBins::GetNestingDepth(), 0);
}

TEST(CameraBinsNesting, EveryDepthIsHandedOutOnceAndTheNextAsserts) {
    eCameraBins* lists[eCameraBins::MAX_NESTING];
    for (int i = 0; i < eCameraBins::MAX_NESTING; ++i) {
        // A different mask for each depth, 0x80, 0x81 and so on, so a list that was handed out
        // twice or kept an old mask is noticed.
        lists[i] = eCameraBins::Acquire(0x80u | i, nullptr);
        ASSERT_NE(lists[i], nullptr);
        EXPECT_EQ(lists[i]->GetBinMask(), 0x80u | i);
        for (int j = 0; j < i; ++j) EXPECT_NE(lists[i], lists[j]);
    }
    // The refused call must leave the depth alone: exactly MAX_NESTING releases follow, and they
    // have to end at 0.
    EXPECT_ASSERTS(EXPECT_EQ(eCameraBins::Acquire(1, nullptr), nullptr), "s_nNestingDepth < MAX_NESTING");
    for (int i = 0; i < eCameraBins::MAX_NESTING; ++i) eCameraBins::Release();
    EXPECT_EQ(eCameraBins::GetNestingDepth(), 0);
    EXPECT_ASSERTS(eCameraBins::Release(), "s_nNestingDepth > 0");
}

INSTANTIATE_TEST_SUITE_P(Paths, RedrawTest, DrawPaths(), DrawPathName);
// A derived fixture is a suite of its own for the parameterised tests, so it needs its own
// instantiation to run on the paths.
INSTANTIATE_TEST_SUITE_P(Paths, ShadowRedrawTest, DrawPaths(), DrawPathName);

}  // namespace
