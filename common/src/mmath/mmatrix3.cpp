/*
 * Builds rotations from angles or an axis and reads them back as angles, a quaternion or an axis
 * with its angle. The rows are the turned x, y and z axes, row 1 being forward; heading turns
 * about z, pitch about x and roll about y, in degrees. GetAxisAngle goes through GetQuat, so both
 * share one sign convention.
 */
#include "mmath/mmatrix3.h"

#include "ccore/creadblock.h"
#include "ccore/cwriteblock.h"

namespace {

// Heading of a forward row in (-180, 180].
float HeadingOf(const mVector3& forward) {
    float h = mAtan2(-forward.x, forward.y);
    // A forward row of (0, -1, 0) gives atan2(-0, -1) = -180, which is folded to 180 so that one
    // direction has one heading.
    if (h <= -180.0f) h += 360.0f;
    return h;
}

}  // namespace

// Row 2 keeps its direction, row 1 loses its part along row 2, and row 0 loses its parts along
// both. The order decides which axis is trusted most.
void mMatrix3::Orthonormalize() {
    mVector3& r0 = m_rows[0];
    mVector3& r1 = m_rows[1];
    mVector3& r2 = m_rows[2];
    r2.Normalize();
    r1.AddScaled(r2, -r2.Dot(r1));
    r1.Normalize();
    const float d2 = r2.Dot(r0), d1 = r1.Dot(r0);
    r0.AddScaled(r2, -d2);
    r0.AddScaled(r1, -d1);
    r0.Normalize();
}

void mMatrix3::SetHeading(float h) {
    if (h == 0.0f) return SetIdentity();
    float sh, ch;
    mSinCos(h, sh, ch);
    m_rows[0].Set(ch, sh, 0.0f);
    m_rows[1].Set(-sh, ch, 0.0f);
    m_rows[2].Set(0.0f, 0.0f, 1.0f);
}

void mMatrix3::SetHeadingPitch(float h, float p) {
    if (h == 0.0f && p == 0.0f) return SetIdentity();
    float sh, ch, sp, cp;
    mSinCos(h, sh, ch);
    mSinCos(p, sp, cp);
    m_rows[0].Set(ch, sh, 0.0f);
    m_rows[1].Set(-cp * sh, cp * ch, sp);
    m_rows[2].Set(sp * sh, -sp * ch, cp);
}

void mMatrix3::SetHeadingPitchRoll(float h, float p, float r) {
    if (h == 0.0f && p == 0.0f && r == 0.0f) return SetIdentity();
    float sh, ch, sp, cp, sr, cr;
    mSinCos(h, sh, ch);
    mSinCos(p, sp, cp);
    mSinCos(r, sr, cr);
    // Roll is applied first, then pitch, then heading. Roll turns about the forward axis, so row 1
    // has no roll terms and yields heading and pitch on its own.
    m_rows[0].Set(cr * ch - sr * sp * sh, cr * sh + sr * sp * ch, -sr * cp);
    m_rows[1].Set(-cp * sh, cp * ch, sp);
    m_rows[2].Set(sr * ch + cr * sp * sh, sr * sh - cr * sp * ch, cr * cp);
}

void mMatrix3::GetHeadingPitchRoll(float& h, float& p, float& r) const {
    h = HeadingOf(m_rows[1]);
    // The arcsine limits pitch to [-90, 90]: a matrix set with pitch 120 reads back as 60, with
    // heading and roll each turned by 180.
    p = mAsin(m_rows[1].z);
    // Straight up or down, heading and roll turn about the same axis: the roll takes both.
    if (mApproxEqual(mAbs(p), 90.0f, 0.00001f))
        r = mAtan2(m_rows[2].x, m_rows[0].x);
    else
        r = mAtan2(-m_rows[0].z, m_rows[2].z);
}

void mMatrix3::GetQuat(mQuat& q) const {
    const mMatrix3& m = *this;
    const float tr = m[0][0] + m[1][1] + m[2][2];
    if (tr > 0.0f) {
        float s = mSqrt(tr + 1.0f);
        q.w = s * 0.5f;
        s = 0.5f / s;
        // The vector part is minus the axis times the sine of the half angle: 90 degrees about z
        // gives w = 0.707 and z = -0.707.
        q.x = (m[2][1] - m[1][2]) * s;
        q.y = (m[0][2] - m[2][0]) * s;
        q.z = (m[1][0] - m[0][1]) * s;
        return;
    }
    static const int s_next[3] = {1, 2, 0};
    int i = 0;
    // Starting from the largest diagonal element keeps the divisor away from zero. A half turn
    // about z has the diagonal (-1, -1, 1), so i = 2, s = 2 and q.z = 1.
    if (m[0][0] < m[1][1]) i = 1;
    if (m[i][i] < m[2][2]) i = 2;
    const int j = s_next[i], k = s_next[j];
    float s = mSqrt(m[i][i] - (m[j][j] + m[k][k]) + 1.0f);
    q[i] = s * 0.5f;
    s = mAbs(s) <= 0.00001f ? 0.0f : 0.5f / s;
    q.w = (m[k][j] - m[j][k]) * s;
    q[j] = (m[j][i] + m[i][j]) * s;
    q[k] = (m[k][i] + m[i][k]) * s;
}

// The axis must have unit length. The axis (0, 0, 1) with 90 degrees gives the same rows as
// SetHeading(90).
void mMatrix3::SetAxisAngle(const mVector3& n, float a) {
    float s, c;
    mSinCos(a, s, c);
    const float k = 1.0f - c;
    m_rows[0].Set(n.x * n.x + c * (1.0f - n.x * n.x), n.x * n.y * k + n.z * s, n.x * n.z * k - n.y * s);
    m_rows[1].Set(n.x * n.y * k - n.z * s, n.y * n.y + c * (1.0f - n.y * n.y), n.y * n.z * k + n.x * s);
    m_rows[2].Set(n.x * n.z * k + n.y * s, n.y * n.z * k - n.x * s, n.z * n.z + c * (1.0f - n.z * n.z));
}

void mMatrix3::GetAxisAngle(mVector3& n, float& a) const {
    mQuat q;
    GetQuat(q);
    q.GetAxisAngle(n, a);
}

void mMatrix3::Write(cWriteBlock& block) const {
    for (const mVector3& row : m_rows) row.Write(block);
}

void mMatrix3::Read(cReadBlock& block) {
    for (mVector3& row : m_rows) row.Read(block);
}
