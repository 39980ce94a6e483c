/*
 * Checks how mColor packs its channels, with alpha in the top byte and blue in the lowest, and how
 * its arithmetic truncates, clamps or wraps. The tests apply an operation and mostly compare the
 * whole packed word, so a change to a neighbouring channel shows up too. Float setters differ on
 * purpose in their expectations: SetFloat keeps the low byte of an overflowing channel, while the
 * alpha helpers clamp.
 */
#include <cmath>
#include <cstring>

#include "mtestutil.h"

namespace {

TEST(Color, ChannelsAndMemoryOrder) {
    const mColor c(128, 255, 64, 32);
    EXPECT_EQ(c.GetPacked(), 0x80FF4020u);
    unsigned char bytes[4];
    // The expected bytes assume a little-endian machine: 0x80FF4020 lies in memory as 20 40 FF 80.
    std::memcpy(bytes, &c, 4);
    EXPECT_EQ(bytes[0], 32);
    EXPECT_EQ(bytes[1], 64);
    EXPECT_EQ(bytes[2], 255);
    EXPECT_EQ(bytes[3], 128);
    float a, r, g, b;
    c.GetARGB(a, r, g, b);
    EXPECT_FLOAT_EQ(a, 0.5019608f);
    EXPECT_FLOAT_EQ(r, 1.0f);
    EXPECT_FLOAT_EQ(g, 0.2509804f);
    EXPECT_FLOAT_EQ(b, 0.1254902f);
    mVector3 rgb = mLanes(0, 0, 0, 6);
    c.GetRGB(rgb);
    EXPECT_TRUE(mNear4(rgb, mLanes(r, g, b, 6), 0.0f));
    EXPECT_EQ(mColor(0x12345678u).GetPacked(), 0x12345678u);
}

TEST(Color, SetFloatTruncatesAndKeepsTheLowByte) {
    mColor c(0u);
    // Scaled by 255 and truncated, 0.5 gives 127.5 and so 0x7F, and 0.999 gives 254.7 and so 0xFE.
    c.SetFloat(1.0f, 0.5f, 0.999f, 0.0f);
    EXPECT_EQ(c.GetPacked(), 0xFF7FFE00u);
    c.SetFloat(1.5f, -0.5f, 2.0f, 0.0f);  // 382 -> 0x7E, -127 -> 0x81, 510 -> 0xFE
    EXPECT_EQ(c.GetPacked(), 0x7E81FE00u);
    c.SetFloat(std::nanf(""), 1e30f, 0.0f, 0.0f);  // no undefined conversion
    EXPECT_EQ(c.GetPacked(), 0x00000000u);
}

TEST(Color, ScaleAlphaClampsInsteadOfWrapping) {
    struct {
        uint8_t alpha;
        float f;
        uint32_t want;
    } cases[] = {{128, 0.5f, 64},  {200, 1.0f, 200}, {200, 2.0f, 255},
                 {255, 1.5f, 255}, {100, -1.0f, 0},  {10, 0.0f, 0}};
    for (const auto& k : cases) {
        mColor c(k.alpha, 1, 2, 3);
        // 200 times 2 is 400, which must stop at 255; keeping the low byte would give 144.
        c.ScaleAlpha(k.f);
        EXPECT_EQ(c.GetPacked() >> 24, k.want) << int(k.alpha) << " * " << k.f;
        EXPECT_EQ(c.GetPacked() & 0xFFFFFFu, 0x010203u);
    }
}

// Computed alphas may be NaN or out of range (a record's fade times can be anything).
TEST(Color, SetAlphaClampedTakesAnyFloat) {
    struct {
        float f;
        uint32_t want;
    } cases[] = {{0.5f, 127}, {1.0f, 255},        {7.0f, 255},         {-3.0f, 0},
                 {0.0f, 0},   {std::nanf(""), 0}, {-std::nanf(""), 0}, {1e30f, 255}};
    for (const auto& k : cases) {
        mColor c(9, 1, 2, 3);
        c.SetAlphaClamped(k.f);
        EXPECT_EQ(c.GetPacked(), k.want << 24 | 0x010203u) << k.f;
    }
}

TEST(Color, AlphaBytesLerpAndModulate) {
    mColor c(0x80102030u);
    c.SetAlphaByte(0x40);
    EXPECT_EQ(c.GetPacked(), 0x40102030u);
    c.ScaleAlphaByte(128);  // 64 x 128 / 255
    EXPECT_EQ(c.GetPacked(), 0x20102030u);
    c.ScaleAlphaByte(255);
    EXPECT_EQ(c.GetPacked(), 0x20102030u);

    mColor mix(0u);
    mix.Lerp(mColor(0xFF000000u), mColor(0x00FF80FFu), 0.5f);  // halves, truncated
    const uint32_t want[4] = {0x7F, 0x40, 0x7F, 0x7F};         // blue, green, red, alpha
    // Allows a difference of one step per channel at the halfway point; the end point below must
    // be exact.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(int((mix.GetPacked() >> (8 * i)) & 0xFF), int(want[i]), 1) << i;
    mix.Lerp(mColor(0xFF000000u), mColor(0x00FF80FFu), 1.0f);
    EXPECT_EQ(mix.GetPacked(), 0x00FF80FFu);

    mColor tinted(0x80FFFF80u);
    tinted.Modulate(mColor(0x00FF8000u));  // red kept, green halved, blue gone; alpha kept
    EXPECT_EQ(tinted.GetPacked(), 0x80FF8000u);
    tinted.Modulate(mColor(0xFFFFFFFFu));
    EXPECT_EQ(tinted.GetPacked(), 0x80FF8000u);
}

}  // namespace
