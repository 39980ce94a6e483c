/*
 * Turns two touching features (point, edge, triangle, face or circle) into a few pairs of contact
 * points, each with a key built from the features that met. CollisionGenerateContact picks a
 * routine from s_contactTable by the two types, lets it fill a local buffer, then writes the pairs
 * into the result, moved by the matrix when asked. InitContactTable must run first, since lookups
 * give null until then. Edges and polygons that meet a polygon are clipped by ClipPolygonContacts,
 * and a polygon that meets a circle goes to GetPolygonCircleContacts; the other routines work out
 * their points directly.
 */
#include "eengine/ephysics/ecollision.h"

#include <cmath>

#include "ccore/cassert.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilescope.h"
#include "eengine/ephysics/ecollisionresult.h"
#include "eengine/ephysics/ecollisionsupport.h"
#include "mmath/mclosest.h"
#include "mmath/mmatrix4.h"

namespace {

using Support = eCollisionSupport;
using Contact = eCollisionFeatureContact;
constexpr int MAX_OUT = eCollision::MAX_FEATURE_CONTACTS;

eCollision::ContactFunc s_contactTable[Support::TYPE_COUNT * Support::TYPE_COUNT];

uint16_t Word(int type, int first, int second) {
    return eCollisionFeatureKey::MakeFeature(type, first, second);
}

// Both feature words of a key as one value.
uint32_t Words(uint16_t wordA, uint16_t wordB) { return uint32_t(wordA) | (uint32_t(wordB) << 16); }

// A plane as unit normal and distance.
struct Plane {
    mVector3 n;
    float d;
    // Positive on the side n points to. It is a true distance only for a unit n: the side planes
    // in GetPolygonCircleContacts keep an unscaled n, so there just the sign counts.
    float Distance(const mVector3& x) const { return n.Dot(x) - d; }
    mVector3 Project(const mVector3& x) const {
        mVector3 out;
        out.SetAddScaled(x, n, -Distance(x));
        return out;
    }
};

// The plane of a polygon from its first three vertices.
Plane PolygonPlane(const Support& f) {
    mVector3 e0, e1;
    e0.Sub(f.GetPoint(1), f.GetPoint(0));
    e1.Sub(f.GetPoint(2), f.GetPoint(1));
    Plane plane;
    // The winding decides which way the normal points: (0,0,0), (1,0,0), (1,1,0) give n = (0,0,1).
    // These three vertices must not lie on one line, or the cross product is zero and there is no
    // plane.
    plane.n.Cross(e0, e1);
    plane.n.Normalize();
    plane.d = plane.n.Dot(f.GetPoint(0));
    return plane;
}

// mCircle holds two in-plane axes at 0 and 1, the normal at 2 and the centre at 3. The normal is
// used as it stands, so it has to be unit length already.
Plane CirclePlane(const Support& f) { return {f.mCircle[2], f.mCircle[2].Dot(f.mCircle[3])}; }

// Whether edge j may make edge contacts under the mask; -1 enables every edge.
bool EdgeEnabled(int mask, int j) {
    // A shift by 32 or more would be undefined, so edges from 32 on are enabled only by a mask of
    // -1. A mask of 5 (binary 101) enables edges 0 and 2 alone.
    return j < 32 ? ((static_cast<uint32_t>(mask) >> j) & 1u) != 0 : mask == -1;
}

// Appends one contact while there is room; the new count.
int Emit(Contact* out, int n, const mVector3& a, const mVector3& b, uint16_t wordA, uint16_t wordB) {
    if (n >= MAX_OUT) return n;
    out[n].vPointA = a;
    out[n].vPointB = b;
    out[n].key.Set(wordA, wordB);
    return n + 1;
}

// ClipPolygonContacts puts the polygon's point in vPointA. The edge routines call it with the
// features exchanged and use this to bring the edge's point back to vPointA; the keys stay as the
// clip wrote them.
void SwapPoints(Contact* out, int n) {
    for (int i = 0; i < n; ++i) {
        const mVector3 a = out[i].vPointA;
        out[i].vPointA = out[i].vPointB;
        out[i].vPointB = a;
    }
}

mVector3 ClosestOnSegment(const mVector3& a, const mVector3& b, const mVector3& x) {
    mVector3 out;
    ClosestPointOnSegment(a, b, x, out);
    return out;
}

mVector3 PointAlong(const mVector3& o, const mVector3& u, float t) {
    mVector3 out;
    out.SetAddScaled(o, u, t);
    return out;
}

// Parallel edges: the overlap [lo, hi] measured along unit r from a0; false when they miss.
bool ParallelOverlap(const mVector3& a0, const mVector3& a1, const mVector3& b0, const mVector3& b1,
                     const mVector3& r, float& lo, float& hi) {
    auto measure = [&](const mVector3& x) {
        mVector3 d;
        d.Sub(x, a0);
        return d.Dot(r);
    };
    // A starts at 0 because a0 is the origin of the measure. B may run the other way, hence the
    // swaps: the comparisons below need ascending intervals.
    float aLo = 0.0f, aHi = measure(a1), bLo = measure(b0), bHi = measure(b1);
    if (aHi < aLo) std::swap(aLo, aHi);
    if (bHi < bLo) std::swap(bLo, bHi);
    auto within = [](float x, float l, float h) { return x >= l && x <= h; };
    // In order: B reaches past A's high end, B reaches past A's low end, A lies inside B, B lies
    // inside A. With A = [0, 4], B = [3, 7] takes the first case and gives [3, 4], while B = [1,
    // 2] takes the last and gives [1, 2]. Ends that just touch count as an overlap of zero length.
    if (within(bLo, aLo, aHi) && aHi <= bHi) {
        lo = bLo, hi = aHi;
    } else if (within(aLo, bLo, bHi) && aHi >= bHi) {
        lo = aLo, hi = bHi;
    } else if (bLo <= aLo && aHi <= bHi) {
        lo = aLo, hi = aHi;
    } else if (aLo <= bLo && bHi <= aHi) {
        lo = bLo, hi = bHi;
    } else {
        return false;
    }
    return true;
}

// One entry of the polygon clip: the point of the clipped feature and its key's feature words.
struct ClipEntry {
    mVector3 point;
    uint32_t words;
};

// Q's vertex index at a position of the clip list. Crossings from earlier sides push the list past
// Q's own points, where Q has no index: those positions name themselves, never an unset slot.
int IndexAt(const Support& q, int position) {
    return position < q.GetCount() ? q.GetIndex(position) : position;
}

// One side plane of the clip: keeps the entries inside, adds the crossings of an enabled edge.
int ClipBySide(const Support& p, const Support& q, int j, bool enabled, const mVector3& e, float d,
               const ClipEntry* in, int count, ClipEntry* out) {
    float side[MAX_OUT];
    // e need not be unit length, as only the signs and the ratio of two distances are used.
    for (int i = 0; i < count; ++i) side[i] = e.Dot(in[i].point) - d;
    const int pc = p.GetCount();
    int n = 0;
    for (int i = 0; i < count && n < MAX_OUT; ++i) {
        const int next = i + 1 < count ? i + 1 : 0;
        if (side[i] >= 0.0f) out[n++] = in[i];
        // A point exactly on the plane is already kept by the line above, so a crossing needs
        // strictly opposite signs; otherwise that point would be added twice.
        const bool crosses = (side[i] > 0.0f && side[next] < 0.0f) || (side[i] < 0.0f && side[next] > 0.0f);
        // A disabled side still cuts away what lies outside it; it just adds no crossing point.
        if (!enabled || !crosses || n >= MAX_OUT) continue;
        mVector3 x;
        // The fraction at which the distance falls to zero: distances 3 and -1 give 3 / (3 + 1) =
        // 0.75 of the way to the next point.
        x.Lerp(in[i].point, in[next].point, side[i] / (side[i] - side[next]));
        out[n].point = x;
        out[n++].words = Words(Word(Support::TYPE_EDGE, p.GetIndex(j), p.GetIndex(j + 1 < pc ? j + 1 : 0)),
                               Word(Support::TYPE_EDGE, IndexAt(q, i), IndexAt(q, next)));
    }
    return n;
}

}  // namespace

