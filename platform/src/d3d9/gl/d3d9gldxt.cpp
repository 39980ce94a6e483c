/*
 * Expands a DXT1 or DXT5 texture level into plain B, G, R, A bytes on the CPU. The level is walked
 * block by block: two 565 endpoints give a palette of four colours, and 2-bit indices pick one for
 * each texel. For DXT5 a second palette of eight alphas with 3-bit indices then replaces the
 * alpha. Nothing is kept between calls.
 */
#include "d3d9gldxt.h"

#include <cstring>

namespace {

// The brace initialisers below depend on this member order, b first.
struct Colour {
    int b, g, r, a;
};

// The top bits are repeated at the bottom so that full scale stays full: red 31 gives 248 | 7 =
// 255.
Colour Expand565(uint16_t c) {
    int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return {(b << 3) | (b >> 2), (g << 2) | (g >> 4), (r << 3) | (r >> 2), 255};
}

Colour Mix(const Colour& x, const Colour& y, int wx, int wy, int sum) {
    return {(x.b * wx + y.b * wy) / sum, (x.g * wx + y.g * wy) / sum, (x.r * wx + y.r * wy) / sum, 255};
}

// The four colours of a colour block; `threeColour` allows DXT1's mode with transparent black.
void Palette(const uint8_t* block, bool threeColour, Colour out[4]) {
    uint16_t c0 = static_cast<uint16_t>(block[0] | (block[1] << 8));
    uint16_t c1 = static_cast<uint16_t>(block[2] | (block[3] << 8));
    out[0] = Expand565(c0);
    out[1] = Expand565(c1);
    if (c0 > c1 || !threeColour) {
        out[2] = Mix(out[0], out[1], 2, 1, 3);
        out[3] = Mix(out[0], out[1], 1, 2, 3);
    } else {
        out[2] = Mix(out[0], out[1], 1, 1, 2);
        out[3] = {0, 0, 0, 0};
    }
}

void AlphaPalette(const uint8_t* block, int out[8]) {
    int a0 = block[0], a1 = block[1];
    out[0] = a0;
    out[1] = a1;
    if (a0 > a1) {
        // Integer division rounds down: a0 = 255, a1 = 0 gives 1530 / 7 = 218 for entry 2.
        for (int i = 1; i < 7; ++i) out[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i < 5; ++i) out[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        out[6] = 0;
        out[7] = 255;
    }
}

void DecodeBlock(const uint8_t* block, bool dxt5, Colour texels[16]) {
    const uint8_t* colour = dxt5 ? block + 8 : block;
    Colour palette[4];
    Palette(colour, !dxt5, palette);
    uint32_t indices =
        colour[4] | (colour[5] << 8) | (colour[6] << 16) | (static_cast<uint32_t>(colour[7]) << 24);
    for (int i = 0; i < 16; ++i) texels[i] = palette[(indices >> (2 * i)) & 3];
    if (!dxt5) return;
    int alphas[8];
    AlphaPalette(block, alphas);
    uint64_t bits = 0;
    // The 3-bit indices straddle byte borders, so the six bytes are joined first, lowest first.
    for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) texels[i].a = alphas[(bits >> (3 * i)) & 7];
}

}  // namespace

void PlatD3D9DecodeDxt(const uint8_t* blocks, size_t pitch, uint32_t width, uint32_t height, bool dxt5,
                       uint8_t* pixels) {
    const size_t blockBytes = dxt5 ? 16 : 8;
    // Counts round up: a level 5 wide has two blocks per row, and the second gives one column.
    for (uint32_t by = 0; by < (height + 3) / 4; ++by) {
        for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx) {
            Colour texels[16];
            DecodeBlock(blocks + by * pitch + bx * blockBytes, dxt5, texels);
            for (uint32_t y = 0; y < 4 && by * 4 + y < height; ++y) {
                for (uint32_t x = 0; x < 4 && bx * 4 + x < width; ++x) {
                    const Colour& c = texels[y * 4 + x];
                    uint8_t* out = pixels + ((by * 4 + y) * static_cast<size_t>(width) + bx * 4 + x) * 4;
                    out[0] = static_cast<uint8_t>(c.b);
                    out[1] = static_cast<uint8_t>(c.g);
                    out[2] = static_cast<uint8_t>(c.r);
                    out[3] = static_cast<uint8_t>(c.a);
                }
            }
        }
    }
}
