/*
 * Tells where a point lies against a triangle: its barycentric weights, the nearest point, and a
 * code naming the face, edge or vertex concerned. GetClosestPoint and ClassifyPoint both start
 * from GetBarycentric and hand a point beyond one edge to ProjectOnEdge. A triangle without area
 * ends both early with TP_DEGENERATE.
 */
#include "mmath/mtriangle.h"

#include "mmath/mlimits.h"

namespace {

// An edge walked from its start vertex, with the codes of the edge and its two ends.
struct mEdgeWalk {
    int start, end;
    int32_t edgeCode, startCode, endCode;
};

constexpr mEdgeWalk mEDGE_20 = {2, 0, mTriangle::TP_EDGE20, mTriangle::TP_POINT2, mTriangle::TP_POINT0};
constexpr mEdgeWalk mEDGE_12 = {1, 2, mTriangle::TP_EDGE12, mTriangle::TP_POINT1, mTriangle::TP_POINT2};
constexpr mEdgeWalk mEDGE_01 = {0, 1, mTriangle::TP_EDGE01, mTriangle::TP_POINT0, mTriangle::TP_POINT1};

// p projected on the edge from its start: an end vertex when it falls beyond one, else the edge.
// out, when given, receives the projected point.
int32_t ProjectOnEdge(const mVector3* verts, const mEdgeWalk& e, const mVector3& p, mVector3* out) {
    const mVector3& start = verts[e.start];
    mVector3 unit, offset;
    unit.Sub(verts[e.end], start);
    // Normalize returns the length from before scaling, so s and length are both distances along
    // the edge.
    const float length = unit.Normalize();
    offset.Sub(p, start);
    const float s = offset.Dot(unit);
    if (s <= 0.0f) {
        if (out) *out = start;
        return e.startCode;
    }
    if (s >= length) {
        if (out) *out = verts[e.end];
        return e.endCode;
    }
    if (out) out->SetAddScaled(start, unit, s);
    return e.edgeCode;
}

}  // namespace

// The normal follows the winding: (0,0,0), (1,0,0), (0,1,0) gives +z.
void mTriangle::GetNormal(mVector3& out) const {
    mVector3 ab, bc;
    ab.Sub(m_verts[1], m_verts[0]);
    bc.Sub(m_verts[2], m_verts[1]);
    out.Cross(ab, bc);
    out.Normalize();
}

bool mTriangle::GetBarycentric(const mVector3& p, float& w0, float& w1, float& w2) const {
    mVector3 e1, e2, v;
    e1.Sub(m_verts[1], m_verts[0]);
    e2.Sub(m_verts[2], m_verts[0]);
    v.Sub(p, m_verts[0]);
    const float d11 = e1.Dot(e1), d22 = e2.Dot(e2), d12 = e1.Dot(e2);
    const float den = d11 * d22 - d12 * d12;
    // den is zero when the corners lie on one line or coincide.
    if (den == 0.0f) {
        w0 = w1 = w2 = 0.0f;
        return false;
    }
    const float v1 = v.Dot(e1), v2 = v.Dot(e2);
    w1 = (d22 * v1 - d12 * v2) / den;
    w2 = (d11 * v2 - d12 * v1) / den;
    // Taken from the other two, so the weights sum to 1. Only dot products with the edges enter,
    // so a point off the plane gets the weights of its projection.
    w0 = 1.0f - w1 - w2;
    return true;
}

int32_t mTriangle::GetClosestPoint(const mVector3& p, mVector3& out, bool& degenerate) const {
    float w0, w1, w2;
    degenerate = !GetBarycentric(p, w0, w1, w2);
    // out is not written in this case.
    if (degenerate) return TP_DEGENERATE;
    // Beyond exactly one edge: the nearest point is on that edge or one of its ends.
    if (w1 < 0.0f && w0 > 0.0f && w2 > 0.0f) return ProjectOnEdge(m_verts, mEDGE_20, p, &out);
    if (w0 < 0.0f && w1 > 0.0f && w2 > 0.0f) return ProjectOnEdge(m_verts, mEDGE_12, p, &out);
    if (w2 < 0.0f && w0 > 0.0f && w1 > 0.0f) return ProjectOnEdge(m_verts, mEDGE_01, p, &out);
    // With two negative weights the clamp leaves one vertex: (1.5, -0.2, -0.3) becomes (1.5, 0,
    // 0), scaled to (1, 0, 0), hence TP_POINT0. Clamping only raises a sum that was 1, so the
    // division is by a positive number.
    if (w0 < 0.0f) w0 = 0.0f;
    if (w1 < 0.0f) w1 = 0.0f;
    if (w2 < 0.0f) w2 = 0.0f;
    const float scale = 1.0f / (w0 + w1 + w2);
    w0 *= scale;
    w1 *= scale;
    w2 *= scale;
    out.SetWeightedSum(m_verts[0], w0, m_verts[1], w1, m_verts[2], w2);
    if (w1 == 0.0f && w2 == 0.0f) return TP_POINT0;
    if (w0 == 0.0f && w2 == 0.0f) return TP_POINT1;
    if (w0 == 0.0f && w1 == 0.0f) return TP_POINT2;
    return TP_ONTRI;
}

int32_t mTriangle::ClassifyPoint(const mVector3& p) const {
    float w0, w1, w2;
    if (!GetBarycentric(p, w0, w1, w2)) return TP_DEGENERATE;
    const bool small0 = w0 < mEPSILON, small1 = w1 < mEPSILON, small2 = w2 < mEPSILON;
    const bool large0 = w0 > mEPSILON, large1 = w1 > mEPSILON, large2 = w2 > mEPSILON;
    if (small1 && large0 && large2) return ProjectOnEdge(m_verts, mEDGE_20, p, nullptr);
    if (small0 && large1 && large2) return ProjectOnEdge(m_verts, mEDGE_12, p, nullptr);
    if (small2 && large0 && large1) return ProjectOnEdge(m_verts, mEDGE_01, p, nullptr);
    if (small1 && small2) return TP_POINT0;
    if (small0 && small2) return TP_POINT1;
    if (small0 && small1) return TP_POINT2;
    // Reached when another weight equals mEPSILON exactly, which counts as neither small nor
    // large.
    if (small0) return TP_EDGE12;
    if (small1) return TP_EDGE20;
    if (small2) return TP_EDGE01;
    return TP_ONTRI;
}