void eCollision::InitContactTable() {
    for (ContactFunc& entry : s_contactTable) entry = nullptr;
    // Mixed pairs are listed in one order only, such as point with edge but not edge with point.
    // The other order stays null, which is what makes CollisionGenerateContact swap the features.
    const struct {
        int a, b;
        ContactFunc func;
    } entries[] = {
        {Support::TYPE_POINT, Support::TYPE_POINT, &GetPointPointContacts},
        {Support::TYPE_POINT, Support::TYPE_EDGE, &GetPointEdgeContacts},
        {Support::TYPE_POINT, Support::TYPE_TRI, &GetPointTriContacts},
        {Support::TYPE_POINT, Support::TYPE_FACE, &GetPointFaceContacts},
        {Support::TYPE_POINT, Support::TYPE_CIRCLE, &GetPointCircleContacts},
        {Support::TYPE_EDGE, Support::TYPE_EDGE, &GetEdgeEdgeContacts},
        {Support::TYPE_EDGE, Support::TYPE_TRI, &GetEdgeTriContacts},
        {Support::TYPE_EDGE, Support::TYPE_FACE, &GetEdgeFaceContacts},
        {Support::TYPE_EDGE, Support::TYPE_CIRCLE, &GetEdgeCircleContacts},
        {Support::TYPE_TRI, Support::TYPE_TRI, &GetTriTriContacts},
        {Support::TYPE_TRI, Support::TYPE_FACE, &GetTriFaceContacts},
        {Support::TYPE_TRI, Support::TYPE_CIRCLE, &GetTriCircleContacts},
        {Support::TYPE_FACE, Support::TYPE_FACE, &GetFaceFaceContacts},
        {Support::TYPE_FACE, Support::TYPE_CIRCLE, &GetFaceCircleContacts},
        {Support::TYPE_CIRCLE, Support::TYPE_CIRCLE, &GetCircleCircleContacts},
    };
    for (const auto& e : entries) s_contactTable[e.a * Support::TYPE_COUNT + e.b] = e.func;
}

