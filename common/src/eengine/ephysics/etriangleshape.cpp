/*
 * Lets a single triangle stand in as a collision shape, with ray, bounds, projection and support
 * queries computed straight from its three vertices. ComputeAABB applies the given transform, but
 * the projection and support queries ignore it and expect directions in the space of the vertices.
 * Three edge flag bits go along with the support features. The remaining shape queries are not
 * meant to be reached and assert.
 */
#include "eengine/ephysics/etriangleshape.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/ephysics/ecollisionsupport.h"
#include "mmath/mbox.h"
#include "mmath/mlimits.h"
#include "mmath/mray.h"
#include "mmath/mraytest.h"
#include "mmath/msegment.h"
#include "mmath/mtriangle.h"

namespace {

// Used on cosines. Near 1 it allows about 0.57 degrees off the normal; near 0 it allows only about
// 0.003 degrees off perpendicular.
constexpr float TOLERANCE = 0.00005f;

}  // namespace

cCLASS_NOCOPY(eTriangleShape, "TriangleShape", 725,
              cRecord<eTriangleShape, eShape, eShape::VERSION, eShape::VERSION>);

eTriangleShape::eTriangleShape(cBase* owner)
    : eShape(owner), m_vertices{mVector3::Zero(), mVector3::Zero(), mVector3::Zero()}, m_nEdgeFlags(0) {}

void eTriangleShape::CopyFrom(const cBase* source) {
    const eTriangleShape* other = DynamicCast<eTriangleShape>(source);
    // A failed cast or a self copy leaves the triangle as it is.
    if (!other || other == this) return;
    CopyCommon(*other);
    for (int i = 0; i < 3; ++i) m_vertices[i] = other->m_vertices[i];
    m_nEdgeFlags = other->m_nEdgeFlags;
}

// Leaves m_nEdgeFlags alone, so flags from an earlier triangle stay until they are set separately.
void eTriangleShape::SetVertices(const mVector3& a, const mVector3& b, const mVector3& c) {
    m_vertices[0] = a;
    m_vertices[1] = b;
    m_vertices[2] = c;
}

bool eTriangleShape::RayTest(const mSegment& segment, const eCollisionInfo&, mVector3& point,
                             mVector3& normal, float& distance) const {
    const mRay ray(segment.m_start, segment.m_direction, segment.m_fLength);
    const mTriangle triangle(m_vertices[0], m_vertices[1], m_vertices[2], mTriangle::MASK_ALL);
    // Set before the test, so a miss leaves the distance at its maximum while point and normal
    // stay unwritten.
    distance = mFLOAT_MAX;
    mRayHit hit;
    if (!RayTriangles(ray, &triangle, 1, true, hit)) return false;
    point = hit.m_position;
    normal = hit.m_normal;
    distance = hit.m_fT;
    return true;
}

bool eTriangleShape::SweepTest(const mSphere&, const mSegment&, const eCollisionInfo&, mVector3&, mVector3&,
                               float&) const {
    // This and the other asserting queries return false or zero where asserts are inactive, and
    // leave their outputs unwritten.
    cASSERTFALSE("never called");
    return false;
}

bool eTriangleShape::SweepSpheres(int, const mSphere*, const mSegment*, const eCollisionInfo&,
                                  eContactCollector&) const {
    cASSERTFALSE("never called");
    return false;
}

bool eTriangleShape::EmbedSpheres(int, const mSphere*, const eCollisionInfo&, eContactCollector&) const {
    cASSERTFALSE("never called");
    return false;
}

void eTriangleShape::ComputeAABB(mBox& out, const mMatrix4& transform) const {
    // Starting from an empty box makes the result enclose just the three placed vertices.
    out.SetEmpty();
    for (const mVector3& vertex : m_vertices) {
        mVector3 placed;
        placed.Transform(vertex, transform);
        out.AddPoint(placed);
    }
}

bool eTriangleShape::Collide(const eShape&, uint32_t, uint32_t, const mMatrix4&, const mMatrix4&,
                             eCollisionResult&) const {
    cASSERTFALSE("never called");
    return false;
}

void eTriangleShape::ComputeInertia(float mass, mVector3& diagonal) const {
    // Uses the solid sphere formula with m_fRadius, so the vertices have no influence: mass 5 and
    // radius 1 give 2 on each axis.
    const float i = 0.4f * mass * m_fRadius * m_fRadius;
    diagonal.Set(i, i, i);
}

float eTriangleShape::GetVolume() const {
    cASSERTFALSE("never called");
    return 0.0f;
}

void eTriangleShape::GetSubmergedVolume(eSubmergedSurface&, const mPlane&, const mMatrix4&, float&,
                                        mVector3&) const {
    cASSERTFALSE("never called");
}

void eTriangleShape::GetProjectionInterval(const mVector3& axis, const mMatrix4&, float& minimum,
                                           float& maximum) const {
    // The inverted start lets the first vertex set both ends. The tests are separate ifs because
    // one vertex can be minimum and maximum at once.
    minimum = mFLOAT_MAX;
    maximum = -mFLOAT_MAX;
    for (const mVector3& vertex : m_vertices) {
        const float d = vertex.Dot(axis);
        if (d < minimum) minimum = d;
        if (d > maximum) maximum = d;
    }
}

void eTriangleShape::GetSupportFeature(const mVector3& direction, const mMatrix4&,
                                       eCollisionSupport& feature) const {
    mTriangle triangle(m_vertices[0], m_vertices[1], m_vertices[2], mTriangle::MASK_ALL);
    mVector3 n;
    triangle.GetNormal(n);
    // The outer absolute value allows rounding on both sides of 1, and the inner one accepts
    // either side of the triangle. The direction must have unit length.
    if (mAbs(mAbs(n.Dot(direction)) - 1.0f) <= TOLERANCE) {
        feature.SetTriangle(3, m_vertices, 0, 1, 2, m_nEdgeFlags & 7);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        // Edge i joins vertex i to the next one, so edge 2 closes the loop from vertex 2 to vertex
        // 0 and its flag is bit value 4.
        const int next = (i + 1) % 3;
        mVector3 e;
        e.Sub(m_vertices[next], m_vertices[i]);
        // Normalized so that the tolerance means the same angle for short and long edges.
        e.Normalize();
        if (mAbs(e.Dot(direction)) > TOLERANCE) continue;
        feature.SetEdge(3, m_vertices, next, i, (1 << i) & m_nEdgeFlags);
        return;
    }
    // Neither face nor edge matched, so the vertex furthest against the direction is used. On a
    // tie the lower index wins.
    int lowest = 0;
    for (int i = 1; i < 3; ++i)
        if (m_vertices[i].Dot(direction) < m_vertices[lowest].Dot(direction)) lowest = i;
    feature.SetPoint(3, m_vertices, lowest);
}

// Looks along the direction, opposite to the vertex case of GetSupportFeature, and the strict
// comparison again keeps the lower index on a tie.
void eTriangleShape::GetSupportPoint(const mVector3& direction, const mMatrix4&, mVector3& point) const {
    int highest = 0;
    for (int i = 1; i < 3; ++i)
        if (m_vertices[i].Dot(direction) > m_vertices[highest].Dot(direction)) highest = i;
    point = m_vertices[highest];
}
