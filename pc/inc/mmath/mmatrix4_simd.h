#pragma once
// SSE kernels of the matrix types: rigid and full products and transposes, one
// register per row. Same signatures and order of operations as mScalar. All
// rows are loaded before any is stored, so the destination may alias an operand.

#include "mmath/mmath_simd.h"

#if mMATH_HAS_SSE

namespace mSimd {

inline void Transpose3(float* o, const float* m) {
    __m128 r0 = _mm_load_ps(m), r1 = _mm_load_ps(m + 4), r2 = _mm_load_ps(m + 8);
    Transpose3(r0, r1, r2);
    _mm_store_ps(o, r0);
    _mm_store_ps(o + 4, r1);
    _mm_store_ps(o + 8, r2);
}

inline void MulRigid(float* o, const float* a, const float* b) {
    const __m128 b0 = _mm_load_ps(b), b1 = _mm_load_ps(b + 4), b2 = _mm_load_ps(b + 8);
    const __m128 r0 = Rotate(_mm_load_ps(a), b0, b1, b2);
    const __m128 r1 = Rotate(_mm_load_ps(a + 4), b0, b1, b2);
    const __m128 r2 = Rotate(_mm_load_ps(a + 8), b0, b1, b2);
    const __m128 p = _mm_add_ps(Rotate(_mm_load_ps(a + 12), b0, b1, b2), _mm_load_ps(b + 12));
    _mm_store_ps(o, r0);
    _mm_store_ps(o + 4, r1);
    _mm_store_ps(o + 8, r2);
    _mm_store_ps(o + 12, p);
}

// Row of a (4 lanes) times the four rows of b.
inline __m128 Mul44Row(__m128 a, __m128 b0, __m128 b1, __m128 b2, __m128 b3) {
    __m128 s = _mm_add_ps(_mm_mul_ps(mSHUF(a, 0, 0, 0, 0), b0), _mm_mul_ps(mSHUF(a, 1, 1, 1, 1), b1));
    s = _mm_add_ps(s, _mm_mul_ps(mSHUF(a, 2, 2, 2, 2), b2));
    return _mm_add_ps(s, _mm_mul_ps(mSHUF(a, 3, 3, 3, 3), b3));
}

inline void Mul44(float* o, const float* a, const float* b) {
    const __m128 b0 = _mm_load_ps(b), b1 = _mm_load_ps(b + 4), b2 = _mm_load_ps(b + 8),
                 b3 = _mm_load_ps(b + 12);
    const __m128 r0 = Mul44Row(_mm_load_ps(a), b0, b1, b2, b3);
    const __m128 r1 = Mul44Row(_mm_load_ps(a + 4), b0, b1, b2, b3);
    const __m128 r2 = Mul44Row(_mm_load_ps(a + 8), b0, b1, b2, b3);
    const __m128 r3 = Mul44Row(_mm_load_ps(a + 12), b0, b1, b2, b3);
    _mm_store_ps(o, r0);
    _mm_store_ps(o + 4, r1);
    _mm_store_ps(o + 8, r2);
    _mm_store_ps(o + 12, r3);
}

inline void Transpose44(float* o, const float* m) {
    __m128 r0 = _mm_load_ps(m), r1 = _mm_load_ps(m + 4), r2 = _mm_load_ps(m + 8), r3 = _mm_load_ps(m + 12);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_store_ps(o, r0);
    _mm_store_ps(o + 4, r1);
    _mm_store_ps(o + 8, r2);
    _mm_store_ps(o + 12, r3);
}

}  // namespace mSimd

#endif
