#pragma once
// Small numeric helpers. On equal or unordered (NaN) values they return the
// second argument, and Clamp passes a NaN value through unchanged; callers
// rely on exactly these choices.

#include <cstdint>

// a when a < b, else b (the second argument on equal or unordered values).
template <class T>
inline T Min(T a, T b) {
    return a < b ? a : b;
}

// a when a > b, else b (the second argument on equal or unordered values).
template <class T>
inline T Max(T a, T b) {
    return a > b ? a : b;
}

// lo when x <= lo, else hi when x >= hi, else x; lo is tested first, a NaN x is returned as is.
template <class T>
inline T Clamp(T x, T lo, T hi) {
    if (x <= lo) return lo;
    if (x >= hi) return hi;
    return x;
}

// Angle in degrees limited to lo .. hi; with lo > hi the range wraps through +-180 degrees
// (lo .. 180 and -180 .. hi) and the side is chosen by the sign of a.
inline float ClampAngle(float a, float lo, float hi) {
    if (!(lo > hi)) return Clamp(a, lo, hi);
    if (a < 0.0f) return Clamp(a, -180.0f, hi);
    return Clamp(a, lo, 180.0f);
}

// Exchanges a and b through a temporary (moved where the type can move; also when a and b are one item).
template <class T>
inline void Swap(T& a, T& b) {
    T tmp = static_cast<T&&>(a);
    a = static_cast<T&&>(b);
    b = static_cast<T&&>(tmp);
}

// A float as a 32-bit integer, truncated toward zero: NaN gives 0 and values beyond the range
// give its ends, where a plain conversion would be undefined.
inline int32_t TruncateToInt(float value) {
    if (!(value == value)) return 0;
    if (value <= -2147483648.0f) return INT32_MIN;
    if (value >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(value);
}
