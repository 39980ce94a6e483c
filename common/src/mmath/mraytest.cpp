/*
 * Finds where a ray meets triangles, spheres, planes, boxes and capsules, with t as the distance
 * along a unit direction. The triangle and capsule tests start hit.m_fT at the ray's limit and
 * lower it as nearer hits turn up, so the steps within one query share that field and depend on
 * its order of updates. Several tests write to hit before they fail, so its contents count only
 * after a true result. Tests with an inside output return false for a start inside the shape,
 * whereas the plain yes-or-no tests return true. The meaning of a zero or negative length differs
 * between tests.
 */
#include "mmath/mraytest.h"

#include <algorithm>
#include <initializer_list>

#include "mmath/mlimits.h"
#include "mmath/mraytest_simd.h"

namespace {

// How far the triangle, mesh, sphere-hit and box-hit tests look.
float HitLimit(float length) { return length >= 0.0f ? length : mRAY_FAR; }

// The triangles of a plain array.
struct mTriangleArray {
    const mTriangle* m_pTriangles;
    const float* Vertex(int tri, int k) const { return &m_pTriangles[tri].m_verts[k].x; }
    // A plain array does not say which triangle was hit: the index is 0 for each of them.
    int32_t Index(int) const { return 0; }
};

// The triangles of an indexed mesh, three 16-bit indices each.
struct mIndexedMesh {
    const mVector3* m_pVertices;
    const uint16_t* m_pIndices;
    const float* Vertex(int tri, int k) const { return &m_pVertices[m_pIndices[3 * tri + k]].x; }
    // This is the position of the triangle's first entry in the index array, not the triangle
    // number: triangle 5 gives 15.
    int32_t Index(int tri) const { return 3 * tri; }
};

// Möller-Trumbore terms of one triangle, with the division put off until a hit is kept.
struct mTriangleTerms {
    // u, v and tNum are still multiplied by det; KeepNearer divides them.
    float det, u, v, tNum;
};

// True when the triangle passes the determinant and the u, v bounds. The operations and
// their order match the four-lane kernel in pc/inc/mmath/mraytest_simd.h.
bool TriangleTerms(const float* o, const float* d, const float* a, const float* b, const float* c,
                   bool twoSided, mTriangleTerms& out) {
    const float e1x = b[0] - a[0], e1y = b[1] - a[1], e1z = b[2] - a[2];
    const float e2x = c[0] - a[0], e2y = c[1] - a[1], e2z = c[2] - a[2];
    const float px = d[1] * e2z - d[2] * e2y, py = d[2] * e2x - d[0] * e2z, pz = d[0] * e2y - d[1] * e2x;
    // det is minus the direction's dot product with e1 x e2, so it is positive when the ray comes
    // from the side that normal faces.
    const float det = e1x * px + e1y * py + e1z * pz;
    const bool front = det > mEPSILON;
    // A det near zero means that the ray runs in the triangle's plane or that the triangle has no
    // area.
    if (!front && !(twoSided && det < -mEPSILON)) return false;
    const float tx = o[0] - a[0], ty = o[1] - a[1], tz = o[2] - a[2];
    const float u = tx * px + ty * py + tz * pz;
    // Without the division, a negative det turns the comparisons round. For det = -2 and u = -0.5
    // the true u is 0.25, and the test passes because u lies between det and 0.
    if (front ? (u < 0.0f || u > det) : (u > 0.0f || u < det)) return false;
    const float qx = ty * e1z - tz * e1y, qy = tz * e1x - tx * e1z, qz = tx * e1y - ty * e1x;
    const float v = d[0] * qx + d[1] * qy + d[2] * qz;
    // With u already in range, v >= 0 and u + v <= det bound the remaining two edges; the signs
    // turn round for a back face as above.
    if (front ? (v < 0.0f || u + v > det) : (v > 0.0f || u + v < det)) return false;
    out = {det, u, v, e2x * qx + e2y * qy + e2z * qz};
    return true;
}

// Keeps the triangle's hit when it lies at or before the best so far; the normal is left
// unnormalised until the pass ends.
template <class Source>
void KeepNearer(const mRay& ray, const Source& src, int tri, const mTriangleTerms& terms, mRayHit& hit,
                bool& found) {
    const float t = terms.tNum / terms.det;
    // The negated form also drops NaN. Equality is accepted, so of two triangles at the same
    // distance the later one wins, and a hit exactly at the limit counts.
    if (!(t >= 0.0f && t <= hit.m_fT)) return;
    const float *a = src.Vertex(tri, 0), *b = src.Vertex(tri, 1), *c = src.Vertex(tri, 2);
    const mVector3 e1(b[0] - a[0], b[1] - a[1], b[2] - a[2]), e2(c[0] - a[0], c[1] - a[1], c[2] - a[2]);
    hit.m_fT = t;
    hit.m_position.SetAddScaled(ray.m_origin, ray.m_direction, t);
    // The normal follows the winding and is not turned towards the ray, so a back-face hit reports
    // one that points along with the ray.
    hit.m_normal.Cross(e1, e2);
    hit.m_fU = terms.u / terms.det;
    hit.m_fV = terms.v / terms.det;
    hit.m_nIndex = src.Index(tri);
    found = true;
}

// Tests the triangles from first up to but not including count, so count is an end and not a
// number of triangles. It carries on from the hit and found it is given, which lets the four-lane
// loop hand over its remainder.
template <class Source>
void ScalarPass(const mRay& ray, const Source& src, int first, int count, bool twoSided, mRayHit& hit,
                bool& found) {
    const float *o = &ray.m_origin.x, *d = &ray.m_direction.x;
    for (int tri = first; tri < count; ++tri) {
        mTriangleTerms terms;
        if (TriangleTerms(o, d, src.Vertex(tri, 0), src.Vertex(tri, 1), src.Vertex(tri, 2), twoSided, terms))
            KeepNearer(ray, src, tri, terms, hit, found);
    }
}

// Normalising here costs one square root per query instead of one per candidate. On a miss, m_fT
// holds the limit and the other fields are as the caller left them.
bool FinishPass(bool found, mRayHit& hit) {
    if (found) hit.m_normal.Normalize();
    return found;
}

template <class Source>
bool ScalarRayTriangles(const mRay& ray, const Source& src, int count, bool twoSided, mRayHit& hit) {
    bool found = false;
    // Setting the limit as the best distance so far lets one comparison reject both hits out of
    // range and hits behind a nearer triangle.
    hit.m_fT = HitLimit(ray.m_fLength);
    ScalarPass(ray, src, 0, count, twoSided, hit, found);
    return FinishPass(found, hit);
}

#if mMATH_HAS_SSE
// Four triangles a step through the SSE kernel; the lanes that pass are kept in order, so
// ties resolve as in the one-at-a-time loop. The last count % 4 go one at a time.
template <class Source>
bool SimdRayTriangles(const mRay& ray, const Source& src, int count, bool twoSided, mRayHit& hit) {
    bool found = false;
    hit.m_fT = HitLimit(ray.m_fLength);
    const mSimd::RaySplat splat = mSimd::SplatRay(&ray.m_origin.x, &ray.m_direction.x);
    int tri = 0;
    // With count = 10 this takes triangles 0 to 3 and 4 to 7, and leaves 8 and 9 to ScalarPass.
    for (; tri + 4 <= count; tri += 4) {
        const float* a[4] = {src.Vertex(tri, 0), src.Vertex(tri + 1, 0), src.Vertex(tri + 2, 0),
                             src.Vertex(tri + 3, 0)};
        const float* b[4] = {src.Vertex(tri, 1), src.Vertex(tri + 1, 1), src.Vertex(tri + 2, 1),
                             src.Vertex(tri + 3, 1)};
        const float* c[4] = {src.Vertex(tri, 2), src.Vertex(tri + 1, 2), src.Vertex(tri + 2, 2),
                             src.Vertex(tri + 3, 2)};
        __m128 det, u, v, tNum;
        int mask = mSimd::RayTriangles4(splat, a, b, c, twoSided, det, u, v, tNum);
        // Skips the four stores when no lane passed.
        if (!mask) continue;
        alignas(16) float dets[4], us[4], vs[4], tNums[4];
        _mm_store_ps(dets, det);
        _mm_store_ps(us, u);
        _mm_store_ps(vs, v);
        _mm_store_ps(tNums, tNum);
        for (int lane = 0; lane < 4; ++lane)
            if (mask & (1 << lane))
                KeepNearer(ray, src, tri + lane, {dets[lane], us[lane], vs[lane], tNums[lane]}, hit, found);
    }
    // Must use the same hit and found, so that the remainder competes with the best of the
    // four-lane steps.
    ScalarPass(ray, src, tri, count, twoSided, hit, found);
    return FinishPass(found, hit);
}
#endif

// The distance along the ray to its point nearest the centre, and the square of that point's
// distance from the centre, from the perpendicular itself: |toCentre|^2 - c^2 would cancel for a
// ray that passes a small ball far away.
float NearestApproach(const mVector3& origin, const mVector3& direction, const mVector3& centre, float& dSq) {
    mVector3 toCentre, perpendicular;
    toCentre.Sub(centre, origin);
    const float c = toCentre.Dot(direction);
    perpendicular.SetAddScaled(toCentre, direction, -c);
    dSq = perpendicular.LengthSq();
    return c;
}

// Entry of the ray into a sphere it starts outside of: false when it points away or passes by.
bool SphereEntry(const mVector3& origin, const mVector3& direction, const mVector3& centre, float rSq,
                 float& t) {
    float dSq;
    const float c = NearestApproach(origin, direction, centre, dSq);
    // A nearest point behind the origin means the sphere is being left, which holds only because
    // callers have ruled out an origin inside it.
    if (c < 0.0f || rSq < dSq) return false;
    // Steps back from the nearest point by half the chord: a centre 10 ahead and 3 aside with
    // radius 5 is entered at 10 - sqrt(25 - 9) = 6.
    t = c - mSqrt(rSq - dSq);
    return true;
}

// A start exactly on the surface counts as inside.
bool OriginInSphere(const mRay& ray, const mSphere& sphere) {
    return mVector3::DistanceSq(ray.m_origin, sphere.GetCenter()) <= sphere.GetRadiusSq();
}

// The slabs of the box: entry and exit distances and the axis of the entry face.
bool Slabs(const mRay& ray, const mBox& box, float& tMin, int& axis) {
    tMin = -mFLOAT_MAX;
    float tMax = mFLOAT_MAX;
    axis = 0;
    for (int i = 0; i < 3; ++i) {
        // c is the box centre seen from the origin and h half the box's size on this axis, so the
        // slab runs from c - h to c + h.
        const float c = (box.m_min[i] + box.m_max[i]) * 0.5f - ray.m_origin[i];
        const float h = (box.m_max[i] - box.m_min[i]) * 0.5f, dir = ray.m_direction[i];
        if (mAbs(dir) <= mEPSILON) {
            // A ray parallel to the slab never crosses its faces: it misses if the origin is
            // outside the slab, and otherwise this axis sets no limit.
            if (-c - h > 0.0f || h - c < 0.0f) return false;
            continue;
        }
        const float inv = 1.0f / dir, t1 = (c + h) * inv, t2 = (c - h) * inv;
        // A negative direction swaps the two faces, so they are sorted here. A slab from 2 to 4
        // with a direction component of 0.5 gives lo = 4 and hi = 8.
        const float lo = t1 < t2 ? t1 : t2, hi = t1 < t2 ? t2 : t1;
        // The ray is inside the box only after entering the last slab, so the largest entry wins
        // and names the face. On a tie, as at an edge, the earlier axis stays.
        if (lo > tMin) {
            tMin = lo;
            axis = i;
        }
        if (hi < tMax) tMax = hi;
    }
    // Fails when one slab is left before another is entered, or when the whole box lies behind the
    // origin. tMin may still be negative on success.
    return !(tMax < tMin || tMax < 0.0f);
}

// Unit (a - b).
mVector3 UnitFrom(const mVector3& a, const mVector3& b) {
    mVector3 n;
    n.Sub(a, b);
    n.Normalize();
    return n;
}

}  // namespace