eCollision::ContactFunc eCollision::GetContactFunc(int typeA, int typeB) {
    if (typeA < 0 || typeA >= Support::TYPE_COUNT || typeB < 0 || typeB >= Support::TYPE_COUNT)
        return nullptr;
    return s_contactTable[typeA * Support::TYPE_COUNT + typeB];
}

int eCollision::GetPointPointContacts(const Support& a, const Support& b, Contact* out) {
    cASSERTEXPR(a.nType == Support::TYPE_POINT && a.nCount == 1, "pA->nType == TYPE_POINT && pA->nCount == 1",
                nullptr);
    cASSERTEXPR(b.nType == Support::TYPE_POINT && b.nCount == 1, "pB->nType == TYPE_POINT && pB->nCount == 1",
                nullptr);
    if (a.GetCount() < 1 || b.GetCount() < 1) return 0;
    return Emit(out, 0, a.GetPoint(0), b.GetPoint(0), Word(Support::TYPE_POINT, a.GetIndex(0), 0),
                Word(Support::TYPE_POINT, b.GetIndex(0), 0));
}

int eCollision::GetPointEdgeContacts(const Support& a, const Support& b, Contact* out) {
    cASSERTEXPR(a.nType == Support::TYPE_POINT && a.nCount == 1, "pA->nType == TYPE_POINT && pA->nCount == 1",
                nullptr);
    cASSERTEXPR(b.nType == Support::TYPE_EDGE && b.nCount == 2, "pB->nType == TYPE_EDGE && pB->nCount == 2",
                nullptr);
    // A mask of zero bars the edge from making contacts at all; the other edge routines keep the
    // same rule.
    if (b.nEdgeMask == 0 || a.GetCount() < 1 || b.GetCount() < 2) return 0;
    const mVector3& p = a.GetPoint(0);
    return Emit(out, 0, p, ClosestOnSegment(b.GetPoint(0), b.GetPoint(1), p),
                Word(Support::TYPE_POINT, a.GetIndex(0), 0),
                Word(Support::TYPE_EDGE, b.GetIndex(0), b.GetIndex(1)));
}

int eCollision::GetPointTriContacts(const Support& a, const Support& b, Contact* out) {
    cASSERTEXPR(b.nType == Support::TYPE_TRI, "pB->nType == TYPE_TRI", nullptr);
    return GetPointFaceContacts(a, b, out);
}

int eCollision::GetPointFaceContacts(const Support& a, const Support& b, Contact* out) {
    cASSERTEXPR(a.nType == Support::TYPE_POINT && a.nCount == 1, "pA->nType == TYPE_POINT && pA->nCount == 1",
                nullptr);
    cASSERTEXPR(b.nCount >= 3, "pB->nCount >= 3", nullptr);
    if (a.GetCount() < 1 || b.GetCount() < 3) return 0;
    const mVector3& p = a.GetPoint(0);
    // The point is dropped onto the polygon's plane and not clipped to its outline, so a point
    // beside the polygon yields a contact too.
    return Emit(out, 0, p, PolygonPlane(b).Project(p), Word(Support::TYPE_POINT, a.GetIndex(0), 0),
                Word(b.nType, b.nFeatureId, 0));
}

