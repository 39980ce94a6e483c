#include "mmath/mquat.h"

#include "mmath/mmatrix3.h"

namespace {

// Below this distance from 1 a turn is treated as none (the axis is undefined).
constexpr float mNO_TURN = 0.00001f;
// Dot products closer than this to 1 interpolate linearly.
constexpr float mSLERP_LINEAR = 0.0001f;

}  // namespace

void mQuat::SetAxisAngle(const mVector3& axis, float a) {
    float s, c;
    mSinCos(a * 0.5f, s, c);
    Set(-axis.x * s, -axis.y * s, -axis.z * s, c);
}

void mQuat::GetAxisAngle(mVector3& axis, float& a) const {
    // w = cos(a/2) and the vector part is -axis sin(a/2); |w| at 1 is no turn either way.
    if (mAbs(w) >= 1.0f - mNO_TURN) {
        axis.Set(0.0f, 0.0f, 1.0f);
        a = 0.0f;
        return;
    }
    const float sinHalf = 1.0f - w * w;
    const float s = -1.0f / mSqrt(sinHalf > 0.0f ? sinHalf : 0.0f);
    axis.Set(x * s, y * s, z * s);
    a = 2.0f * mAcos(w);
}

void mQuat::SetHeadingPitch(float h, float p) {
    float sh, ch, sp, cp;
    mSinCos(h * 0.5f, sh, ch);
    mSinCos(p * 0.5f, sp, cp);
    Set(-(sp * ch), -(sp * sh), -(cp * sh), cp * ch);
}

void mQuat::SetHeadingPitchRoll(float h, float p, float r) {
    float sh, ch, sp, cp, sr, cr;
    mSinCos(h * 0.5f, sh, ch);
    mSinCos(p * 0.5f, sp, cp);
    mSinCos(r * 0.5f, sr, cr);
    Set(cp * sh * sr - sp * ch * cr, -(ch * cp * sr) - sp * sh * cr, -(cp * sh * cr) - sp * ch * sr,
        ch * cp * cr - sp * sh * sr);
}

void mQuat::GetHeadingPitch(float& h, float& p) const {
    float r;
    GetHeadingPitchRoll(h, p, r);
}

void mQuat::GetHeadingPitchRoll(float& h, float& p, float& r) const {
    mMatrix3 m;
    m.SetFromQuat(*this);
    m.GetHeadingPitchRoll(h, p, r);
}

void mQuat::Slerp(const mQuat& q0, const mQuat& q1, float t) {
    if (q0 == q1) {
        *this = q0;
        return;
    }
    mQuat to = q1;
    float c = q0.Dot(q1);
    if (c < 0.0f) {
        to.Negate(q1);
        c = -c;
    }
    float w0 = 1.0f - t, w1 = t;
    if (1.0f - c > mSLERP_LINEAR) {
        // w0 = sin((1 - t) theta) / sin theta and w1 = sin(t theta) / sin theta, with
        // sin((1 - t) theta) expanded and sin theta = sqrt((1 - c)(1 + c)) for theta = acos(c)
        // in [0, 90] degrees: one sine-cosine pair instead of three sines. t = 0 gives q0 exactly.
        const float theta = mAcosRad(c);
        const float sinTheta = mSqrt((1.0f - c) * (1.0f + c));
        const float tTheta = t * theta;
        w1 = std::sin(tTheta) / sinTheta;
        w0 = std::cos(tTheta) - c * w1;
    }
    mKernel::WeightedSum(&x, &q0.x, w0, &to.x, w1);
}

mVector3 mQuat::Log() const {
    const float length = mSqrt(x * x + y * y + z * z);
    const float angle = std::atan2(length, w);
    const float f = length > 0.0f ? angle / length : 0.0f;
    mVector3 v;
    v.Set(x * f, y * f, z * f, 0.0f);
    return v;
}

void mQuat::Exp(const mVector3& v) {
    const float d = v.Length();
    const float f = d > 0.0001f ? std::sin(d) / d : 1.0f;
    Set(v.x * f, v.y * f, v.z * f, std::cos(d));
}
