// The separating-axis helpers of eCollision: the axis test, the triangle tests and the queries the
// pair routines share.
#include "ccore/cassert.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/ecollision.h"
#include "eengine/ephysics/ecollisiongjk.h"
#include "eengine/ephysics/ecollisionresult.h"
#include "mmath/mbox.h"
#include "mmath/mmatrix4.h"
#include "mmath/mplane.h"

namespace {

// The cross product of two unit vectors has the sine of their angle as its length, so nearly
// parallel directions fall under this limit. Scaling such a remnant up to unit length would give
// an axis made mostly of rounding error.
constexpr float MIN_AXIS = 0.00001f;

// Tests one axis of the shape (A) against the triangle (B).
bool TriangleAxis(const mVector3* t, const eShape& shape, const mMatrix4& transform, const mVector3& axis,
                  float& best, mVector3& bestAxis, eCollisionResult& result) {
    float minA, maxA, minB, maxB;
    shape.GetProjectionInterval(axis, transform, minA, maxA);
    eCollision::GetTriangleInterval(t, axis, minB, maxB);
    return eCollision::TestAxis(minA, maxA, minB, maxB, axis, best, bestAxis, result);
}

// The candidate made unit; false when it is too short to be an axis.
bool Unit(mVector3& v) { return v.Normalize() > MIN_AXIS; }

// The triangle's normal axis: its interval is the single value n . t0.
bool NormalAxis(const mVector3* t, const mVector3& n, const eShape& shape, const mMatrix4& transform,
                float& best, mVector3& bestAxis, eCollisionResult& result) {
    float minA, maxA;
    shape.GetProjectionInterval(n, transform, minA, maxA);
    const float d = n.Dot(t[0]);
    return eCollision::TestAxis(minA, maxA, d, d, n, best, bestAxis, result);
}

// edges[j] runs from vertex j + 1 back to vertex j. The direction does not matter to the axis
// tests, since TestAxis looks at both ends of the intervals. The TestTriangle routines fill the
// caller's array this way before any test, so it is set even when they return false.
void Edges(const mVector3* t, mVector3* edges) {
    for (int j = 0; j < 3; ++j) {
        edges[j].Sub(t[j], t[(j + 1) % 3]);
        edges[j].Normalize();
    }
}

// (normal of the plane through a, b, p) x edge: the axis from the edge toward p.
mVector3 EdgePointAxis(const mVector3& a, const mVector3& b, const mVector3& p, const mVector3& edge) {
    // The result is square to the edge and lies in the plane through the edge and p. It is not yet
    // unit length, so callers pass it through Unit before testing.
    mVector3 e1, e2, n, axis;
    e1.Sub(b, a);
    e2.Sub(p, a);
    n.Cross(e1, e2);
    n.Normalize();
    axis.Cross(n, edge);
    return axis;
}

}  // namespace

bool eCollision::TestAxis(float minA, float maxA, float minB, float maxB, const mVector3& axis,
                          float& bestDepth, mVector3& bestAxis, eCollisionResult& result) {
    // clang-format off
    cASSERTEXPR(minA <= maxA, "fMinA <= fMaxA", nullptr);
    cASSERTEXPR(minB <= maxB, "fMinB <= fMaxB", nullptr);
    // clang-format on
    const float h = 0.5f * (maxA - minA), c = 0.5f * (maxA + minA);
    // lo works out to minB - maxA and hi to maxB - minA, so the intervals are apart when lo > 0 or
    // hi < 0, and touching counts as overlap.
    const float lo = minB - h - c, hi = maxB + h - c;
    cASSERTEXPR(lo <= hi, "d0 <= d1", nullptr);
    if (lo > 0.0f || hi < 0.0f) {
        result.SetSeparated(axis);
        return false;
    }
    // Takes the shorter way out and turns the axis so that it points from A toward B. A = [0, 4]
    // and B = [3, 9] give lo = -1 and hi = 9, so depth 1 along axis; A = [8, 12] gives lo = -9 and
    // hi = 1, so depth 1 along -axis. Only a strictly smaller depth replaces the best, so
    // bestDepth must start out large, and depths compare fairly only between unit axes.
    if (hi > -lo) {
        if (-lo < bestDepth) {
            bestDepth = -lo;
            bestAxis = axis;
        }
    } else if (hi < bestDepth) {
        bestDepth = hi;
        bestAxis.Negate(axis);
    }
    return true;
}

