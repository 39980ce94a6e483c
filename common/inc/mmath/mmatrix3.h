#pragma once
// 3x3 rotation as three 16-byte rows: row 0 the local +x (right), row 1 +y
// (forward), row 2 +z (up), in the parent space. Row vectors throughout:
// p' = p.x row0 + p.y row1 + p.z row2. The rows' fourth lanes mean nothing;
// lane-wise operations carry them, transposition sets them to 0.

#include <type_traits>

#include "mmath/mquat.h"
#include "mmath/mvector3.h"

class mMatrix3 {
public:
    mVector3 m_rows[3];

    // Leaves the rows undefined.
    mMatrix3() = default;
    mMatrix3(const mVector3& row0, const mVector3& row1, const mVector3& row2) : m_rows{row0, row1, row2} {}
    mMatrix3(const mMatrix3&) = default;
    mMatrix3& operator=(const mMatrix3&) = default;

    // Row i (0..2).
    mVector3& operator[](int i) { return m_rows[i]; }
    const mVector3& operator[](int i) const { return m_rows[i]; }

    // Rows (1,0,0), (0,1,0), (0,0,1); fourth lanes untouched.
    void SetIdentity() {
        m_rows[0].Set(1.0f, 0.0f, 0.0f);
        m_rows[1].Set(0.0f, 1.0f, 0.0f);
        m_rows[2].Set(0.0f, 0.0f, 1.0f);
    }
    // Rows = columns of m's rotation, fourth lanes 0; m may be this.
    void SetTranspose(const mMatrix3& m) { mKernel::Transpose3(&m_rows[0].x, &m.m_rows[0].x); }
    // Row i scaled by s[i] (all four lanes), i = 0, 1, 2.
    void ScaleRows(const mVector3& s) {
        for (int i = 0; i < 3; ++i) m_rows[i].Scale(s[i]);
    }
    // Every row ApproxEqual to m's row with tol.
    bool ApproxEqual(const mMatrix3& m, float tol) const {
        return m_rows[0].ApproxEqual(m.m_rows[0], tol) && m_rows[1].ApproxEqual(m.m_rows[1], tol) &&
               m_rows[2].ApproxEqual(m.m_rows[2], tol);
    }
    // Determinant of the three rows.
    float GetDeterminant() const {
        mVector3 c;
        c.Cross(m_rows[1], m_rows[2]);
        return m_rows[0].Dot(c);
    }
    // Gram-Schmidt with row 2 leading: row 2 keeps its direction, row 1 then row 0 follow.
    void Orthonormalize();

    // Turn of h degrees about +z; h exactly 0 sets the identity.
    void SetHeading(float h);
    // Heading then pitch; row 1 is the direction mVector3::SetHeadingPitch(h, p); both 0 set the identity.
    void SetHeadingPitch(float h, float p);
    // Heading, pitch and roll; row 1 is the forward direction; all three 0 set the identity.
    void SetHeadingPitchRoll(float h, float p, float r);
    // Heading in (-180, 180], pitch and roll of the rotation; straight up or down the roll
    // absorbs the heading's share.
    void GetHeadingPitchRoll(float& h, float& p, float& r) const;

    // Rows of the quaternion's rotation (fourth lanes 0).
    void SetFromQuat(const mQuat& q) { mKernel::QuatToRows(&m_rows[0].x, &q.x); }
    // The quaternion of the rotation (inverse of SetFromQuat).
    void GetQuat(mQuat& q) const;
    // Turn of a degrees about the unit axis n.
    void SetAxisAngle(const mVector3& n, float a);
    // Unit axis and angle in degrees of the rotation (through GetQuat).
    void GetAxisAngle(mVector3& n, float& a) const;

    // Stored as rows 0, 1, 2, each as a vector (nine floats); the rows' fourth lanes stay.
    static constexpr uint32_t STREAM_MIN_BYTES = 36;
    void Write(cWriteBlock& block) const;
    void Read(cReadBlock& block);
};

static_assert(sizeof(mMatrix3) == 48 && alignof(mMatrix3) == 16, "three 16-byte rows");
static_assert(std::is_trivially_copyable_v<mMatrix3>, "copied as rows");

inline void mVector3::Rotate(const mVector3& v, const mMatrix3& m) {
    mKernel::Rotate(&x, &v.x, &m.m_rows[0].x);
}

inline void mVector3::InverseRotate(const mVector3& v, const mMatrix3& m) {
    mKernel::InverseRotate(&x, &v.x, &m.m_rows[0].x);
}
