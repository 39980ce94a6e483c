// The standard materials and the debug helpers drawn by the OpenGL backend into a 64 x 64 back
// buffer on both paths: the tinted colour of a quad and the blend of two overlapping sprites
// against values computed here, and a scene of helpers against its golden image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ccore/cfile.h"
#include "eengine/emodels/eboxhelper.h"
#include "eengine/emodels/ecapsulehelper.h"
#include "eengine/emodels/egeomhelper.h"
#include "eengine/emodels/espherehelper.h"
#include "eengine/erender/eprimbuilder_pc.h"
#include "eengine/erender/estandardparticlesystemmtl.h"
#include "eengine/erender/estandardspritemtl.h"
#include "effecttestkit.h"
#include "etexturewriter.h"
#include "platform/d3d9png.h"

namespace {

constexpr int SIDE = 64;
constexpr uint32_t MTL_BACKGROUND = 0xFF000000u;

class StandardMtlFrameTest : public cEffectTest, public ::testing::WithParamInterface<cDrawPath> {
protected:
    bool UseGL() const override { return true; }
    const char* CommandLine() const override {
        m_line = std::string("/width 64 /height 64 ") + GetParam().options;
        return m_line.c_str();
    }
    void SetUp() override {
        cEffectTest::SetUp();
        if (HasFatalFailure()) return;
        m_camera.Reset();
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, MTL_BACKGROUND, 1.0f, 0);
    }
    bool Shaders() const { return std::string(GetParam().name) == "Shaders"; }
    eTextureMap* White() {
        eImageRGBA image(8, 8);
        for (uint8_t& t : image.texels) t = 255;
        eTextureMap source;
        source.SetName("white");
        source.m_nFormat = eTexture::FORMAT_A8R8G8B8;
        source.m_bFilter = 0;
        source.m_bMipMapped = false;
        cFile file;
        EXPECT_TRUE(file.Create(Path("white.txr").c_str()));
        eWriteTextureMap(file, source, image);
        file.Close();
        eTextureMap* map = Make<eTextureMap>();
        EXPECT_TRUE(file.Open(Path("white.txr").c_str()));
        eVideoPlatform::Lock(false);
        EXPECT_TRUE(map->Read(file, &m_pool));
        eVideoPlatform::Lock(true);
        file.Close();
        return map;
    }
    // Looking down -z, one world unit a pixel, x right and y up on the screen.
    void TopDown() {
        mMatrix4 view;
        view.m_rows[0].Set(1, 0, 0);
        view.m_rows[1].Set(0, 0, -1);
        view.m_rows[2].Set(0, 1, 0);
        view.m_pos.Set(0, 0, 50);
        m_camera.SetOrthoSize(float(SIDE));
        m_camera.SetCameraToWorld(view, true);
    }
    // A quad of the vertex colour from (x0, y0) to (x1, y1) at height 0, in the batch begun.
    static void Quad(ePrimBuilder& builder, float x0, float y0, float x1, float y1, mColor colour) {
        builder.AddQuadVertex0(mVector3(x0, y1, 0), colour, mVector2(0, 0));
        builder.AddQuadVertex1(mVector3(x1, y1, 0), colour, mVector2(1, 0));
        builder.AddQuadVertex2(mVector3(x0, y0, 0), colour, mVector2(0, 1));
        builder.AddQuadVertex3(mVector3(x1, y0, 0), colour, mVector2(1, 1));
    }
    std::vector<DWORD> Frame() {
        m_pDevice->EndScene();
        std::vector<DWORD> pixels(size_t(SIDE) * SIDE);
        IDirect3DSurface9* back = nullptr;
        m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        EXPECT_TRUE(PlatD3D9ReadSurface(back, pixels.data(), SIDE * 4));
        back->Release();
        m_pDevice->BeginScene();
        return pixels;
    }
    static int Channel(DWORD pixel, int shift) { return int((pixel >> shift) & 0xFF); }
    void ExpectPixel(DWORD pixel, const double rgb[3], const char* what) {
        for (int i = 0; i < 3; ++i)
            EXPECT_LE(std::abs(Channel(pixel, 16 - 8 * i) - int(std::lround(rgb[i] * 255.0))), 1)
                << what << " channel " << i << " of " << std::hex << pixel;
    }

    eCamera m_camera;
    mutable std::string m_line;
};