// Compares the triangle's bounding box, not the triangle itself, so true means only that the two
// may overlap. Touching boxes count.
bool eCollision::TriangleOverlapsBox(const mVector3* t, const mBox& box) {
    mVector3 lo, hi;
    lo.SetMin(t[0], t[1]);
    lo.Min(t[2]);
    hi.SetMax(t[0], t[1]);
    hi.Max(t[2]);
    return lo.x <= box.m_max.x && lo.y <= box.m_max.y && lo.z <= box.m_max.z && hi.x >= box.m_min.x &&
           hi.y >= box.m_min.y && hi.z >= box.m_min.z;
}

bool eCollision::IsBehindTriangle(const mVector3* t, const mMatrix4& transform, mPlane& plane) {
    mVector3 e1, e2, n;
    e1.Sub(t[1], t[0]);
    e2.Sub(t[2], t[0]);
    n.Cross(e1, e2);
    n.Normalize();
    // The plane is filled in whichever way the answer goes. Only the shape's position is tested
    // against it, not its extent, and a position exactly on the plane is not behind.
    plane.Set(n, n.Dot(t[0]));
    return n.Dot(transform.m_pos) - plane.GetD() < 0.0f;
}

void eCollision::GetTriangleInterval(const mVector3* t, const mVector3& axis, float& minimum,
                                     float& maximum) {
    minimum = maximum = t[0].Dot(axis);
    for (int i = 1; i < 3; ++i) {
        const float d = t[i].Dot(axis);
        minimum = d < minimum ? d : minimum;
        maximum = d > maximum ? d : maximum;
    }
}

void eCollision::GetBoxVoronoiAxis(const eBoxShape& box, const mMatrix4& transform, const mVector3& point,
                                   mVector3& axis) {
    const mVector3& e = box.GetHalfExtents();
    mVector3 rel;
    rel.Sub(point, transform.m_pos);
    int code[3];
    for (int i = 0; i < 3; ++i) {
        const float p = rel.Dot(transform.m_rows[i]);
        code[i] = p < -e[i] ? -1 : (p > e[i] ? 1 : 0);
    }
    // Two zero codes mean that the point lies straight out from a face, so that face's row is the
    // axis. A point inside the box has three zeros and ends up here with row 2.
    if (code[0] == 0 && code[1] == 0) {
        axis = transform.m_rows[2];
    } else if (code[0] == 0 && code[2] == 0) {
        axis = transform.m_rows[1];
    } else if (code[1] == 0 && code[2] == 0) {
        axis = transform.m_rows[0];
    } else {
        mVector3 g = transform.m_pos;
        for (int i = 0; i < 3; ++i) g.AddScaled(transform.m_rows[i], float(code[i]) * e[i]);
        // m is the one direction in which the point is within the box, or -1 when it is nearest a
        // corner, and then g is that corner. Otherwise g is the middle of an edge, and the axis
        // runs from that edge to the point, square to the edge. Half extents of 1 and a point at
        // (3,2,0) from the centre give codes (1,1,0), g = (1,1,0), m = 2 and an axis along
        // (2,1,0).
        const int m = code[0] == 0 ? 0 : (code[1] == 0 ? 1 : (code[2] == 0 ? 2 : -1));
        if (m < 0) {
            axis.Sub(point, g);
        } else {
            mVector3 q, q2, u, qp, n;
            q.SetAddScaled(g, transform.m_rows[m], e[m]);
            q2.SetAddScaled(g, transform.m_rows[m], -e[m]);
            u.Sub(q2, q);
            qp.Sub(q, point);
            n.Cross(qp, u);
            u.Normalize();
            n.Normalize();
            axis.Cross(n, u);
        }
    }
    axis.Normalize();
}

// Tests up to 13 axes: the triangle's normal, the box's three rows and the nine row-by-edge cross
// products. rowMin and rowMax must hold the box's own intervals along its rows. The first
// separating axis ends the test, and by then bestDepth and bestAxis may already have changed.
bool eCollision::TestTriangleBox(const mVector3* t, const mVector3& normal, const eShape& box,
                                 const mMatrix4& transform, const float* rowMin, const float* rowMax,
                                 float& bestDepth, mVector3& bestAxis, eCollisionResult& result,
                                 mVector3* edges) {
    Edges(t, edges);
    if (!NormalAxis(t, normal, box, transform, bestDepth, bestAxis, result)) return false;
    for (int k = 0; k < 3; ++k) {
        float minB, maxB;
        GetTriangleInterval(t, transform.m_rows[k], minB, maxB);
        if (!TestAxis(rowMin[k], rowMax[k], minB, maxB, transform.m_rows[k], bestDepth, bestAxis, result))
            return false;
    }
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) {
            mVector3 axis;
            axis.Cross(transform.m_rows[k], edges[j]);
            if (Unit(axis) && !TriangleAxis(t, box, transform, axis, bestDepth, bestAxis, result))
                return false;
        }
    return true;
}