int eCollision::GetPointCircleContacts(const Support& a, const Support& b, Contact* out) {
    cASSERTEXPR(a.nType == Support::TYPE_POINT && a.nCount == 1, "pA->nType == TYPE_POINT && pA->nCount == 1",
                nullptr);
    cASSERTEXPR(b.nType == Support::TYPE_CIRCLE, "pB->nType == TYPE_CIRCLE", nullptr);
    if (a.GetCount() < 1) return 0;
    const mVector3& p = a.GetPoint(0);
    return Emit(out, 0, p, CirclePlane(b).Project(p), Word(Support::TYPE_POINT, a.GetIndex(0), 0),
                Word(Support::TYPE_CIRCLE, b.nFeatureId, 0));
}

int eCollision::GetEdgeEdgeContacts(const Support& a, const Support& b, Contact* out) {
    cASSERTEXPR(a.nType == Support::TYPE_EDGE && a.nCount == 2, "pA->nType == TYPE_EDGE && pA->nCount == 2",
                nullptr);
    cASSERTEXPR(b.nType == Support::TYPE_EDGE && b.nCount == 2, "pB->nType == TYPE_EDGE && pB->nCount == 2",
                nullptr);
    if (a.nEdgeMask == 0 || b.nEdgeMask == 0 || a.GetCount() < 2 || b.GetCount() < 2) return 0;
    const mVector3 &a0 = a.GetPoint(0), &a1 = a.GetPoint(1), &b0 = b.GetPoint(0), &b1 = b.GetPoint(1);
    const uint16_t wordA = Word(Support::TYPE_EDGE, a.GetIndex(0), a.GetIndex(1));
    const uint16_t wordB = Word(Support::TYPE_EDGE, b.GetIndex(0), b.GetIndex(1));
    mVector3 r, s, rs, m;
    r.Sub(a1, a0);
    s.Sub(b1, b0);
    rs.Cross(r, s);
    m.Cross(rs, s);
    // m is normal to the plane that holds B and the common perpendicular of the two lines, so A's
    // line meets that plane where it comes closest to B's. q works out to -|r x s|^2, which nears
    // zero for parallel or very short edges and could not be divided by.
    const float q = r.Dot(m);
    if (std::fabs(q) > 0.00001f) {
        // For A from (0,0,0) to (2,0,0) and B from (1,-1,1) to (1,1,1): m = (-8,0,0), q = -16 and
        // t = -8 / -16 = 0.5, which gives (1,0,0) on A and (1,0,1) on B. The clamp keeps the point
        // within A, and ClosestOnSegment does the same for B.
        float t = (m.Dot(b0) - m.Dot(a0)) / q;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        const mVector3 p = PointAlong(a0, r, t);
        return Emit(out, 0, p, ClosestOnSegment(b0, b1, p), wordA, wordB);
    }
    // ParallelOverlap and the PointAlong calls below work in distances, so r has to be unit from
    // here on; above, t was a fraction of the whole edge.
    r.Normalize();
    float lo, hi;
    if (!ParallelOverlap(a0, a1, b0, b1, r, lo, hi)) {
        cASSERTFALSE("Never Here");
        return 0;
    }
    const mVector3 p0 = PointAlong(a0, r, lo), p1 = PointAlong(a0, r, hi);
    int n = Emit(out, 0, p0, ClosestOnSegment(b0, b1, p0), wordA, wordB);
    return Emit(out, n, p1, ClosestOnSegment(b0, b1, p1), wordA, wordB);
}

int eCollision::GetEdgeTriContacts(const Support& a, const Support& b, Contact* out) {
    cASSERTEXPR(a.nType == Support::TYPE_EDGE, "pA->nType == TYPE_EDGE", nullptr);
    cASSERTEXPR(b.nType == Support::TYPE_TRI, "pB->nType == TYPE_TRI", nullptr);
    if (a.nEdgeMask == 0) return 0;
    const int n = ClipPolygonContacts(b, a, b.nEdgeMask, out);
    SwapPoints(out, n);
    return n;
}

int eCollision::GetEdgeFaceContacts(const Support& a, const Support& b, Contact* out) {
    cASSERTEXPR(a.nType == Support::TYPE_EDGE, "pA->nType == TYPE_EDGE", nullptr);
    cASSERTEXPR(b.nType == Support::TYPE_FACE, "pB->nType == TYPE_FACE", nullptr);
    if (a.nEdgeMask == 0) return 0;
    const int n = ClipPolygonContacts(b, a, -1, out);
    SwapPoints(out, n);
    return n;
}

