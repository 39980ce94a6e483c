#pragma once
// Whole units needed for an amount: blocks for a size, pages for a length.

#include <cstdint>

// value / divisor rounded up, without overflow for any value; divisor must not be 0.
constexpr uint32_t cDivideRoundUp(uint32_t value, uint32_t divisor) {
    return value / divisor + (value % divisor != 0 ? 1u : 0u);
}