namespace mScalar {

// The one-at-a-time versions are built with or without SSE, so they can be called directly on
// either kind of build.
bool RayTriangles(const mRay& ray, const mTriangle* triangles, int count, bool twoSided, mRayHit& hit) {
    return ScalarRayTriangles(ray, mTriangleArray{triangles}, count, twoSided, hit);
}

bool RayMesh(const mRay& ray, const mVector3* vertices, const uint16_t* indices, int triangleCount,
             bool twoSided, mRayHit& hit) {
    return ScalarRayTriangles(ray, mIndexedMesh{vertices, indices}, triangleCount, twoSided, hit);
}

}  // namespace mScalar

#if mMATH_HAS_SSE
namespace mSimd {

bool RayTriangles(const mRay& ray, const mTriangle* triangles, int count, bool twoSided, mRayHit& hit) {
    return SimdRayTriangles(ray, mTriangleArray{triangles}, count, twoSided, hit);
}

bool RayMesh(const mRay& ray, const mVector3* vertices, const uint16_t* indices, int triangleCount,
             bool twoSided, mRayHit& hit) {
    return SimdRayTriangles(ray, mIndexedMesh{vertices, indices}, triangleCount, twoSided, hit);
}

}  // namespace mSimd
#endif

bool RayTriangles(const mRay& ray, const mTriangle* triangles, int count, bool twoSided, mRayHit& hit) {
    return mKernel::RayTriangles(ray, triangles, count, twoSided, hit);
}

