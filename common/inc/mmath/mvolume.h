#pragma once
// Result of a containment test. Only NONE is zero, so hierarchy walks may test for non-zero.

#include <cstdint>

enum class mVolume : int32_t {
    NONE = 0,     // disjoint, or outside
    PARTIAL = 1,  // overlapping
    FULL = 2,     // wholly inside
};
