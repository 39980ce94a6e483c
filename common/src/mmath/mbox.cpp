/*
 * Axis-aligned box arithmetic: growing by points or other boxes, corners, conversion from a
 * sphere, transforms and block storage. Merge, SetFromSphere and both transforms deal with empty
 * input first, so the bounds of an empty shape do not enter the sums. Write and Read both handle
 * m_min before m_max and have to keep the same order.
 */
#include "mmath/mbox.h"

#include <cstring>

#include "ccore/creadblock.h"
#include "ccore/cwriteblock.h"
#include "mmath/mmatrix4.h"

namespace {

// Point i of a strided array; copied bytewise since vertex records need not keep 16-byte steps.
mVector3 StridedPoint(const mVector3* first, int stride, int i) {
    mVector3 p;
    std::memcpy(&p, reinterpret_cast<const char*>(first) + static_cast<long>(i) * stride, sizeof(p));
    return p;
}

}  // namespace

// stride counts bytes, and a count of 0 or less adds nothing.
void mBox::AddPoints(int count, const mVector3* first, int stride) {
    for (int i = 0; i < count; ++i) AddPoint(StridedPoint(first, stride, i));
}

void mBox::Merge(const mBox& b) {
    if (b.IsEmpty()) return;
    if (IsEmpty()) {
        *this = b;
        return;
    }
    m_min.Min(b.m_min);
    m_max.Max(b.m_max);
}

void mBox::GetCorners(mVector3 out[8]) const {
    // Bits 4, 2 and 1 of k choose the maximum for x, y and z, so corner 5 is (max x, min y, max
    // z).
    for (int k = 0; k < 8; ++k) {
        out[k].Set(k & 4 ? m_max.x : m_min.x, k & 2 ? m_max.y : m_min.y, k & 1 ? m_max.z : m_min.z, 0.0f);
    }
}

void mBox::SetFromSphere(const mSphere& s) {
    if (s.IsEmpty()) {
        SetEmpty();
        return;
    }
    const float r = s.GetRadius();
    mVector3 radius;
    radius.Set(r, r, r, r);
    m_min.Sub(s.GetCenter(), radius);
    m_max.Add(s.GetCenter(), radius);
}

void mBox::Transform(const mBox& b, const mMatrix4& m) {
    if (b.IsEmpty()) {
        SetEmpty();
        return;
    }
    mVector3 centre, half, extent;
    b.GetCenter(centre);
    half.Sub(b.m_max, b.m_min);
    half.Scale(0.5f);
    // The absolute rotation turns half sizes into the rotated box's extent without visiting
    // corners: a quarter turn about z takes (1, 2, 3) to (2, 1, 3).
    mMatrix3 absRotation;
    for (int i = 0; i < 3; ++i) {
        absRotation.m_rows[i].w = 0.0f;
        absRotation.m_rows[i].SetAbs(m.m_rows[i]);
    }
    extent.Rotate(half, absRotation);
    mVector3 moved;
    moved.Transform(centre, m);
    m_min.Sub(moved, extent);
    m_max.Add(moved, extent);
}

void mBox::InverseTransform(const mBox& b, const mMatrix4& m) {
    if (b.IsEmpty()) {
        SetEmpty();
        return;
    }
    // The eight corners are mapped back one by one and enclosed again. They are copied out before
    // the result is assigned, so b may be this same box.
    mVector3 corners[8];
    b.GetCorners(corners);
    mBox local;
    for (const mVector3& corner : corners) {
        mVector3 p;
        p.InverseTransform(corner, m);
        local.AddPoint(p);
    }
    *this = local;
}

void mBox::Write(cWriteBlock& block) const {
    m_min.Write(block);
    m_max.Write(block);
}

void mBox::Read(cReadBlock& block) {
    m_min.Read(block);
    m_max.Read(block);
}
