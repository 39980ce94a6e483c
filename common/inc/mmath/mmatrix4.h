#pragma once
// Rigid (or affine) transform: the three rotation rows of mMatrix3 followed by
// a position row; the implied fourth column is (0, 0, 0, 1). The product
// a * b transforms by a first, then by b.

#include "mmath/mmatrix3.h"

class mMatrix4 : public mMatrix3 {
public:
    mVector3 m_pos;

    // Leaves rows and position undefined.
    mMatrix4() = default;
    mMatrix4(const mVector3& position, const mMatrix3& rotation) : mMatrix3(rotation), m_pos(position) {}
    mMatrix4(const mMatrix4&) = default;
    mMatrix4& operator=(const mMatrix4&) = default;

    // Identity rows and a zero position, a constant static returned by copy.
    static mMatrix4 Identity();

    // Copies m: the position first, then the rows.
    void Copy(const mMatrix4& m) {
        m_pos.Set(m.m_pos);
        for (int i = 0; i < 3; ++i) m_rows[i].Set(m.m_rows[i]);
    }
    // Row i; 3 is the position.
    mVector3& operator[](int i) { return i < 3 ? m_rows[i] : m_pos; }
    const mVector3& operator[](int i) const { return i < 3 ? m_rows[i] : m_pos; }

    // Identity rows, position (0, 0, 0, 0).
    void SetIdentity() {
        mMatrix3::SetIdentity();
        m_pos = mVector3::Zero();
    }
    // Exact equality of the position and the three rows in x, y, z.
    bool operator==(const mMatrix4& m) const {
        return m_pos == m.m_pos && m_rows[0] == m.m_rows[0] && m_rows[1] == m.m_rows[1] &&
               m_rows[2] == m.m_rows[2];
    }
    bool operator!=(const mMatrix4& m) const { return !(*this == m); }

    // this = a * b (a, then b), all four lanes; this may be a or b.
    void Multiply(const mMatrix4& a, const mMatrix4& b) {
        mKernel::MulRigid(Floats(), a.Floats(), b.Floats());
    }
    // Rigid inverse: transposed rows (fourth lanes 0), position -m.pos times the transpose.
    // Valid for orthonormal rotations; m may be this.
    void SetInverse(const mMatrix4& m) {
        mVector3 negPos;
        negPos.Negate(m.m_pos);
        SetTranspose(m);
        m_pos.Rotate(negPos, *this);
    }
    // General inverse of the 3x3 part; a determinant within 0.00001 of 0 gives identity rows
    // and the negated (unrotated) position. m may be this.
    void SetInverseAffine(const mMatrix4& m);
    // a * inverse(b) with b's rigid inverse: a expressed in b's space.
    void SetRelative(const mMatrix4& a, const mMatrix4& b) {
        mMatrix4 inverse;
        inverse.SetInverse(b);
        Multiply(a, inverse);
    }
    // Rows from a forward direction (row 1, copied as given); the position is kept.
    void SetLookDirection(const mVector3& dir);
    // Placed at position, row 1 towards target, the rows normalised around up.
    void SetLookAt(const mVector3& position, const mVector3& target, const mVector3& up);
    // Reflection through the plane (unit normal in x, y, z, distance d in w):
    // p maps to p - 2 (n.p - d) n.
    void SetReflection(const mVector3& plane);
    // Heading of row 1 in (-180, 180].
    float GetHeading() const;
    // out.x, y, z = heading, pitch and roll of the rotation; out.w untouched.
    void GetAngles(mVector3& out) const { GetHeadingPitchRoll(out.x, out.y, out.z); }
    // Moves by translation in the local frame, then turns by rotation applied before the
    // current orientation; a zero translation or identity rotation leaves its part alone.
    void Move(const mVector3& translation, const mQuat& rotation);

    // Stored position first, then rows 0, 1, 2 (twelve floats); sent rows first, then the position.
    static constexpr uint32_t STREAM_MIN_BYTES = 48;
    static constexpr int STREAM_MIN_BITS = 24;
    void Write(cWriteBlock& block) const;
    void Read(cReadBlock& block);
    // Sends the rows, then the position, each value a float in the short form; false when the
    // stream overflowed.
    bool Transfer(cBitStreamWriter& stream) const;
    void ReadBits(cBitStreamReader& stream);

    // The 16 floats of rows and position, in order.
    float* Floats() { return &m_rows[0].x; }
    const float* Floats() const { return &m_rows[0].x; }
};

static_assert(sizeof(mMatrix4) == 64 && alignof(mMatrix4) == 16, "four 16-byte rows");
static_assert(std::is_trivially_copyable_v<mMatrix4>, "copied as rows");

inline void mVector3::Transform(const mVector3& p, const mMatrix4& m) {
    mKernel::Transform(&x, &p.x, m.Floats());
}

inline void mVector3::InverseTransform(const mVector3& p, const mMatrix4& m) {
    mVector3 local;
    local.Sub(p, m.m_pos);
    InverseRotate(local, m);
}
