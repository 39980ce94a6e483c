#pragma once
// Helpers shared by the sphere and capsule sweeps (internal to the math library).

#include "mmath/mvector3.h"

namespace mSweepShared {

// Below this a motion counts as not approaching a plane or face.
constexpr float mAPPROACH = 0.0001f;

// Unit (a - b); zero when they meet.
inline mVector3 UnitFrom(const mVector3& a, const mVector3& b) {
    mVector3 n;
    n.Sub(a, b);
    n.Normalize();
    return n;
}

// a + b * s.
inline mVector3 AddScaled(const mVector3& a, const mVector3& b, float s) {
    mVector3 r;
    r.SetAddScaled(a, b, s);
    return r;
}

// Whether the points all lie above hi or all below lo along n.
inline bool OutsideSlab(const mVector3& n, float lo, float hi, const mVector3* points, int count) {
    bool above = true, below = true;
    for (int i = 0; i < count; ++i) {
        const float d = n.Dot(points[i]);
        above = above && d > hi;
        below = below && d < lo;
    }
    return above || below;
}

}  // namespace mSweepShared
