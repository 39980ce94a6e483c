// Heightmaps drawn by the OpenGL backend on both paths against their golden images: a textured
// terrain of 8 x 8 patches through the standard material, and a flat one redrawn by a dynamic light,
// by an orthographic projector and by a box's render-target shadow, each checked against where the
// test puts the light, the checker cells and the box's footprint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <memory>
#include <string>
#include <vector>

#include "eengine/emodels/edynamiclight.h"
#include "eengine/emodels/edynamiclighttemplate.h"
#include "eengine/emodels/eprojector.h"
#include "eengine/emodels/eprojectortemplate.h"
#include "eengine/emodels/eshadow.h"
#include "eengine/emodels/eshadowtemplate.h"
#include "eengine/erender/boxtestgeom.h"
#include "eengine/erender/ecamerabinsdraw.h"
#include "eengine/erender/edynamiclightheightmapmtl.h"
#include "eengine/erender/eprojectedheightmapmtl.h"
#include "eengine/erender/eprojectionstate.h"
#include "eengine/erender/erendertarget.h"
#include "eengine/erender/etexturemap.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/eworld.h"
#include "etexturewriter.h"
#include "heightmapdrawkit.h"
#include "platform/d3d9png.h"
#include "redrawtestkit.h"

namespace {

constexpr int WIDTH = 128, HEIGHT = 96;

class HeightmapImage : public cHeightmapDrawTest, public ::testing::WithParamInterface<cDrawPath> {
protected:
    bool UseGL() const override { return true; }
    const char* CommandLine() const override {
        m_sImageLine = std::string("/width 128 /height 96 ") + GetParam().options;
        return m_sImageLine.c_str();
    }
    void SetUp() override {
        cHeightmapDrawTest::SetUp();
        if (HasFatalFailure()) return;
        eCameraBinsDraw::InstallMaterialReader();
        const eViewport viewport{0, 0, WIDTH, HEIGHT};
        m_camera.SetViewport(&viewport, true);
        eVideo::SetCurrentViewport(viewport);
        m_camera.SetPerspective(60.0f, 1.0f, 200.0f);
        mMatrix4 eye = mMatrix4::Identity();
        eye.SetHeadingPitch(0.0f, -40.0f);
        eye.m_pos = mVector3(0.0f, -34.0f, 30.0f);
        m_camera.SetCameraToWorld(eye, true);
    }
    // A texture of the function's colours (A8R8G8B8), filtered and wrapping unless told otherwise.
    eTextureMap* Texture(const char* name, int size, uint32_t (*texel)(int, int), bool filter = true,
                         uint8_t addressMode = 0) {
        const eImageRGBA image = eImageRGBA::FromArgb(size, texel);
        eTextureMap source;
        source.m_nFormat = eTexture::FORMAT_A8R8G8B8;
        source.m_nAddressMode = addressMode;
        source.m_bFilter = filter;
        source.m_bMipMapped = false;
        cFile file;
        EXPECT_TRUE(file.Create(Path(name).c_str()));
        eWriteTextureMap(file, source, image);
        file.Close();
        eTextureMap* map = Make<eTextureMap>();
        EXPECT_TRUE(file.Open(Path(name).c_str()));
        EXPECT_TRUE(map->Read(file, &m_pool));
        file.Close();
        return map;
    }
    // Every patch of the heightmap drawn by a draw list; then the
    // redraw's Draw under the frame's camera, when one is given.
    std::vector<DWORD> Frame(eHeightmap* geom, eGeom* redraw = nullptr) {
        auto bins = std::make_unique<eCameraBins>(0x7F, nullptr);
        mFrustum frustum;
        frustum.SetPerspective(60.0f, 60.0f, 1.0f, 200.0f);
        geom->CullPatches(&m_camera, &frustum, bins.get(), mFrustum::CLIP_INSIDE, 0, nullptr, 1.0f, 1.0f);
        eVideoPlatform::BeginScene();
        eVideoPlatform::SetViewport(nullptr);
        eVideoPlatform::Clear(true, true, 0xFF203040u, 1.0f, nullptr);
        eVideoPlatform::SetAlphaBlend(false);
        eVideoPlatform::SetTransforms(&m_camera);
        // Through the list, as a frame draws: it binds each patch's program and knows which geom
        // it drew last.
        eCameraBinsDraw::Draw(*bins, false);
        eMaterial::EndCurrent();
        if (redraw) {
            eDrawInfo entry{};
            entry.m_pCamera = &m_camera;
            entry.m_pGeom = redraw;
            entry.m_fAlpha = 1.0f;
            redraw->Draw(entry);
            eMaterial::EndCurrent();
        }
        eVideoPlatform::EndScene();
        std::vector<DWORD> pixels(size_t(WIDTH) * HEIGHT);
        eVideoPlatform::Lock(true);
        IDirect3DSurface9* back = nullptr;
        eVideoPlatform::GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        EXPECT_TRUE(PlatD3D9ReadSurface(back, pixels.data(), WIDTH * 4));
        back->Release();
        eVideoPlatform::Lock(false);
        return pixels;
    }

