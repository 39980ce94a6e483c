#pragma once
// Axis-aligned box: the min corner, then the max corner. Growth and the tests are
// lane-wise; only x, y and z decide a test, the fourth lanes ride along. A box is
// empty when max < min in all three axes (SetEmpty makes one); a box inverted in
// one or two axes is not empty.

#include "ccore/cassert.h"
#include "mmath/mlimits.h"
#include "mmath/msphere.h"
#include "mmath/mvector3.h"
#include "mmath/mvolume.h"

class mMatrix4;

class mBox {
public:
    mVector3 m_min;
    mVector3 m_max;

    // An empty box with fourth lanes 0, ready to grow.
    mBox() {
        m_min.Set(mFLOAT_MAX, mFLOAT_MAX, mFLOAT_MAX, 0.0f);
        m_max.Set(-mFLOAT_MAX, -mFLOAT_MAX, -mFLOAT_MAX, 0.0f);
    }
    mBox(const mVector3& minCorner, const mVector3& maxCorner) : m_min(minCorner), m_max(maxCorner) {}
    mBox(const mBox&) = default;
    mBox& operator=(const mBox&) = default;

    // min = +largest float, max = -largest float in x, y, z; fourth lanes untouched.
    void SetEmpty() {
        m_min.Set(mFLOAT_MAX, mFLOAT_MAX, mFLOAT_MAX);
        m_max.Set(-mFLOAT_MAX, -mFLOAT_MAX, -mFLOAT_MAX);
    }
    // True only when max < min in all of x, y and z.
    bool IsEmpty() const;

    // Grows by p (all four lanes); the first point of an empty box becomes both corners.
    void AddPoint(const mVector3& p) {
        m_min.Min(p);
        m_max.Max(p);
    }
    // AddPoint for count points, each stride bytes after the one before.
    void AddPoints(int count, const mVector3* first, int stride);
    // Grows to hold b: nothing when b is empty, a copy of b when this is empty.
    void Merge(const mBox& b);
    // min -= v, max += v (four lanes).
    void Grow(const mVector3& v) {
        m_min -= v;
        m_max += v;
    }

    // max - min (four lanes). Asserts the box is not empty.
    void GetSize(mVector3& out) const;
    // (min + max) * 0.5 (four lanes). Asserts the box is not empty.
    void GetCenter(mVector3& out) const;
    // Half the length of max - min. Asserts the box is not empty.
    float GetRadius() const;
    // Corner k takes x from max when k & 4, y when k & 2, z when k & 1, else from min.
    void GetCorners(mVector3 out[8]) const;
    // Per axis, near takes min and far max where n >= 0 (-0 included), else the other way:
    // near minimises n . p over the box and far maximises it.
    void GetExtremePoints(const mVector3& n, mVector3& nearP, mVector3& farP) const;
    // The point of the box nearest p: min(max(p, min), max) lane-wise.
    void ClampPoint(const mVector3& p, mVector3& out) const;

    // FULL when min <= p <= max in x, y, z (faces included), else NONE.
    mVolume ContainsPoint(const mVector3& p) const;
    // NONE when apart on an axis, FULL when b lies inside this box, else PARTIAL; touching
    // faces overlap. Asserts this box is not empty.
    mVolume Classify(const mBox& b) const;
    // FULL when s's centre lies in or on the box (not the whole sphere), PARTIAL when the
    // sphere reaches the box, else NONE. Asserts this box is not empty.
    mVolume ClassifySphere(const mSphere& s) const;

    // The box about the sphere; an empty sphere gives an empty box.
    void SetFromSphere(const mSphere& s);
    // The box about b transformed by m (centre moved, extent through |rotation|); empty stays empty.
    void Transform(const mBox& b, const mMatrix4& m);
    // The box about b's eight corners moved into m's local space; empty stays empty.
    void InverseTransform(const mBox& b, const mMatrix4& m);

    // Stored as min, then max, each as a vector (six floats).
    static constexpr uint32_t STREAM_MIN_BYTES = 24;
    void Write(cWriteBlock& block) const;
    void Read(cReadBlock& block);
};

static_assert(sizeof(mBox) == 32, "min and max corners");

// After an assertion report the queries go on with the empty values.
inline void mBox::GetSize(mVector3& out) const {
    // clang-format off
    cASSERT(!IsEmpty( ));
    // clang-format on
    out.Sub(m_max, m_min);
}

inline void mBox::GetCenter(mVector3& out) const {
    // clang-format off
    cASSERT(!IsEmpty( ));
    // clang-format on
    out.Add(m_min, m_max);
    out.Scale(0.5f);
}

inline float mBox::GetRadius() const {
    // clang-format off
    cASSERT(!IsEmpty( ));
    // clang-format on
    mVector3 size;
    size.Sub(m_max, m_min);
    return size.Length() * 0.5f;
}

#include "mmath/mbox_scalar.h"
#include "mmath/mbox_simd.h"
