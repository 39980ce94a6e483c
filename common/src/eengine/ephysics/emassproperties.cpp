/*
 * Sums surface integrals over triangles to get a closed solid's volume, centroid and inertia, and
 * does the same for the part of a polyhedron below a plane. The order is Clear, then triangles or
 * fans, then Finish, which turns the sums into results. The clipper adds each clipped face,
 * gathers the cut edges in a waterline and chains them into a cap that closes the solid. Faces
 * must wind alike, with normals outward, for a positive volume.
 */
#include "eengine/ephysics/emassproperties.h"

#include "ccore/cassert.h"
#include "eengine/ephysics/esubmergedsurface.h"
#include "mmath/mplane.h"

namespace {

// The subexpressions of one axis's three coordinates.
struct Axis {
    float f1, f2, f3;
    // Builds the sums of all products of degree 1, 2 and 3 in the three coordinates from shared
    // terms. For (1, 1, 1): t2 = 3, f1 = 3, f2 = 3 + 3 = 6 and f3 = 1 + 3 + 6 = 10.
    Axis(float w0, float w1, float w2) {
        const float t0 = w0 + w1, t1 = w0 * w0, t2 = t1 + w1 * t0;
        f1 = t0 + w2;
        f2 = t2 + w2 * f1;
        f3 = w0 * t1 + w1 * t2 + w2 * f2;
    }
};

// Neighbouring faces can compute a shared crossing from opposite ends of the edge, so rounding may
// differ and exact equality would break the chain.
constexpr float WATERLINE_MATCH = 0.00001f;

}  // namespace

void eMassProperties::Clear() {
    for (float& integral : m_integrals) integral = 0.0f;
    m_centroid = mVector3::Zero();
    m_inertia = mVector3::Zero();
    m_fVolume = 0.0f;
}

void eMassProperties::AddTriangle(const mVector3& a, const mVector3& b, const mVector3& c) {
    mVector3 ab, ac, d;
    ab.Sub(b, a);
    ac.Sub(c, a);
    d.Cross(ab, ac);
    const Axis x(a.x, b.x, c.x), y(a.y, b.y, c.y), z(a.z, b.z, c.z);
    m_integrals[0] += d.x * x.f1;
    m_integrals[1] += d.x * x.f2;
    m_integrals[2] += d.y * y.f2;
    m_integrals[3] += d.z * z.f2;
    m_integrals[4] += d.x * x.f3;
    m_integrals[5] += d.y * y.f3;
    m_integrals[6] += d.z * z.f3;
}

void eMassProperties::AddFan(const mVector3* points, int count) {
    for (int i = 0; i + 2 < count; ++i) AddTriangle(points[0], points[i + 1], points[i + 2]);
}

void eMassProperties::AddIndexedFan(const mVector3* vertices, const uint8_t* indices, int count) {
    for (int i = 0; i + 2 < count; ++i)
        AddTriangle(vertices[indices[0]], vertices[indices[i + 1]], vertices[indices[i + 2]]);
}

void eMassProperties::Finish(float mass) {
    // For the tetrahedron with corners at the origin and one unit along each axis, only the
    // slanted face adds to this sum, 1 * 1, so the volume is 1/6.
    m_fVolume = m_integrals[0] / 6.0f;
    // A flat or empty shape would divide by zero below. An inside-out one goes on with a negative
    // volume, and the signs cancel in its centroid and inertia.
    if (m_fVolume == 0.0f) {
        m_centroid = mVector3::Zero();
        m_inertia = mVector3::Zero();
        return;
    }
    const float xx = m_integrals[4] / 60.0f, yy = m_integrals[5] / 60.0f, zz = m_integrals[6] / 60.0f;
    m_centroid.Set(m_integrals[1] / 24.0f, m_integrals[2] / 24.0f, m_integrals[3] / 24.0f);
    m_centroid.Scale(1.0f / m_fVolume);
    const float density = mass / m_fVolume;
    // These moments are about the coordinate origin, not the centroid.
    m_inertia.Set(density * (yy + zz), density * (zz + xx), density * (xx + yy));
}

namespace {

// The waterline edges of the clipped faces, chained into the cap polygon.
struct Waterline {
    mVector3 ends[eCLIP_MAX_POINTS][2];
    int count = 0;

    static bool Near(const mVector3& a, const mVector3& b) { return a.ApproxEqual(b, WATERLINE_MATCH); }

