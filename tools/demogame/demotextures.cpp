/*
 * Computes the demo's 64 x 64 textures in code, reading no image files. The opaque ones pass a
 * colour function to Paint, which runs it for each texel, scales the result by repeatable noise
 * and packs it into bytes. Radial instead fills white texels whose alpha depends on the distance
 * from the centre. CrateFrame starts from Paint and then rewrites the alpha, while RainStreak
 * fills its texels itself. Nothing is kept between calls.
 */
#include "demotextures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>

namespace {

constexpr int SIZE = 64;

// A repeatable hash of the texel and a seed, 0..1.
float Noise(int x, int y, uint32_t seed) {
    // Masking makes the noise repeat every 64 texels, and unsigned arithmetic lets the products
    // wrap without undefined behaviour.
    uint32_t h = static_cast<uint32_t>(x & (SIZE - 1)) * 374761393u +
                 static_cast<uint32_t>(y & (SIZE - 1)) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

uint8_t Byte(float value) {
    // Clamping first keeps a bright colour with noise on top from wrapping: 1.05 becomes 255, and
    // 0.5 becomes 127.5, rounded to 128.
    return static_cast<uint8_t>(std::lround(std::min(std::max(value, 0.0f), 1.0f) * 255));
}

// Each texel the colour the function gives, scaled by 1 +- amount of noise.
eImageRGBA Paint(const std::function<void(int x, int y, float rgb[3])>& colour, float amount, uint32_t seed) {
    eImageRGBA image(SIZE, SIZE);
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            float rgb[3];
            colour(x, y, rgb);
            // One factor serves all three channels, so the noise changes brightness and not hue;
            // an amount of 0.12 gives 0.88 to 1.12.
            const float n = 1.0f + amount * (Noise(x, y, seed) * 2.0f - 1.0f);
            uint8_t* t = image.At(x, y);
            t[0] = Byte(rgb[0] * n), t[1] = Byte(rgb[1] * n), t[2] = Byte(rgb[2] * n), t[3] = 255;
        }
    return image;
}

void Set(float rgb[3], float r, float g, float b) { rgb[0] = r, rgb[1] = g, rgb[2] = b; }

}  // namespace

eImageRGBA kgDemoTextures::Flagstones() {
    return Paint(
        [](int x, int y, float rgb[3]) {
            const bool joint = x % 32 < 2 || y % 32 < 2;
            const float tone = ((x / 32 + y / 32) & 1) ? 0.72f : 0.64f;
            if (joint)
                Set(rgb, 0.3f, 0.3f, 0.28f);
            else
                Set(rgb, tone, tone * 0.97f, tone * 0.9f);
        },
        0.12f, 1);
}

eImageRGBA kgDemoTextures::Brick() {
    return Paint(
        [](int x, int y, float rgb[3]) {
            const int row = y / 16;
            // Odd rows move by half a brick, so upright joints start at x = 0 and 32 in row 0 but
            // at 16 and 48 in row 1.
            const int shifted = (x + (row & 1) * 16) % 32;
            if (y % 16 < 2 || shifted < 2)
                Set(rgb, 0.78f, 0.76f, 0.7f);
            else
                Set(rgb, 0.66f, 0.32f, 0.22f);
        },
        0.15f, 2);
}

eImageRGBA kgDemoTextures::Marble() {
    return Paint(
        [](int x, int y, float rgb[3]) {
            // Over 64 texels the outer sine advances by about two turns and the inner by about
            // one, so the veins nearly meet at the edges.
            const float vein = 0.5f + 0.5f * std::sin((x + y) * 0.196f + 2.0f * std::sin(y * 0.098f));
            const float v = 0.78f + 0.18f * vein;
            Set(rgb, v, v, v * 0.98f);
        },
        0.05f, 3);
}

eImageRGBA kgDemoTextures::Planks() {
    return Paint(
        [](int x, int y, float rgb[3]) {
            if (x % 16 < 1 || y % 64 < 1) return Set(rgb, 0.25f, 0.15f, 0.08f);
            const float grain = 0.85f + 0.15f * std::sin(y * 0.39f + (x / 16) * 1.7f);
            Set(rgb, 0.62f * grain, 0.43f * grain, 0.24f * grain);
        },
        0.08f, 4);
}

