#pragma once
// Triangle: three vertices, its own plane and a feature mask. Mask bits 0, 1, 2 enable
// contacts on edges 0-1, 1-2, 2-0, bits 3, 4, 5 on vertices 0, 1, 2; the face is always
// enabled. A mesh clears the bits of its inner edges and vertices so that a shape sliding
// across it is not caught on them. The constructor leaves the plane unset: whoever builds
// a triangle sets it (SetPlane, or from known data) before a test that reads it.

#include <cstdint>

#include "mmath/mplane.h"
#include "mmath/mvector3.h"

class mTriangle {
public:
    // Where a point lies against the triangle's features.
    enum ePosition : int32_t {
        TP_ONTRI = 1,         // inside the face
        TP_EDGE01 = 2,        // on edge 0-1
        TP_EDGE12 = 4,        // on edge 1-2
        TP_EDGE20 = 8,        // on edge 2-0
        TP_ONEDGE = 14,       // any edge
        TP_POINT0 = 16,       // on vertex 0
        TP_POINT1 = 32,       // on vertex 1
        TP_POINT2 = 64,       // on vertex 2
        TP_ONPOINT = 112,     // any vertex
        TP_DEGENERATE = 255,  // the triangle has no area
    };
    // Every edge and vertex enabled.
    static constexpr uint32_t MASK_ALL = 255;

    mVector3 m_verts[3];
    mPlane m_plane;
    uint32_t m_nMask;

    // Vertices at the origin, everything enabled, the plane unset.
    mTriangle() : m_verts{mVector3::Zero(), mVector3::Zero(), mVector3::Zero()}, m_nMask(MASK_ALL) {}
    mTriangle(const mVector3& a, const mVector3& b, const mVector3& c, uint32_t mask)
        : m_verts{a, b, c}, m_nMask(mask) {}
    mTriangle(const mTriangle&) = default;
    mTriangle& operator=(const mTriangle&) = default;

    // The plane through the three vertices (mPlane::SetFromPoints).
    void SetPlane() { m_plane.SetFromPoints(m_verts[0], m_verts[1], m_verts[2]); }
    // unit((b - a) x (c - b)).
    void GetNormal(mVector3& out) const;
    // True when the mask allows a position code: code & (mask * 2 + 1) is non-zero.
    bool IsAllowed(int32_t position) const {
        return (static_cast<uint32_t>(position) & (m_nMask * 2 + 1)) != 0;
    }

    // Weights of the vertices for p's projection on the triangle's plane; false with all
    // three 0 when the triangle has no area.
    bool GetBarycentric(const mVector3& p, float& w0, float& w1, float& w2) const;
    // The point of the triangle nearest p and its position code; TP_DEGENERATE with
    // degenerate set (and out untouched) when the triangle has no area.
    int32_t GetClosestPoint(const mVector3& p, mVector3& out, bool& degenerate) const;
    // The feature p lies on, within 0.00001 of the barycentric bounds.
    int32_t ClassifyPoint(const mVector3& p) const;
};
