// Fuzz target: the DXT decoder that uploads compressed levels where the S3TC extension is missing.
// The input's first byte chooses DXT5 (bit 0) and the extra pitch (bits 1-3, in bytes); the next two
// the width and height (1 to 64 each); the rest are the blocks, in a buffer of exactly the size
// the level's rows of blocks take (missing bytes are zeros). Invariants: no read outside the blocks
// and no write outside the level's pixels, and DXT1 alpha is either 0 or 255.
// Runs in CI: 10000

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "../../platform/src/d3d9/gl/d3d9gldxt.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const bool dxt5 = (data[0] & 1) != 0;
    const uint32_t width = 1 + data[1] % 64, height = 1 + data[2] % 64;
    const size_t blockBytes = dxt5 ? 16 : 8;
    const size_t pitch = ((width + 3) / 4) * blockBytes + ((data[0] >> 1) & 7);
    const size_t rows = (height + 3) / 4;
    // The last row of blocks ends at its last block, not at the pitch.
    const size_t bytes = (rows - 1) * pitch + ((width + 3) / 4) * blockBytes;
    auto blocks = std::make_unique<uint8_t[]>(bytes);
    std::memset(blocks.get(), 0, bytes);
    std::memcpy(blocks.get(), data + 3, size - 3 < bytes ? size - 3 : bytes);
    std::vector<uint8_t> pixels(size_t(width) * height * 4 + 4, 0xA5);
    PlatD3D9DecodeDxt(blocks.get(), pitch, width, height, dxt5, pixels.data());
    for (size_t i = size_t(width) * height * 4; i < pixels.size(); ++i) Check(pixels[i] == 0xA5);
    if (!dxt5)
        for (size_t i = 3; i < size_t(width) * height * 4; i += 4) Check(pixels[i] == 0 || pixels[i] == 255);
    return 0;
}
