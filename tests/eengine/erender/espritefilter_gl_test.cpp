// The sprite filter drawn by the OpenGL backend on both paths into a render target read back: what
// the target held stays under a transparent image unless it is cleared, and a texture's
// sub-rectangle covers the target exactly.
#include <gtest/gtest.h>

#include <vector>

#include "eengine/erender/espritefilter.h"
#include "platform/d3d9png.h"
#include "screenfxtestkit.h"

namespace {

constexpr uint32_t HELD = 0xFFC03010u;

class SpriteFilterFrameTest : public cScreenFrameTest {
protected:
    // The target filled with the colour, then the filter applied; its texels.
    std::vector<DWORD> Filtered(eSpriteFilter& filter, eRenderTarget* target) {
        eCamera camera;
        camera.Reset();
        eVideoPlatform::BeginScene();
        target->Select(cHandle(), true, false, HELD, nullptr);
        target->Deselect();
        filter.Apply(target->GetHandle(), &camera, nullptr);
        eMaterial::EndCurrent();
        eVideoPlatform::EndScene();
        return Texels(target);
    }
};

TEST_P(SpriteFilterFrameTest, TheTargetKeepsWhatItHeldUnderTransparentTexels) {
    // Left half transparent, right half a half-transparent blue.
    eImageRGBA image(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t* t = image.At(x, y);
            t[0] = 0x20, t[1] = 0x40, t[2] = 0xF0, t[3] = x < 4 ? 0 : 0x80;
        }
    TestSpriteMtl* material = Material(Texture(image, "half"));
    material->m_color = mColor(0xFFFFFFFFu);
    eRenderTarget* target = MakeTarget(32, 32);
    eSpriteFilter filter;
    filter.m_hMaterial = material;
    const std::vector<DWORD> kept = Filtered(filter, target);
    const float a = 128.0f / 255.0f;
    uint32_t blended = 0xFF000000u;
    const uint32_t blue = 0x002040F0u;
    for (int shift = 0; shift < 24; shift += 8)
        blended |= uint32_t(std::lround((blue >> shift & 0xFF) * a + (HELD >> shift & 0xFF) * (1 - a)))
                   << shift;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_LE(Difference(kept[size_t(y) * 32 + x], x < 16 ? HELD : blended), 1) << x << " " << y;
    EXPECT_TRUE(MatchesGolden(PngOf(kept, 32, 32), "sprite_filter"));

    filter.m_bClear = true;
    filter.m_clearColor = mColor(0xFF00FF00u);
    const std::vector<DWORD> cleared = Filtered(filter, target);
    EXPECT_LE(Difference(cleared[0], 0xFF00FF00u), 1);
}

TEST_P(SpriteFilterFrameTest, ASubRectangleCoversTheTargetExactly) {
    const eImageRGBA image = Distinct(8, 8);
    TestSubRectTexture* texture = Texture<TestSubRectTexture>(image, "distinct");
    const float rect[4] = {0.25f, 0.25f, 0.75f, 0.75f};
    for (int i = 0; i < 4; ++i) texture->m_rect[i] = rect[i];
    eRenderTarget* target = MakeTarget(8, 8);
    eSpriteFilter filter;
    filter.m_hMaterial = Material(texture);
    const std::vector<DWORD> texels = Filtered(filter, target);
    // Texels 2..5 of each row and column, each over 2 x 2 target texels.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(texels[size_t(y) * 8 + x] & 0xFFFFFFu, Packed(image, 2 + x / 2, 2 + y / 2) & 0xFFFFFFu)
                << x << " " << y;
}

INSTANTIATE_TEST_SUITE_P(Paths, SpriteFilterFrameTest, DrawPaths(), DrawPathName);

}  // namespace