// Beside the normal, the candidates run from each end to each vertex, from each edge to each end,
// and along the cross products of row 2 with the edges.
bool eCollision::TestTriangleCapsule(const mVector3* t, const mVector3& normal, const eShape& capsule,
                                     const mMatrix4& transform, const mVector3* ends, float& bestDepth,
                                     mVector3& bestAxis, eCollisionResult& result, mVector3* edges) {
    Edges(t, edges);
    if (!NormalAxis(t, normal, capsule, transform, bestDepth, bestAxis, result)) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            mVector3 axis;
            axis.Sub(t[i], ends[j]);
            if (Unit(axis) && !TriangleAxis(t, capsule, transform, axis, bestDepth, bestAxis, result))
                return false;
        }
    for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 2; ++l) {
            mVector3 axis = EdgePointAxis(t[k], t[(k + 1) % 3], ends[l], edges[k]);
            if (Unit(axis) && !TriangleAxis(t, capsule, transform, axis, bestDepth, bestAxis, result))
                return false;
        }
    for (int m = 0; m < 3; ++m) {
        mVector3 axis;
        axis.Cross(transform.m_rows[2], edges[m]);
        if (Unit(axis) && !TriangleAxis(t, capsule, transform, axis, bestDepth, bestAxis, result))
            return false;
    }
    return true;
}

bool eCollision::TestTriangleSphere(const mVector3* t, const mVector3& normal, const eShape& sphere,
                                    const mMatrix4& transform, float& bestDepth, mVector3& bestAxis,
                                    eCollisionResult& result, mVector3* edges) {
    Edges(t, edges);
    if (!NormalAxis(t, normal, sphere, transform, bestDepth, bestAxis, result)) return false;
    const mVector3& c = transform.m_pos;
    for (int i = 0; i < 3; ++i) {
        mVector3 axis;
        axis.Sub(t[i], c);
        if (Unit(axis) && !TriangleAxis(t, sphere, transform, axis, bestDepth, bestAxis, result))
            return false;
    }
    for (int j = 0; j < 3; ++j) {
        mVector3 axis = EdgePointAxis(t[j], t[(j + 1) % 3], c, edges[j]);
        if (Unit(axis) && !TriangleAxis(t, sphere, transform, axis, bestDepth, bestAxis, result))
            return false;
    }
    return true;
}

// The given normals are tested as they are, so they must be unit length and in the same space as
// t. The directions are only crossed with the edges and then made unit.
bool eCollision::TestTriangleConvex(const mVector3* t, const mVector3& normal, const eShape& hull,
                                    const mMatrix4& transform, const mVector3* normals, int normalCount,
                                    const mVector3* directions, int directionCount, float& bestDepth,
                                    mVector3& bestAxis, eCollisionResult& result, mVector3* edges) {
    Edges(t, edges);
    if (!NormalAxis(t, normal, hull, transform, bestDepth, bestAxis, result)) return false;
    for (int i = 0; i < normalCount; ++i)
        if (!TriangleAxis(t, hull, transform, normals[i], bestDepth, bestAxis, result)) return false;
    for (int k = 0; k < directionCount; ++k)
        for (int l = 0; l < 3; ++l) {
            mVector3 axis;
            axis.Cross(directions[k], edges[l]);
            if (Unit(axis) && !TriangleAxis(t, hull, transform, axis, bestDepth, bestAxis, result))
                return false;
        }
    return true;
}

bool eCollision::FindSeparatingAxis(const eShape& shape, const eShape& box, const mMatrix4& shapeTransform,
                                    const mMatrix4& boxTransform, mVector3& axis) {
    int count, iterations;
    if (CollisionGJK(shape, box, shapeTransform, boxTransform, 100, nullptr, &axis, count, iterations))
        return false;
    // False therefore covers two cases: CollisionGJK returned true, or it left an axis of zero
    // length, which separates nothing.
    return axis.LengthSq() > 0.0f;
}