bool RayMesh(const mRay& ray, const mVector3* vertices, const uint16_t* indices, int triangleCount,
             bool twoSided, mRayHit& hit) {
    return mKernel::RayMesh(ray, vertices, indices, triangleCount, twoSided, hit);
}

bool RaySphere(const mRay& ray, const mSphere& sphere) {
    // A length of exactly 0 hits nothing here, even from inside the sphere; a negative length
    // means no limit at all.
    if (ray.m_fLength == 0.0f) return false;
    if (OriginInSphere(ray, sphere)) return true;
    float t;
    if (!SphereEntry(ray.m_origin, ray.m_direction, sphere.GetCenter(), sphere.GetRadiusSq(), t))
        return false;
    return ray.m_fLength <= 0.0f || t <= ray.m_fLength;
}

bool RaySphereHit(const mRay& ray, const mSphere& sphere, mRayHit& hit, bool& inside) {
    hit.m_fT = HitLimit(ray.m_fLength);
    // inside is set before the early return, so a caller can tell a start within the sphere from a
    // miss.
    inside = OriginInSphere(ray, sphere);
    if (inside || ray.m_fLength == 0.0f) return false;
    float t;
    if (!SphereEntry(ray.m_origin, ray.m_direction, sphere.GetCenter(), sphere.GetRadiusSq(), t))
        return false;
    // The limit comes from HitLimit, so a negative length reaches as far as mRAY_FAR and not
    // without end as in RaySphere.
    if (!(t <= hit.m_fT)) return false;
    hit.m_fT = t;
    hit.m_position.SetAddScaled(ray.m_origin, ray.m_direction, t);
    hit.m_normal = UnitFrom(hit.m_position, sphere.GetCenter());
    return true;
}

