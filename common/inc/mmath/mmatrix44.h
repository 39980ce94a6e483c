#pragma once
// Full 4x4 matrix of four 16-byte rows, for view, projection and their products.

#include "ccore/cassert.h"
#include "mmath/mmatrix4.h"

class mMatrix44 {
public:
    mVector3 m_rows[4];

    // Leaves the rows undefined.
    mMatrix44() = default;
    mMatrix44(const mVector3& row0, const mVector3& row1, const mVector3& row2, const mVector3& row3)
        : m_rows{row0, row1, row2, row3} {}
    mMatrix44(const mMatrix44&) = default;
    mMatrix44& operator=(const mMatrix44&) = default;
    // The four rows of m, then fourth lanes 0, 0, 0 and 1.
    explicit mMatrix44(const mMatrix4& m) : m_rows{m.m_rows[0], m.m_rows[1], m.m_rows[2], m.m_pos} {
        m_rows[0].w = m_rows[1].w = m_rows[2].w = 0.0f;
        m_rows[3].w = 1.0f;
    }

    // Row i (0..3).
    mVector3& operator[](int i) { return m_rows[i]; }
    const mVector3& operator[](int i) const { return m_rows[i]; }

    // The transpose of m; m may be this.
    void SetTranspose(const mMatrix44& m) { mKernel::Transpose44(Floats(), m.Floats()); }
    // this = ab * bc. The destination must be a third matrix.
    void SetMultiply(const mMatrix44& ab, const mMatrix44& bc) {
        cASSERT(this != &ab);
        cASSERT(this != &bc);
        mKernel::Mul44(Floats(), ab.Floats(), bc.Floats());
    }
    // The product, transposed: the form shader constants take.
    void SetMultiplyTranspose(const mMatrix44& ab, const mMatrix44& bc) {
        SetMultiply(ab, bc);
        SetTranspose(*this);
    }

    // The 16 floats, row by row.
    float* Floats() { return &m_rows[0].x; }
    const float* Floats() const { return &m_rows[0].x; }
};

static_assert(sizeof(mMatrix44) == 64 && alignof(mMatrix44) == 16, "four 16-byte rows");
static_assert(std::is_trivially_copyable_v<mMatrix44>, "copied as rows");
