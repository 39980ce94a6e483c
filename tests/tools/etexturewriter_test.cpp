// The texture writer's DXT encoder, decoded by libsquish and by its own decoder, and its mips.
#include "etexturewriter.h"

#include <gtest/gtest.h>
#include <squish.h>

#include <cstdlib>

#include "eengine/erender/etexture.h"

namespace {

eImageRGBA Gradient(int width, int height) {
    eImageRGBA image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* t = image.At(x, y);
            t[0] = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
            t[1] = static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
            t[2] = 64;
            t[3] = static_cast<uint8_t>((x + y) * 255 / std::max(1, width + height - 2));
        }
    return image;
}

// Colours along one line of colour space, alpha rising with them.
eImageRGBA Ramp() {
    eImageRGBA image(4, 4);
    for (int i = 0; i < 16; ++i) {
        uint8_t* t = image.At(i % 4, i / 4);
        t[0] = static_cast<uint8_t>(20 + i * 200 / 15);
        t[1] = static_cast<uint8_t>(40 + i * 100 / 15);
        t[2] = static_cast<uint8_t>(60 + i * 50 / 15);
        t[3] = static_cast<uint8_t>(i * 17);
    }
    return image;
}

// The largest difference of the channels of 16 texels (3: colour only, 4: with alpha).
int MaxDifference(const uint8_t* a, const uint8_t* b, int channels) {
    int worst = 0;
    for (int i = 0; i < 64; ++i)
        if (i % 4 < channels) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

TEST(DxtEncoder, BlocksDecodeAlikeInLibsquishAndOurs) {
    const eImageRGBA image = Ramp();
    for (bool dxt5 : {false, true}) {
        SCOPED_TRACE(dxt5 ? "DXT5" : "DXT1");
        uint8_t block[16];
        eDxtEncodeBlock(image.texels.data(), dxt5, block);
        uint8_t theirs[64];
        squish::Decompress(theirs, block, dxt5 ? squish::kDxt5 : squish::kDxt1);
        eImageRGBA ours(4, 4);
        eDxtDecode(block, dxt5, ours);
        // Rounding of the interpolated colours may differ by one.
        EXPECT_LE(MaxDifference(theirs, ours.texels.data(), 4), 1);
        // 16 colours of a line over a 4-colour palette: within half a palette step and the 5:6:5 loss.
        EXPECT_LE(MaxDifference(theirs, image.texels.data(), 3), 40);
        // 16 alpha values over 8 entries from 0 to 255: within half a step.
        if (dxt5) {
            EXPECT_LE(MaxDifference(theirs, image.texels.data(), 4), 40);
        }
    }
}

TEST(DxtEncoder, TwoColourBlocksAreExact) {
    eImageRGBA image(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint8_t v = ((x / 2 + y / 2) & 1) ? 255 : 0;
            uint8_t* t = image.At(x, y);
            t[0] = t[1] = t[2] = v;
            t[3] = 255;
        }
    const std::vector<uint8_t> blocks = eDxtEncode(image, false);
    ASSERT_EQ(blocks.size(), 4u * 8u);
    eImageRGBA back(8, 8);
    eDxtDecode(blocks.data(), false, back);
    EXPECT_EQ(back.texels, image.texels);
}

TEST(TextureWriter, MipChainAndStoredLevelSizes) {
    const std::vector<eImageRGBA> chain = eBuildMipChain(Gradient(8, 2), true);
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(chain[1].nWidth * 10 + chain[1].nHeight, 41);
    EXPECT_EQ(chain[3].nWidth * 10 + chain[3].nHeight, 11);
    // Box filter: each texel the rounded mean of the four below it.
    const eImageRGBA& top = chain[0];
    const int mean = (top.At(0, 0)[0] + top.At(1, 0)[0] + top.At(0, 1)[0] + top.At(1, 1)[0] + 2) / 4;
    EXPECT_EQ(chain[1].At(0, 0)[0], mean);
    // The stored sizes: ((bits x W) >> 3) x H, which a 1 x 1 DXT1 level makes 0.
    const struct {
        int format, width, height;
        size_t bytes;
    } cases[] = {{eTexture::FORMAT_DXT1, 8, 8, 32}, {eTexture::FORMAT_DXT1, 1, 1, 0},
                 {eTexture::FORMAT_DXT1, 2, 2, 2},  {eTexture::FORMAT_DXT5, 2, 2, 4},
                 {eTexture::FORMAT_DXT5, 4, 4, 16}, {eTexture::FORMAT_A8R8G8B8, 3, 2, 24}};
    for (const auto& c : cases)
        EXPECT_EQ(eEncodeLevel(Gradient(c.width, c.height), c.format).size(), c.bytes)
            << c.format << " " << c.width;
    // A8R8G8B8 texels are B, G, R, A in memory.
    const std::vector<uint8_t> argb = eEncodeLevel(Gradient(2, 1), eTexture::FORMAT_A8R8G8B8);
    EXPECT_EQ(argb[4 + 2], 255);
    EXPECT_EQ(argb[4 + 0], 64);
}

}  // namespace
