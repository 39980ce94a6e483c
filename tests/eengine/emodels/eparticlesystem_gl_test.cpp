// Particle systems drawn by the OpenGL backend into a 64 x 64 back buffer through the effect test
// materials: flat quads seen from above by an orthographic camera cover exactly the pixels whose
// centres they hold; an animated frame grid shows each particle's cell; and camera-facing, upright
// and stretched particles under a perspective camera match their golden images.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/crandom.h"
#include "eengine/emodels/eparticlesystem.h"
#include "eengine/emodels/eparticlesystemtemplate.h"
#include "eengine/eworld/ecamerabins.h"
#include "effecttestkit.h"
#include "etexturewriter.h"
#include "platform/d3d9png.h"

namespace {

// Must equal the width and height in CommandLine. Frame sizes its buffer and row pitch from it,
// and TopDown uses it as the orthographic size, which gives one world unit a pixel only while they
// agree.
constexpr int SIZE = 64;
// Black, so that a pixel with any colour in its low 24 bits was touched by a particle; the
// orientation test counts lit pixels that way.
constexpr uint32_t PARTICLE_BACKGROUND = 0xFF000000u;

using Tmpl = eParticleSystemTemplate;

struct Spot {
    float x, y, z;
};

// Draws real particle systems and reads the back buffer. A test sets the camera, builds a texture
// and a template, lets System spawn and place the particles, calls Draw once or more, and then
// Frame once: the draws add up in a back buffer that is cleared only in SetUp.
class ParticleFrameTest : public cEffectTest, public ::testing::WithParamInterface<cDrawPath> {
protected:
    bool UseGL() const override { return true; }
    // The returned pointer refers to m_line, so the text must outlive the call; m_line is mutable
    // because this override is const.
    const char* CommandLine() const override {
        m_line = std::string("/width 64 /height 64 ") + GetParam().options;
        return m_line.c_str();
    }
    void SetUp() override {
        cEffectTest::SetUp();
        // A fatal check in the base SetUp leaves only that function, so without this test the code
        // below could use a device that was never made.
        if (HasFatalFailure()) return;
        cRandSetState(137, 0);
        m_camera.Reset();
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, PARTICLE_BACKGROUND, 1.0f, 0);
    }
    void TearDown() override {
        // The systems live in m_effectPool, which is declared after m_systems and so destroyed
        // before it. Clearing here deletes them while their pool still exists.
        m_systems.clear();
        cEffectTest::TearDown();
    }
    // Writes the image as a texture file and reads it back, so the test draws what the record
    // reader produces. Filtering and mip maps are off to keep neighbouring texels from blending.
    eTextureMap* Texture(const eImageRGBA& image, const char* name) {
        eTextureMap source;
        source.SetName(name);
        source.m_nFormat = eTexture::FORMAT_A8R8G8B8;
        source.m_nAddressMode = 1;
        source.m_bFilter = 0;
        source.m_bMipMapped = false;
        cFile file;
        EXPECT_TRUE(file.Create(Path(name).c_str()));
        eWriteTextureMap(file, source, image);
        file.Close();
        eTextureMap* map = Make<eTextureMap>();
        EXPECT_TRUE(file.Open(Path(name).c_str()));
        // The two Lock calls bracket the read. EXPECT, unlike a fatal check, goes on after a
        // failed read, so the second call still runs.
        eVideoPlatform::Lock(false);
        EXPECT_TRUE(map->Read(file, &m_pool));
        eVideoPlatform::Lock(true);
        file.Close();
        return map;
    }
    // Lifetime 0 keeps particles from dying, and rate 0 fills the whole pool in the first update.
    // With no speed either, nothing moves before the test places the particles itself.
    Tmpl* Template(eTexture* texture) {
        Tmpl* t = Make<Tmpl>();
        t->m_hMaterial = StandardParticleMaterial(texture);
        t->m_lifetime = cTime();
        t->m_nEmissionRate = 0;
        t->m_fStartSpeed = t->m_fEndSpeed = 0.0f;
        return t;
    }
    // A system of the template whose particles stand at the spots, with the size.
    eParticleSystem* System(Tmpl* t, const std::vector<Spot>& spots, float size) {
        // The pool size has to be set before Initialize and CreateInstance. The one-tick update
        // then spawns one particle for each spot, which is what makes the indices below valid.
        t->m_nMaxParticles = uint32_t(spots.size());
        t->Initialize(&m_effectPool, false);
        eGeom* slot = nullptr;
        eGeomTemplate::CreateInstance(&m_effectPool, nullptr, t, &slot);
        auto* system = static_cast<eParticleSystem*>(slot);
        m_systems.emplace_back(system);
        system->Update(cTime(1));
        for (size_t i = 0; i < spots.size(); ++i) {
            // GetParticles hands out a const array, so the cast is needed to place particles by
            // hand. This has to follow the spawning update, and no update may come between it and
            // Draw, or the template's rules would change the values again.
            auto& p = const_cast<eParticle&>(system->GetParticles()[int(i)]);
            p.m_position.Set(spots[i].x, spots[i].y, spots[i].z);
            p.m_fSize = size;
            p.m_color = mColor(0xFFFFFFFFu);
            p.m_velocity = mVector3::Zero();
        }
        return system;
    }
    void Draw(eParticleSystem* system) {
        auto bins = std::make_unique<eCameraBins>(eCameraBins::ALL_BINS, nullptr);
        // The stamp rises on each call because a second cull with the same stamp adds no entry.
        system->Cull(++m_nStamp, &m_camera, nullptr, bins.get(), mFrustum::CLIP_INSIDE, 0, nullptr, 1.0f);
        ASSERT_EQ(bins->GetCount(), 1);
        bins->GetEntry(0).m_pMaterial->Select(&m_camera, nullptr);
        system->Draw(bins->GetEntry(0));
        eMaterial::EndCurrent();
    }
    std::vector<DWORD> Frame() {
        // The scene is closed for the read and opened again afterwards, so the caller finds the
        // device as it left it. Pixels come back row by row from the top, four bytes each.
        m_pDevice->EndScene();
        std::vector<DWORD> pixels(size_t(SIZE) * SIZE);
        IDirect3DSurface9* back = nullptr;
        m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        EXPECT_TRUE(PlatD3D9ReadSurface(back, pixels.data(), SIZE * 4));
        // GetBackBuffer adds a reference that the caller has to release.
        back->Release();
        m_pDevice->BeginScene();
        return pixels;
    }
    // Looking down -z from high above, one world unit a pixel, x right and y up on the screen.
    void TopDown() {
        mMatrix4 view;
        // The rows are the camera's right, forward and up axes. Height 50 is above every spot, and
        // under an orthographic camera it doesn't change the size of a quad.
        view.m_rows[0].Set(1, 0, 0);
        view.m_rows[1].Set(0, 0, -1);
        view.m_rows[2].Set(0, 1, 0);
        view.m_pos.Set(0, 0, 50);
        m_camera.SetOrthoSize(float(SIZE));
        m_camera.SetCameraToWorld(view, true);
    }
    std::string Golden(const char* name) const { return std::string(name) + "_" + GetParam().name; }

