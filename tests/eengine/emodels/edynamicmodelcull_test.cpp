// Dynamic models' looks: ambient light, the distance fade, the cull into the draw list (material
// sets and their cross-fade, extra passes, camera overrides), the skinning palette and the shadow
// volume read back from the vertex stream.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "common/logcapture.h"
#include "d3d9/d3d9.h"
#include "dynamicmodelpartskit.h"
#include "eengine/erender/evertexbuffer_pc.h"
#include "eengine/erender/evideo.h"
#include "eengine/eworld/elightgrid.h"
#include "eengine/eworld/eroom.h"
#include "eengine/eworld/eworld.h"
#include "roombuilder.h"
#include "support/lightgridbuilder.h"

namespace {

mMatrix4 At(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos = mVector3(x, y, z);
    return m;
}

// A geom material that is no model material.
class ForeignGeomMtl : public eGeomMtl {
public:
    // Begin and End stay empty because the tests look only at the draw entries that carry this
    // material.
    explicit ForeignGeomMtl(cBase* owner = nullptr) : eGeomMtl(owner) {}
    void Begin(eCamera*, eWorld*) override {}
    void End() override {}
};

// A camera at the origin looking along +y.
class ModelLooks : public ::testing::Test {
protected:
    void SetUp() override {
        eMeshBuilder builder;
        builder.AddNode(-1, mMatrix4::Identity(), "Root");
        builder.SetMaterials(2, 1.0f);
        m_pMesh = m_kit.Mesh(builder);
        m_pRed = m_kit.Material("red");
        m_pBlue = m_kit.Material("blue");
        m_pSets[0] = m_kit.MaterialSet({m_pRed, m_pRed}, "Red");
        m_pSets[1] = m_kit.MaterialSet({m_pBlue, m_pBlue}, "Blue");
        m_pTemplate = m_kit.Template(m_pMesh, {m_kit.Skin({m_pSets[0], m_pSets[1]}, {})});
        // With no near distance a model is whole up to 100 and gone from there, so one at the
        // default distance of 10 is drawn with alpha 1 unless a test changes these values.
        m_pTemplate->m_fFarFadeStart = 100.0f;
        m_pTemplate->m_fNearFadeEnd = 0.0f;
        m_bins = std::make_unique<eCameraBins>(0x01, nullptr);
        m_camera.SetPerspective(75.0f, 0.1f, 1000.0f);
        m_camera.SetCameraToWorld(mMatrix4::Identity(), true);
    }
    // Places the model ahead of the camera on its viewing axis. The skin has no surface sets,
    // hence the surface set index of -1.
    eDynamicModel* Model(float y = 10.0f) {
        eDynamicModel* model = m_kit.Model(m_pTemplate);
        model->SetSkinIndex(0, 0, -1, cTime());
        model->SetLocalToWorld(At(0, y, 0));
        return model;
    }
    // Raises the stamp first, so each call counts as a new pass; a model culled again with the
    // same stamp adds nothing. The list is not emptied between calls, which is why tests compare
    // against an earlier count or index on from earlier entries.
    void Cull(eDynamicModel* model, int redrawCount = 0, eMaterial* const* redraw = nullptr) {
        model->Cull(++m_nStamp, &m_camera, &m_camera.GetWorldFrustum(), m_bins.get(), mFrustum::CLIP_START,
                    redrawCount, redraw, 1.0f);
    }

