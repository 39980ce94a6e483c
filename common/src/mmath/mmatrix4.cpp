/*
 * Adds a position to the three rotation rows, so that a point p maps to p.x * row 0 + p.y * row 1
 * + p.z * row 2 + position. It builds inverses, view frames and mirrors, moves a frame along its
 * own axes, and saves or streams the result. Block storage puts the position first while the bit
 * stream puts it last, so each reader must be paired with its own writer.
 */
#include "mmath/mmatrix4.h"

#include "ccore/cbitstream.h"
#include "ccore/creadblock.h"
#include "ccore/cwriteblock.h"

namespace {

constexpr float mSINGULAR_DETERMINANT = 0.00001f;
constexpr float mNEAR_VERTICAL = 0.001f;

mMatrix4 MakeIdentity() {
    mMatrix4 m;
    m.SetIdentity();
    for (int i = 0; i < 3; ++i) m.m_rows[i].w = 0.0f;
    return m;
}

}  // namespace

mMatrix4 mMatrix4::Identity() {
    static const mMatrix4 s_identity = MakeIdentity();
    return s_identity;
}

// m may be this matrix, because its position, determinant and rows are all read before anything is
// written.
void mMatrix4::SetInverseAffine(const mMatrix4& m) {
    mVector3 negPos;
    negPos.Negate(m.m_pos);
    const float det = m.GetDeterminant();
    // A singular matrix gets the identity rotation and the negated position. The determinant goes
    // with the cube of a uniform scale, so a scale of 0.02 gives 0.000008 and already counts as
    // singular.
    if (mAbs(det) <= mSINGULAR_DETERMINANT) {
        mMatrix3::SetIdentity();
        m_pos = negPos;
        return;
    }
    // The inverse's columns are the cross products of the rows, over the determinant.
    mMatrix3 adjugate;
    adjugate.m_rows[0].Cross(m.m_rows[1], m.m_rows[2]);
    adjugate.m_rows[1].Cross(m.m_rows[2], m.m_rows[0]);
    adjugate.m_rows[2].Cross(m.m_rows[0], m.m_rows[1]);
    SetTranspose(adjugate);
    const float invDet = 1.0f / det;
    for (int i = 0; i < 3; ++i) m_rows[i].Scale(invDet);
    // Needs the finished inverse rows. A scale of 2 at (4, 0, 0) inverts to a scale of 0.5 at (-2,
    // 0, 0).
    m_pos.Rotate(negPos, *this);
}

// Expects a unit direction and leaves the position alone. Near vertical, a z up vector would make
// the cross product vanish; the substitutes keep row 0 at (1, 0, 0) for straight up and straight
// down.
void mMatrix4::SetLookDirection(const mVector3& dir) {
    mVector3 up(0.0f, 0.0f, 1.0f);
    if (mApproxEqual(dir.z, 1.0f, mNEAR_VERTICAL))
        up.Set(0.0f, -1.0f, 0.0f);
    else if (mApproxEqual(dir.z, -1.0f, mNEAR_VERTICAL))
        up.Set(0.0f, 1.0f, 0.0f);
    m_rows[1] = dir;
    m_rows[0].Cross(m_rows[1], up);
    m_rows[0].Normalize();
    m_rows[2].Cross(m_rows[0], m_rows[1]);
}

void mMatrix4::SetLookAt(const mVector3& position, const mVector3& target, const mVector3& up) {
    mVector3 forward, side, top;
    forward.Sub(target, position);
    forward.Normalize();
    // up need not be unit or square to the view, but it must not be parallel to it, or side has no
    // direction.
    side.Cross(forward, up);
    side.Normalize();
    top.Cross(side, forward);
    top.Normalize();
    m_pos = position;
    m_rows[0] = side;
    m_rows[1] = forward;
    m_rows[2] = top;
}

// Takes a unit normal in x, y, z and the plane's d in w, and maps p to p - 2(n.p - d)n. For the
// plane z = 3, z becomes 6 - z.
void mMatrix4::SetReflection(const mVector3& plane) {
    const float n[3] = {plane.x, plane.y, plane.z};
    for (int i = 0; i < 3; ++i) {
        const float k = -2.0f * n[i];
        m_rows[i] = mVector3(n[0] * k, n[1] * k, n[2] * k);
        m_rows[i][i] += 1.0f;
    }
    const float twoD = 2.0f * plane.w;
    m_pos = mVector3(n[0] * twoD, n[1] * twoD, n[2] * twoD);
}

float mMatrix4::GetHeading() const {
    float h = mAtan2(-m_rows[1].x, m_rows[1].y);
    if (h <= -180.0f) h += 360.0f;
    return h;
}

void mMatrix4::Move(const mVector3& translation, const mQuat& rotation) {
    if (translation != mVector3::Zero()) {
        mVector3 step;
        // The step is given in the frame's own axes and uses the orientation from before the turn
        // below.
        step.Rotate(translation, *this);
        m_pos += step;
    }
    if (rotation != mQuat::Identity()) {
        mQuat current, turned;
        GetQuat(current);
        turned.Mul(current, rotation);
        turned.Normalize();
        SetFromQuat(turned);
    }
}

void mMatrix4::Write(cWriteBlock& block) const {
    m_pos.Write(block);
    mMatrix3::Write(block);
}

void mMatrix4::Read(cReadBlock& block) {
    m_pos.Read(block);
    mMatrix3::Read(block);
}

bool mMatrix4::Transfer(cBitStreamWriter& stream) const {
    bool ok = true;
    // The call stands before ok, so the remaining rows are still sent after one fails.
    for (const mVector3& row : m_rows) ok = row.Transfer(stream) && ok;
    return m_pos.Transfer(stream) && ok;
}

void mMatrix4::ReadBits(cBitStreamReader& stream) {
    for (mVector3& row : m_rows) row.ReadBits(stream);
    m_pos.ReadBits(stream);
}