bool RaySphereDistance(const mRay& ray, const mSphere& sphere, bool& inside, float& t) {
    inside = OriginInSphere(ray, sphere);
    if (inside) return false;
    if (!SphereEntry(ray.m_origin, ray.m_direction, sphere.GetCenter(), sphere.GetRadiusSq(), t))
        return false;
    // The length is compared as it stands, with no special meaning for a negative one. t is
    // already written when the sphere is met too far away.
    return t <= ray.m_fLength;
}

bool RayPlane(const mRay& ray, const mPlane& plane, mRayHit& hit, bool wantNormal, bool allowBehind) {
    const mVector3& n = plane.GetNormal();
    const float den = n.Dot(ray.m_direction);
    if (den == 0.0f) return false;
    // Solves n.(origin + t * direction) = d. For the plane z = 2 and a ray going down from z = 5,
    // t = (2 - 5) / -1 = 3.
    const float t = (plane.GetD() - n.Dot(ray.m_origin)) / den;
    hit.m_fT = t;
    // allowBehind lifts only the lower bound. m_fT is already set at this point, so it holds the
    // plane's distance even when the range test fails.
    if ((t < 0.0f && !allowBehind) || t > ray.m_fLength) return false;
    // Copies three lanes and clears the fourth, because the plane's own normal carries d there.
    // The normal is not turned to face the ray.
    if (wantNormal) hit.m_normal.Set(n.x, n.y, n.z, 0.0f);
    hit.m_position.SetAddScaled(ray.m_origin, ray.m_direction, t);
    return true;
}

