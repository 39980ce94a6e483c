// Heightmaps drawn by the OpenGL backend on both paths: a textured terrain of 8 x 8 patches through
// the standard material, against its golden image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "eengine/ecamerabins.h"
#include "eengine/etexturemap.h"
#include "eengine/evertexshader_pc.h"
#include "etexturewriter.h"
#include "heightmapdrawkit.h"
#include "platform/d3d9png.h"

namespace {

// These must agree with the /width and /height in CommandLine: Frame copies the back buffer into
// WIDTH * HEIGHT pixels with a row pitch of WIDTH * 4 bytes.
constexpr int WIDTH = 128, HEIGHT = 96;

class HeightmapImage : public cHeightmapDrawTest, public ::testing::WithParamInterface<cDrawPath> {
protected:
    bool UseGL() const override { return true; }
    // The returned pointer refers to the string's own buffer, so the string is a member and
    // outlives the call. It is mutable because this override is const.
    const char* CommandLine() const override {
        m_sImageLine = std::string("/width 128 /height 96 ") + GetParam().options;
        return m_sImageLine.c_str();
    }
    void SetUp() override {
        cHeightmapDrawTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the code below would go on with a setup that had failed.
        if (HasFatalFailure()) return;
        const eViewport viewport{0, 0, WIDTH, HEIGHT};
        m_camera.SetViewport(&viewport, true);
        eVideo::SetCurrentViewport(viewport);
        m_camera.SetPerspective(60.0f, 1.0f, 200.0f);
        mMatrix4 eye = mMatrix4::Identity();
        eye.SetHeadingPitch(0.0f, -40.0f);
        // From a height of 30, a view pitched 40 degrees down meets height zero about 36 units
        // ahead (30 / tan 40). Starting 34 units back, that is close to the origin.
        eye.m_pos = mVector3(0.0f, -34.0f, 30.0f);
        m_camera.SetCameraToWorld(eye, true);
    }
    // A filtered texture of the function's colours (A8R8G8B8).
    eTextureMap* Texture(const char* name, int size, uint32_t (*texel)(int, int)) {
        // The image is written to a scratch file and loaded through eTextureMap::Read, so the test
        // draws with a texture that went through the loader. The texel argument is a plain
        // function pointer, so a lambda passed here must not capture.
        const eImageRGBA image = eImageRGBA::FromArgb(size, texel);
        eTextureMap source;
        source.m_nFormat = eTexture::FORMAT_A8R8G8B8;
        source.m_nAddressMode = 0;
        source.m_bFilter = 1;
        source.m_bMipMapped = false;
        cFile file;
        EXPECT_TRUE(file.Create(Path(name).c_str()));
        eWriteTextureMap(file, source, image);
        // The same cFile is used for writing and then reading, so it has to be closed before it is
        // opened again.
        file.Close();
        eTextureMap* map = Make<eTextureMap>();
        EXPECT_TRUE(file.Open(Path(name).c_str()));
        EXPECT_TRUE(map->Read(file, &m_pool));
        file.Close();
        return map;
    }
    // Every patch of the heightmap drawn through its entry, as the draw list does.
    std::vector<DWORD> Frame(eHeightmap* geom) {
        auto bins = std::make_unique<eCameraBins>(0x7F, nullptr);
        mFrustum frustum;
        // The near and far distances repeat those given to the camera in SetUp; change them
        // together, or patches are culled against another depth range than the one drawn.
        frustum.SetPerspective(60.0f, 60.0f, 1.0f, 200.0f);
        geom->CullPatches(&m_camera, &frustum, bins.get(), mFrustum::CLIP_INSIDE, 0, nullptr, 1.0f, 1.0f);
        eVideoPlatform::BeginScene();
        eVideoPlatform::SetViewport(nullptr);
        // The test recognises sky by this exact clear colour, so the two must stay equal.
        eVideoPlatform::Clear(true, true, 0xFF203040u, 1.0f, nullptr);
        eVideoPlatform::SetAlphaBlend(false);
        eVideoPlatform::SetTransforms(&m_camera);
        for (int i = 0; i < bins->GetCount(); ++i) {
            // The entry is copied and given its camera before drawing. Material, then vertex
            // shader, then geometry is the order for each entry.
            eDrawInfo info = bins->GetEntry(i);
            info.m_pCamera = &m_camera;
            info.m_pMaterial->Select(&m_camera, nullptr);
            eVertexShader::Set(&m_camera, info.m_pVertexShader);
            geom->Draw(info);
        }
        // The last selected material is still current after the loop and is ended while the scene
        // is open.
        eMaterial::EndCurrent();
        eVideoPlatform::EndScene();
        std::vector<DWORD> pixels(size_t(WIDTH) * HEIGHT);
        eVideoPlatform::Lock(true);
        IDirect3DSurface9* back = nullptr;
        eVideoPlatform::GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        EXPECT_TRUE(PlatD3D9ReadSurface(back, pixels.data(), WIDTH * 4));
        // GetBackBuffer adds a reference to the surface, which the caller has to release.
        back->Release();
        eVideoPlatform::Lock(false);
        return pixels;
    }

    bool Shaders() const { return GetParam().options[0] == '\0'; }

    mutable std::string m_sImageLine;
};

TEST_P(HeightmapImage, StandardTerrainGolden) {
    // The heights stay between 0 and 0.072: the wave term swings by 0.02 around 0.02, and the ramp
    // adds at most 0.032 at row 32.
    WriteHeightFile("hills", 33, [](int c, int r) {
        return 0.02f + 0.02f * std::sin(float(c) * 0.4f) * std::cos(float(r) * 0.3f) + 0.001f * float(r);
    });
    eHeightmapTemplate* t = Template("hills", 33);
    t->m_hTexture = Texture("white.txr", 4, [](int, int) { return 0xFFFFFFFFu; });
    // Red and green climb by 14 per texel to 98 at index 7, so neither spills into the
    // neighbouring channel, and blue stays at 0x20.
    m_pMaterial->m_hTextures[0] = Texture("ground.txr", 8, [](int x, int y) {
        return 0xFF000020u | uint32_t(x * 14) << 16 | uint32_t(y * 14) << 8;
    });
    t->LoadHeightFile();
    ASSERT_NE(t->m_pPlatformData, nullptr);
    eHeightmap* geom = Instance(t);
    const std::vector<DWORD> frame = Frame(geom);
    // The terrain covers the middle of the frame, the sky stays clear at the top.
    EXPECT_NE(frame[size_t(HEIGHT / 2) * WIDTH + WIDTH / 2], 0xFF203040u);
    // Index WIDTH / 2 is the middle of the top row, where no terrain may reach.
    EXPECT_EQ(frame[WIDTH / 2], 0xFF203040u);
    EXPECT_TRUE(MatchesGolden(PngOf(frame, WIDTH, HEIGHT),
                              (std::string("heightmap_standard_") + GetParam().name).c_str()));
    // Both paths draw the same terrain.
    const char* update = std::getenv("KG_UPDATE_GOLDEN");
    // The path without shaders is also compared with the shader path's image. While goldens are
    // being rewritten this is skipped, so that one path's frame is not stored under the other's
    // name.
    if (!Shaders() && !(update && update[0] == '1')) {
        EXPECT_TRUE(MatchesGolden(PngOf(frame, WIDTH, HEIGHT), "heightmap_standard_Shaders"));
    }
}

// The cross-check above looks up its image by the name Shaders, so the path with empty options has
// to carry that name.
INSTANTIATE_TEST_SUITE_P(Paths, HeightmapImage, DrawPaths(), DrawPathName);

}  // namespace
