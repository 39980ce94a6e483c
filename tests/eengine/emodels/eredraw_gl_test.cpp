// The shadow's render-target pass drawn by the OpenGL backend on both paths and read back: the
// caster fills the target inside a one-texel border that keeps the clear colour 0.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "eengine/emodels/eshadow.h"
#include "eengine/emodels/eshadowtemplate.h"
#include "eengine/erender/boxtestgeom.h"
#include "eengine/erender/ecamerabinsdraw.h"
#include "eengine/erender/rendertargettestkit.h"
#include "redrawtestkit.h"

namespace {

// Draws one shadow whose parent is a coloured box and checks the render target it leaves, texel by
// texel. The test builds the caster's template and the shadow's settings by hand, hangs the shadow
// under the box, calls Draw with a hand-filled entry inside a scene and reads the target back once
// the scene has ended. A 16 x 16 target gives 4 * 15 = 60 border texels and 14 * 14 = 196 inner
// ones, 256 together.
constexpr int SIZE = 16;

class CasterBox : public TestBoxGeom {
public:
    void SetTemplateForTest(eGeomTemplate* geomTemplate) { SetTemplatePointer(geomTemplate); }
    void SetRadiusForTest(float radius) { SetRadius(radius); }
};

class ShadowTargetImageTest : public cGLRenderTargetTest {};

TEST_P(ShadowTargetImageTest, TheCasterFillsTheTargetInsideItsBorder) {
    eCameraBinsDraw::InstallMaterialReader();
    std::unique_ptr<TestDynamicGeomTemplate> casterTemplate(
        static_cast<TestDynamicGeomTemplate*>(TestDynamicGeomTemplate::Type()->New(&m_pool, nullptr)));
    std::unique_ptr<eShadowTemplate> settings(
        static_cast<eShadowTemplate*>(eShadowTemplate::Type()->New(&m_pool, nullptr)));
    eRenderTarget* target = MakeTarget(SIZE, SIZE);
    settings->hRenderTarget = target;
    settings->hFillMaterial = Make<TestRedrawMtl>();
    settings->hRedrawMaterials.SetSize(1, cHandleT<eMaterial>());
    settings->hRedrawMaterials[0] = Make<TestRedrawMtl>();
    // A wide, thin slab across the shadow's view; the parent's radius 1 makes the box 2 x 2.
    CasterBox caster;
    caster.Place(nullptr, mVector3(2.0f, 0.1f, 2.0f), mMatrix4::Identity());
    caster.SetRadiusForTest(1.0f);
    caster.SetTemplateForTest(casterTemplate.get());
    eGeom* slot = nullptr;
    eGeomTemplate::CreateInstance(&m_pool, nullptr, settings.get(), &slot);
    std::unique_ptr<eShadow> shadow(static_cast<eShadow*>(slot));
    caster.AddChild(shadow.get(), -1);
    mMatrix4 at = mMatrix4::Identity();
    // Half a unit in front of the slab's back face side and looking along +y, so the 2 x 2 view is
    // covered by that one face.
    at.m_pos.Set(0.0f, -0.5f, 0.0f, 1.0f);
    shadow->SetLocalToWorld(at);
    eCamera camera;
    camera.SetPerspective(90.0f, 0.1f, 100.0f);
    camera.SetCameraToWorld(mMatrix4::Identity(), true);
    eDrawInfo entry{};
    entry.m_pCamera = &camera;
    entry.m_pGeom = shadow.get();
    entry.m_fAlpha = 1.0f;

    eVideoPlatform::BeginScene();
    shadow->Draw(entry);
    eVideoPlatform::EndScene();
    const std::vector<DWORD> texels = Texels(target);
    const uint32_t face = caster.m_faceColors[TestBoxGeom::FACE_BACK] & 0xFFFFFFu;
    int border = 0, inside = 0;
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            const DWORD t = texels[size_t(y) * SIZE + x];
            // A border texel must be 0 as a whole, alpha included; an inner one is compared
            // without its alpha, so only the colour has to match the face.
            if (x == 0 || y == 0 || x == SIZE - 1 || y == SIZE - 1)
                border += t == 0;
            else
                inside += (t & 0xFFFFFFu) == face;
        }
    EXPECT_EQ(border, 4 * (SIZE - 1));
    EXPECT_EQ(inside, (SIZE - 2) * (SIZE - 2));
    // The shadow belongs to its unique_ptr and not to the caster, so it leaves the hierarchy
    // before either of them is destroyed.
    shadow->DetachFromParent();
}

INSTANTIATE_TEST_SUITE_P(Paths, ShadowTargetImageTest, DrawPaths(), DrawPathName);

}  // namespace
