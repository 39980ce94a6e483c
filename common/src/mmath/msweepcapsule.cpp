// Swept and overlap tests of a capsule that keeps its axis direction while it moves.
#include <initializer_list>

#include "ccore/cnumeric.h"
#include "mmath/mclosest.h"
#include "mmath/mlimits.h"
#include "mmath/mplane.h"
#include "mmath/mray.h"
#include "mmath/mrayhit.h"
#include "mmath/mraytest.h"
#include "mmath/msweeptest.h"
#include "msweepshared.h"

namespace {

using namespace mSweepShared;

bool IsZero(const mVector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// The point of segment a-b nearest p.
mVector3 NearestOnSegment(const mVector3& a, const mVector3& b, const mVector3& p) {
    mVector3 q;
    ClosestPointOnSegment(a, b, p, q);
    return q;
}

// The point of the capsule's axis, moved t along u, nearest p.
mVector3 NearestOnMovedAxis(const mCapsule& capsule, const mVector3& u, float t, const mVector3& p) {
    return NearestOnSegment(AddScaled(capsule.m_a, u, t), AddScaled(capsule.m_b, u, t), p);
}

// A contact of the moving capsule, t along u, with the static point.
void SetMovedContact(mSweepHit& hit, const mCapsule& capsule, const mVector3& u, float t,
                     const mVector3& point) {
    hit.Set(AddScaled(capsule.m_a, u, t), point, UnitFrom(NearestOnMovedAxis(capsule, u, t, point), point), t,
            false);
}

// A ray from the static point against the motion at the capsule: the first contact of the
// capsule's surface (caps unless noCaps) with the point; false when the point starts inside.
bool PointContact(const mCapsule& capsule, const mSegment& sweep, const mVector3& point, bool noCaps,
                  float& t) {
    mRayHit rh;
    bool inside;
    mVector3 axisPoint;
    if (!RayCapsule(mRay(point, -sweep.m_direction, sweep.m_fLength), capsule, rh, inside, axisPoint, noCaps))
        return false;
    t = rh.m_fT;
    return true;
}

// Whether the points all lie outside one of two slabs that hold the whole swept capsule: the
// plane that the axis sweeps grown by the radius, and across it, between the planes through
// the two ends along the motion, grown by the radius. Not decided (false) when the motion runs
// nearly along the axis.
bool OutOfReach(const mCapsule& capsule, const mVector3& u, const mVector3* points, int count) {
    mVector3 w, m, across;
    w.Sub(capsule.m_b, capsule.m_a);
    w.Normalize();
    m.Cross(u, w);
    if (!(m.Normalize() > 0.001f)) return false;
    across.Cross(u, m);
    const float reach = capsule.m_fRadius + mEPSILON;
    const float a = across.Dot(capsule.m_a), b = across.Dot(capsule.m_b);
    return OutsideSlab(m, m.Dot(capsule.m_a) - reach, m.Dot(capsule.m_a) + reach, points, count) ||
           OutsideSlab(across, Min(a, b) - reach, Max(a, b) + reach, points, count);
}

// ---- capsule against a segment ------------------------------------------------------------

// Unit direction from the capsule's axis line towards the segment's line, facing the motion.
mVector3 LeadingSide(const mCapsule& capsule, const mVector3& p0, const mVector3& p1, const mVector3& u) {
    const mVector3 &a = capsule.m_a, &b = capsule.m_b;
    mVector3 x, y, s;
    float t1, t2;
    if (ClosestPointsOfLines(a, b, p0, p1, x, y, t1, t2)) {
        s.Sub(y, x);
    } else {
        ClosestPointOnLine(a, b, p0, x);
        s.Sub(p0, x);
    }
    // Lines that meet leave no side: take it from an end point of the segment off the axis line.
    for (const mVector3* p : {&p0, &p1}) {
        if (!IsZero(s)) break;
        ClosestPointOnLine(a, b, *p, x);
        s.Sub(*p, x);
    }
    s.Normalize();
    if (s.Dot(u) < 0.0f) s.NegateSelf();
    return s;
}

// Where the plane swept by the capsule's leading surface line crosses the segment; false
// when it crosses outside it.
bool CylinderCandidate(const mCapsule& capsule, const mVector3& p0, const mVector3& p1, const mVector3& u,
                       mVector3& y) {
    const mVector3 f = AddScaled(capsule.m_a, LeadingSide(capsule, p0, p1, u), capsule.m_fRadius);
    mVector3 w, e, m;
    w.Sub(capsule.m_b, capsule.m_a);
    w.Normalize();
    e.Sub(p1, p0);
    const float segLength = e.Normalize();
    m.Cross(u, w);
    m.Normalize();
    const float me = m.Dot(e);
    if (me != 0.0f) {
        const float k = (m.Dot(f) - m.Dot(p0)) / me;
        if (k <= 0.0f || k >= segLength) return false;
        y = AddScaled(p0, e, k);
        return true;
    }
    mVector3 onLine, onSeg;
    float t1, t2;
    if (!ClosestPointsOfLines(f, AddScaled(f, u, 1.0f), p0, p1, onLine, onSeg, t1, t2)) {
        // The segment runs along the motion: its end met first.
        y = u.Dot(p0) <= u.Dot(p1) ? p0 : p1;
        return true;
    }
    y = t2 < 0.0f ? p0 : (t2 > 1.0f ? p1 : onSeg);
    return true;
}

// The side of the capsule against the segment: a contact counts only while the capsule
// approaches it (the normal faces against the motion or across it).
bool CylinderContact(const mCapsule& capsule, const mSegment& sweep, const mVector3& p0, const mVector3& p1,
                     mSweepHit& hit) {
    const mVector3& u = sweep.m_direction;
    mVector3 y;
    float t;
    if (!CylinderCandidate(capsule, p0, p1, u, y) || !PointContact(capsule, sweep, y, true, t)) return false;
    mSweepHit contact;
    SetMovedContact(contact, capsule, u, t, y);
    if (u.Dot(contact.m_normal) > 0.0f) return false;
    hit = contact;
    return true;
}

// The two end spheres swept against the segment; B's contact is reported where A is.
bool EndSpheresContact(const mCapsule& capsule, const mSegment& sweep, const mVector3& p0, const mVector3& p1,
                       mSweepHit& hit) {
    mSweepHit ha, hb;
    const bool gotA = SweepSphereSegment(mSphere(capsule.m_a, capsule.m_fRadius), sweep, p0, p1, ha);
    const bool gotB = SweepSphereSegment(mSphere(capsule.m_b, capsule.m_fRadius), sweep, p0, p1, hb);
    if (gotA && (!gotB || ha.m_fT < hb.m_fT)) {
        hit = ha;
    } else if (gotB) {
        mVector3 axis;
        axis.Sub(capsule.m_b, capsule.m_a);
        hb.m_position -= axis;
        hit = hb;
    }
    return gotA || gotB;
}

// ---- capsule against a triangle -----------------------------------------------------------

bool IsEdgeCode(int32_t code) {
    return code == mTriangle::TP_EDGE01 || code == mTriangle::TP_EDGE12 || code == mTriangle::TP_EDGE20;
}

// An end point projected on the triangle's plane and classified; false for a triangle without area.
bool ClassifyEnd(const mTriangle& tri, const mVector3& end, float d, mVector3& q, int32_t& code) {
    bool degenerate;
    code = tri.GetClosestPoint(AddScaled(end, tri.m_plane.GetNormal(), -d), q, degenerate);
    return !degenerate;
}

// The feature under the end nearer the plane (both ends judged when equally near), when allowed.
bool NearerEndFeature(const mCapsule& capsule, const mTriangle& tri, float dA, float dB, mVector3& q,
                      int32_t& code) {
    bool classified;
    if (dA < dB) {
        classified = ClassifyEnd(tri, capsule.m_a, dA, q, code);
    } else if (dB < dA) {
        classified = ClassifyEnd(tri, capsule.m_b, dB, q, code);
    } else {
        mVector3 qA, qB;
        int32_t codeA, codeB;
        classified = ClassifyEnd(tri, capsule.m_a, dA, qA, codeA);
        if (classified) {
            ClassifyEnd(tri, capsule.m_b, dB, qB, codeB);
            const bool takeA =
                IsEdgeCode(codeA) && IsEdgeCode(codeB)
                    ? mVector3::DistanceSq(qA, capsule.m_a) < mVector3::DistanceSq(qB, capsule.m_b)
                    : codeA < codeB;
            q = takeA ? qA : qB;
            code = takeA ? codeA : codeB;
        }
    }
    return classified && code != 0 && tri.IsAllowed(code);
}

// Unit (k - q), the triangle's normal when the axis touches the point.
mVector3 AxisNormal(const mVector3& k, const mVector3& q, const mTriangle& tri) {
    mVector3 n = UnitFrom(k, q);
    if (IsZero(n)) n = tri.m_plane.GetNormal();
    return n;
}

// p's barycentric weights in the triangle are all >= 0.
bool InTriangle(const mTriangle& tri, const mVector3& p) {
    float w0, w1, w2;
    return tri.GetBarycentric(p, w0, w1, w2) && w0 >= 0.0f && w1 >= 0.0f && w2 >= 0.0f;
}

// Where the line ha-hb on the triangle's plane meets the triangle: an edge crossing first,
// else an end inside.
bool LineContactPoint(const mTriangle& tri, const mVector3& ha, const mVector3& hb, mVector3& point) {
    for (int i = 0; i < 3; ++i) {
        mVector3 onLine, onEdge;
        float t1, t2;
        if (ClosestPointsOfLines(ha, hb, tri.m_verts[i], tri.m_verts[(i + 1) % 3], onLine, onEdge, t1, t2) &&
            t1 >= 0.0f && t1 <= 1.0f && t2 >= 0.0f && t2 <= 1.0f) {
            point = onLine;
            return true;
        }
    }
    for (const mVector3* p : {&ha, &hb})
        if (InTriangle(tri, *p)) {
            point = *p;
            return true;
        }
    return false;
}

// The face: the leading points under both ends are cast at the plane; the nearer landing
// inside the triangle, or the line along which a parallel capsule lands.
bool FaceContact(const mCapsule& capsule, const mSegment& sweep, const mTriangle& tri, mSweepHit& hit) {
    const mVector3 &n = tri.m_plane.GetNormal(), &u = sweep.m_direction;
    const float r = capsule.m_fRadius;
    mRayHit ha, hb;
    const bool hitA =
        RayPlane(mRay(AddScaled(capsule.m_a, n, -r), u, sweep.m_fLength), tri.m_plane, ha, false, false);
    const bool hitB =
        RayPlane(mRay(AddScaled(capsule.m_b, n, -r), u, sweep.m_fLength), tri.m_plane, hb, false, false);
    if (!hitA && !hitB) return false;
    if (hitA && hitB && mAbs(ha.m_fT - hb.m_fT) <= mEPSILON) {
        mVector3 point;
        if (!LineContactPoint(tri, ha.m_position, hb.m_position, point)) return false;
        hit.Set(AddScaled(capsule.m_a, u, ha.m_fT), point, n, ha.m_fT, false);
        return true;
    }
    const mRayHit& chosen = hitA && (!hitB || ha.m_fT < hb.m_fT) ? ha : hb;
    if (!InTriangle(tri, chosen.m_position)) return false;
    hit.Set(AddScaled(capsule.m_a, u, chosen.m_fT), chosen.m_position, n, chosen.m_fT, false);
    return true;
}

// The allowed edges, then the allowed vertices: the nearest contact and its code.
bool FeatureContact(const mCapsule& capsule, const mSegment& sweep, const mTriangle& tri, mSweepHit& hit,
                    int32_t& code) {
    float best = sweep.m_fLength;
    bool found = false;
    for (int i = 0; i < 3; ++i) {
        mSweepHit eh;
        if ((tri.m_nMask & (1u << i)) &&
            SweepCapsuleSegment(capsule, sweep, tri.m_verts[i], tri.m_verts[(i + 1) % 3], eh) &&
            eh.m_fT < best) {
            hit = eh;
            best = eh.m_fT;
            code = mTriangle::TP_EDGE01 << i;
            found = true;
        }
    }
    for (int j = 0; j < 3; ++j) {
        float t;
        if ((tri.m_nMask & (8u << j)) && PointContact(capsule, sweep, tri.m_verts[j], false, t) && t < best) {
            SetMovedContact(hit, capsule, sweep.m_direction, t, tri.m_verts[j]);
            best = t;
            code = mTriangle::TP_POINT0 << j;
            found = true;
        }
    }
    return found;
}

// ---- capsule against a capsule and a box -----------------------------------------------------

// The moving axis point of the two axis lines' closest approach, clamped to the axis (B when parallel).
mVector3 MovingAxisPoint(const mCapsule& capsule, const mCapsule& other) {
    mVector3 x, y;
    float t1, t2;
    if (!ClosestPointsOfLines(capsule.m_a, capsule.m_b, other.m_a, other.m_b, x, y, t1, t2))
        return capsule.m_b;
    if (t1 < 0.0f) return capsule.m_a;
    if (t1 > 1.0f) return capsule.m_b;
    return x;
}

// The box's faces as twelve triangles, wound so that their normals face out.
constexpr int mBOX_TRIANGLES[12][3] = {{0, 4, 1}, {5, 1, 4}, {6, 2, 7}, {3, 7, 2}, {2, 0, 3}, {1, 3, 0},
                                       {4, 6, 5}, {7, 5, 6}, {1, 5, 3}, {7, 3, 5}, {4, 0, 6}, {2, 6, 0}};

mTriangle BoxTriangle(const mVector3* corners, int i) {
    mTriangle tri(corners[mBOX_TRIANGLES[i][0]], corners[mBOX_TRIANGLES[i][1]], corners[mBOX_TRIANGLES[i][2]],
                  mTriangle::MASK_ALL);
    tri.SetPlane();
    return tri;
}

// 0 for a face code, 1 for an edge, 2 for a vertex.
int FeatureKind(int32_t code) {
    if (code == mTriangle::TP_ONTRI) return 0;
    return IsEdgeCode(code) ? 1 : 2;
}

// The box's triangles run through a triangle test; per kind of feature the record that
// better() prefers is kept, and the face wins over edges, edges over vertices.
template <class Test, class Better>
bool BoxByFeature(const mBox& box, mSweepHit& hit, Test test, Better better) {
    mVector3 corners[8];
    box.GetCorners(corners);
    mSweepHit best[3];
    bool found[3] = {false, false, false};
    for (int i = 0; i < 12; ++i) {
        mSweepHit th;
        int32_t code;
        if (!test(BoxTriangle(corners, i), th, code)) continue;
        const int kind = FeatureKind(code);
        if (!found[kind] || better(th, best[kind])) {
            best[kind] = th;
            found[kind] = true;
        }
    }
    for (int kind = 0; kind < 3; ++kind)
        if (found[kind]) {
            hit = best[kind];
            return true;
        }
    return false;
}

}  // namespace

bool SweepCapsuleSegment(const mCapsule& capsule, const mSegment& sweep, const mVector3& p0,
                         const mVector3& p1, mSweepHit& hit) {
    const mVector3 ends[2] = {p0, p1};
    if (p0 == p1 || OutOfReach(capsule, sweep.m_direction, ends, 2)) return false;
    return CylinderContact(capsule, sweep, p0, p1, hit) || EndSpheresContact(capsule, sweep, p0, p1, hit);
}

bool SweepCapsuleTriangle(const mCapsule& capsule, const mSegment& sweep, const mTriangle& triangle,
                          mSweepHit& hit, int32_t& code) {
    const mPlane& plane = triangle.m_plane;
    const float r = capsule.m_fRadius, length = sweep.m_fLength;
    if (sweep.m_direction.Dot(plane.GetNormal()) >= -mAPPROACH) return false;
    const float dA = plane.GetDistance(capsule.m_a), dB = plane.GetDistance(capsule.m_b);
    if (dA < 0.0f && dB < 0.0f) return false;
    if (dA > length + r && dB > length + r) return false;
    if (OutOfReach(capsule, sweep.m_direction, triangle.m_verts, 3)) return false;
    if (dA <= r + mEPSILON || dB <= r + mEPSILON) {
        mVector3 q;
        int32_t feature;
        if (!NearerEndFeature(capsule, triangle, dA, dB, q, feature)) return false;
        const mVector3 k = NearestOnSegment(capsule.m_a, capsule.m_b, q);
        if (mVector3::Distance(k, q) <= r + mEPSILON) {
            hit.Set(capsule.m_a, q, AxisNormal(k, q, triangle), 0.0f, true);
            code = feature;
            return true;
        }
    }
    if (dA > r && dB > r && FaceContact(capsule, sweep, triangle, hit)) {
        code = mTriangle::TP_ONTRI;
        return true;
    }
    mSweepHit result;
    int32_t feature = 0;
    if (!FeatureContact(capsule, sweep, triangle, result, feature)) return false;
    hit = result;
    code = feature;
    return true;
}

bool SweepCapsuleSphere(const mCapsule& capsule, const mSegment& sweep, const mSphere& sphere,
                        mSweepHit& hit) {
    const mVector3 &c = sphere.GetCenter(), &u = sweep.m_direction;
    const float rs = sphere.GetRadius();
    const mCapsule grown(capsule.m_a, capsule.m_b, capsule.m_fRadius + rs);
    mRayHit rh;
    bool inside;
    mVector3 k;
    if (RayCapsule(mRay(c, -u, sweep.m_fLength), grown, rh, inside, k, false)) {
        const mVector3 n = UnitFrom(k, rh.m_position);
        hit.Set(AddScaled(capsule.m_a, u, rh.m_fT), AddScaled(AddScaled(rh.m_position, n, rs), u, rh.m_fT), n,
                rh.m_fT, false);
        return true;
    }
    if (!inside) return false;
    const mVector3 n = UnitFrom(k, c);
    hit.Set(capsule.m_a, AddScaled(k, n, -capsule.m_fRadius), n, 0.0f, true);
    return true;
}

bool SweepCapsuleCapsule(const mCapsule& capsule, const mSegment& sweep, const mCapsule& other,
                         mSweepHit& hit) {
    const mVector3 x = MovingAxisPoint(capsule, other), y = NearestOnSegment(other.m_a, other.m_b, x);
    const float r2 = other.m_fRadius;
    if (mVector3::Distance(x, y) < capsule.m_fRadius + r2 + mEPSILON) {
        const mVector3 n = UnitFrom(x, y);
        hit.Set(capsule.m_a, AddScaled(y, n, r2), n, 0.0f, true);
        return true;
    }
    const mCapsule grown(capsule.m_a, capsule.m_b, capsule.m_fRadius + r2);
    mSweepHit result;
    bool found = SweepCapsuleSegment(grown, sweep, other.m_a, other.m_b, result);
    float best = found ? result.m_fT : sweep.m_fLength;
    for (const mVector3* end : {&other.m_a, &other.m_b}) {
        float t;
        if (PointContact(grown, sweep, *end, false, t) && t < best) {
            SetMovedContact(result, capsule, sweep.m_direction, t, *end);
            best = t;
            found = true;
        }
    }
    if (!found) return false;
    result.m_point.AddScaled(result.m_normal, r2);
    hit = result;
    return true;
}

bool SweepCapsuleBox(const mCapsule& capsule, const mSegment& sweep, const mBox& box, mSweepHit& hit) {
    return BoxByFeature(
        box, hit,
        [&](const mTriangle& tri, mSweepHit& th, int32_t& code) {
            return SweepCapsuleTriangle(capsule, sweep, tri, th, code);
        },
        [](const mSweepHit& a, const mSweepHit& b) { return a.m_fT < b.m_fT; });
}

bool OverlapCapsuleTriangle(const mCapsule& capsule, const mTriangle& triangle, mSweepHit& hit,
                            int32_t& code) {
    const float r = capsule.m_fRadius;
    const float dA = triangle.m_plane.GetDistance(capsule.m_a),
                dB = triangle.m_plane.GetDistance(capsule.m_b);
    if ((dA < 0.0f && dB < 0.0f) || !(dA < r || dB < r)) return false;
    mVector3 q;
    int32_t feature;
    if (!NearerEndFeature(capsule, triangle, dA, dB, q, feature)) return false;
    const mVector3 k = NearestOnSegment(capsule.m_a, capsule.m_b, q);
    const float d = mVector3::Distance(k, q);
    if (!(r > d)) return false;
    hit.Set(capsule.m_a, q, AxisNormal(k, q, triangle), r - d, true);
    code = feature;
    return true;
}

bool OverlapCapsuleSphere(const mCapsule& capsule, const mSphere& sphere, mSweepHit& hit) {
    const mVector3& c = sphere.GetCenter();
    const mVector3 k = NearestOnSegment(capsule.m_a, capsule.m_b, c);
    const float sum = capsule.m_fRadius + sphere.GetRadius(), d = mVector3::Distance(k, c);
    if (!(sum > d)) return false;
    const mVector3 n = UnitFrom(k, c);
    hit.Set(capsule.m_a, AddScaled(k, n, -capsule.m_fRadius), n, sum - d, true);
    return true;
}

bool OverlapCapsuleCapsule(const mCapsule& capsule, const mCapsule& other, mSweepHit& hit) {
    const mVector3 x = MovingAxisPoint(capsule, other), y = NearestOnSegment(other.m_a, other.m_b, x);
    const float sum = capsule.m_fRadius + other.m_fRadius, d = mVector3::Distance(x, y);
    if (!(sum > d)) return false;
    const mVector3 n = UnitFrom(x, y);
    hit.Set(capsule.m_a, AddScaled(y, n, other.m_fRadius), n, sum - d, true);
    return true;
}

bool OverlapCapsuleBox(const mCapsule& capsule, const mBox& box, mSweepHit& hit) {
    return BoxByFeature(
        box, hit,
        [&](const mTriangle& tri, mSweepHit& th, int32_t& code) {
            return OverlapCapsuleTriangle(capsule, tri, th, code);
        },
        [](const mSweepHit& a, const mSweepHit& b) { return a.m_fT > b.m_fT; });
}
