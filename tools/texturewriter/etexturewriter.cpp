/*
 * Turns RGBA images into the texel bytes of a texture-map record, and turns DXT blocks back into
 * texels. The record writer builds the mip chain, encodes each level in the map's format and
 * writes the results one after another into a nested block. DXT levels are cut into 4 x 4 blocks,
 * each coded on its own from a local copy of 16 texels. The encoder and the decoder share the
 * palette and little-endian helpers, so an index is chosen against the same colours it later
 * decodes to.
 */
#include "etexturewriter.h"

#include <algorithm>
#include <cstring>

#include "ccore/cfile.h"
#include "ccore/cwriteblock.h"
#include "eengine/erender/etexturemap.h"

namespace {

// Keeps the top 5, 6 and 5 bits of r, g and b and drops the rest, with red in the highest bits.
uint16_t To565(const uint8_t* c) {
    return static_cast<uint16_t>(((c[0] >> 3) << 11) | ((c[1] >> 2) << 5) | (c[2] >> 3));
}

void From565(uint16_t v, int out[3]) {
    const int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    // The top bits are repeated in the low ones so that the full range is reached: 31 becomes 248
    // | 7 = 255, and 0 stays 0.
    out[0] = (r << 3) | (r >> 2);
    out[1] = (g << 2) | (g >> 4);
    out[2] = (b << 3) | (b >> 2);
}

// The four colours of a block's palette (the 4-colour mode).
void Palette(uint16_t c0, uint16_t c1, int palette[4][3]) {
    From565(c0, palette[0]);
    From565(c1, palette[1]);
    for (int i = 0; i < 3; ++i) {
        palette[2][i] = (2 * palette[0][i] + palette[1][i]) / 3;
        palette[3][i] = (palette[0][i] + 2 * palette[1][i]) / 3;
    }
}

// Shifting the value out byte by byte gives the same layout whatever the byte order of the host.
void PutLE(uint8_t* out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t GetLE(const uint8_t* in, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t(in[i]) << (8 * i);
    return v;
}

// End points: the brightest and darkest texels; indices: the nearest palette colour.
void EncodeColour(const uint8_t rgba[64], uint8_t* out) {
    // The sums weigh r, g, b as 2, 4, 1, so they stay within 0 to 1785 and the first texel
    // replaces both starting values.
    int hi = 0, lo = 0, hiSum = -1, loSum = 1 << 30;
    for (int i = 0; i < 16; ++i) {
        const int sum = rgba[i * 4] * 2 + rgba[i * 4 + 1] * 4 + rgba[i * 4 + 2];
        if (sum > hiSum) hiSum = sum, hi = i;
        if (sum < loSum) loSum = sum, lo = i;
    }
    uint16_t c0 = To565(rgba + hi * 4), c1 = To565(rgba + lo * 4);
    // In DXT1 the order of the end points selects the mode, and c0 > c1 means four colours. The
    // weighted sum doesn't ensure that order: pure green (sum 1020) is brighter than pure red
    // (510), yet packs to 0x07E0 against 0xF800.
    if (c0 < c1) std::swap(c0, c1);
    uint32_t indices = 0;
    // With equal end points all indices stay 0, which is c0 in either mode; DXT1 reads index 3 as
    // black there.
    if (c0 != c1) {
        int palette[4][3];
        Palette(c0, c1, palette);
        for (int i = 0; i < 16; ++i) {
            int best = 0, bestDistance = 1 << 30;
            for (int p = 0; p < 4; ++p) {
                int d = 0;
                for (int k = 0; k < 3; ++k)
                    d += (rgba[i * 4 + k] - palette[p][k]) * (rgba[i * 4 + k] - palette[p][k]);
                if (d < bestDistance) bestDistance = d, best = p;
            }
            // Texel 0 takes the lowest two bits, and the decoder shifts by the same amount.
            indices |= uint32_t(best) << (2 * i);
        }
    }
    PutLE(out, c0, 2);
    PutLE(out + 2, c1, 2);
    PutLE(out + 4, indices, 4);
}

// The eight-value mode, for a0 > a1: the end points come first, then six steps from a0 towards a1.
// For 255 and 0, entry 2 is 1530 / 7 = 218 and entry 7 is 36.
void AlphaPalette(int a0, int a1, int palette[8]) {
    palette[0] = a0;
    palette[1] = a1;
    for (int i = 1; i < 7; ++i) palette[i + 1] = ((7 - i) * a0 + i * a1) / 7;
}

void EncodeAlpha(const uint8_t rgba[64], uint8_t* out) {
    // Starting from the opposite extremes lets the first texel set both. a0 ends up as the
    // maximum, so unless the block has a single alpha, a0 > a1 holds and the decoder picks the
    // eight-value mode. A single alpha leaves all indices at 0, which decodes to a0 in both modes.
    int a0 = 0, a1 = 255;
    for (int i = 0; i < 16; ++i)
        a0 = std::max<int>(a0, rgba[i * 4 + 3]), a1 = std::min<int>(a1, rgba[i * 4 + 3]);
    uint64_t indices = 0;
    if (a0 != a1) {
        int palette[8];
        AlphaPalette(a0, a1, palette);
        for (int i = 0; i < 16; ++i) {
            int best = 0;
            for (int p = 1; p < 8; ++p)
                if (std::abs(rgba[i * 4 + 3] - palette[p]) < std::abs(rgba[i * 4 + 3] - palette[best]))
                    best = p;
            indices |= uint64_t(best) << (3 * i);
        }
    }
    out[0] = static_cast<uint8_t>(a0);
    out[1] = static_cast<uint8_t>(a1);
    PutLE(out + 2, indices, 6);
}

void DecodeBlock(const uint8_t* block, bool dxt5, uint8_t rgba[64]) {
    const uint8_t* colour = dxt5 ? block + 8 : block;
    int palette[4][3];
    Palette(static_cast<uint16_t>(GetLE(colour, 2)), static_cast<uint16_t>(GetLE(colour + 2, 2)), palette);
    const uint32_t indices = static_cast<uint32_t>(GetLE(colour + 4, 4));
    // For DXT1 these defaults stand and every alpha index is 0, so each texel comes out opaque.
    int alpha[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    uint64_t alphaIndices = 0;
    if (dxt5) {
        if (block[0] > block[1]) {
            AlphaPalette(block[0], block[1], alpha);
        } else {
            alpha[0] = block[0];
            alpha[1] = block[1];
            // The six-value mode: four steps between the end points, then fixed 0 and 255. End
            // points 0 and 100 give 20, 40, 60 and 80.
            for (int i = 1; i < 5; ++i) alpha[i + 1] = ((5 - i) * block[0] + i * block[1]) / 5;
            alpha[6] = 0;
            alpha[7] = 255;
        }
        alphaIndices = GetLE(block + 2, 6);
    }
    for (int i = 0; i < 16; ++i) {
        const int* c = palette[(indices >> (2 * i)) & 3];
        for (int k = 0; k < 3; ++k) rgba[i * 4 + k] = static_cast<uint8_t>(c[k]);
        rgba[i * 4 + 3] = static_cast<uint8_t>(alpha[(alphaIndices >> (3 * i)) & 7]);
    }
}

}  // namespace

void eDxtEncodeBlock(const uint8_t rgba[64], bool dxt5, uint8_t* out) {
    if (dxt5) EncodeAlpha(rgba, out);
    EncodeColour(rgba, dxt5 ? out + 8 : out);
}

std::vector<uint8_t> eDxtEncode(const eImageRGBA& image, bool dxt5) {
    // Partial blocks count as whole ones, so a width of 5 takes two blocks.
    const int bw = std::max(1, (image.nWidth + 3) / 4), bh = std::max(1, (image.nHeight + 3) / 4);
    const int size = dxt5 ? 16 : 8;
    std::vector<uint8_t> out(size_t(bw) * bh * size);
    uint8_t rgba[64];
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            for (int i = 0; i < 16; ++i) {
                // Clamping repeats the last column and row: at width 5, the second block reads
                // column 4 four times.
                const int x = std::min(bx * 4 + i % 4, image.nWidth - 1),
                          y = std::min(by * 4 + i / 4, image.nHeight - 1);
                std::memcpy(rgba + i * 4, image.At(x, y), 4);
            }
            eDxtEncodeBlock(rgba, dxt5, &out[(size_t(by) * bw + bx) * size]);
        }
    }
    return out;
}

