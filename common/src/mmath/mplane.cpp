/*
 * Keeps a plane as a unit normal n and a distance d, with n.p = d for its points.
 */
#include "mmath/mplane.h"

#include "ccore/creadblock.h"
#include "ccore/cwriteblock.h"
#include "mmath/mmatrix4.h"

// The points run counter-clockwise seen from the side the normal faces: (0, 0, 5), (1, 0, 5), (0,
// 1, 5) give normal z and d = 5.
void mPlane::SetFromPoints(const mVector3& a, const mVector3& b, const mVector3& c) {
    mVector3 ab, bc, n;
    ab.Sub(b, a);
    bc.Sub(c, b);
    n.Cross(ab, bc);
    n.Normalize();
    Set(n, n.Dot(a));
}

void mPlane::Transform(const mPlane& plane, const mMatrix4& m) {
    const float d = plane.GetD();
    mVector3 n;
    n.Rotate(plane.m_v, m);
    Set(n, d + n.Dot(m.m_pos));
}

void mPlane::InverseTransform(const mPlane& plane, const mMatrix4& m) {
    // The position belongs to the outer space, so it is dotted with the normal before that is
    // rotated.
    const float d = plane.GetD() - plane.m_v.Dot(m.m_pos);
    mVector3 n;
    n.InverseRotate(plane.m_v, m);
    Set(n, d);
}

void mPlane::Write(cWriteBlock& block) const {
    m_v.Write(block);
    block.WriteFloat(m_v.w);
}

void mPlane::Read(cReadBlock& block) {
    m_v.Read(block);
    m_v.w = block.ReadFloat();
}