// The format-0 colour: (vertex + c22) x c23 with alpha c23.w x vertex alpha x the draw's alpha,
// blended over black; the fixed path tints by white and the draw's alpha only.
TEST_P(StandardMtlFrameTest, ATintedQuadTakesTheComputedColour) {
    TopDown();
    eStandardParticleSystemMtl* material = StandardParticleMaterial(White());
    material->m_color = mColor(0xC0FF8040u);
    material->BuildPlatformData();
    const mColor vertex(0xE0806020u);
    ePrimBuilder builder;
    ASSERT_TRUE(builder.BeginQuads(1));
    Quad(builder, -32, -32, 32, 32, vertex);
    builder.End();
    material->Select(&m_camera, nullptr);
    material->SetupDraw(&m_camera, mMatrix4::Identity(), 1.0f, 0.5f);
    builder.Draw();
    eMaterial::EndCurrent();
    const std::vector<DWORD> frame = Frame();

    const double v[4] = {0x80 / 255.0, 0x60 / 255.0, 0x20 / 255.0, 0xE0 / 255.0};
    const double shaderTint[4] = {1.0, 0x80 / 255.0, 0x40 / 255.0, 0xC0 / 255.0};
    const double fixedTint[4] = {1.0, 1.0, 1.0, 1.0};
    const double* tint = Shaders() ? shaderTint : fixedTint;
    const double alpha = tint[3] * v[3] * 0.5;
    const double want[3] = {v[0] * tint[0] * alpha, v[1] * tint[1] * alpha, v[2] * tint[2] * alpha};
    ExpectPixel(frame[size_t(SIDE / 2) * SIDE + SIDE / 2], want, "centre");
    ExpectPixel(frame[0], want, "corner");
}

// A new sprite material blends by source alpha: the second quad over the first over black.
TEST_P(StandardMtlFrameTest, OverlappingSpritesBlendBySourceAlpha) {
    TopDown();
    eStandardSpriteMtl* material = StandardMaterial(White());
    const mColor first(0x80FF0000u), second(0x400000FFu);
    for (mColor colour : {first, second}) {
        ePrimBuilder builder;
        ASSERT_TRUE(builder.BeginQuads(1));
        Quad(builder, -16, -16, 16, 16, mColor(0xFFFFFFFFu));
        builder.End();
        material->Select(&m_camera, nullptr);
        material->BeginSprite(&m_camera, mMatrix4::Identity(), colour, 1.0f);
        builder.Draw();
    }
    eMaterial::EndCurrent();
    const std::vector<DWORD> frame = Frame();
    const double a1 = 0x80 / 255.0, a2 = 0x40 / 255.0;
    const double under[3] = {a1, 0.0, 0.0};
    const double both[3] = {under[0] * (1.0 - a2), 0.0, a2};
    ExpectPixel(frame[size_t(SIDE / 2) * SIDE + SIDE / 2], both, "overlap");
    const double none[3] = {0.0, 0.0, 0.0};
    ExpectPixel(frame[0], none, "outside");
}

// A shaded solid box and a wireframe sphere on a floor, and a translucent capsule drawn last.
TEST_P(StandardMtlFrameTest, HelpersOnAFloor) {
    m_camera.SetPerspective(60.0f, 0.1f, 100.0f);
    mMatrix4 view = mMatrix4::Identity();
    view.SetHeadingPitch(0.0f, -25.0f);
    view.m_pos.Set(0.0f, -7.0f, 4.0f);
    m_camera.SetCameraToWorld(view, true);
    const uint32_t solid = eGeomHelper::HF_SHADED | eGeomHelper::HF_CULLBACKFACES;
    eBoxHelper(mMatrix4::Identity(), 0xFF606060u, solid, mBox(mVector3(-4, -4, -0.2f), mVector3(4, 4, 0)))
        .Submit();
    eBoxHelper(mMatrix4::Identity(), 0xFFC04020u, solid, mBox(mVector3(-2.5f, -1, 0), mVector3(-0.5f, 1, 2)))
        .Submit();
    eSphereHelper(mMatrix4::Identity(), 0xFF40C040u, eGeomHelper::HF_WIREFRAME,
                  mSphere(mVector3(1.5f, 0, 1), 1.0f), mVector3(1, 1, 1))
        .Submit();
    eCapsuleHelper(mMatrix4::Identity(), 0x804080FFu, eGeomHelper::HF_SHADED | eGeomHelper::HF_NODEPTHWRITE,
                   mVector3(-1, -1.5f, 0.6f), mVector3(2, -1.5f, 0.6f), 0.6f)
        .Submit();
    eGeomHelper::DrawAll(&m_camera);
    const std::vector<DWORD> frame = Frame();
    int lit = 0;
    for (DWORD c : frame) lit += (c & 0xFFFFFF) != 0;
    EXPECT_GT(lit, 1000);
    EXPECT_TRUE(
        MatchesGolden(PngOf(frame, SIDE, SIDE), (std::string("geom_helpers_") + GetParam().name).c_str()));
}

INSTANTIATE_TEST_SUITE_P(Paths, StandardMtlFrameTest, DrawPaths(), DrawPathName);

}  // namespace
