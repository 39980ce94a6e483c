#pragma once
// The standard CRC-32 (reflected polynomial 0xEDB88320), as save files, pool names and the
// network use it. Callers pass the start value 0xFFFFFFFF; the result is complemented.

#include <cstddef>
#include <cstdint>

// CRC-32 of length bytes continuing from start; with start 0xFFFFFFFF the IEEE 802.3 CRC.
uint32_t cCrc32(const void* bytes, size_t length, uint32_t start);
// The same value, one table lookup per byte: the portable reference form.
uint32_t cCrc32Bytewise(const void* bytes, size_t length, uint32_t start);
// Folds the bits from..to-1 of buffer (bit k is bit k % 8 of byte k / 8) into start as 8-bit
// groups, then one more group of the 0..7 remaining bits padded with zeros; complemented.
// Start back unchanged when from == to. Reads only the bytes that hold bits of the range.
uint32_t cCrc32Bits(const void* buffer, int from, int to, uint32_t start);
// The 256-entry byte table (entry 1 is 0x77073096).
const uint32_t* cCrc32Table();
