// Swept and overlap tests of a sphere.
#include "mmath/mclosest.h"
#include "mmath/mlimits.h"
#include "mmath/mplane.h"
#include "mmath/mquadratic.h"
#include "mmath/mray.h"
#include "mmath/mrayhit.h"
#include "mmath/mraytest.h"
#include "mmath/msweeptest.h"
#include "msweepshared.h"

namespace {

using namespace mSweepShared;

// The earliest distance s in [0, length] at which the centre, moving along u from w (both taken
// relative to the feature, across it), comes within r of it: the root of
// |u|^2 s^2 + 2 (u.w) s + |w|^2 - r^2. The quadratics are set up over the unit direction, not the
// whole motion, so that the solver's degenerate test reads as "moving along the feature" whatever
// the sweep's length; no motion never hits. Its discriminant |u|^2 r^2 - |u x w|^2 comes from the
// cross product, the miss distance taken directly: (u.w)^2 - |u|^2 (|w|^2 - r^2) would cancel
// near a tangent, at whatever distance w puts the start.
bool EarliestWithin(const mVector3& u, const mVector3& w, float r, float length, float& s) {
    if (!(length > 0.0f)) return false;
    mVector3 across;
    across.Cross(u, w);
    const float uu = u.LengthSq(), rr = r * r;
    return SmallestNonNegativeRoot(uu, u.Dot(w), w.LengthSq() - rr, uu * rr - across.LengthSq(), s) &&
           s <= length;
}

// Whether the points all lie beyond the radius on one side of one of two perpendicular planes
// through the line of the motion: the swept sphere stays within the radius of that line.
bool OutOfReach(const mVector3& c, const mVector3& u, float r, const mVector3* points, int count) {
    mVector3 side = mAbs(u.z) < 0.9f ? mVector3(-u.y, u.x, 0.0f) : mVector3(0.0f, -u.z, u.y), up;
    side.Normalize();
    up.Cross(u, side);
    const float reach = r + mEPSILON, s = side.Dot(c), v = up.Dot(c);
    return OutsideSlab(side, s - reach, s + reach, points, count) ||
           OutsideSlab(up, v - reach, v + reach, points, count);
}

// Face f of the box (0..5: x min, x max, y min, y max, z min, z max) as an outward normal and d.
mPlane BoxFace(const mBox& box, int f) {
    const int axis = f >> 1;
    const bool maxFace = (f & 1) != 0;
    mVector3 n(0.0f, 0.0f, 0.0f);
    n[axis] = maxFace ? 1.0f : -1.0f;
    return mPlane(n, maxFace ? box.m_max[axis] : -box.m_min[axis]);
}

// The box point nearest the projection of c on a face plane at distance b.
mVector3 FacePoint(const mBox& box, const mVector3& c, const mVector3& n, float b) {
    mVector3 f;
    box.ClampPoint(AddScaled(c, n, -b), f);
    return f;
}

// The overlap record of a sphere at c that touches the point q.
void SetOverlap(mSweepHit& hit, const mVector3& c, const mVector3& q) {
    hit.Set(c, q, UnitFrom(c, q), 0.0f, true);
}

bool InGrownBox(const mBox& box, const mVector3& p) {
    for (int i = 0; i < 3; ++i)
        if (p[i] < box.m_min[i] - mEPSILON || p[i] > box.m_max[i] + mEPSILON) return false;
    return true;
}

// Stage one of the box sweep: a start overlap with a face, or the first face the leading
// point of the sphere crosses inside the face.
bool SweepBoxFaces(const mSphere& sphere, const mSegment& sweep, const mBox& box, mSweepHit& hit) {
    const mVector3 &c = sphere.GetCenter(), &u = sweep.m_direction;
    const float r = sphere.GetRadius(), length = sweep.m_fLength;
    for (int f = 0; f < 6; ++f) {
        const mPlane face = BoxFace(box, f);
        const mVector3& n = face.GetNormal();
        const float b = face.GetDistance(c);
        if (b < 0.0f || length < b - r) continue;
        if (b <= r + mEPSILON) {
            const mVector3 q = FacePoint(box, c, n, b);
            if (mVector3::Distance(c, q) <= r + mEPSILON) {
                SetOverlap(hit, c, q);
                return true;
            }
        }
        if (n.Dot(u) > mAPPROACH) continue;
        mRayHit rh;
        if (!RayPlane(mRay(AddScaled(c, n, -r), u, length), face, rh, false, false)) continue;
        if (!InGrownBox(box, rh.m_position)) continue;
        hit.Set(AddScaled(rh.m_position, n, r), rh.m_position, n, rh.m_fT, false);
        return true;
    }
    return false;
}

// Corner pairs of the box's twelve edges.
constexpr int mBOX_EDGES[12][2] = {{0, 2}, {2, 6}, {6, 4}, {4, 0}, {0, 1}, {1, 5},
                                   {5, 7}, {7, 3}, {3, 1}, {3, 2}, {7, 6}, {5, 4}};

// Stages two and three: the nearest edge or corner contact, or a corner inside at the start.
bool SweepBoxEdgesAndCorners(const mSphere& sphere, const mSegment& sweep, const mBox& box, mSweepHit& hit) {
    mVector3 corners[8];
    box.GetCorners(corners);
    float best = sweep.m_fLength;
    bool found = false;
    for (const auto& e : mBOX_EDGES) {
        mSweepHit eh;
        if (SweepSphereSegment(sphere, sweep, corners[e[0]], corners[e[1]], eh) && eh.m_fT < best) {
            hit = eh;
            best = eh.m_fT;
            found = true;
        }
    }
    const mVector3 &c = sphere.GetCenter(), &u = sweep.m_direction;
    for (const mVector3& corner : corners) {
        mRayHit rh;
        bool inside;
        const bool met = RaySphereHit(mRay(corner, -u, sweep.m_fLength), sphere, rh, inside);
        if (inside) {
            SetOverlap(hit, c, corner);
            return true;
        }
        if (met && rh.m_fT < best) {
            const mVector3 position = AddScaled(c, u, rh.m_fT);
            hit.Set(position, corner, UnitFrom(position, corner), rh.m_fT, false);
            best = rh.m_fT;
            found = true;
        }
    }
    return found;
}

// The triangle's edges whose mask bits are set: a contact nearer than best, with its edge code.
bool SweepTriangleEdges(const mSphere& sphere, const mSegment& sweep, const mTriangle& tri, mSweepHit& hit,
                        int32_t& code, float& best) {
    bool found = false;
    for (int i = 0; i < 3; ++i) {
        if (!(tri.m_nMask & (1u << i))) continue;
        mSweepHit eh;
        if (SweepSphereSegment(sphere, sweep, tri.m_verts[i], tri.m_verts[(i + 1) % 3], eh) &&
            eh.m_fT < best) {
            hit = eh;
            best = eh.m_fT;
            code = mTriangle::TP_EDGE01 << i;
            found = true;
        }
    }
    return found;
}

// The triangle's vertices whose mask bits are set: a contact nearer than best, or a vertex
// inside the sphere at the start.
bool SweepTriangleVertices(const mSphere& sphere, const mSegment& sweep, const mTriangle& tri, mSweepHit& hit,
                           int32_t& code, float& best) {
    const mVector3 &c = sphere.GetCenter(), &u = sweep.m_direction;
    bool found = false;
    for (int j = 0; j < 3; ++j) {
        if (!(tri.m_nMask & (8u << j))) continue;
        const mVector3& vertex = tri.m_verts[j];
        bool inside;
        float t;
        const bool met = RaySphereDistance(mRay(vertex, -u, sweep.m_fLength), sphere, inside, t);
        if (inside) {
            SetOverlap(hit, c, vertex);
            code = mTriangle::TP_POINT0 << j;
            return true;
        }
        if (met && t < best) {
            const mVector3 position = AddScaled(c, u, t);
            hit.Set(position, vertex, UnitFrom(position, vertex), t, false);
            best = t;
            code = mTriangle::TP_POINT0 << j;
            found = true;
        }
    }
    return found;
}

// The triangle point nearest the projection of c at plane distance b, when it is an allowed feature.
bool AllowedClosest(const mTriangle& tri, const mVector3& c, float b, mVector3& q, int32_t& code) {
    bool degenerate;
    code = tri.GetClosestPoint(AddScaled(c, tri.m_plane.GetNormal(), -b), q, degenerate);
    return !degenerate && code != 0 && tri.IsAllowed(code);
}

}  // namespace