bool RayBox(const mRay& ray, const mBox& box) {
    // A start inside is a hit whatever the length.
    if (box.ContainsPoint(ray.m_origin) == mVolume::FULL) return true;
    float tMin;
    int axis;
    if (!Slabs(ray, box, tMin, axis)) return false;
    // Only a positive length limits the reach; zero and negative lengths look along the whole ray.
    return !(ray.m_fLength > 0.0f && (tMin < 0.0f || tMin > ray.m_fLength));
}

// Slabs' steps without the entry axis, the nearer and farther of each slab's distances taken
// without branches: the same distances, so the same answers.
bool RayBox(const mRay& ray, const mVector3& reciprocal, const mBox& box) {
    if (box.ContainsPoint(ray.m_origin) == mVolume::FULL) return true;
    float tMin = -mFLOAT_MAX, tMax = mFLOAT_MAX;
    for (int i = 0; i < 3; ++i) {
        const float c = (box.m_min[i] + box.m_max[i]) * 0.5f - ray.m_origin[i];
        const float h = (box.m_max[i] - box.m_min[i]) * 0.5f;
        // Tested on the direction, so that the reciprocal of a zero component, which may be
        // infinite, is never multiplied in.
        if (mAbs(ray.m_direction[i]) <= mEPSILON) {
            if (-c - h > 0.0f || h - c < 0.0f) return false;
            continue;
        }
        // reciprocal must hold 1 / direction for each axis of this same ray, or the distances are
        // wrong.
        const float t1 = (c + h) * reciprocal[i], t2 = (c - h) * reciprocal[i];
        tMin = std::max(tMin, std::min(t1, t2));
        tMax = std::min(tMax, std::max(t1, t2));
    }
    if (tMax < tMin || tMax < 0.0f) return false;
    return !(ray.m_fLength > 0.0f && (tMin < 0.0f || tMin > ray.m_fLength));
}

bool RayBoxHit(const mRay& ray, const mBox& box, mRayHit& hit, bool& inside) {
    inside = box.ContainsPoint(ray.m_origin) == mVolume::FULL;
    if (inside) return false;
    float tMin;
    int axis;
    if (!Slabs(ray, box, tMin, axis)) return false;
    // The entry must lie strictly between 0 and the limit, so a ray of length 0 hits nothing. Up
    // to here hit has not been touched.
    if (!(tMin > 0.0f && tMin < HitLimit(ray.m_fLength))) return false;
    hit.m_fT = tMin;
    hit.m_position.SetAddScaled(ray.m_origin, ray.m_direction, tMin);
    hit.m_normal = mVector3::Zero();
    // The entry face looks back along the ray: travelling towards +x enters through the lower x
    // face, whose normal is -x.
    hit.m_normal[axis] = ray.m_direction[axis] > 0.0f ? -1.0f : 1.0f;
    return true;
}

