// The blur drawn by the OpenGL backend on both paths and read back from its render target: each
// texel against the tinted sum of its four diagonal samples computed here, the two paths against
// each other on a target that is not square, and the golden image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "d3d9/d3d9.h"
#include "eengine/erender/eblurfilter.h"
#include "eengine/erender/etexturemap.h"
#include "etexturewriter.h"
#include "platform/d3d9png.h"
#include "rendertargettestkit.h"

namespace {

// 8 x 8 cells of two colours, opaque.
eImageRGBA Checker(int size) {
    eImageRGBA image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* t = image.At(x, y);
            const bool on = ((x / 8) + (y / 8)) & 1;
            t[0] = on ? 200 : 20;
            t[1] = on ? 40 : 220;
            t[2] = on ? 120 : 60;
            t[3] = 255;
        }
    return image;
}

class BlurImageTest : public cGLRenderTargetTest {
protected:
    void SetUp() override {
        cRenderTargetTest::SetUp();
        eTextureMap source;
        source.SetName("Checker");
        source.m_nFormat = eTexture::FORMAT_A8R8G8B8;
        source.m_nAddressMode = 1;  // clamped: the border repeats its edge texels
        source.m_bFilter = 1;
        source.m_bMipMapped = false;
        cFile file;
        ASSERT_TRUE(file.Create(Path("checker.txr").c_str()));
        eWriteTextureMap(file, source, Checker(64));
        file.Close();
        m_pInput = Make<eTextureMap>();
        ASSERT_TRUE(file.Open(Path("checker.txr").c_str()));
        ASSERT_TRUE(m_pInput->Read(file, &m_pool));
        file.Close();
    }

    // The blur into a fresh target of the size; its texels as A8R8G8B8.
    std::vector<DWORD> Blur(int width, int height, float radius, float intensity, uint32_t tint) {
        eRenderTarget* output = MakeTarget(width, height);
        eBlurFilter blur;
        blur.m_hInput = m_pInput;
        blur.m_hOutput = output;
        blur.m_fRadius = radius;
        blur.m_fIntensity = intensity;
        blur.m_color = mColor(tint);
        eVideoPlatform::BeginScene();
        blur.Apply(cHandle(), nullptr, nullptr);
        eVideoPlatform::EndScene();
        return Texels(output);
    }

    // The largest channel difference from the four-sample sum each path computes: with shaders
    // the weights are intensity / 4 and the tint multiplies the sum; without them each pass adds
    // the sample times the tint scaled by the truncated weight in whole 1/255 steps, and a pass's
    // shifted quad leaves the edge row or column it moved away from uncovered.
    int WorstError(const std::vector<DWORD>& texels, float intensity, uint32_t tint) const {
        const eImageRGBA input = Checker(64);
        const int weight = int(intensity * 0.25f * 255.0f);
        int worst = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                for (int c = 0; c < 3; ++c) {
                    const int tintChannel = int(tint >> (16 - 8 * c) & 0xFF);
                    float sum = 0.0f;
                    for (int dy : {-1, 1})
                        for (int dx : {-1, 1}) {
                            const int sx = std::clamp(x + dx, 0, 63), sy = std::clamp(y + dy, 0, 63);
                            if (Shaders() || (sx == x + dx && sy == y + dy))
                                sum += input.At(sx, sy)[c] / 255.0f;
                        }
                    const float expected = Shaders() ? sum * intensity * 0.25f * tintChannel / 255.0f
                                                     : sum * float(tintChannel * weight / 255) / 255.0f;
                    const int want = int(std::min(expected, 1.0f) * 255.0f + 0.5f);
                    const int got = int(texels[size_t(y) * 64 + x] >> (16 - 8 * c) & 0xFF);
                    worst = std::max(worst, std::abs(got - want));
                }
        return worst;
    }

    eTextureMap* m_pInput = nullptr;
};

TEST_P(BlurImageTest, EachTexelIsTheTintedMeanOfItsDiagonalSamples) {
    const uint32_t tint = 0xFFFFC080u;
    const std::vector<DWORD> tinted = Blur(64, 64, 1.0f, 1.0f, tint);
    EXPECT_LE(WorstError(tinted, 1.0f, tint), 2);
    EXPECT_EQ(tinted[0] >> 24, 0xFFu);  // opaque samples leave the target opaque
    EXPECT_TRUE(
        MatchesGolden(PngOf(tinted, 64, 64), (std::string("blurred_checker_") + GetParam().name).c_str()));
    // Twice the intensity doubles the mean, clamped by the device.
    const std::vector<DWORD> doubled = Blur(64, 64, 1.0f, 2.0f, 0xFFFFFFFFu);
    EXPECT_LE(WorstError(doubled, 2.0f, 0xFFFFFFFFu), 2);
}

// Both paths place the samples alike on a target that is not square.
TEST_P(BlurImageTest, PathsAgreeOnATargetThatIsNotSquare) {
    if (!Shaders()) GTEST_SKIP() << "compared from the shader path's run";
    const std::vector<DWORD> shaded = Blur(128, 64, 1.0f, 1.0f, 0xFFFFFFFFu);
    // The same device with the fixed-function path.
    TearDown();
    m_sOptions = "/ffp";
    SetUp();
    const std::vector<DWORD> fixed = Blur(128, 64, 1.0f, 1.0f, 0xFFFFFFFFu);
    // Inside the edge the passes cover, where both take the same four samples.
    int worst = 0;
    for (int y = 1; y < 63; ++y)
        for (int x = 1; x < 127; ++x)
            for (int shift : {0, 8, 16}) {
                const size_t i = size_t(y) * 128 + x;
                worst =
                    std::max(worst, std::abs(int(shaded[i] >> shift & 0xFF) - int(fixed[i] >> shift & 0xFF)));
            }
    // The four passes weigh each sample 63/255 where the shader weighs it 1/4.
    EXPECT_LE(worst, 4);
}

INSTANTIATE_TEST_SUITE_P(Paths, BlurImageTest, DrawPaths(), DrawPathName);

}  // namespace
