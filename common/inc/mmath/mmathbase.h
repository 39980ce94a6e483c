#pragma once
// Shared ground of the math library: the SIMD switch, the lane layout and the
// safe float-to-integer truncation.
//
// Every lane-wise kernel exists twice: mSimd (SSE, pc/inc/mmath) and mScalar
// (plain floats). The value types call mKernel, which is mSimd unless the
// build defines MMATH_SCALAR (or the target has no SSE2); both sets stay
// compiled so that tests and benchmarks can hold them side by side.

#include <cstdint>

#if defined(__SSE2__) && !defined(MMATH_SCALAR)
#define mMATH_SIMD 1
#else
#define mMATH_SIMD 0
#endif

#if defined(__SSE2__)
#define mMATH_HAS_SSE 1
#else
#define mMATH_HAS_SSE 0
#endif

// Alignment of every 16-byte vector type (one SIMD register).
#define mALIGN16 alignas(16)

// x truncated towards zero; NaN and values outside the int range give INT32_MIN,
// the value the processor's truncating conversion produces, instead of undefined behaviour.
inline int32_t mTruncToInt(float x) {
    if (!(x > -2147483648.0f && x < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(x);
}