int eCollision::GetEdgeCircleContacts(const Support& a, const Support& b, Contact* out) {
    cASSERTEXPR(a.nType == Support::TYPE_EDGE && a.nCount == 2, "pA->nType == TYPE_EDGE && pA->nCount == 2",
                nullptr);
    cASSERTEXPR(b.nType == Support::TYPE_CIRCLE, "pB->nType == TYPE_CIRCLE", nullptr);
    if (a.nEdgeMask == 0 || a.GetCount() < 2) return 0;
    const mVector3 &a0 = a.GetPoint(0), &a1 = a.GetPoint(1);
    mVector3 u;
    u.Sub(a1, a0);
    const float length = u.Normalize();
    float t0, t1;
    if (!IntersectLineCircle(b.mCircle[2], b.mCircle[3], b.fRadius, a0, u, t0, t1)) return 0;
    const Plane plane = CirclePlane(b);
    const int id = b.nFeatureId;
    // A line that just grazes the rim gives equal roots and a single contact, marked by a point
    // word in place of the edge word.
    if (t0 == t1 && t0 >= 0.0f && t0 <= length) {
        const mVector3 p = PointAlong(a0, u, t0);
        return Emit(out, 0, p, plane.Project(p), Word(Support::TYPE_POINT, a.GetIndex(0), a.GetIndex(1)),
                    Word(Support::TYPE_CIRCLE, id, 0));
    }
    const uint16_t wordA = Word(Support::TYPE_EDGE, a.GetIndex(0), a.GetIndex(1));
    // An end of the edge that lies over the disc is used as it is; otherwise the rim crossing
    // takes its place. With length 10, t0 = 2 and t1 = 14, the first contact is the crossing at
    // distance 2 with an edge word, the second is a1 with a circle word.
    const bool startOnDisc = t0 <= 0.0f, endOnDisc = t1 >= length;
    const mVector3 p0 = startOnDisc ? a0 : PointAlong(a0, u, t0);
    const mVector3 p1 = endOnDisc ? a1 : PointAlong(a0, u, t1);
    int n = Emit(out, 0, p0, plane.Project(p0), wordA,
                 Word(startOnDisc ? Support::TYPE_CIRCLE : Support::TYPE_EDGE, id, 0));
    return Emit(out, n, p1, plane.Project(p1), wordA,
                Word(endOnDisc ? Support::TYPE_CIRCLE : Support::TYPE_EDGE, id, 1));
}

int eCollision::GetTriTriContacts(const Support&, const Support&, Contact*) {
    cASSERTFALSE(
        "eCollision::GetTriTriContacts not implemented, only needed if mesh-mesh collision is being added.");
    return 0;
}

int eCollision::GetTriFaceContacts(const Support& a, const Support& b, Contact* out) {
    cASSERTEXPR(a.nType == Support::TYPE_TRI, "pA->nType == TYPE_TRI", nullptr);
    cASSERTEXPR(b.nType == Support::TYPE_FACE || b.nType == Support::TYPE_EDGE,
                "pB->nType == TYPE_FACE || pB->nType == TYPE_EDGE", nullptr);
    return ClipPolygonContacts(a, b, a.nEdgeMask, out);
}

int eCollision::GetFaceFaceContacts(const Support& a, const Support& b, Contact* out) {
    cASSERTEXPR(a.nType == Support::TYPE_FACE, "pA->nType == TYPE_FACE", nullptr);
    cASSERTEXPR(b.nType == Support::TYPE_FACE || b.nType == Support::TYPE_EDGE,
                "pB->nType == TYPE_FACE || pB->nType == TYPE_EDGE", nullptr);
    return ClipPolygonContacts(a, b, -1, out);
}

int eCollision::GetTriCircleContacts(const Support& a, const Support& b, Contact* out) {
    cASSERTEXPR(a.nType == Support::TYPE_TRI, "pA->nType == TYPE_TRI", nullptr);
    cASSERTEXPR(b.nType == Support::TYPE_CIRCLE, "pB->nType == TYPE_CIRCLE", nullptr);
    return GetPolygonCircleContacts(a, a.nEdgeMask, b, out);
}