    bool Shaders() const { return GetParam().options[0] == '\0'; }

    mutable std::string m_sImageLine;
};

TEST_P(HeightmapImage, StandardTerrainGolden) {
    WriteHeightFile("hills", 33, [](int c, int r) {
        return 0.02f + 0.02f * std::sin(float(c) * 0.4f) * std::cos(float(r) * 0.3f) + 0.001f * float(r);
    });
    eHeightmapTemplate* t = Template("hills", 33);
    t->m_hTexture = Texture("white.txr", 4, [](int, int) { return 0xFFFFFFFFu; });
    m_pMaterial->m_hTextures[0] = Texture("ground.txr", 8, [](int x, int y) {
        return 0xFF000020u | uint32_t(x * 14) << 16 | uint32_t(y * 14) << 8;
    });
    t->LoadHeightFile();
    ASSERT_NE(t->m_pPlatformData, nullptr);
    eHeightmap* geom = Instance(t);
    const std::vector<DWORD> frame = Frame(geom);
    // The terrain covers the middle of the frame, the sky stays clear at the top.
    EXPECT_NE(frame[size_t(HEIGHT / 2) * WIDTH + WIDTH / 2], 0xFF203040u);
    EXPECT_EQ(frame[WIDTH / 2], 0xFF203040u);
    EXPECT_TRUE(MatchesGolden(PngOf(frame, WIDTH, HEIGHT),
                              (std::string("heightmap_standard_") + GetParam().name).c_str()));
    // Both paths draw the same terrain.
    const char* update = std::getenv("KG_UPDATE_GOLDEN");
    if (!Shaders() && !(update && update[0] == '1')) {
        EXPECT_TRUE(MatchesGolden(PngOf(frame, WIDTH, HEIGHT), "heightmap_standard_Shaders"));
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, HeightmapImage, DrawPaths(), DrawPathName);

class CasterBox : public TestBoxGeom {
public:
    void SetTemplateForTest(eGeomTemplate* geomTemplate) { SetTemplatePointer(geomTemplate); }
};

// A flat terrain at HEIGHT, 32 x 32 units about the origin, in a world, and the redraws over it.
class HeightmapRedrawImage : public HeightmapImage {
protected:
    static constexpr float HEIGHT = 4.0f;
    static constexpr uint32_t GROUND = 0xFF404040u;

    void SetUp() override {
        HeightmapImage::SetUp();
        if (HasFatalFailure()) return;
        ResetProjectionState();
    }
    void TearDown() override {
        m_geoms.clear();
        m_templates.clear();
        ResetProjectionState();
        HeightmapImage::TearDown();
    }
    // Samples of HEIGHT / 160, a white heightmap texture and a plain grey ground (drawn doubled).
    eHeightmap* FlatTerrain() {
        WriteHeightFile("flat", 33, [](int, int) { return HEIGHT / 160.0f; });
        eHeightmapTemplate* t = Template("flat", 33);
        t->m_hTexture = Texture("white.txr", 4, [](int, int) { return 0xFFFFFFFFu; });
        m_pMaterial->m_hTextures[0] = Texture("ground.txr", 4, [](int, int) { return GROUND; });
        // Drawn in the opaque bin, and receiving shadows (0x02) and projections (0x04).
        m_pMaterial->m_nBinBits = 0x07;
        t->LoadHeightFile();
        EXPECT_NE(t->m_pPlatformData, nullptr);
        eHeightmap* geom = Instance(t);
        geom->SetGeomFlags(eGeom::GF_VISIBLE, 0);
        geom->SetWorld(&m_world);
        m_world.UpdateGeomLocation(geom);
        EXPECT_EQ(m_world.GetFirstGeom(), geom);
        return geom;
    }
    // The camera straight above the origin, looking down with +y up the frame.
    void LookDown(float height) {
        mMatrix4 eye = mMatrix4::Identity();
        eye.SetHeadingPitch(0.0f, -90.0f);
        eye.m_pos = mVector3(0.0f, 0.0f, height);
        m_camera.SetCameraToWorld(eye, true);
    }
    template <class T>
    T* NewTemplate() {
        m_templates.emplace_back(static_cast<eGeomTemplate*>(T::Type()->New(&m_pool, nullptr)));
        return static_cast<T*>(m_templates.back().get());
    }
    template <class T>
    T* Instance(eGeomTemplate* geomTemplate, const mMatrix4& localToWorld) {
        eGeom* slot = nullptr;
        eGeomTemplate::CreateInstance(&m_pool, nullptr, geomTemplate, &slot);
        m_geoms.emplace_back(slot);
        slot->SetLocalToWorld(localToWorld);
        slot->SetWorld(&m_world);
        return static_cast<T*>(slot);
    }
    using HeightmapImage::Instance;
    // Where the pixel's centre ray meets the terrain's plane.
    mVector3 GroundPoint(int px, int py) {
        const glm::mat4 clip = glm::make_mat4(m_camera.GetViewProjection().Floats());
        const glm::mat4 back = glm::inverse(clip);
        const float x = (float(px) + 0.5f) * 2.0f / WIDTH - 1.0f,
                    y = 1.0f - (float(py) + 0.5f) * 2.0f / HEIGHT_PX;
        glm::vec4 a = back * glm::vec4(x, y, 0.1f, 1.0f), b = back * glm::vec4(x, y, 0.9f, 1.0f);
        a /= a.w;
        b /= b.w;
        const float t = (HEIGHT - a.z) / (b.z - a.z);
        const glm::vec4 p = a + (b - a) * t;
        return mVector3(p.x, p.y, p.z);
    }
    static int Level(DWORD pixel, int shift) { return int((pixel >> shift) & 0xFF); }
    static int Difference(DWORD a, DWORD b) {
        int most = 0;
        for (int shift : {0, 8, 16}) most = std::max(most, std::abs(Level(a, shift) - Level(b, shift)));
        return most;
    }
    // The path's golden image, and on the fixed path the shader path's too, when both paths draw alike.
    void ExpectGolden(const std::vector<DWORD>& frame, const char* name, bool pathsAlike = true) {
        EXPECT_TRUE(MatchesGolden(PngOf(frame, WIDTH, HEIGHT_PX),
                                  (std::string(name) + "_" + GetParam().name).c_str()));
        const char* update = std::getenv("KG_UPDATE_GOLDEN");
        if (pathsAlike && !Shaders() && !(update && update[0] == '1')) {
            EXPECT_TRUE(
                MatchesGolden(PngOf(frame, WIDTH, HEIGHT_PX), (std::string(name) + "_Shaders").c_str()));
        }
    }

    static constexpr int HEIGHT_PX = 96;
    eWorld m_world;
    std::vector<std::unique_ptr<eGeom>> m_geoms;
    std::vector<std::unique_ptr<eGeomTemplate>> m_templates;
};

TEST_P(HeightmapRedrawImage, ALightBrightensOnlyWithinItsRadius) {
    eHeightmap* geom = FlatTerrain();
    const std::vector<DWORD> unlit = Frame(geom);
    constexpr float RADIUS = 7.0f;
    // The light is computed at the vertices, one unit apart: a triangle with a corner inside the
    // radius carries some of it up to a diagonal beyond.
    constexpr float LIT_SPREAD = 1.5f;
    auto* settings = NewTemplate<eDynamicLightTemplate>();
    settings->fRadius = RADIUS;
    auto* lightMaterial = Make<eDynamicLightHeightmapMtl>();
    lightMaterial->m_color = mColor(0xFFFFC080u);
    lightMaterial->PrepareForPlatform();
    settings->hRedrawMaterials.SetSize(1, cHandleT<eMaterial>());
    settings->hRedrawMaterials[0] = lightMaterial;
    mMatrix4 at = mMatrix4::Identity();
    const mVector3 centre(3.0f, -10.0f, HEIGHT + 2.0f);
    at.m_pos = centre;
    auto* light = Instance<eDynamicLight>(settings, at);
    const std::vector<DWORD> lit = Frame(geom, light);
    int brighter = 0, checked = 0;
    for (int py = 0; py < HEIGHT_PX; ++py)
        for (int px = 0; px < WIDTH; ++px) {
            const size_t i = size_t(py) * WIDTH + px;
            if (unlit[i] == 0xFF203040u) continue;  // sky
            const mVector3 p = GroundPoint(px, py);
            const float d =
                std::sqrt((p.x - centre.x) * (p.x - centre.x) + (p.y - centre.y) * (p.y - centre.y) +
                          (p.z - centre.z) * (p.z - centre.z));
            if (d > RADIUS + LIT_SPREAD) {
                ++checked;
                EXPECT_LE(Difference(lit[i], unlit[i]), 1) << px << ", " << py << " at " << d;
            } else if (d < RADIUS * 0.5f) {
                brighter += Level(lit[i], 16) > Level(unlit[i], 16) + 8;
            }
        }
    EXPECT_GT(checked, WIDTH * HEIGHT_PX / 4);
    EXPECT_GT(brighter, 20);
    // The fixed path's point light falls off as 1 / (4 d / r), the program's as (r - d) / r: the
    // paths agree on where the light reaches, not on how bright it is.
    ExpectGolden(lit, "heightmap_light", false);
}

TEST_P(HeightmapRedrawImage, AnOrthographicProjectorCastsItsCheckerWhereItAims) {
    LookDown(40.0f);
    eHeightmap* geom = FlatTerrain();
    // A 4 x 4 checker of dark red and black, added, over a 16 x 12 box centred at (2, 1).
    constexpr float CX = 2.0f, CY = 1.0f, W = 16.0f, H = 12.0f;
    // Point-sampled and clamped, with a black border: the projection adds nothing beyond the box
    // on the tiles it reaches.
    eTextureMap* checker = Texture(
        "checker.txr", 64,
        [](int x, int y) {
            if (x == 0 || y == 0 || x == 63 || y == 63) return 0xFF000000u;
            return (x / 16 + y / 16) % 2 ? 0xFF000000u : 0xFF600000u;
        },
        false, 1);
    auto* projected = Make<eProjectedHeightmapMtl>();
    projected->m_hTextures[0] = checker;
    projected->m_hTextures[1] = checker;
    projected->m_nBlendMode = 2;
    projected->PrepareForPlatform();
    auto* settings = NewTemplate<eProjectorTemplate>();
    settings->bOrthographic = true;
    settings->vOrthoSize = mVector2(W, H);
    settings->fNear = 1.0f;
    settings->fFar = 30.0f;
    settings->hRedrawMaterials.SetSize(1, cHandleT<eMaterial>());
    settings->hRedrawMaterials[0] = projected;
    mMatrix4 down = mMatrix4::Identity();
    down.SetHeadingPitch(0.0f, -90.0f);
    down.m_pos = mVector3(CX, CY, HEIGHT + 10.0f);
    auto* projector = Instance<eProjector>(settings, down);
    const std::vector<DWORD> plain = Frame(geom);
    const std::vector<DWORD> frame = Frame(geom, projector);
    // The cell of a ground point: column from the box's left edge, row from its top (+y) edge; -1
    // outside the box or on its border texels.
    const auto cell = [&](int px, int py) {
        const mVector3 p = GroundPoint(px, py);
        const int u = int(std::floor((p.x - (CX - W / 2)) / W * 64)),
                  v = int(std::floor(((CY + H / 2) - p.y) / H * 64));
        if (u < 1 || u > 62 || v < 1 || v > 62) return -1;
        return u / 16 + 4 * (v / 16);
    };
    int red = 0;
    for (int py = 1; py < HEIGHT_PX - 1; ++py)
        for (int px = 1; px < WIDTH - 1; ++px) {
            const int c = cell(px, py);
            // Pixels within one of a cell edge may fall either way.
            if (c < 0 || cell(px - 1, py) != c || cell(px + 1, py) != c || cell(px, py - 1) != c ||
                cell(px, py + 1) != c)
                continue;
            const size_t i = size_t(py) * WIDTH + px;
            const bool lit = ((c % 4) + (c / 4)) % 2 == 0;
            const int added = Level(frame[i], 16) - Level(plain[i], 16);
            if (lit) {
                EXPECT_NEAR(added, 0x60, 3) << px << ", " << py;
                ++red;
            } else {
                EXPECT_LE(Difference(frame[i], plain[i]), 1) << px << ", " << py;
            }
            EXPECT_LE(std::abs(Level(frame[i], 8) - Level(plain[i], 8)), 1) << px << ", " << py;
        }
    EXPECT_GT(red, 200);
    ExpectGolden(frame, "heightmap_projector");
}

TEST_P(HeightmapRedrawImage, ABoxsShadowDarkensItsFootprint) {
    LookDown(40.0f);
    eHeightmap* geom = FlatTerrain();
    // A 6 x 4 box whose target is drawn from above; its shadow takes the box's colour off the
    // ground below it.
    constexpr uint32_t BOX = 0xFF404040u;
    constexpr float BX = -2.0f, BY = 3.0f, HX = 3.0f, HY = 2.0f;
    // Clamped: the one-texel border of the clear colour 0 keeps the ground beyond the box as it is.
    eRenderTarget* target = Make<eRenderTarget>();
    target->m_nWidth = target->m_nHeight = 64;
    target->m_nAddressMode = 1;
    target->m_bFilter = 0;
    target->CreateSurfaces();
    auto* darken = Make<eProjectedHeightmapMtl>();
    darken->m_hTextures[0] = target;
    darken->m_hTextures[1] = target;
    darken->m_nBlendMode = 3;
    darken->PrepareForPlatform();
    auto* settings = NewTemplate<eShadowTemplate>();
    settings->bUseRenderTarget = true;
    settings->hRenderTarget = target;
    settings->hFillMaterial = Make<TestRedrawMtl>();
    settings->fNear = 0.5f;
    settings->fFar = 20.0f;
    settings->hRedrawMaterials.SetSize(1, cHandleT<eMaterial>());
    settings->hRedrawMaterials[0] = darken;
    std::unique_ptr<TestDynamicGeomTemplate> casterTemplate(
        static_cast<TestDynamicGeomTemplate*>(TestDynamicGeomTemplate::Type()->New(&m_pool, nullptr)));
    CasterBox box;
    mMatrix4 boxAt = mMatrix4::Identity();
    boxAt.m_pos = mVector3(BX, BY, HEIGHT + 3.0f);
    box.Place(nullptr, mVector3(HX, HY, 0.5f), boxAt);
    for (uint32_t& c : box.m_faceColors) c = BOX;
    box.SetTemplateForTest(casterTemplate.get());
    mMatrix4 down = mMatrix4::Identity();
    down.SetHeadingPitch(0.0f, -90.0f);
    down.m_pos = mVector3(BX, BY, HEIGHT + 6.0f);
    auto* shadow = Instance<eShadow>(settings, down);
    box.AddChild(shadow, -1);
    shadow->SetLocalToWorld(down);
    const std::vector<DWORD> plain = Frame(geom);
    const std::vector<DWORD> frame = Frame(geom, shadow);
    shadow->DetachFromParent();
    // The footprint, with a margin of a target texel and a pixel either side.
    const float texel = 2.0f * box.GetScaledRadius() / 64.0f, margin = texel + 0.5f;
    int dark = 0;
    for (int py = 0; py < HEIGHT_PX; ++py)
        for (int px = 0; px < WIDTH; ++px) {
            const mVector3 p = GroundPoint(px, py);
            const float dx = std::abs(p.x - BX), dy = std::abs(p.y - BY);
            const size_t i = size_t(py) * WIDTH + px;
            if (dx < HX - margin && dy < HY - margin) {
                for (int shift : {0, 8, 16})
                    EXPECT_NEAR(Level(frame[i], shift), Level(plain[i], shift) - 0x40, 2) << px << ", " << py;
                ++dark;
            } else if (dx > HX + margin || dy > HY + margin) {
                EXPECT_LE(Difference(frame[i], plain[i]), 1) << px << ", " << py;
            }
        }
    EXPECT_GT(dark, 100);
    ExpectGolden(frame, "heightmap_shadow");
}

INSTANTIATE_TEST_SUITE_P(Paths, HeightmapRedrawImage, DrawPaths(), DrawPathName);

}  // namespace
