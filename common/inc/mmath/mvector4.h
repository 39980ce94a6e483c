#pragma once
// Homogeneous four-float vector used by projection code; every lane counts.

#include <type_traits>

#include "mmath/mkernel.h"

class mALIGN16 mVector4 {
public:
    float x, y, z, w;

    // Leaves all four lanes undefined.
    mVector4() = default;
    mVector4(float fx, float fy, float fz, float fw) : x(fx), y(fy), z(fz), w(fw) {}
    mVector4(const mVector4&) = default;
    mVector4& operator=(const mVector4&) = default;

    // All four lanes set.
    void Set(float fx, float fy, float fz, float fw) {
        x = fx;
        y = fy;
        z = fz;
        w = fw;
    }
    // Component i (0..3).
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    // x x' + y y' + z z' + w w'.
    float Dot(const mVector4& v) const { return mKernel::Dot4(&x, &v.x); }
};

static_assert(sizeof(mVector4) == 16 && alignof(mVector4) == 16, "one SIMD register");
static_assert(std::is_trivially_copyable_v<mVector4>, "copied as 16 bytes");