bool SweepSphereSphere(const mSphere& sphere, const mSegment& sweep, const mSphere& other, mSweepHit& hit) {
    const mVector3 &c = sphere.GetCenter(), &o = other.GetCenter(), &u = sweep.m_direction;
    mVector3 d;
    d.Sub(c, o);
    const float approach = d.Dot(u);
    if (!(sweep.m_fLength > 0.0f) || approach >= 0.0f) return false;
    const float sum = sphere.GetRadius() + other.GetRadius();
    if (sum * sum >= d.LengthSq()) {
        const mVector3 n = UnitFrom(c, o);
        hit.Set(c, AddScaled(o, n, other.GetRadius()), n, 0.0f, true);
        return true;
    }
    float s;
    if (!EarliestWithin(u, d, sum, sweep.m_fLength, s)) return false;
    const mVector3 position = AddScaled(c, u, s), n = UnitFrom(position, o);
    hit.Set(position, AddScaled(o, n, other.GetRadius()), n, s, false);
    return true;
}

bool SweepSphereSegment(const mSphere& sphere, const mSegment& sweep, const mVector3& a, const mVector3& b,
                        mSweepHit& hit) {
    mVector3 e, w, uPerp, wPerp;
    e.Sub(a, b);
    const float ee = e.LengthSq();
    if (ee == 0.0f) return false;
    const mVector3 &c = sphere.GetCenter(), &u = sweep.m_direction;
    w.Sub(c, b);
    // The motion and the offset with their components along the segment removed.
    uPerp.SetAddScaled(u, e, -u.Dot(e) / ee);
    wPerp.SetAddScaled(w, e, -w.Dot(e) / ee);
    const float r = sphere.GetRadius();
    float s;
    if (!EarliestWithin(uPerp, wPerp, r, sweep.m_fLength, s)) return false;
    const float k = AddScaled(w, u, s).Dot(e) / ee;
    if (k < 0.0f || k > 1.0f) return false;
    const mVector3 position = AddScaled(c, u, s), point = AddScaled(b, e, k);
    hit.Set(position, point, UnitFrom(position, point), mVector3::Distance(position, c), false);
    return true;
}