    cLogCapture m_log;
    DynamicModelKit m_kit;
    eDynamicMesh* m_pMesh = nullptr;
    eOnePassModelMtl* m_pRed = nullptr;
    eOnePassModelMtl* m_pBlue = nullptr;
    eModelMtlSet* m_pSets[2] = {};
    eDynamicModelTemplate* m_pTemplate = nullptr;
    std::unique_ptr<eCameraBins> m_bins;
    eCamera m_camera;
    int m_nStamp = 0;
};

// The fade of the rule, written out independently of the model's code.
float ExpectedFade(const eDynamicModelTemplate& t, const eCamera& camera, mVector3 p) {
    const uint32_t flags = camera.GetFlags();
    if (flags & eCamera::FLAG_ALWAYS_VISIBLE) return 1.0f;
    mVector3 c = camera.GetCameraToWorld().m_pos;
    // Bit i of a mask keeps axis i, and a dropped axis is set to 0 in both points so that it adds
    // no distance. Mode 5 has mask 5 = 1 + 4, which keeps x and z. A mode outside 0 to 6 keeps all
    // three.
    static const int KEEP[7] = {7, 1, 2, 4, 3, 5, 6};
    const int keep = t.m_nFadeAxes >= 0 && t.m_nFadeAxes < 7 ? KEEP[t.m_nFadeAxes] : 7;
    for (int i = 0; i < 3; ++i)
        if (!(keep & (1 << i))) p[i] = c[i] = 0.0f;
    const bool ortho = camera.GetFrustum().IsOrtho();
    const bool shadow = (flags & eCamera::FLAG_NO_NEAR_FADE) != 0;
    const float f = t.m_fFarFadeStart, n = t.m_fNearFadeEnd, r = t.m_fFadeRange;
    const float d =
        ortho ? 0.0f
              : std::sqrt((p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y) + (p.z - c.z) * (p.z - c.z)) *
                    camera.GetDistanceScale();
    // Works on the coordinates left after the axis mask. In a mode that drops y both values are 0,
    // so 0 < -2 is false and the model is not hidden, however far below the camera it is.
    if (!ortho && !shadow && t.m_bCameraYCull && p.y < c.y - 2.0f) return 0.0f;
    // Stands ahead of the far fade test, so even FLAG_NO_FAR_FADE does not keep a model from f + n
    // on. The flag affects the stretch between f and f + n: with f = 20 and n = 6, a distance of
    // 23 gives (26 - 23) / 6 = 0.5 without it and 1 with it.
    if (d >= f + n) return 0.0f;
    float far = 1.0f;
    if (!(flags & eCamera::FLAG_NO_FAR_FADE) && d > f)
        far = n > 0.0f ? std::max(0.0f, (f + n - d) / n) : 0.0f;
    float nearFactor = 1.0f;
    if (!ortho && !shadow && n != 0.0f) {
        const float e = std::min(r, n);
        // With n = 6 and r = 4, e is 4: nothing up to 2, then a linear rise to whole at 6, so
        // distance 4 gives (4 - 2) / 4 = 0.5. A range of 0 makes e = 0, and returning here for d
        // <= n keeps the division below from being reached.
        if (d <= n - e) return 0.0f;
        if (d < n) nearFactor = std::max(0.0f, (d - std::max(0.0f, n - e)) / e);
    }
    return far * nearFactor;
}

TEST_F(ModelLooks, FadeFollowsTheAxesModesAndCameraFlags) {
    eDynamicModel* model = Model();
    m_pTemplate->m_fFarFadeStart = 20.0f;
    m_pTemplate->m_fNearFadeEnd = 6.0f;
    m_pTemplate->m_fFadeRange = 4.0f;
    m_pTemplate->m_bCameraYCull = true;
    const mVector3 points[] = {mVector3(3, 1, 0.5f), mVector3(1, 23, 2), mVector3(0, 5, 20),
                               mVector3(-4, -3, 1), mVector3(12, 17, 4)};
    const uint32_t flags[] = {0, eCamera::FLAG_NO_NEAR_FADE, eCamera::FLAG_NO_FAR_FADE,
                              eCamera::FLAG_ALWAYS_VISIBLE};
    // Runs 8 axis modes, 4 flag settings and 5 points, 160 cases. Mode 7 is past the table and
    // must act like mode 0. With all axes kept, the points cover the near fade, the far fade and,
    // at y = -3, the cull below the camera.
    for (int axes = 0; axes < 8; ++axes)
        for (uint32_t flag : flags)
            for (const mVector3& p : points) {
                m_pTemplate->m_nFadeAxes = axes;
                m_camera.SetFlags(flag, ~0u);
                model->SetLocalToWorld(At(p.x, p.y, p.z));
                EXPECT_NEAR(model->ComputeFade(&m_camera, 1.0f), ExpectedFade(*m_pTemplate, m_camera, p),
                            1e-5f)
                    << "axes " << axes << " flag " << flag << " at " << p.x << "," << p.y << "," << p.z;
            }
    m_camera.SetFlags(0, ~0u);
    // Opacity and the caller's factor multiply.
    model->SetLocalToWorld(At(0, 10, 0));
    // At distance 10, between the near end of 6 and the far start of 20, the rule gives 1, so the
    // result is 0.5 x 0.5 = 0.25.
    model->SetFade(0.5f);
    m_pTemplate->m_nFadeAxes = 0;
    EXPECT_NEAR(model->ComputeFade(&m_camera, 0.5f),
                0.25f * ExpectedFade(*m_pTemplate, m_camera, mVector3(0, 10, 0)), 1e-5f);
}

TEST_F(ModelLooks, FadeEdges) {
    eDynamicModel* model = Model();
    // Fade distance 100 with no near distance: whole up to 100, gone from 100.
    model->SetLocalToWorld(At(0, 99.9f, 0));
    EXPECT_EQ(model->ComputeFade(&m_camera, 1.0f), 1.0f);
    model->SetLocalToWorld(At(0, 100.0f, 0));
    EXPECT_EQ(model->ComputeFade(&m_camera, 1.0f), 0.0f);
    // More than 2 below a perspective camera with hide-below: gone.
    m_pTemplate->m_bCameraYCull = true;
    // With the camera at y = 20 the limit is 18: 17.9 is 2.1 below and hidden, 18.1 is 1.9 below
    // and kept.
    m_camera.SetCameraToWorld(At(0, 20, 0), true);
    model->SetLocalToWorld(At(0, 17.9f, 0));
    EXPECT_EQ(model->ComputeFade(&m_camera, 1.0f), 0.0f);
    model->SetLocalToWorld(At(0, 18.1f, 0));
    EXPECT_GT(model->ComputeFade(&m_camera, 1.0f), 0.0f);
    eDynamicModel bare;
    EXPECT_EQ(bare.ComputeFade(&m_camera, 1.0f), 0.0f) << "no template";
}

TEST_F(ModelLooks, CullAddsOneEntryPerSurfaceOncePerPass) {
    eDynamicModel* model = Model();
    Cull(model);
    ASSERT_EQ(m_bins->GetCount(), 2);
    for (int j = 0; j < 2; ++j) {
        const eDrawInfo& entry = m_bins->GetEntry(j);
        EXPECT_EQ(entry.m_pMaterial, m_pRed);
        EXPECT_EQ(entry.m_nSubIndex, j);
        EXPECT_EQ(entry.m_pGeom, model);
        EXPECT_EQ(entry.m_fAlpha, 1.0f);
        EXPECT_EQ(entry.m_nKey & eDrawInfo::SF_MULTIPASS_MASK, 0);
    }
    model->Cull(m_nStamp, &m_camera, &m_camera.GetWorldFrustum(), m_bins.get(), mFrustum::CLIP_START, 0,
                nullptr, 1.0f);
    EXPECT_EQ(m_bins->GetCount(), 2) << "the same pass again adds nothing";
    // Render switch off, a list that takes no models, beyond the fade: nothing.
    eCameraBins::SetRenderFlags(eCameraBins::DEFAULT_RENDER_FLAGS & ~0x4u);
    Cull(model);
    // The render flags are set on the class and not on one list, so they have to be put back
    // before the next cull, here or in another test.
    eCameraBins::SetRenderFlags(eCameraBins::DEFAULT_RENDER_FLAGS);
    eCameraBins noModels(0x10 | 0x1, nullptr);
    model->Cull(++m_nStamp, &m_camera, nullptr, &noModels, mFrustum::CLIP_START, 0, nullptr, 1.0f);
    EXPECT_EQ(noModels.GetCount(), 0);
    model->SetLocalToWorld(At(0, 150, 0));
    Cull(model);
    EXPECT_EQ(m_bins->GetCount(), 2);
}

TEST_F(ModelLooks, TransitionCrossFadesInTwoHalves) {
    eDynamicModel* model = Model();
    // One material with this flag does not stop the cross-fade; both have to carry it, as the last
    // part of the test shows.
    m_pBlue->m_nFlags = eGeomMtl::GMF_NOCROSSFADE;
    model->SetMaterialSetIndex(1, cTime(600));
    struct Case {
        int elapsed;
        float oldFactor, newFactor;
    };
    // The new set fades in over the first half while the old stays whole, then the old fades out.
    // Of 600, 150 is a quarter, so the new factor is 2 x 0.25 = 0.5; at 450 the old one is 2 x (1
    // - 0.75) = 0.5. At 300 both are whole.
    for (const Case c : {Case{150, 1.0f, 0.5f}, Case{300, 1.0f, 1.0f}, Case{450, 0.5f, 1.0f}}) {
        // Switching to set 0 at once drops the previous case's transition, so the elapsed time is
        // counted from a fresh start.
        model->SetMaterialSetIndex(0, cTime());
        model->SetMaterialSetIndex(1, cTime(600));
        model->UpdateSkinTransition(cTime(c.elapsed));
        const int first = m_bins->GetCount();
        Cull(model);
        ASSERT_EQ(m_bins->GetCount() - first, 4) << c.elapsed;
        const eDrawInfo& base = m_bins->GetEntry(first);
        const eDrawInfo& faded = m_bins->GetEntry(first + 1);
        EXPECT_EQ(base.m_pMaterial, m_pRed);
        EXPECT_NEAR(base.m_fAlpha, c.oldFactor, 1e-5f) << c.elapsed;
        EXPECT_EQ(faded.m_pMaterial, m_pBlue);
        EXPECT_NEAR(faded.m_fAlpha, c.newFactor, 1e-5f) << c.elapsed;
        EXPECT_EQ(base.m_nKey & (eDrawInfo::SF_FADED | eDrawInfo::SF_BLENDED), eDrawInfo::SF_FADED);
        EXPECT_NE(faded.m_nKey & eDrawInfo::SF_BLENDED, 0);
    }
    // Both materials out of cross-fades: the surface is drawn once, whole.
    m_pRed->m_nFlags = eGeomMtl::GMF_NOCROSSFADE;
    const int first = m_bins->GetCount();
    Cull(model);
    ASSERT_EQ(m_bins->GetCount() - first, 2);
    EXPECT_EQ(m_bins->GetEntry(first).m_pMaterial, m_pRed);
    EXPECT_EQ(m_bins->GetEntry(first).m_fAlpha, 1.0f);
}

TEST_F(ModelLooks, ExtraPassesOverridesAndForeignMaterials) {
    eOnePassModelMtl* pass = m_kit.Material("pass");
    eOnePassModelMtl* night = m_kit.Material("night");
    m_pRed->m_hMultipass.Add(cHandleT<eMaterial>(pass));
    m_pRed->m_hOverrides.Add(cHandleT<eMaterial>());
    m_pRed->m_hOverrides.Add(cHandleT<eMaterial>(night));
    eDynamicModel* model = Model();
    Cull(model);
    // Two surfaces with two entries each: the material and then its extra pass.
    ASSERT_EQ(m_bins->GetCount(), 4);
    EXPECT_EQ(m_bins->GetEntry(1).m_pMaterial, pass);
    EXPECT_EQ(m_bins->GetEntry(1).m_nKey & eDrawInfo::SF_MULTIPASS_MASK, 1);
    // The camera's override slot replaces the material.
    m_camera.SetMaterialOverride(1);
    Cull(model);
    EXPECT_EQ(m_bins->GetEntry(4).m_pMaterial, night);
    m_camera.SetMaterialOverride(0);  // an empty slot keeps the material
    Cull(model);
    // The first cull filled entries 0 to 3. The second added just 4 and 5, because the override
    // material has no extra pass of its own, so the third begins at 6.
    EXPECT_EQ(m_bins->GetEntry(6).m_pMaterial, m_pRed);
    // A redraw list: its first model material for every surface, and nothing without one.
    const int before = m_bins->GetCount();
    ForeignGeomMtl* sprite = m_kit.New<ForeignGeomMtl>();
    // The first material in the list is no model material and has to be skipped for the second.
    // Passing a count of 1 leaves just the unusable one, and then no entry is added.
    eMaterial* redraw[] = {sprite, night};
    Cull(model, 2, redraw);
    ASSERT_EQ(m_bins->GetCount() - before, 2);
    EXPECT_EQ(m_bins->GetEntry(before).m_pMaterial, night);
    Cull(model, 1, redraw);
    EXPECT_EQ(m_bins->GetCount() - before, 2);
    // A material of another class is reported and drawn.
    m_pSets[0]->m_materials[1] = cHandleT<eMaterial>(sprite);
    sprite->SetName("flat");
    Cull(model);
    EXPECT_TRUE(
        m_log.Contains("Object [<unknown>] using mesh [TestMesh] has an invalid material [flat] type "
                       "[Geom Material] assigned in the material set."));
    EXPECT_EQ(m_bins->GetEntry(m_bins->GetCount() - 1).m_pMaterial, sprite);
}

TEST_F(ModelLooks, TheLitShaderNeedsInstanceLighting) {
    // These addresses are markers to compare and do not point at shaders. They differ and are not
    // null, so the entry shows which was chosen; nothing may be drawn with them.
    m_pRed->m_pVertexShader = reinterpret_cast<eVertexShader*>(0x10);
    m_pRed->m_pPlainVertexShader = reinterpret_cast<eVertexShader*>(0x20);
    m_pMesh->m_bLit = true;
    eDynamicModel* model = Model();
    ASSERT_EQ(model->GetColorData(), nullptr);
    Cull(model);
    EXPECT_EQ(m_bins->GetEntry(0).m_pVertexShader, m_pRed->m_pPlainVertexShader);
}

TEST_F(ModelLooks, AmbientLightMovesTowardTheSampleOrJumps) {
    eDynamicModel* parent = Model();
    eDynamicModel* model = Model();
    model->SetDynamicFlags(eDynamicModel::DGF_SAMPLESLIGHT, 0);
    model->SetColor(mColor(0xFF000000u));
    // No room: the sample is white, so the target is 1 (1.5 clamped).
    model->SetLocalToWorld(At(0, 11, 0));
    // Called for its effect and not for its value: the colour is checked after the moved model's
    // transform has been asked for, here and after each later move.
    model->GetLocalToWorld();
    // From black toward 1, 5% is 0.05 x 255 = 12.75, cut to 12 = 0x0C in each colour channel;
    // alpha stays 0xFF.
    EXPECT_EQ(model->GetColor().GetPacked(), 0xFF0C0C0Cu) << "5% of the way: 0.05 x 255 truncated";
    model->SetDynamicFlags(eDynamicModel::DGF_SNAPLIGHT, 0);
    model->SetLocalToWorld(At(0, 12, 0));
    model->GetLocalToWorld();
    EXPECT_EQ(model->GetColor().GetPacked(), 0xFFFFFFFFu);
    EXPECT_EQ(model->GetDynamicFlags() & eDynamicModel::DGF_SNAPLIGHT, 0u);
    // Under a model that shares its light: the parent's colour.
    parent->SetColor(mColor(0xFF336699u));
    parent->AddChild(model, -1);
    model->SetLocalToWorld(At(0, 13, 0));
    model->GetLocalToWorld();
    // The shared colour is taken over whole, not 5% of the way. Once the parent stops sharing, the
    // model samples for itself again and drifts from this colour toward white.
    EXPECT_EQ(model->GetColor().GetPacked(), 0xFF336699u);
    parent->SetDynamicFlags(eDynamicModel::DGF_LIGHTNOTSHARED, 0);
    model->SetLocalToWorld(At(0, 14, 0));
    model->GetLocalToWorld();
    EXPECT_NE(model->GetColor().GetPacked(), 0xFF336699u);
    model->DetachFromParent();
}

// In a room with a light grid: the target is 1.5 x the nearest sample's colour, clamped to 0.2..1,
// reached by 5% a step or at once with the snap flag; past the grid's reach the sample is white.
TEST_F(ModelLooks, AmbientLightFollowsTheRoomsLightGrid) {
    eWorld world;
    cRoomBuilder rooms(*m_kit.Pool());
    eRoom* room = rooms.AddBox(mBox(mVector3(-50, -50, -10), mVector3(50, 50, 10)));
    // A dark sample left of the origin and a mid-grey one right of it (RGB 565, 1/7-unit steps).
    std::vector<eLightGridSample> samples(2);
    samples[0].m_nX = -5 * 7;
    // The green channel has 6 bits, so this is 4 / 63 = 0.06, and 1.5 times that is still under
    // the lower limit of 0.2. The other sample gives 24 / 63 = 0.38, times 1.5 about 0.57, which
    // lies between the limits and is not clamped.
    samples[0].m_nColor = uint16_t(2 << 11 | 4 << 5 | 2);
    samples[1].m_nX = 5 * 7;
    samples[1].m_nColor = uint16_t(12 << 11 | 24 << 5 | 12);
    auto* grid = static_cast<eLightGrid*>(cNewObject<eLightGrid>(m_kit.Pool(), room));
    ASSERT_TRUE(cLightGridBuilder::Store(*grid, cLightGridBuilder::Build(samples), samples));
    room->SetLightGrid(grid);
    rooms.AddToWorld(world);

    eDynamicModel* model = Model();
    model->SetGeomFlags(eGeom::GF_VISIBLE, 0);
    model->SetWorld(&world);
    model->SetDynamicFlags(eDynamicModel::DGF_SAMPLESLIGHT | eDynamicModel::DGF_SNAPLIGHT, 0);
    // What the grid answers at a point, as the target channel in 0..1.
    const auto target = [&](const mVector3& at) {
        mColor sample(0xFFFFFFFFu);
        grid->GetLight(room->GetFrame(), room->GetBounds(), at, sample);
        return std::clamp(1.5f * float(sample.GetPacked() >> 8 & 0xFF) / 255.0f, 0.2f, 1.0f);
    };
    const auto green = [&] { return float(model->GetColor().GetPacked() >> 8 & 0xFF); };
    const auto place = [&](float x) {
        // The order matters: the move comes first, then UpdateAll, after which the room is known,
        // and last the transform query that brings the light up to date.
        model->SetLocalToWorld(At(x, 0, 0));
        eGeom::UpdateAll();
        model->GetLocalToWorld();
    };
    place(-4.0f);
    ASSERT_EQ(model->GetRoom(), room);
    EXPECT_NEAR(target(mVector3(-4, 0, 0)), 0.2f, 1e-6f) << "the dark sample is clamped up";
    EXPECT_NEAR(green(), 0.2f * 255.0f, 1.0f) << "the snap jumps";
    // On the grey side, 5% of the way a step; every update samples again.
    const float grey = target(mVector3(4, 0, 0));
    EXPECT_GT(grey, 0.5f);
    EXPECT_LT(grey, 1.0f);
    // Starts from the colour the model really holds, so the first truncation is not counted twice.
    // The steps after it are truncated to 8 bits in the model but not here, hence the wider
    // tolerance of 1.5.
    float expected = green() / 255.0f;
    for (int step = 0; step < 3; ++step) {
        place(4.0f + 0.1f * float(step));
        expected += 0.05f * (grey - expected);
        EXPECT_NEAR(green(), expected * 255.0f, 1.5f) << step;
    }
    // Out of every sample's reach: white, so the target is 1.
    model->SetDynamicFlags(eDynamicModel::DGF_SNAPLIGHT, 0);
    // 45 is still inside the room, which ends at 50, but 40 away from the nearer sample. Checking
    // the room as well shows that the white comes from the grid's reach and not from having no
    // room.
    place(45.0f);
    EXPECT_EQ(model->GetRoom(), room);
    EXPECT_EQ(model->GetColor().GetPacked() & 0xFFFFFFu, 0xFFFFFFu);
    // The world is a local and is destroyed before the fixture's kit, so the model has to leave it
    // here; the update that follows lets the change take effect while the world still exists.
    model->SetWorld(nullptr);
    eGeom::UpdateAll();
}

}  // namespace
