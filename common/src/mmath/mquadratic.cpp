/*
 * Solves quadratics and picks the first root at or after zero.
 */
#include "mmath/mquadratic.h"

#include "mmath/mscalar.h"

namespace {

constexpr float mDEGENERATE = 0.00001f;

}  // namespace

bool SolveQuadratic(float a, float b, float c, float& r1, float& r2) {
    r1 = r2 = 0.0f;
    // A tiny a is treated as linear, with both roots equal.
    if (mAbs(a) <= mDEGENERATE) {
        if (mAbs(b) <= mDEGENERATE) return false;
        r1 = r2 = -c / b;
        return true;
    }
    const float disc = b * b - 4.0f * a * c;
    // Written as a negation so that NaN fails too.
    if (!(disc >= 0.0f)) return false;
    const float s = mSqrt(disc), g = 1.0f / (2.0f * a);
    r1 = (s - b) * g;
    r2 = (-b - s) * g;
    return true;
}

namespace {

// Roots -1 and 3 give 3; 1 and 3 give 1.
bool EarlierNonNegative(float r1, float r2, float& out) {
    if (r1 < 0.0f && r2 < 0.0f) return false;
    const float lo = r1 < r2 ? r1 : r2, hi = r1 < r2 ? r2 : r1;
    out = lo >= 0.0f ? lo : hi;
    return true;
}

}  // namespace

bool SmallestNonNegativeRoot(float a, float b, float c, float& out) {
    out = 0.0f;
    float r1, r2;
    return SolveQuadratic(a, b, c, r1, r2) && EarlierNonNegative(r1, r2, out);
}

bool SmallestNonNegativeRoot(float a, float halfB, float c, float quarterDisc, float& out) {
    out = 0.0f;
    if (mAbs(a) <= mDEGENERATE) return SmallestNonNegativeRoot(a, 2.0f * halfB, c, out);
    if (!(quarterDisc >= 0.0f)) return false;
    // Adding numbers of like sign avoids cancellation. For a = 1, halfB = -3, c = 5 and
    // quarterDisc = 4, q is 5 and the roots are 5 and 1.
    const float root = mSqrt(quarterDisc), q = -(halfB + (halfB < 0.0f ? -root : root));
    const float r1 = q / a;
    return EarlierNonNegative(r1, q != 0.0f ? c / q : r1, out);
}
