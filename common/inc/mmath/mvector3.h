#pragma once
// The 16-byte vector: x, y, z and a fourth lane w in one SIMD register.
// Lane rules: the three-value setters keep w; copies move all 16 bytes;
// lane-wise arithmetic computes all four lanes; dot products, lengths,
// equality and the approximate comparison read x, y, z only. Types built on
// the vector (plane distance, sphere radius) keep their data in w.

#include <cstdint>
#include <type_traits>

#include "mmath/mkernel.h"
#include "mmath/mscalar.h"

class mMatrix3;
class mMatrix4;
class cWriteBlock;
class cReadBlock;
class cBitStreamWriter;
class cBitStreamReader;

class mALIGN16 mVector3 {
public:
    float x, y, z, w;

    // Leaves all four lanes undefined.
    mVector3() = default;
    // x, y, z set; w starts at 0 (no earlier value to keep).
    mVector3(float fx, float fy, float fz) : x(fx), y(fy), z(fz), w(0.0f) {}
    mVector3(const mVector3&) = default;
    mVector3& operator=(const mVector3&) = default;

    // (0, 0, 0, 0)
    static mVector3 Zero() { return Lanes(0.0f, 0.0f, 0.0f, 0.0f); }
    // (1, 0, 0)
    static mVector3 UnitX() { return mVector3(1.0f, 0.0f, 0.0f); }
    // (0, 1, 0)
    static mVector3 UnitY() { return mVector3(0.0f, 1.0f, 0.0f); }
    // (0, 0, 1)
    static mVector3 UnitZ() { return mVector3(0.0f, 0.0f, 1.0f); }

    // x, y, z set; w untouched.
    void Set(float fx, float fy, float fz) {
        x = fx;
        y = fy;
        z = fz;
    }
    // All four lanes set.
    void Set(float fx, float fy, float fz, float fw) {
        Set(fx, fy, fz);
        w = fw;
    }
    // 16-byte copy.
    void Set(const mVector3& v) { mKernel::Copy4(&x, &v.x); }