namespace {

// How far the capsule test looks: 1000000 only for the length -1.
float CapsuleLimit(float length) { return length == -1.0f ? mRAY_FAR : length; }

// The hit on the capsule's side, when the ray meets the cylinder between the ends first.
bool CylinderHit(const mRay& ray, const mCapsule& capsule, const mVector3& p, const mVector3& axis,
                 float length, mRayHit& hit, mVector3& closest) {
    mVector3 n;
    n.Cross(ray.m_direction, axis);
    // m is the sine of the angle between the ray and the axis, given unit directions, and n is the
    // direction in which the two lines are closest.
    const float m = n.Normalize();
    if (m == 0.0f) return false;  // along the axis: only the ends can be hit
    // p runs from the capsule's first end to the ray's origin, so its part along n is the shortest
    // distance between the two lines. If that exceeds the radius, the ray passes the endless
    // cylinder by.
    const float r = capsule.m_fRadius, gap = mAbs(p.Dot(n));
    if (!(r >= gap)) return false;
    mVector3 pu, w;
    pu.Cross(p, axis);
    // k is the distance along the ray to the point where the two lines are closest.
    const float k = -pu.Dot(n) / m;
    w.Cross(n, axis);
    w.Normalize();
    const float rSqLessGap = r * r - gap * gap;
    // Half the chord across the cylinder, divided by how fast the ray moves across the axis. With
    // the ray square to the axis, k = 10, r = 5 and gap = 3 give e = 4 and t = 6.
    const float e = mAbs(mSqrt(rSqLessGap > 0.0f ? rSqLessGap : 0.0f) / ray.m_direction.Dot(w));
    const float t = k - e;
    if (!(hit.m_fT > t && t > 0.0f)) return false;
    mVector3 q, offset;
    q.SetAddScaled(ray.m_origin, ray.m_direction, t);
    offset.Sub(q, capsule.m_a);
    const float along = offset.Dot(axis);
    // The cylinder was treated as endless until now; a hit at or past an end is left to the caps.
    if (!(along > 0.0f && along < length)) return false;
    hit.m_fT = t;
    hit.m_position = q;
    closest.SetAddScaled(capsule.m_a, axis, along);
    hit.m_normal = UnitFrom(q, closest);
    return true;
}

// The nearer hit on the two end spheres, below the best so far.
bool CapHit(const mRay& ray, const mCapsule& capsule, mRayHit& hit, mVector3& closest) {
    const float rSq = capsule.m_fRadius * capsule.m_fRadius;
    bool kept = false;
    for (const mVector3* end : {&capsule.m_a, &capsule.m_b}) {
        const bool originInside = mVector3::DistanceSq(*end, ray.m_origin) < rSq;
        float dSq;
        const float c = NearestApproach(ray.m_origin, ray.m_direction, *end, dSq);
        if (c < 0.0f && !originInside) continue;
        if (rSq < dSq) continue;
        const float root = mSqrt(rSq - dSq), t = originInside ? c + root : c - root;
        // Both ends compete through hit.m_fT, so the second end replaces the first only if it is
        // strictly nearer.
        if (t < hit.m_fT) {
            hit.m_fT = t;
            closest = *end;
            kept = true;
        }
    }
    if (!kept) return false;
    hit.m_position.SetAddScaled(ray.m_origin, ray.m_direction, hit.m_fT);
    // closest is the centre of the end sphere that was hit, so the normal points straight out of
    // that cap.
    hit.m_normal = UnitFrom(hit.m_position, closest);
    return true;
}

}  // namespace

// closest is first the point of the axis segment nearest the ray's origin, and a hit replaces it
// with the axis point nearest the hit. After a miss or a start inside, it still refers to the
// origin.
bool RayCapsule(const mRay& ray, const mCapsule& capsule, mRayHit& hit, bool& inside, mVector3& closest,
                bool noCaps) {
    mVector3 p, axis;
    p.Sub(ray.m_origin, capsule.m_a);
    axis.Sub(capsule.m_b, capsule.m_a);
    const float length = axis.Normalize(), s = p.Dot(axis);
    if (s <= 0.0f)
        closest = capsule.m_a;
    else if (s >= length)
        closest = capsule.m_b;
    else
        closest.SetAddScaled(capsule.m_a, axis, s);
    // The rounded ends count here even when noCaps is set.
    inside = mVector3::DistanceSq(closest, ray.m_origin) < capsule.m_fRadius * capsule.m_fRadius;
    if (inside || ray.m_fLength == 0.0f) return false;
    hit.m_fT = CapsuleLimit(ray.m_fLength);
    // The capsule is convex, so a ray from outside enters it once; if that entry is on the side,
    // the caps need no test.
    if (CylinderHit(ray, capsule, p, axis, length, hit, closest)) return true;
    return !noCaps && CapHit(ray, capsule, hit, closest);
}
