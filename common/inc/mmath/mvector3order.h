#pragma once
// The total order of vectors that sorted rings of bodies and pairs use: z most significant, then y,
// then x; the fourth lane is ignored and a lane pair that is neither less nor greater (equal, or a
// NaN) ties.

#include "mmath/mvector3.h"

// With L the lanes where a < b and G those where a > b (bit 0 x, bit 1 y, bit 2 z): G < L.
inline bool operator<(const mVector3& a, const mVector3& b) {
    const unsigned less = unsigned(a.x < b.x) | unsigned(a.y < b.y) << 1 | unsigned(a.z < b.z) << 2;
    const unsigned greater = unsigned(a.x > b.x) | unsigned(a.y > b.y) << 1 | unsigned(a.z > b.z) << 2;
    return greater < less;
}