    // Component i (0..3).
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }

    // a + b, 4 lanes.
    void Add(const mVector3& a, const mVector3& b) { mKernel::Add(&x, &a.x, &b.x); }
    // a - b, 4 lanes.
    void Sub(const mVector3& a, const mVector3& b) { mKernel::Sub(&x, &a.x, &b.x); }
    // Component product, 4 lanes.
    void Mul(const mVector3& a, const mVector3& b) { mKernel::Mul(&x, &a.x, &b.x); }
    // this + v, 4 lanes.
    mVector3& operator+=(const mVector3& v) {
        mKernel::Add(&x, &x, &v.x);
        return *this;
    }
    // this - v, 4 lanes.
    mVector3& operator-=(const mVector3& v) {
        mKernel::Sub(&x, &x, &v.x);
        return *this;
    }
    // this * s, 4 lanes.
    void Scale(float s) { mKernel::Scale(&x, &x, s); }
    // v * s, 4 lanes.
    void SetScaled(const mVector3& v, float s) { mKernel::Scale(&x, &v.x, s); }
    // this + v * s, 4 lanes.
    void AddScaled(const mVector3& v, float s) { mKernel::AddScaled(&x, &x, &v.x, s); }
    // a + b * s, 4 lanes.
    void SetAddScaled(const mVector3& a, const mVector3& b, float s) {
        mKernel::AddScaled(&x, &a.x, &b.x, s);
    }
    // a * s + b * t, 4 lanes.
    void SetWeightedSum(const mVector3& a, float s, const mVector3& b, float t) {
        mKernel::WeightedSum(&x, &a.x, s, &b.x, t);
    }
    // a * s + b * t + c * u, 4 lanes.
    void SetWeightedSum(const mVector3& a, float s, const mVector3& b, float t, const mVector3& c, float u) {
        mKernel::WeightedSum(&x, &a.x, s, &b.x, t, &c.x, u);
    }
    // a + (b - a) * t, 4 lanes.
    void Lerp(const mVector3& a, const mVector3& b, float t) { mKernel::Lerp(&x, &a.x, &b.x, t); }
    // this + (b - this) * t, 4 lanes.
    void Lerp(const mVector3& b, float t) { mKernel::Lerp(&x, &x, &b.x, t); }
    // Lane-wise minimum of a and b; b where the comparison is false (equal or unordered).
    void SetMin(const mVector3& a, const mVector3& b) { mKernel::Min(&x, &a.x, &b.x); }
    // Lane-wise maximum of a and b; b where the comparison is false.
    void SetMax(const mVector3& a, const mVector3& b) { mKernel::Max(&x, &a.x, &b.x); }
    // SetMin(this, v).
    void Min(const mVector3& v) { mKernel::Min(&x, &x, &v.x); }
    // SetMax(this, v).
    void Max(const mVector3& v) { mKernel::Max(&x, &x, &v.x); }
    // |v.x|, |v.y|, |v.z|; w untouched.
    void SetAbs(const mVector3& v) { mKernel::AbsXYZ(&x, &v.x); }
    // (-v.x, -v.y, -v.z, v.w).
    void Negate(const mVector3& v) { mKernel::NegateXYZ(&x, &v.x); }
    // Signs of x, y, z flipped; w untouched.
    void NegateSelf() { mKernel::NegateXYZ(&x, &x); }
    // (-x, -y, -z, w).
    mVector3 operator-() const {
        mVector3 r;
        r.Negate(*this);
        return r;
    }

    // x x' + y y' + z z'.
    float Dot(const mVector3& v) const { return mKernel::Dot3(&x, &v.x); }
    // Dot(this, this).
    float LengthSq() const { return Dot(*this); }
    // Its square root.
    float Length() const { return mSqrt(LengthSq()); }
    // Squared length of b - a (x, y, z).
    static float DistanceSq(const mVector3& a, const mVector3& b) {
        mVector3 d;
        d.Sub(b, a);
        return d.LengthSq();
    }
    // Length of b - a.
    static float Distance(const mVector3& a, const mVector3& b) { return mSqrt(DistanceSq(a, b)); }
    // Scales all four lanes by 1 / length of x, y, z and returns that length; a zero
    // x, y, z is left as it is and 0 returned. No epsilon: tiny vectors are normalised.
    float Normalize() {
        const float lengthSq = LengthSq();
        if (lengthSq == 0.0f) return 0.0f;
        const float length = mSqrt(lengthSq);
        Scale(1.0f / length);
        return length;
    }
    // a x b; w = a.w b.w - a.w b.w (0 for finite input).
    void Cross(const mVector3& a, const mVector3& b) { mKernel::Cross(&x, &a.x, &b.x); }

    // Exact equality of x, y and z; w ignored.
    bool operator==(const mVector3& v) const { return mKernel::EqualXYZ(&x, &v.x); }
    bool operator!=(const mVector3& v) const { return !mKernel::EqualXYZ(&x, &v.x); }
    // |x - x'|, |y - y'|, |z - z'| all <= tol; w ignored.
    bool ApproxEqual(const mVector3& v, float tol) const { return mKernel::ApproxEqualXYZ(&x, &v.x, tol); }
    // 0, 1, 2 for the dominant axis +x, +y, +z; 3, 4, 5 for -x, -y, -z (ties go x, y, z; zero gives 3).
    int GetMajorAxis() const;
    // A unit vector within a cone of half-angle a degrees about +y (180: any direction), drawn
    // from the game generator, so machines that share its state agree. Not uniform on the sphere.
    void SetRandomCone(float a);
    // The same from the clock-seeded generator, for effects that need not agree between machines.
    void SetRandomConeLocal(float a);

    // v.x row0 + v.y row1 + v.z row2 of m's rotation; 4 lanes of the rows.
    void Rotate(const mVector3& v, const mMatrix3& m);
    // (v.row0, v.row1, v.row2, 0): v times the transpose of m's rotation.
    void InverseRotate(const mVector3& v, const mMatrix3& m);
    // Same as InverseRotate.
    void UnRotate(const mVector3& v, const mMatrix3& m) { InverseRotate(v, m); }
    // Rotate(p, m) + m's position; 4 lanes.
    void Transform(const mVector3& p, const mMatrix4& m);
    // InverseRotate(p - m's position, m).
    void InverseTransform(const mVector3& p, const mMatrix4& m);

    // (-sin h, cos h, 0); w untouched.
    void SetHeading(float h) {
        float s, c;
        mSinCos(h, s, c);
        Set(-s, c, 0.0f);
    }
    // (-cos p sin h, cos p cos h, sin p); w untouched.
    void SetHeadingPitch(float h, float p) {
        float sh, ch, sp, cp;
        mSinCos(h, sh, ch);
        mSinCos(p, sp, cp);
        Set(-cp * sh, cp * ch, sp);
    }
    // Heading atan2(-x, y) in (-180, 180] and pitch mAsin(z) of a unit direction.
    void GetHeadingPitch(float& h, float& p) const {
        h = mAtan2(-x, y);
        if (h <= -180.0f) h += 360.0f;
        p = mAsin(z);
    }
    // mAsin(z): the elevation of a unit direction.
    float GetPitch() const { return mAsin(z); }

    // Stored as x, y, z (12 bytes); sent as three floats in the short form.
    static constexpr uint32_t STREAM_MIN_BYTES = 12;
    static constexpr int STREAM_MIN_BITS = 6;
    // Writes x, y, z as one float run; w is not stored.
    void Write(cWriteBlock& block) const;
    // Reads x, y, z as one run; w keeps its value.
    void Read(cReadBlock& block);
    // Sends x, y, z; false when the stream overflowed.
    bool Transfer(cBitStreamWriter& stream) const;
    // Reads x, y, z; w keeps its value.
    void ReadBits(cBitStreamReader& stream);

private:
    static mVector3 Lanes(float fx, float fy, float fz, float fw) {
        mVector3 v;
        v.Set(fx, fy, fz, fw);
        return v;
    }
};

static_assert(sizeof(mVector3) == 16 && alignof(mVector3) == 16, "one SIMD register");
static_assert(std::is_trivially_copyable_v<mVector3>, "copied as 16 bytes");

// out = b + (a - b) * t, that is t * a + (1 - t) * b; 4 lanes (t weights the first vector).
inline void mBlend(float t, const mVector3& a, const mVector3& b, mVector3& out) {
    mKernel::Lerp(&out.x, &b.x, &a.x, t);
}

inline int mVector3::GetMajorAxis() const {
    const float a = mAbs(x), b = mAbs(y), c = mAbs(z);
    int axis = 2;
    if (b <= a && a >= c)
        axis = 0;
    else if (b >= a && b >= c)
        axis = 1;
    return (&x)[axis] > 0.0f ? axis : axis + 3;
}