    struct Deleter {
        void operator()(eParticleSystem* s) const { delete s; }
    };
    std::vector<std::unique_ptr<eParticleSystem, Deleter>> m_systems;
    cStaticMemPool m_effectPool{"ParticleFrames", 0x100000, 0};
    eCamera m_camera;
    mutable std::string m_line;
    int m_nStamp = 0;
};

eImageRGBA Solid(uint8_t r, uint8_t g, uint8_t b) {
    eImageRGBA image(8, 8);
    for (int i = 0; i < 64; ++i) {
        uint8_t* t = &image.texels[size_t(i) * 4];
        t[0] = r, t[1] = g, t[2] = b, t[3] = 255;
    }
    return image;
}

// 4 x 4 cells of 16 texels, each its own colour.
eImageRGBA Cells() {
    eImageRGBA image(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Texel (37, 20) lies in column 2 of row 1, so cell 6, coloured 180, 110, 90. The
            // largest values, 250 and 225, still fit a byte.
            const int cell = (y / 16) * 4 + x / 16;
            uint8_t* t = image.At(x, y);
            t[0] = uint8_t(40 + (cell % 4) * 70), t[1] = uint8_t(40 + (cell / 4) * 70),
            t[2] = uint8_t(cell * 15);
            t[3] = 255;
        }
    return image;
}

TEST_P(ParticleFrameTest, FlatQuadsCoverExactlyThePixelsTheyHold) {
    TopDown();
    Tmpl* t = Template(Texture(Solid(255, 255, 255), "white.txr"));
    t->m_nOrientation = Tmpl::ORIENT_FLAT;
    // Size 8 with this factor gives quads 12 wide and 8 high, hence the half extents 6 and 4
    // below.
    t->m_fWidthFactor = 1.5f;
    const std::vector<Spot> spots = {{-15.3f, 10.2f, 0.0f}, {12.25f, -9.6f, 2.0f}, {3.1f, -21.4f, -3.0f}};
    Draw(System(t, spots, 8.0f));
    const std::vector<DWORD> frame = Frame();
    int covered = 0;
    for (int row = 0; row < SIZE; ++row)
        for (int col = 0; col < SIZE; ++col) {
            // The device samples pixels at whole screen coordinates (pixel centres are offset by half
            // a pixel from the viewport's edges), one world unit a pixel from the screen's centre.
            const float x = float(col - SIZE / 2), y = float(SIZE / 2 - row);
            bool inside = false, edge = false;
            for (const Spot& s : spots) {
                const float dx = std::fabs(x - s.x), dy = std::fabs(y - s.y);
                inside = inside || (dx < 6.0f && dy < 4.0f);
                // Rounding may decide a pixel this close to a border either way, so it is left
                // out. These spots keep every border at least 0.1 from a whole coordinate, so none
                // is skipped in practice.
                edge = edge || ((std::fabs(dx - 6.0f) < 0.05f && dy < 4.05f) ||
                                (std::fabs(dy - 4.0f) < 0.05f && dx < 6.05f));
            }
            if (edge) continue;
            const DWORD c = frame[size_t(row) * SIZE + col];
            EXPECT_EQ((c & 0xFFFFFF) == 0xFFFFFF, inside) << col << "," << row;
            covered += inside;
        }
    // Each quad holds 12 x 8 whole coordinates and none overlap. The first spans x from -21.3 to
    // -9.3, which holds -21 to -10, twelve columns.
    EXPECT_EQ(covered, 3 * 12 * 8);
}

