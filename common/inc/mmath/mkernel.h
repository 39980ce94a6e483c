#pragma once
// The kernel set that the math types use: mSimd, or mScalar under MMATH_SCALAR.

#include "mmath/mmath_scalar.h"
#include "mmath/mmath_simd.h"
#include "mmath/mmatrix4_simd.h"

#if mMATH_SIMD
namespace mKernel = mSimd;
#else
namespace mKernel = mScalar;
#endif