int eCollision::GetFaceCircleContacts(const Support& a, const Support& b, Contact* out) {
    cASSERTEXPR(a.nType == Support::TYPE_FACE, "pA->nType == TYPE_FACE", nullptr);
    cASSERTEXPR(b.nType == Support::TYPE_CIRCLE, "pB->nType == TYPE_CIRCLE", nullptr);
    return GetPolygonCircleContacts(a, -1, b, out);
}

namespace {

// Four rim points of one circle (on its axes: +V, -V, +U, -U), each paired with its projection onto
// the other's plane; the rim point first when rimFirst.
int RimContacts(const Support& rim, const Plane& other, bool rimFirst, uint16_t type, int idA, int idB,
                Contact* out) {
    const mVector3& c = rim.mCircle[3];
    const float r = rim.fRadius;
    const mVector3* axes[4] = {&rim.mCircle[1], &rim.mCircle[1], &rim.mCircle[0], &rim.mCircle[0]};
    int n = 0;
    for (int k = 0; k < 4; ++k) {
        const mVector3 p = PointAlong(c, *axes[k], (k & 1) ? -r : r);
        const mVector3 q = other.Project(p);
        // k goes into both words, so the four contacts get distinct keys, each tied to one rim
        // direction.
        n = Emit(out, n, rimFirst ? p : q, rimFirst ? q : p, Word(type, idA, k), Word(type, idB, k));
    }
    return n;
}

}  // namespace

int eCollision::GetCircleCircleContacts(const Support& a, const Support& b, Contact* out) {
    cASSERTEXPR(a.nType == Support::TYPE_CIRCLE, "pA->nType == TYPE_CIRCLE", nullptr);
    cASSERTEXPR(b.nType == Support::TYPE_CIRCLE, "pB->nType == TYPE_CIRCLE", nullptr);
    const mVector3 &cA = a.mCircle[3], &cB = b.mCircle[3];
    const float rA = a.fRadius, rB = b.fRadius;
    mVector3 u;
    u.Sub(cB, cA);
    const float dist = u.Normalize();
    const int idA = a.nFeatureId, idB = b.nFeatureId;
    // Coaxial discs (no direction between the centres) nest: the smaller rim touches the larger disc.
    const bool coaxial = dist <= 1e-6f;
    // rB > rA + dist puts A's disc wholly within B's: radii 1 and 3 with centres 1 apart give 3 >
    // 2. The rims do not cross then, so A's rim is sampled instead, as it is for coaxial discs of
    // equal radius.
    if (rB > rA + dist || (coaxial && rB >= rA))
        return RimContacts(a, CirclePlane(b), true, Support::TYPE_CIRCLE, idA, idB, out);
    if (rA > rB + dist || coaxial)
        return RimContacts(b, CirclePlane(a), true, Support::TYPE_CIRCLE, idA, idB, out);
    if (dist > rA + rB) return 0;
    // h is the distance from A's centre to the chord where the rims cross, and w is half that
    // chord. Radii 5 and 5 with centres 8 apart give h = 64 / 16 = 4 and w = sqrt(25 - 16) = 3.
    // The coaxial returns above keep dist from being zero here, and fmax stops rounding from
    // putting a negative value under the root.
    const float h = (rA * rA - rB * rB + dist * dist) / (2.0f * dist);
    const float w = std::sqrt(std::fmax(0.0f, rA * rA - h * h));
    mVector3 side, mid;
    side.Cross(a.mCircle[2], u);
    mid.SetAddScaled(cA, u, h);
    const mVector3 points[4] = {PointAlong(cA, u, rA), PointAlong(cB, u, -rB), PointAlong(mid, side, w),
                                PointAlong(mid, side, -w)};
    const Plane plane = CirclePlane(b);
    int n = 0;
    for (int k = 0; k < 4; ++k)
        n = Emit(out, n, points[k], plane.Project(points[k]), Word(Support::TYPE_EDGE, idA, k),
                 Word(Support::TYPE_EDGE, idB, k));
    return n;
}

