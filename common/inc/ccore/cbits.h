#pragma once
// Rounding and flag-word helpers used throughout the core.

#include <cstdint>

#include "ccore/cassert.h"

// a rounded up to a multiple of b (b > 0), in unsigned integers.
constexpr uint32_t cAlignUp(uint32_t a, uint32_t b) { return b * ((a + b - 1) / b); }
// x rounded up to a multiple of 4.
constexpr uint32_t cAlign4(uint32_t x) { return (x + 3) & ~3u; }
// a rounded up to a multiple of 16.
constexpr uint32_t cAlign16(uint32_t a) { return (a + 15) & ~15u; }
// n rounded up to a multiple of 8.
constexpr int cAlign8(int n) { return (n + 7) & ~7; }

// The flag word with the mask bits set (set true) or cleared (set false).
constexpr uint32_t cSetBits(uint32_t word, uint32_t mask, bool set) {
    return set ? (word | mask) : (word & ~mask);
}

// Index of the lowest set bit of value at or above startBit (0..31); value must have one.
inline int cFindLowestSetBit(uint32_t nValue, int nStartBit) {
    cASSERT(nValue >= (1u << nStartBit));
    uint32_t above = nValue & (~0u << nStartBit);
    return above ? __builtin_ctz(above) : 31;
}