TEST_P(ParticleFrameTest, AnimatedFramesShowEachParticlesCell) {
    TopDown();
    Tmpl* t = Template(Texture(Cells(), "cells.txr"));
    t->m_nOrientation = Tmpl::ORIENT_FLAT;
    t->m_bAnimatedFrames = true;
    t->m_nFrameColumns = 4;
    t->m_nFrameRows = 4;
    t->m_nFrameRate = 10;
    t->m_nFirstFrame = 0;
    t->m_nLastFrame = 15;
    std::vector<Spot> spots;
    for (int i = 0; i < 16; ++i) spots.push_back({-24.0f + (i % 4) * 16.0f, 24.0f - (i / 4) * 16.0f, 0.0f});
    eParticleSystem* system = System(t, spots, 12.0f);
    for (int i = 0; i < 16; ++i) {
        auto& p = const_cast<eParticle&>(system->GetParticles()[i]);
        // The frame shown is the start frame plus the frames gained by age, so both parts are
        // tested: particle 13 starts at 3, gains 2 and shows cell 5.
        p.m_nFrame = int16_t(i % 5);
        p.m_age = cTime(60 * (i / 5));  // 10 frames a second: one frame on per 60 ticks
    }
    Draw(system);
    const std::vector<DWORD> frame = Frame();
    EXPECT_TRUE(MatchesGolden(PngOf(frame, SIZE, SIZE), Golden("particles_frames").c_str()));
}

TEST_P(ParticleFrameTest, OrientationsUnderAPerspectiveCamera) {
    mMatrix4 view = mMatrix4::Identity();
    view.SetHeadingPitch(20.0f, -25.0f);
    view.m_pos.Set(1.0f, -12.0f, 6.0f);
    m_camera.SetPerspective(60.0f, 0.1f, 100.0f);
    m_camera.SetCameraToWorld(view, true);
    eTextureMap* white = Texture(Solid(255, 255, 255), "white.txr");
    const std::vector<Spot> row = {{-4.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 1.0f}, {4.0f, -1.0f, 0.5f}};
    const uint32_t colours[3] = {0xFFFF4040u, 0xFF40FF40u, 0xFF4080FFu};
    const uint32_t orientations[3] = {Tmpl::ORIENT_CAMERA, Tmpl::ORIENT_UPRIGHT, Tmpl::ORIENT_STRETCHED};
    for (int k = 0; k < 3; ++k) {
        Tmpl* t = Template(white);
        t->m_nOrientation = orientations[k];
        t->m_fStretchFactor = 2.0f;
        std::vector<Spot> spots;
        // The three systems are stacked at z offsets -3, 0 and 3, one layer for each orientation.
        for (const Spot& s : row) spots.push_back({s.x, s.y, s.z + k * 3.0f - 3.0f});
        eParticleSystem* system = System(t, spots, 2.0f);
        for (int i = 0; i < 3; ++i) {
            auto& p = const_cast<eParticle&>(system->GetParticles()[i]);
            p.m_color = mColor(colours[i]);
            p.m_fRotation = 25.0f * i;
            // Velocity gives stretched quads their direction, so each particle gets its own: the
            // last one moves along (3, 0, 1).
            p.m_velocity.Set(1.0f + i, 0.0f, 0.5f * i);
        }
        Draw(system);
    }
    const std::vector<DWORD> frame = Frame();
    int lit = 0;
    for (DWORD c : frame) lit += (c & 0xFFFFFF) != 0;
    // A coarse check apart from the golden image, so that an empty frame is reported as such.
    EXPECT_GT(lit, 100);
    EXPECT_TRUE(MatchesGolden(PngOf(frame, SIZE, SIZE), Golden("particles_orientations").c_str()));
}

INSTANTIATE_TEST_SUITE_P(Paths, ParticleFrameTest, DrawPaths(), DrawPathName);

}  // namespace