// The image must already have its size and texels, and blocks must hold every block of that size,
// partial ones included.
void eDxtDecode(const uint8_t* blocks, bool dxt5, eImageRGBA& image) {
    const int bw = std::max(1, (image.nWidth + 3) / 4), bh = std::max(1, (image.nHeight + 3) / 4);
    const int size = dxt5 ? 16 : 8;
    uint8_t rgba[64];
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            DecodeBlock(blocks + (size_t(by) * bw + bx) * size, dxt5, rgba);
            for (int i = 0; i < 16; ++i) {
                const int x = bx * 4 + i % 4, y = by * 4 + i / 4;
                // Texels that only pad an edge block are dropped.
                if (x < image.nWidth && y < image.nHeight) std::memcpy(image.At(x, y), rgba + i * 4, 4);
            }
        }
    }
}

eImageRGBA eBoxDownsample(const eImageRGBA& image) {
    eImageRGBA out(std::max(1, image.nWidth / 2), std::max(1, image.nHeight / 2));
    for (int y = 0; y < out.nHeight; ++y) {
        for (int x = 0; x < out.nWidth; ++x) {
            // The clamp matters when a side is 1: the single row or column is then counted twice
            // and the divisor stays 4. With a larger odd side the last row or column isn't read,
            // so width 5 gives 2 texels from columns 0 to 3.
            const int x1 = std::min(x * 2 + 1, image.nWidth - 1), y1 = std::min(y * 2 + 1, image.nHeight - 1);
            for (int k = 0; k < 4; ++k) {
                const int sum = image.At(x * 2, y * 2)[k] + image.At(x1, y * 2)[k] + image.At(x * 2, y1)[k] +
                                image.At(x1, y1)[k];
                // Adding 2 rounds to nearest, and four texels of 255 still give 255.
                out.At(x, y)[k] = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
    return out;
}

std::vector<eImageRGBA> eBuildMipChain(const eImageRGBA& image, bool mips) {
    std::vector<eImageRGBA> chain{image};
    // Halving goes on until both sides are 1, the shorter one staying at 1 meanwhile: 8 x 2, 4 x
    // 1, 2 x 1, 1 x 1. The new level is complete before the vector grows, so the reference to the
    // last one isn't used after a reallocation.
    while (mips && (chain.back().nWidth > 1 || chain.back().nHeight > 1))
        chain.push_back(eBoxDownsample(chain.back()));
    return chain;
}

std::vector<uint8_t> eEncodeLevel(const eImageRGBA& level, int format) {
    const uint32_t bits = static_cast<uint32_t>(eTexture::GetBitsPerTexel(format));
    // The shift rounds down per row, before the multiplication by the height.
    const size_t stored = ((bits * uint32_t(level.nWidth)) >> 3) * uint32_t(level.nHeight);
    std::vector<uint8_t> bytes;
    if (format == eTexture::FORMAT_DXT1 || format == eTexture::FORMAT_DXT5) {
        bytes = eDxtEncode(level, format == eTexture::FORMAT_DXT5);
    } else {
        bytes.resize(level.texels.size());
        for (size_t i = 0; i < level.texels.size(); i += 4) {
            bytes[i] = level.texels[i + 2];  // B, G, R, A in memory
            bytes[i + 1] = level.texels[i + 1];
            bytes[i + 2] = level.texels[i];
            bytes[i + 3] = level.texels[i + 3];
        }
    }
    // Small levels are cut to the stored size: at 4 bits per texel a 2 x 2 level keeps 2 of its
    // block's 8 bytes, and a 1 x 1 level keeps none.
    bytes.resize(stored);
    return bytes;
}

#if !defined(KG_FINAL)
// Changes the caller's map: its width and height are overwritten before anything is written. The
// format and the mip flag must be set beforehand, as they decide the encoding and the number of
// levels.
void eWriteTextureMap(cFile& file, eTextureMap& map, const eImageRGBA& image) {
    map.m_nWidth = static_cast<int16_t>(image.nWidth);
    map.m_nHeight = static_cast<int16_t>(image.nHeight);
    cWriteBlock block(file, eTextureMap::VERSION);
    // The qualified name calls the base class's version even if Write is virtual.
    map.eTexture::Write(file);
    block.WriteBool(map.m_bMipMapped);
    block.WriteU8(map.m_nReserved);
    {
        cWriteBlock platform(file, eTextureMap::PLATFORM_VERSION);
        platform.WriteBool(true);
        const std::vector<eImageRGBA> chain = eBuildMipChain(image, map.m_bMipMapped);
        // The count comes first, then the levels from largest to smallest.
        platform.WriteU32(static_cast<uint32_t>(chain.size()));
        for (const eImageRGBA& level : chain) {
            const std::vector<uint8_t> bytes = eEncodeLevel(level, map.m_nFormat);
            platform.WriteRaw(static_cast<int>(bytes.size()), bytes.data());
        }
        // The inner block is ended before the outer one that contains it.
        platform.End();
    }
    block.End();
}
#endif
