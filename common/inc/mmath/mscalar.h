#pragma once
// Scalar helpers of the math library. Every angle is in degrees unless the
// name says radians; the trigonometry is the platform's float functions after
// one multiplication by the degree factor.

#include <cmath>
#include <cstdint>

#include "mmath/mmathbase.h"

constexpr float mDEG_TO_RAD = 0.017453292f;
constexpr float mRAD_TO_DEG = 57.29578f;

// x * x
inline float mSquare(float x) { return x * x; }
// Square root.
inline float mSqrt(float x) { return std::sqrt(x); }
// 1 / sqrt(x).
inline float mInvSqrt(float x) { return 1.0f / std::sqrt(x); }
// Absolute value.
inline float mAbs(float x) { return std::fabs(x); }
// The remainder of x / y with the sign of x.
inline float mFmod(float x, float y) { return std::fmod(x, y); }
// -1 when x < 0, else 1 (0 and NaN give 1).
inline float mSign(float x) { return x < 0.0f ? -1.0f : 1.0f; }
// |a - b| <= tol.
inline bool mApproxEqual(float a, float b, float tol) { return std::fabs(a - b) <= tol; }
// |x| <= tol.
inline bool mApproxZero(float x, float tol) { return std::fabs(x) <= tol; }
// a + (b - a) * t.
inline float mLerp(float t, float a, float b) { return a + (b - a) * t; }
// t * a + (1 - t) * b: the weight belongs to the first value.
inline float mBlend(float t, float a, float b) { return t * a + (1.0f - t) * b; }
// Nearest integer, halves away from zero (INT32_MIN outside the int range).
inline int32_t mRoundToInt(float x) { return mTruncToInt(x < 0.0f ? x - 0.5f : x + 0.5f); }
// Degrees to radians.
inline float mDegToRad(float x) { return x * mDEG_TO_RAD; }
// Radians to degrees.
inline float mRadToDeg(float x) { return x * mRAD_TO_DEG; }
// Sine of an angle in degrees.
inline float mSin(float a) { return std::sin(a * mDEG_TO_RAD); }
// Cosine of an angle in degrees.
inline float mCos(float a) { return std::cos(a * mDEG_TO_RAD); }
// Tangent of an angle in degrees.
inline float mTan(float a) { return std::tan(a * mDEG_TO_RAD); }
// Sine and cosine of an angle in degrees.
inline void mSinCos(float a, float& s, float& c) {
    const float r = a * mDEG_TO_RAD;
    s = std::sin(r);
    c = std::cos(r);
}
// Arc tangent in degrees.
inline float mAtan(float x) { return std::atan(x) * mRAD_TO_DEG; }
// atan2(y, x) in degrees.
inline float mAtan2(float y, float x) { return std::atan2(y, x) * mRAD_TO_DEG; }

// asin in degrees of x clamped to [-1, 1]; reports "Value out of range for asin" beyond +-1.001.
float mAsin(float x);
// acos in degrees of x clamped to [-1, 1]; reports "Value out of range for acos" beyond +-1.001.
float mAcos(float x);
// As mAcos, in radians.
float mAcosRad(float x);
// 0 below 0, 1 from 1, else f f (3 - 2 f).
inline float mSmoothStep(float f) { return f <= 0.0f ? 0.0f : f >= 1.0f ? 1.0f : f * f * (3.0f - 2.0f * f); }
// a moved into [-180, 180] by at most one turn; reports "Heading out of range" when still outside.
float mWrapHeading(float a);
// The signed turn from a to b in [-180, 180]; reports "Heading out of range" when a lies outside it.
float mHeadingDelta(float a, float b);
