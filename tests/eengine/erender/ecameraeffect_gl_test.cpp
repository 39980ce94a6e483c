// Camera effects drawn by the OpenGL backend on both paths and read back from the back buffer: a
// tint at half weight over a drawn scene, and a viewport-mapped image over a split screen, each
// half showing its own half of the image.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "eengine/erender/ecamerabinsdraw.h"
#include "eengine/eworld/ecameraeffectslots.h"
#include "mmath/mvector4.h"
#include "platform/d3d9png.h"
#include "screenfxtestkit.h"

namespace {

constexpr int WIDTH = 128, HEIGHT = 96;
constexpr cTime NO_FADE(0);

class CameraEffectFrameTest : public cScreenFrameTest {
protected:
    const char* ScreenSize() const override { return "/width 128 /height 96"; }

    // The scene: the image stretched over the whole back buffer.
    void DrawScene(eTexture* image) {
        eCamera screen;
        screen.SetScreenOrtho(nullptr);
        TestSpriteMtl* material = Material(image);
        eVideoPlatform::BeginScene();
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        material->Select(&screen, nullptr);
        material->BeginSprite(&screen, mMatrix4::Identity(), mColor(0xFFFFFFFFu), 1.0f);
        eVideoPlatform::DrawScreenRect(-WIDTH / 2.0f, -HEIGHT / 2.0f, WIDTH / 2.0f, HEIGHT / 2.0f,
                                       mVector4(0, 0, 1, 1), mColor(0xFFFFFFFFu));
        eMaterial::EndCurrent();
        eVideoPlatform::EndScene();
    }
    // The list of the cameras, each with its effects binned, drawn.
    void DrawEffects(std::initializer_list<eCamera*> cameras) {
        auto bins = std::make_unique<eCameraBins>(eCameraBins::BIN_SCREEN, nullptr);
        int viewport = 0;
        for (eCamera* camera : cameras) {
            bins->AddCamera(camera, viewport++);
            camera->GetEffectSlots().AddToBins(camera, bins.get());
        }
        eVideoPlatform::BeginScene();
        eCameraBinsDraw::Draw(*bins, true);
        eVideoPlatform::EndScene();
    }
    eCameraEffect* Effect(TestSpriteMtl* material, bool mapped) {
        eCameraEffect* effect = Make<eCameraEffect>();
        auto* layer = new (m_pool.GetAllocator()->Alloc(sizeof(eCameraEffectLayer), 16, "test", __LINE__))
            eCameraEffectLayer(effect);
        layer->m_hMaterial = material;
        layer->m_bViewportMapped = mapped;
        effect->m_layers.Add(layer);
        return effect;
    }
};

TEST_P(CameraEffectFrameTest, AHalfWeightTintIsTheMeanOfSceneAndTint) {
    DrawScene(Texture(Distinct(16, 12), "scene"));
    const std::vector<DWORD> scene = Frame(WIDTH, HEIGHT);
    constexpr uint32_t TINT = 0xFF20D060u;
    eCamera camera;
    camera.Reset();
    eCameraEffectSlots& slots = camera.GetEffectSlots();
    slots.SetSlot(3, true, cTime(cTime::TICKS_PER_SECOND),
                  Effect(Material(Texture(Solid(4, 4, 0x20D060FFu), "tint")), false));
    slots.Update(cTime(cTime::TICKS_PER_SECOND / 2));
    ASSERT_FLOAT_EQ(slots.GetSlot(3).m_fWeight, 0.5f);
    DrawEffects({&camera});
    const std::vector<DWORD> tinted = Frame(WIDTH, HEIGHT);
    int worst = 0;
    for (size_t i = 0; i < tinted.size(); ++i) {
        uint32_t mean = 0;
        for (int shift = 0; shift < 24; shift += 8)
            mean |= (((scene[i] >> shift & 0xFF) + (TINT >> shift & 0xFF)) / 2) << shift;
        worst = std::max(worst, Difference(tinted[i], mean));
    }
    EXPECT_LE(worst, 2);
}

TEST_P(CameraEffectFrameTest, AViewportMappedLayerSplitsItsImageOverTheViewports) {
    DrawScene(Texture(Solid(4, 4, 0x404040FFu), "grey"));
    const eImageRGBA image = Distinct(16, 16);
    eCameraEffect* effect = Effect(Material(Texture(image, "image")), true);
    eCamera left, right;
    const eViewport halves[2] = {{0, 0, WIDTH / 2, HEIGHT}, {WIDTH / 2, 0, WIDTH / 2, HEIGHT}};
    for (int i = 0; i < 2; ++i) {
        eCamera& camera = i == 0 ? left : right;
        camera.Reset();
        camera.SetViewport(&halves[i], true);
        camera.GetEffectSlots().SetSlot(0, true, NO_FADE, effect);
    }
    DrawEffects({&left, &right});
    const std::vector<DWORD> frame = Frame(WIDTH, HEIGHT);
    // Mapped to the back buffer, the image lies across both halves as if drawn once over the screen
    // (pixels on a texel boundary may sample either texel).
    int wrong = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            if (x % (WIDTH / 16) && y % (HEIGHT / 16))
                wrong += Difference(frame[size_t(y) * WIDTH + x],
                                    Packed(image, x * 16 / WIDTH, y * 16 / HEIGHT)) > 1;
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(MatchesGolden(PngOf(frame, WIDTH, HEIGHT), "camera_effects_split"));
}

INSTANTIATE_TEST_SUITE_P(Paths, CameraEffectFrameTest, DrawPaths(), DrawPathName);

}  // namespace