bool SweepSphereCapsule(const mSphere& sphere, const mSegment& sweep, const mCapsule& capsule,
                        mSweepHit& hit) {
    const mVector3& c = sphere.GetCenter();
    const float r = sphere.GetRadius();
    const mCapsule grown(capsule.m_a, capsule.m_b, capsule.m_fRadius + r);
    mRayHit rh;
    bool inside;
    mVector3 axisPoint;
    if (RayCapsule(mRay(c, sweep.m_direction, sweep.m_fLength), grown, rh, inside, axisPoint, false)) {
        hit.Set(rh.m_position, AddScaled(rh.m_position, rh.m_normal, -r), rh.m_normal, rh.m_fT, false);
        return true;
    }
    if (!inside || mVector3::DistanceSq(c, axisPoint) < capsule.m_fRadius * capsule.m_fRadius) return false;
    const mVector3 n = UnitFrom(c, axisPoint);
    hit.Set(c, AddScaled(c, n, -r), n, 0.0f, true);
    return true;
}

bool SweepSphereBox(const mSphere& sphere, const mSegment& sweep, const mBox& box, mSweepHit& hit) {
    mSweepHit result;
    if (!SweepBoxFaces(sphere, sweep, box, result) && !SweepBoxEdgesAndCorners(sphere, sweep, box, result))
        return false;
    hit = result;
    return true;
}

