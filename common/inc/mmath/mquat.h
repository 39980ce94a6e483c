#pragma once
// Rotation quaternion in one 16-byte register: vector part x, y, z, scalar w.
// Convention: the rotation is the one of its matrix (mMatrix3::SetFromQuat)
// under row vectors, so a turn of angle a about unit axis n is
// (-n sin(a/2), cos(a/2)); every conversion here keeps that sign.

#include <type_traits>

#include "mmath/mvector3.h"

class mALIGN16 mQuat {
public:
    float x, y, z, w;

    // Leaves all four lanes undefined.
    mQuat() = default;
    constexpr mQuat(float fx, float fy, float fz, float fw) : x(fx), y(fy), z(fz), w(fw) {}
    mQuat(const mQuat&) = default;
    mQuat& operator=(const mQuat&) = default;

    // (0, 0, 0, 1), a constant static returned by copy.
    static mQuat Identity() {
        static constexpr mQuat s_identity(0.0f, 0.0f, 0.0f, 1.0f);
        return s_identity;
    }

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

    // The turn of a degrees about the unit axis: (-axis sin(a/2), cos(a/2)).
    void SetAxisAngle(const mVector3& axis, float a);
    // The unit axis and angle in degrees, so that SetAxisAngle(axis, a) gives this back;
    // a turn of (nearly) nothing, |w| within 0.00001 of 1, gives axis (0, 0, 1) and 0.
    void GetAxisAngle(mVector3& axis, float& a) const;
    // The rotation of mMatrix3::SetHeadingPitch(h, p).
    void SetHeadingPitch(float h, float p);
    // The rotation of mMatrix3::SetHeadingPitchRoll(h, p, r).
    void SetHeadingPitchRoll(float h, float p, float r);
    // As above, from a vector (h, p, r).
    void SetHeadingPitchRoll(const mVector3& hpr) { SetHeadingPitchRoll(hpr.x, hpr.y, hpr.z); }
    // Heading and pitch of the quaternion's matrix.
    void GetHeadingPitch(float& h, float& p) const;
    // Heading, pitch and roll of the quaternion's matrix.
    void GetHeadingPitchRoll(float& h, float& p, float& r) const;
    // As above, into a vector (h, p, r).
    void GetHeadingPitchRoll(mVector3& hpr) const { GetHeadingPitchRoll(hpr.x, hpr.y, hpr.z); }

    // b (x) a: the turn a, then b; its matrix is matrix(b) * matrix(a).
    void Mul(const mQuat& a, const mQuat& b) { mKernel::QuatMul(&x, &a.x, &b.x); }
    // a (x) conj(b).
    void MulConjugate(const mQuat& a, const mQuat& b) { mKernel::QuatMulConjugate(&x, &a.x, &b.x); }
    // (-x, -y, -z, w) of q.
    void Conjugate(const mQuat& q) { mKernel::Conjugate(&x, &q.x); }
    // q with all four lanes negated.
    void Negate(const mQuat& q) { mKernel::Negate4(&x, &q.x); }
    // Exact equality of all four lanes.
    bool operator==(const mQuat& q) const { return mKernel::Equal4(&x, &q.x); }
    // True when any of the four lanes differs.
    bool operator!=(const mQuat& q) const { return !mKernel::Equal4(&x, &q.x); }
    // x x' + y y' + z z' + w w'.
    float Dot(const mQuat& q) const { return mKernel::Dot4(&x, &q.x); }
    // Scales all four lanes to unit length and returns the old length; zero stays zero.
    float Normalize() {
        const float lengthSq = Dot(*this);
        if (lengthSq == 0.0f) return 0.0f;
        const float length = mSqrt(lengthSq);
        mKernel::Scale(&x, &x, 1.0f / length);
        return length;
    }
    // (v.x, v.y, v.z, 0).
    void SetPure(const mVector3& v) { Set(v.x, v.y, v.z, 0.0f); }
    // Vector part of q (x) (v, 0) (x) conj(q): InverseRotate(v, matrix of q); w of the result 0.
    mVector3 UnRotateVector(const mVector3& v) const;
    // Spherical interpolation along the shorter arc; linear when nearly equal; not renormalised.
    void Slerp(const mQuat& q0, const mQuat& q1, float t);
    // Logarithm (radians): (x, y, z) * atan2(|xyz|, w) / |xyz|, w 0.
    mVector3 Log() const;
    // Exponential (radians) of v: (v sin|v| / |v|, cos|v|).
    void Exp(const mVector3& v);
};

static_assert(sizeof(mQuat) == 16 && alignof(mQuat) == 16, "one SIMD register");
static_assert(std::is_trivially_copyable_v<mQuat>, "copied as 16 bytes");

inline mVector3 mQuat::UnRotateVector(const mVector3& v) const {
    mQuat pure, t;
    pure.SetPure(v);
    t.Mul(pure, *this);  // q (x) (v, 0)
    t.MulConjugate(t, *this);
    return mVector3(t.x, t.y, t.z);
}