// Clips q against the side planes of p one after another, in the manner of Sutherland-Hodgman,
// then pairs each point left with its projection onto p's plane. cur and next trade places after
// each side, so a side works on what the earlier ones kept. q may be a mere edge, but p needs
// three corners.
int eCollision::ClipPolygonContacts(const Support& p, const Support& q, int mask, Contact* out) {
    const int pc = p.GetCount(), qc = q.GetCount();
    if (pc < 3 || qc < 1) return 0;
    ClipEntry lists[2][MAX_OUT];
    ClipEntry* cur = lists[0];
    ClipEntry* next = lists[1];
    int count = qc;
    const uint16_t polygonWord = Word(p.nType, p.nFeatureId, 0);
    for (int k = 0; k < qc; ++k) {
        cur[k].point = q.GetPoint(k);
        cur[k].words = Words(polygonWord, Word(Support::TYPE_POINT, q.GetIndex(k), 0));
    }
    const Plane plane = PolygonPlane(p);
    mVector3 corners[Support::MAX_VERTS];
    for (int j = 0; j < pc; ++j) corners[j] = p.GetPoint(j);
    for (int j = 0; j < pc; ++j) {
        const mVector3 &pj = corners[j], &pk = corners[j + 1 < pc ? j + 1 : 0];
        mVector3 edge, e;
        edge.Sub(pj, pk);
        // Points inward whichever way p is wound, since plane.n follows the winding. For a corner
        // at (0,0,0), the next at (1,0,0) and a normal of +z, edge is (-1,0,0) and e is (0,1,0).
        e.Cross(edge, plane.n);
        count = ClipBySide(p, q, j, EdgeEnabled(mask, j), e, e.Dot(pj), cur, count, next);
        if (count == 0) return 0;
        std::swap(cur, next);
    }
    for (int i = 0; i < count; ++i) {
        out[i].vPointA = plane.Project(cur[i].point);
        out[i].vPointB = cur[i].point;
        uint32_t words = cur[i].words;
        for (int m = 0; m < pc; ++m) {
            // A point that lands on a corner of p is keyed by that corner instead, with a face
            // word for q whatever q's type. The first corner within the tolerance wins.
            if (!out[i].vPointA.ApproxEqual(corners[m], 0.0001f)) continue;
            words =
                Words(Word(Support::TYPE_POINT, p.GetIndex(m), 0), Word(Support::TYPE_FACE, q.nFeatureId, 0));
            break;
        }
        out[i].key.SetFeatures(words);
    }
    return count;
}

bool eCollision::IntersectLineCircle(const mVector3& n, const mVector3& c, float r, const mVector3& o,
                                     const mVector3& u, float& t0, float& t1) {
    mVector3 w, s, sn, wn;
    // For unit inputs, across is the sine of the angle between the line and the disc's normal. w
    // lies in the disc's plane, square to the line, so b is how far the line passes from the
    // disc's axis.
    w.Cross(u, n);
    const float across = w.Normalize();
    if (across == 0.0f) return false;  // along the normal: the line projects to one point
    s.Sub(o, c);
    const float b = std::fabs(s.Dot(w));
    if (r < b) return false;
    sn.Cross(s, n);
    // t is where the line comes nearest the axis, and half is the half-chord stretched by the
    // line's slant. For r = 5, c at the origin, n = +z, o = (-10,3,0) and u = (1,0,0): b = 3, t =
    // 10 and half = 4, so t0 = 6 and t1 = 14. When b equals r the roots coincide, which
    // GetEdgeCircleContacts tests for.
    const float t = -sn.Dot(w) / across;
    wn.Cross(w, n);
    wn.Normalize();
    const float half = std::fabs(std::sqrt(std::fmax(0.0f, r * r - b * b)) / u.Dot(wn));
    t0 = t - half;
    t1 = t + half;
    return true;
}