bool SweepSphereTriangle(const mSphere& sphere, const mSegment& sweep, const mTriangle& triangle,
                         mSweepHit& hit, int32_t& code) {
    const mVector3 &n = triangle.m_plane.GetNormal(), &u = sweep.m_direction, &c = sphere.GetCenter();
    const float r = sphere.GetRadius(), length = sweep.m_fLength;
    if (u.Dot(n) >= -mAPPROACH) return false;
    const float b = triangle.m_plane.GetDistance(c);
    if (b < 0.0f || length < b - r || OutOfReach(c, u, r, triangle.m_verts, 3)) return false;
    if (b <= r + mEPSILON) {
        mVector3 q;
        int32_t feature;
        if (!AllowedClosest(triangle, c, b, q, feature)) return false;
        if (mVector3::Distance(c, q) <= r + mEPSILON) {
            SetOverlap(hit, c, q);
            code = feature;
            return true;
        }
    }
    // Within the overlap band the distance to the face point can round past r + mEPSILON while the
    // plane distance does not: the face is still ahead then, and must not be skipped.
    if (b > r) {
        mRayHit rh;
        if (RayTriangles(mRay(AddScaled(c, n, -r), u, length), &triangle, 1, false, rh)) {
            const mVector3 position = AddScaled(c, u, rh.m_fT);
            hit.Set(position, AddScaled(position, n, -r), n, rh.m_fT, false);
            code = mTriangle::TP_ONTRI;
            return true;
        }
    }
    // The vertices are tested after an edge hit too: a sphere can meet a vertex before the
    // inside of an edge that does not end there.
    mSweepHit result;
    int32_t feature = 0;
    float best = length;
    const bool edge = SweepTriangleEdges(sphere, sweep, triangle, result, feature, best);
    const bool vertex = SweepTriangleVertices(sphere, sweep, triangle, result, feature, best);
    if (!edge && !vertex) return false;
    hit = result;
    code = feature;
    return true;
}

bool OverlapSphereSphere(const mSphere& sphere, const mSphere& other, mSweepHit& hit) {
    const mVector3 &c = sphere.GetCenter(), &o = other.GetCenter();
    const float sum = sphere.GetRadius() + other.GetRadius(), dSq = mVector3::DistanceSq(c, o);
    if (!(sum * sum > dSq)) return false;
    const mVector3 n = UnitFrom(c, o);
    hit.Set(c, AddScaled(o, n, other.GetRadius()), n, sum - mSqrt(dSq), true);
    return true;
}

bool OverlapSphereCapsule(const mSphere& sphere, const mCapsule& capsule, mSweepHit& hit) {
    const mVector3& c = sphere.GetCenter();
    mVector3 q;
    ClosestPointOnSegment(capsule.m_a, capsule.m_b, c, q);
    const float grown = capsule.m_fRadius + sphere.GetRadius(), d = mVector3::Distance(q, c);
    if (!(grown > d)) return false;
    const mVector3 n = UnitFrom(c, q);
    hit.Set(c, AddScaled(c, n, -sphere.GetRadius()), n, grown - d, true);
    return true;
}

bool OverlapSphereBox(const mSphere& sphere, const mBox& box, mSweepHit& hit) {
    const mVector3& c = sphere.GetCenter();
    const float r = sphere.GetRadius();
    for (int f = 0; f < 6; ++f) {
        const mPlane face = BoxFace(box, f);
        const float b = face.GetDistance(c);
        if (!(b >= 0.0f && b < r)) continue;
        const mVector3 q = FacePoint(box, c, face.GetNormal(), b);
        const float d = mVector3::Distance(c, q);
        if (!(r > d)) continue;
        hit.Set(c, q, UnitFrom(c, q), r - d, true);
        return true;
    }
    return false;
}

bool OverlapSphereTriangle(const mSphere& sphere, const mTriangle& triangle, mSweepHit& hit, int32_t& code) {
    const mVector3& c = sphere.GetCenter();
    const float r = sphere.GetRadius(), b = triangle.m_plane.GetDistance(c);
    if (!(b >= 0.0f && b < r)) return false;
    mVector3 q;
    int32_t feature;
    if (!AllowedClosest(triangle, c, b, q, feature)) return false;
    const float d = mVector3::Distance(c, q);
    if (!(r > d)) return false;
    hit.Set(c, q, UnitFrom(c, q), r - d, true);
    code = feature;
    return true;
}
