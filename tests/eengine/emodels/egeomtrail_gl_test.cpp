// Ribbons and lens flares drawn by the OpenGL backend into a 96 x 64 back buffer through the test
// materials: a camera-facing trail along a circle and a tapered curve under a perspective camera
// match their golden image, and a three-image flare over black puts its images where the flare's
// line says, within half a pixel, and matches its golden image.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/crandom.h"
#include "eengine/emodels/egeomcurve.h"
#include "eengine/emodels/egeomcurvetemplate.h"
#include "eengine/emodels/egeomtrail.h"
#include "eengine/emodels/egeomtrailtemplate.h"
#include "eengine/emodels/egeomwake.h"
#include "eengine/emodels/egeomwaketemplate.h"
#include "eengine/emodels/elensflare.h"
#include "eengine/emodels/esprite.h"
#include "eengine/eworld/ecamerabins.h"
#include "effecttestkit.h"
#include "etexturewriter.h"
#include "platform/d3d9png.h"
#include "worldquerykit.h"

namespace {

// These must agree with the size in CommandLine, since Frame reads back WIDTH x HEIGHT pixels from
// the back buffer made with it.
constexpr int WIDTH = 96, HEIGHT = 64;
constexpr uint32_t BACKGROUND = 0xFF000000u;

// Draws real frames through the OpenGL backend, once for each draw path given as the test
// parameter. Geoms are made by their templates, drawn through a cull as in a normal frame, and
// read back as pixels.
class RibbonFrameTest : public cEffectTest, public ::testing::WithParamInterface<cDrawPath> {
protected:
    bool UseGL() const override { return true; }
    // The returned pointer refers to text inside m_line. That is why the string is a member, so
    // that it outlives the call, and mutable, because this method is const.
    const char* CommandLine() const override {
        m_line = std::string("/width 96 /height 64 ") + GetParam().options;
        return m_line.c_str();
    }
    void SetUp() override {
        cEffectTest::SetUp();
        // A fatal failure in the base setup returns only from that function, so it is checked here
        // before the device is used.
        if (HasFatalFailure()) return;
        // A fixed seed, so that random parts of the ribbons cannot change the golden images
        // between runs.
        cRandSetState(167, 0);
        m_camera.Reset();  // over this device's back buffer
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, BACKGROUND, 1.0f, 0);
        m_white = WhiteTexture();
    }
    void TearDown() override {
        // m_effectPool is declared after m_geoms and so is destroyed before it. Clearing the list
        // here deletes the geoms while the pool they were created from still exists.
        m_geoms.clear();
        cEffectTest::TearDown();
    }
    // Writes an 8 x 8 image with all channels at 255 to a file and loads it back, so the texture
    // comes through the normal reading path. White leaves the material's colour unchanged when
    // multiplied.
    eTextureMap* WhiteTexture() {
        eImageRGBA image(8, 8);
        for (size_t i = 0; i < image.texels.size(); ++i) image.texels[i] = 255;
        eTextureMap source;
        source.SetName("white.txr");
        source.m_nFormat = eTexture::FORMAT_A8R8G8B8;
        source.m_nAddressMode = 1;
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
    // Creates the geom through its template and keeps it in m_geoms, which owns it. The cast is
    // unchecked, so G must be the type that these settings create.
    template <class G>
    G* Geom(eGeomTemplate* settings, const mMatrix4& at) {
        eGeom* slot = nullptr;
        eGeomTemplate::CreateInstance(&m_effectPool, nullptr, settings, &slot);
        auto* geom = static_cast<G*>(slot);
        m_geoms.emplace_back(geom);
        geom->SetLocalToWorld(at);
        return geom;
    }
    // Follows the path of a frame: cull into fresh bins, select the material of the entry, draw,
    // end the material. The stamp is raised each time because a second cull with the same stamp
    // adds nothing.
    void Draw(eGeom* geom) {
        auto bins = std::make_unique<eCameraBins>(eCameraBins::ALL_BINS, nullptr);
        geom->Cull(++m_nStamp, &m_camera, nullptr, bins.get(), mFrustum::CLIP_INSIDE, 0, nullptr, 1.0f);
        // Stops here when culling added no entry, since GetEntry(0) would then have nothing to
        // return. The assert leaves just this function; the calling test goes on.
        ASSERT_EQ(bins->GetCount(), 1);
        bins->GetEntry(0).m_pMaterial->Select(&m_camera, nullptr);
        geom->Draw(bins->GetEntry(0));
        eMaterial::EndCurrent();
    }
    std::vector<DWORD> Frame() {
        // The scene is closed so that the back buffer can be read, and opened again afterwards for
        // whatever is drawn next. The rows are packed without gaps at four bytes a pixel.
        m_pDevice->EndScene();
        std::vector<DWORD> pixels(size_t(WIDTH) * HEIGHT);
        IDirect3DSurface9* back = nullptr;
        m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        EXPECT_TRUE(PlatD3D9ReadSurface(back, pixels.data(), WIDTH * 4));
        // GetBackBuffer adds a reference, which is given back here.
        back->Release();
        m_pDevice->BeginScene();
        return pixels;
    }
    static mMatrix4 At(float x, float y, float z) {
        mMatrix4 m = mMatrix4::Identity();
        m.m_pos.Set(x, y, z);
        return m;
    }
    // Each draw path has its own golden image, named by adding the path's name.
    std::string Golden(const char* name) const { return std::string(name) + "_" + GetParam().name; }

    struct Deleter {
        void operator()(eGeom* g) const { delete g; }
    };
    std::vector<std::unique_ptr<eGeom, Deleter>> m_geoms;
    cStaticMemPool m_effectPool{"RibbonFrames", 0x100000, 0};
    eCamera m_camera;
    eTextureMap* m_white = nullptr;
    mutable std::string m_line;
    int m_nStamp = 0;
};

TEST_P(RibbonFrameTest, ATrailAlongACircleATaperedCurveAndAWakeOnTheFloor) {
    m_camera.SetPerspective(60.0f, 0.1f, 100.0f);
    // The camera stands 6 units back and 3 up, looking 20 degrees down, so the shapes near the
    // origin and the floor are in view.
    mMatrix4 view = mMatrix4::Identity();
    view.SetHeadingPitch(0.0f, -20.0f);
    view.m_pos.Set(0.0f, -6.0f, 3.0f);
    m_camera.SetCameraToWorld(view, true);

    auto* trailSettings = Make<eGeomTrailTemplate>();
    eStandardGeomTrailMtl* red = StandardTrailMaterial(m_white);
    red->m_color = mColor(0xFFFF4040u);
    trailSettings->m_hMaterial = red;
    trailSettings->m_nSegments = 16;
    trailSettings->m_nSubdivisions = 3;
    trailSettings->m_fWidth = 0.4f;
    eGeomTrail* trail = Geom<eGeomTrail>(trailSettings, At(2, 0, 0));
    // Steps of 0.3 radians up to 4.8 cover about three quarters of a circle. The 17 updates match
    // the 17 points that a history of 16 segments holds.
    for (int i = 0; i <= 16; ++i) {
        const float angle = float(i) * 0.3f;
        trail->SetLocalToWorld(At(2.0f * std::cos(angle), 2.0f * std::sin(angle), 0.5f));
        trail->Update(cTime(20));
    }
    Draw(trail);

    auto* curveSettings = Make<eGeomCurveTemplate>();
    curveSettings->m_hMaterial = StandardTrailMaterial(m_white);
    curveSettings->m_nSubdivisions = 8;
    curveSettings->m_fWidth = 0.5f;
    curveSettings->m_bTaper = true;
    curveSettings->m_fTaperPercent = 10.0f;
    curveSettings->m_fStartTangent = 2.0f;
    curveSettings->m_fEndTangent = 2.0f;
    eGeomCurve* curve = Geom<eGeomCurve>(curveSettings, At(-3, 1, 2));
    mMatrix4 target = At(3, 1, 2);
    // Turns the target's y axis upwards while the curve's own stays level, so the two ends are
    // given different directions.
    target.m_rows[1].Set(0, 0, 1);
    curve->SetTarget(target);
    curve->Update(cTime(20));
    Draw(curve);

    // A wake laid on the floor of the query world's room B as its geom moves forward (along y).
    WorldQueryKit world;
    auto* wakeSettings = Make<eGeomWakeTemplate>();
    eStandardGeomTrailMtl* blue = StandardTrailMaterial(m_white);
    blue->m_color = mColor(0xFF4080FFu);
    wakeSettings->m_hMaterial = blue;
    wakeSettings->m_fStartWidth = 0.3f;
    wakeSettings->m_fSpreadRate = 2.0f;
    eGeomWake* wake = Geom<eGeomWake>(wakeSettings, At(1.5f, -3.0f, 0.05f));
    wake->SetWorld(&world.World());
    eGeom::UpdateAll();
    // Eleven updates move the wake from y = -3 to y = 0 in steps of 0.3.
    for (int i = 0; i <= 10; ++i) {
        wake->SetLocalToWorld(At(1.5f, -3.0f + 0.3f * float(i), 0.05f));
        wake->Update(cTime(20));
    }
    // A strip needs at least two points, so this fails with a clear cause before the picture is
    // compared.
    EXPECT_GT(wake->GetPointCount(wake->GetActiveTrack()), 1);
    Draw(wake);
    // The world is local to the test, but the wake lives on in m_geoms until teardown, so it must
    // let go of the world here.
    wake->ClearWorld();

    const std::vector<DWORD> frame = Frame();
    int lit = 0;
    // The mask drops the alpha byte, which is 0xFF in the background too, so just the pixels that
    // differ from black count.
    for (DWORD c : frame) lit += (c & 0xFFFFFF) != 0;
    EXPECT_GT(lit, 200);
    EXPECT_TRUE(MatchesGolden(PngOf(frame, WIDTH, HEIGHT), Golden("trails_curves_wakes").c_str()));
}

TEST_P(RibbonFrameTest, AThreeImageFlareOverBlack) {
    eCamera screen;
    screen.SetScreenOrtho(nullptr);
    float width = 0, height = 0;
    screen.GetFrustum().GetSize(width, height);
    // An orthographic unit is one pixel here. The centres measured below can be compared with
    // projected positions without scaling because of that.
    ASSERT_EQ(width, float(WIDTH));
    ASSERT_EQ(height, float(HEIGHT));
    m_camera.SetPerspective(90.0f, 1.0f, 5000.0f);
    // One pure channel for each image, so that each can be found in the frame by its own byte.
    const uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    // Offsets are fractions of the way from the screen centre to the light: 1 lies on the light,
    // 0.4 nearer the centre, and -0.6 on the opposite side.
    const float offsets[3] = {1.0f, 0.4f, -0.6f};
    eLensFlare* flare = Make<eLensFlare>();
    for (int i = 0; i < 3; ++i) {
        eStandardSpriteMtl* material = StandardMaterial(m_white);
        material->m_color = mColor(colours[i]);
        eSprite* sprite = Make<eSprite>();
        sprite->m_hMaterial = material;
        sprite->m_vSize = mVector2(6, 6);
        auto* image = new (m_pool.GetAllocator()->Alloc(sizeof(eLensFlareSprite), 16, "test", __LINE__))
            eLensFlareSprite();
        image->m_hSprite = sprite;
        image->m_fOffset = offsets[i];
        flare->m_sprites.Add(image);
    }
    const mVector3 source(-200.0f, 1000.0f, 100.0f);
    mVector3 place;
    ASSERT_TRUE(m_camera.ProjectToScreen(source, &place, -1.0f, -1.0f));
    // The camera sits at the origin, so the negated source, made unit length, points from the
    // light to the camera.
    mVector3 direction;
    direction.Negate(source);
    direction.Normalize();
    flare->Draw(nullptr, &m_camera, &screen, source, direction);
    const std::vector<DWORD> frame = Frame();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The image's pixels (its colour's channel lit) and their centre in screen units.
        const int shift = 16 - 8 * i;
        double sx = 0, sy = 0, n = 0;
        for (int row = 0; row < HEIGHT; ++row)
            for (int col = 0; col < WIDTH; ++col)
                if (((frame[size_t(row) * WIDTH + col] >> shift) & 0xFF) > 128) {
                    // Measures from the middle of each pixel with y pointing up: column 0 gives
                    // -47.5 and row 0 gives +31.5, with (0, 0) in the middle of the frame.
                    sx += col + 0.5 - WIDTH / 2.0;
                    sy += HEIGHT / 2.0 - row - 0.5;
                    n += 1;
                }
        // Guards the divisions below, and fails when an image was not drawn at all.
        ASSERT_GT(n, 0);
        EXPECT_NEAR(sx / n, place.x * offsets[i], 0.5);
        EXPECT_NEAR(sy / n, place.y * offsets[i], 0.5);
    }
    EXPECT_TRUE(MatchesGolden(PngOf(frame, WIDTH, HEIGHT), Golden("lens_flare").c_str()));
}

INSTANTIATE_TEST_SUITE_P(Paths, RibbonFrameTest, DrawPaths(), DrawPathName);

}  // namespace
