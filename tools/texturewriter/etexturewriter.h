#pragma once
// Texture-map records with texels for tests and demo content: an RGBA image, its box-filtered mips,
// each level encoded as DXT1, DXT5 or A8R8G8B8, written as an eTextureMap record whose platform
// block holds the levels the way the reader expects them.

#include <cstddef>
#include <cstdint>
#include <vector>

class cFile;
class eTextureMap;

// Texels as r, g, b, a bytes, rows from the top.
struct eImageRGBA {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<uint8_t> texels;

    eImageRGBA() = default;
    eImageRGBA(int width, int height) : nWidth(width), nHeight(height), texels(size_t(width) * height * 4) {}
    uint8_t* At(int x, int y) { return &texels[(size_t(y) * nWidth + x) * 4]; }
    const uint8_t* At(int x, int y) const { return &texels[(size_t(y) * nWidth + x) * 4]; }

    // A size x size image of the function's A8R8G8B8 colours.
    template <class Texel>
    static eImageRGBA FromArgb(int size, const Texel& texel) {
        eImageRGBA image(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const uint32_t c = texel(x, y);
                uint8_t* t = image.At(x, y);
                t[0] = uint8_t(c >> 16);
                t[1] = uint8_t(c >> 8);
                t[2] = uint8_t(c);
                t[3] = uint8_t(c >> 24);
            }
        return image;
    }
};

// One 4 x 4 block (16 texels of r, g, b, a): DXT1 (8 bytes: two 5:6:5 end points, 2-bit indices)
// or DXT5 (16 bytes: the alpha end points with 3-bit indices, then the colour block).
void eDxtEncodeBlock(const uint8_t rgba[64], bool dxt5, uint8_t* out);
// The image as DXT blocks, block row by block row (edge blocks repeat the last texels).
std::vector<uint8_t> eDxtEncode(const eImageRGBA& image, bool dxt5);
// Blocks back to texels; the image gives the size.
void eDxtDecode(const uint8_t* blocks, bool dxt5, eImageRGBA& image);

// Half the size (at least 1 x 1), each texel the mean of the 2 x 2 (or fewer) it covers.
eImageRGBA eBoxDownsample(const eImageRGBA& image);
// The image and, with mips, its chain down to 1 x 1.
std::vector<eImageRGBA> eBuildMipChain(const eImageRGBA& image, bool mips);
// A level's bytes in the map format (0 DXT5, 1 DXT1, 2 and 3 A8R8G8B8), as many as a record stores:
// ((bits per texel x W) >> 3) x H.
std::vector<uint8_t> eEncodeLevel(const eImageRGBA& level, int format);

#if !defined(KG_FINAL)
// Writes the map's record (its fields as set, width and height taken from the image) with a
// platform block holding the image's levels.
void eWriteTextureMap(cFile& file, eTextureMap& map, const eImageRGBA& image);
#endif
