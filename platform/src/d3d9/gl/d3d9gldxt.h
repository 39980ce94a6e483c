#pragma once
// DXT1 and DXT5 blocks decoded to B, G, R, A bytes, for contexts without the S3TC extension.

#include <cstddef>
#include <cstdint>

// Decodes a width x height level whose rows of 4 x 4 blocks lie `pitch` bytes apart into
// width x height pixels of 4 bytes, top row first. `dxt5` picks the 16-byte blocks with their
// interpolated alpha; DXT1's blocks with the first colour not above the second have a transparent
// fourth colour.
void PlatD3D9DecodeDxt(const uint8_t* blocks, size_t pitch, uint32_t width, uint32_t height, bool dxt5,
                       uint8_t* pixels);
