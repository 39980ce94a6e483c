#pragma once
// Two-float vector: screen, texture and planar values. No alignment requirement.

#include <cstdint>

#include "mmath/mscalar.h"

class cReadBlock;
class cWriteBlock;

class mVector2 {
public:
    float x, y;

    // Leaves both values undefined.
    mVector2() = default;
    mVector2(float fx, float fy) : x(fx), y(fy) {}
    // From two consecutive floats in memory.
    explicit mVector2(const float* values) : x(values[0]), y(values[1]) {}
    mVector2(const mVector2&) = default;
    mVector2& operator=(const mVector2&) = default;

    // Sets both values.
    void Set(float fx, float fy) {
        x = fx;
        y = fy;
    }
    // Component i (0 or 1).
    float& operator[](int i) { return i == 0 ? x : y; }
    float operator[](int i) const { return i == 0 ? x : y; }
    // this + v.
    mVector2& operator+=(const mVector2& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    // a + b.
    void SetAdd(const mVector2& a, const mVector2& b) { Set(a.x + b.x, a.y + b.y); }
    // this * s.
    void Scale(float s) { Set(x * s, y * s); }
    // v * s.
    void SetScaled(const mVector2& v, float s) { Set(v.x * s, v.y * s); }
    // this + v * s.
    void AddScaled(const mVector2& v, float s) { Set(x + v.x * s, y + v.y * s); }
    // base + v * s.
    void SetAddScaled(const mVector2& base, const mVector2& v, float s) {
        Set(base.x + v.x * s, base.y + v.y * s);
    }
    // Component-wise maximum with v, in place (v where not greater).
    void Max(const mVector2& v) { Set(x > v.x ? x : v.x, y > v.y ? y : v.y); }
    // x * x + y * y.
    float LengthSq() const { return x * x + y * y; }
    // Its square root.
    float Length() const { return mSqrt(LengthSq()); }

    // Stored as x, y (8 bytes).
    static constexpr uint32_t STREAM_MIN_BYTES = 8;
    void Write(cWriteBlock& block) const;
    void Read(cReadBlock& block);
};

static_assert(sizeof(mVector2) == 8, "two packed floats");