eImageRGBA kgDemoTextures::DoorWood() {
    return Paint(
        [](int x, int y, float rgb[3]) {
            const bool frame = x < 4 || x >= SIZE - 4 || y < 4 || y >= SIZE - 4 || (x > 30 && x < 34);
            const float v = frame ? 0.22f : 0.35f;
            Set(rgb, v * 1.2f, v * 0.8f, v * 0.5f);
        },
        0.08f, 5);
}

eImageRGBA kgDemoTextures::Plaster() {
    return Paint([](int, int, float rgb[3]) { Set(rgb, 0.86f, 0.82f, 0.72f); }, 0.06f, 6);
}

eImageRGBA kgDemoTextures::CrateFrame() {
    eImageRGBA image = Paint([](int, int, float rgb[3]) { Set(rgb, 0.2f, 0.18f, 0.16f); }, 0.1f, 7);
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            // The diagonal is seven texels wide across a row: (20, 23) is kept, while (20, 30) is
            // cut out with its dark colour left in place.
            const bool band = x < 6 || x >= SIZE - 6 || y < 6 || y >= SIZE - 6 || std::abs(x - y) < 4;
            image.At(x, y)[3] = band ? 255 : 0;
        }
    return image;
}

eImageRGBA kgDemoTextures::Sky() {
    return Paint(
        [](int, int y, float rgb[3]) {
            const float t = static_cast<float>(y) / (SIZE - 1);
            Set(rgb, 0.2f + 0.42f * t, 0.38f + 0.37f * t, 0.72f + 0.18f * t);
        },
        0.0f, 0);
}

eImageRGBA kgDemoTextures::RainStreak() {
    eImageRGBA image(SIZE, SIZE);
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            // Full along four texels about the centre, thinning to the streak's ends.
            const float across = std::max(0.0f, 1.0f - std::fabs(x - (SIZE - 1) * 0.5f) / 3.0f);
            const float along = std::min(1.0f, std::min(y, SIZE - 1 - y) / 8.0f);
            uint8_t* t = image.At(x, y);
            t[0] = 200, t[1] = 215, t[2] = 235, t[3] = Byte(across * along);
        }
    return image;
}

eImageRGBA kgDemoTextures::Ripples() {
    return Paint(
        [](int x, int y, float rgb[3]) {
            // Whole multiples of this wave number end where they began after 64 texels, so the
            // waves tile without a seam.
            const float k = 2.0f * 3.14159265f / SIZE;
            const float v =
                0.5f + 0.25f * std::sin(k * 3 * x + std::sin(k * 2 * y)) + 0.25f * std::sin(k * 2 * y);
            Set(rgb, v, v, v);
        },
        0.05f, 8);
}

namespace {

// White texels whose alpha is the profile at the distance from the centre (0 there, 1 at the edge).
eImageRGBA Radial(const std::function<float(float)>& profile) {
    eImageRGBA image(SIZE, SIZE);
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            // The half texel samples at texel centres, which keeps the shape symmetric: x = 0
            // gives -0.984 and x = 63 gives 0.984. Corners reach about 1.39, so a profile has to
            // cope with distances above 1.
            const float dx = (x + 0.5f) / (SIZE * 0.5f) - 1.0f, dy = (y + 0.5f) / (SIZE * 0.5f) - 1.0f;
            uint8_t* t = image.At(x, y);
            t[0] = t[1] = t[2] = 255;
            t[3] = Byte(profile(std::sqrt(dx * dx + dy * dy)));
        }
    return image;
}

}  // namespace

eImageRGBA kgDemoTextures::Glow() {
    return Radial([](float r) { return r < 1.0f ? std::min(1.0f, 1.6f * (1.0f - r)) : 0.0f; });
}

eImageRGBA kgDemoTextures::Ring() {
    // The alpha peaks at 0.8 and falls to 0 a sixth either side, so r = 0.9 gives 0.4.
    return Radial([](float r) { return std::max(0.0f, 1.0f - std::abs(r - 0.8f) * 6.0f); });
}