    // The cap: the first edge's first end, then each matching end of the next edge that meets the
    // open end; the cap is turned to face along the plane normal.
    int Chain(const mVector3& normal, mVector3* cap) const {
        bool used[eCLIP_MAX_POINTS] = {};
        int n = 0;
        cap[n++] = ends[0][0];
        mVector3 open = ends[0][1];
        used[0] = true;
        // Each pass uses up one edge, so the loop ends at a gap or when no edge is left. Edges AB,
        // CB, CA give A, then B with C open, then C with A open.
        for (bool found = true; found && n < eCLIP_MAX_POINTS;) {
            found = false;
            for (int j = 1; j < count && !found; ++j) {
                if (used[j]) continue;
                const int match = Near(ends[j][0], open) ? 0 : (Near(ends[j][1], open) ? 1 : -1);
                if (match < 0) continue;
                used[j] = found = true;
                cap[n++] = ends[j][match];
                open = ends[j][1 - match];
            }
        }
        if (n > 2) {
            mVector3 u, v, w;
            u.Sub(cap[1], cap[0]);
            v.Sub(cap[2], cap[1]);
            w.Cross(u, v);
            w.Normalize();
            // The first three points alone decide the facing; a dot product near 1 means the cap
            // already faces along the normal.
            if (mAbs(w.Dot(normal) - 1.0f) > WATERLINE_MATCH)
                for (int i = 0, j = n - 1; i < j; ++i, --j) {
                    const mVector3 t = cap[i];
                    cap[i] = cap[j];
                    cap[j] = t;
                }
        }
        return n;
    }
};

// One face clipped: the points at or below the plane and the crossings, in winding order; the
// crossings recorded as the face's waterline edge. False when a limit is passed.
bool ClipFace(const mVector3* vertices, const float* s, int vertexCount, const uint8_t* idx, int count,
              mVector3* polygon, int& points, Waterline& waterline) {
    mVector3 crossing[2];
    int crossings = 0;
    points = 0;
    for (int k = 0; k < count; ++k) {
        const int c = idx[k], e = idx[k + 1 < count ? k + 1 : 0];
        if (c >= vertexCount || e >= vertexCount) return false;
        const float sc = s[c], se = s[e];
        if (sc > 0.0f && se > 0.0f) continue;
        // One edge can add both a kept vertex and a crossing, so room for two is checked first.
        if (points + 2 > eCLIP_MAX_POINTS) return false;
        if (sc <= 0.0f) polygon[points++] = vertices[c];
        if (sc <= 0.0f && se <= 0.0f) continue;
        // Just one end is above the plane here, so the divisor is not zero. Distances -1 and 3
        // give -1 / -4 = 0.25.
        const float t = sc / (sc - se);
        cASSERT(t >= 0.0f && t <= 1.0f);
        polygon[points].Lerp(vertices[c], vertices[e], t);
        if (crossings < 2) crossing[crossings] = polygon[points];
        ++points;
        ++crossings;
    }
    // clang-format off
    cASSERTEXPR(crossings <= 2, "nEdgeVertex <= 2", nullptr);
    // clang-format on
    if (crossings == 2) {
        if (waterline.count >= eCLIP_MAX_POINTS) return false;
        waterline.ends[waterline.count][0] = crossing[0];
        waterline.ends[waterline.count][1] = crossing[1];
        ++waterline.count;
    }
    return true;
}

}  // namespace

// On false Finish has not run, so volume and centroid stay zero, but fans already passed to the
// surface are not taken back.
bool ClipPolyhedronByPlane(const mPlane& plane, const mVector3* vertices, int vertexCount,
                           const uint8_t* indices, const uint8_t* faceSizes, int faceCount,
                           eMassProperties& properties, eSubmergedSurface* surface) {
    properties.Clear();
    if (vertexCount > eCLIP_MAX_POINTS) return false;
    float s[eCLIP_MAX_POINTS];
    for (int i = 0; i < vertexCount; ++i) s[i] = plane.GetDistance(vertices[i]);
    Waterline waterline;
    mVector3 polygon[eCLIP_MAX_POINTS];
    for (int f = 0, run = 0; f < faceCount; run += faceSizes[f], ++f) {
        int points;
        if (!ClipFace(vertices, s, vertexCount, indices + run, faceSizes[f], polygon, points, waterline))
            return false;
        if (points <= 2) continue;
        properties.AddFan(polygon, points);
        // The surface gets the clipped faces only; the cap below goes into the mass sums alone.
        if (surface) surface->AddFan(polygon, points);
    }
    if (waterline.count > 2) {
        const int n = waterline.Chain(plane.GetNormal(), polygon);
        properties.AddFan(polygon, n);
    }
    properties.Finish(1.0f);
    return true;
}