int eCollision::GetPolygonCircleContacts(const Support& p, int mask, const Support& c, Contact* out) {
    const int pc = p.GetCount();
    if (pc < 3) return 0;
    const Plane plane = PolygonPlane(p);
    const mVector3 &axis = c.mCircle[2], &centre = c.mCircle[3];
    const float r = c.fRadius;
    const int id = c.nFeatureId;
    auto inside = [&](const mVector3& x) {
        mVector3 v;
        v.Sub(x, centre);
        // Taking off the part along the axis compares x with the disc as seen along its normal,
        // however far x is from the disc's plane. A corner exactly on the rim counts as outside.
        v.AddScaled(axis, -axis.Dot(v));
        return v.LengthSq() < r * r;
    };
    Plane sides[Support::MAX_VERTS];
    mVector3 found[MAX_OUT];
    uint16_t words[MAX_OUT][2];
    int n = 0;
    auto add = [&](const mVector3& x, uint16_t wordA, uint16_t wordB) {
        if (n >= MAX_OUT) return;
        found[n] = x;
        words[n][0] = wordA;
        words[n++][1] = wordB;
    };
    for (int k = 0; k < pc; ++k) {
        const int k1 = k + 1 < pc ? k + 1 : 0;
        const mVector3 &a = p.GetPoint(k), &b = p.GetPoint(k1);
        mVector3 u;
        u.Sub(b, a);
        // This normal points outward, unlike the one in the clip. The plane is stored before the
        // continue below because the rim test after the loop reads all pc of them, masked edges
        // included.
        sides[k].n.Cross(u, plane.n);
        sides[k].d = sides[k].n.Dot(a);
        const bool aIn = inside(a), bIn = inside(b);
        if (aIn) add(a, Word(Support::TYPE_CIRCLE, id, 0), Word(Support::TYPE_POINT, p.GetIndex(k), 0));
        const float length = u.Normalize();
        float t0, t1;
        if (!EdgeEnabled(mask, k) || !IntersectLineCircle(axis, centre, r, a, u, t0, t1)) continue;
        const uint16_t edgeWord = Word(Support::TYPE_EDGE, p.GetIndex(k), p.GetIndex(k1));
        // Two outside ends with both roots on the edge mean that it cuts right through, giving two
        // crossings. With one end inside, the edge leaves at t1 if it started inside and enters at
        // t0 if it did not. With both inside, the corners alone are enough.
        if (!aIn && !bIn && t0 >= 0.0f && t1 <= length) {
            add(PointAlong(a, u, t0), Word(Support::TYPE_EDGE, id, 0), edgeWord);
            add(PointAlong(a, u, t1), Word(Support::TYPE_EDGE, id, 1), edgeWord);
        } else if (aIn != bIn) {
            add(PointAlong(a, u, aIn ? t1 : t0), Word(Support::TYPE_CIRCLE, id, 0), edgeWord);
        }
    }
    const mVector3* axes[4] = {&c.mCircle[1], &c.mCircle[1], &c.mCircle[0], &c.mCircle[0]};
    for (int k = 0; k < 4; ++k) {
        const mVector3 x = PointAlong(centre, *axes[k], (k & 1) ? -r : r);
        bool within = true;
        for (int j = 0; j < pc && within; ++j) within = sides[j].Distance(x) <= 0.0f;
        if (within) add(x, Word(p.nType, p.nFeatureId, k), Word(Support::TYPE_CIRCLE, id, k));
    }
    for (int i = 0; i < n; ++i) {
        out[i].vPointA = plane.Project(found[i]);
        out[i].vPointB = found[i];
        out[i].key.Set(words[i][0], words[i][1]);
    }
    return n;
}

void CollisionGenerateContact(const eCollisionSupport& first, const eCollisionSupport& second,
                              eCollisionResult& result, const mVector3& normal, float depth, bool transform,
                              const mMatrix4& matrix) {
    static cProfileGroup s_profile("CollisionGenerateContact");
    cProfileScope scope(&s_profile);
    const eCollisionSupport* a = &first;
    const eCollisionSupport* b = &second;
    eCollision::ContactFunc contactFunc = eCollision::GetContactFunc(a->nType, b->nType);
    if (!contactFunc) {
        std::swap(a, b);
        contactFunc = eCollision::GetContactFunc(a->nType, b->nType);
    }
    cASSERT(contactFunc);
    if (!contactFunc) return;
    eCollisionFeatureContact found[MAX_OUT];
    int n = contactFunc(*a, *b, found);
    if (n > MAX_OUT) n = MAX_OUT;
    mVector3 worldNormal = normal;
    // The normal is a direction, so it is only rotated, once for all contacts, while the points
    // take the full transform in the loop.
    if (transform) worldNormal.Rotate(normal, matrix);
    for (int i = 0; i < n; ++i) {
        // Filled in place: AddContact's copy would double the work of small features.
        if (result.nContacts >= eCollisionResult::MAX_CONTACTS) {
            // contacts must not be indexed past MAX_CONTACTS, so once the result is full each
            // remaining contact becomes an AddContact call in place of a direct write.
            result.AddContact(eCollisionContact());
            continue;
        }
        eCollisionContact& contact = result.contacts[result.nContacts++];
        contact.vNormal = worldNormal;
        if (transform) {
            contact.vPointA.Transform(found[i].vPointA, matrix);
            contact.vPointB.Transform(found[i].vPointB, matrix);
        } else {
            contact.vPointA = found[i].vPointA;
            contact.vPointB = found[i].vPointB;
        }
        // One depth serves all points of the pair; it is not worked out per point.
        contact.fDepth = depth;
        contact.key = found[i].key;
    }
}
