/*
 * Tests two convex shapes for overlap by looking for the origin in their Minkowski difference, the
 * set of A's points minus B's. CollisionGJK fetches the farthest point along the current
 * direction, adds it to a Simplex, and lets Update reduce that and pick the next direction. The
 * loop ends when a support point falls short of the origin, when a tetrahedron holds the origin,
 * or when the iterations run out. Point order matters throughout: the newest is last, and the
 * winding tells which way a face looks.
 */
#include "eengine/ephysics/ecollisiongjk.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilescope.h"
#include "eengine/ephysics/eshape.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector3.h"

namespace {

constexpr int GJK_MAX_ITERATIONS = 100;

mVector3 Sub(const mVector3& a, const mVector3& b) {
    mVector3 out;
    out.Sub(a, b);
    return out;
}

mVector3 Cross(const mVector3& a, const mVector3& b) {
    mVector3 out;
    out.Cross(a, b);
    return out;
}

mVector3 Negated(const mVector3& v) {
    mVector3 out;
    out.Negate(v);
    return out;
}

// (e x ao) x e: perpendicular to e, toward the origin.
mVector3 TowardOrigin(const mVector3& e, const mVector3& ao) { return Cross(Cross(e, ao), e); }

// The simplex, newest point last, and the search direction.
struct Simplex {
    mVector3 p[4];
    int n;
    mVector3 d;

    void Set1(const mVector3& a) {
        p[0] = a;
        n = 1;
        d = Negated(a);
    }
    void Set2(const mVector3& b, const mVector3& a, const mVector3& e) {
        p[0] = b;
        p[1] = a;
        n = 2;
        d = TowardOrigin(e, Negated(a));
    }

    void Line();
    void Triangle();
    bool Tetrahedron();
    bool Update();
};

// The origin cannot lie beyond b, since a was found by searching from b towards it. Only the edge
// and a itself are left to check.
void Simplex::Line() {
    const mVector3 a = p[1], b = p[0], ao = Negated(a), ab = Sub(b, a);
    if (ab.Dot(ao) > 0.0f)
        d = TowardOrigin(ab, ao);
    else
        Set1(a);
}

void Simplex::Triangle() {
    const mVector3 a = p[2], b = p[1], c = p[0], ao = Negated(a);
    const mVector3 ab = Sub(b, a), ac = Sub(c, a), nrm = Cross(ab, ac);
    // nrm x ac points out of the triangle across edge ac, and ab x nrm across edge ab. With a
    // (0,0,0), b (1,0,0) and c (0,1,0), nrm is along +z and the two point along -x and -y.
    if (Cross(nrm, ac).Dot(ao) > 0.0f) {
        if (ac.Dot(ao) > 0.0f)
            Set2(c, a, ac);
        else if (ab.Dot(ao) > 0.0f)
            Set2(b, a, ab);
        else
            Set1(a);
    } else if (Cross(ab, nrm).Dot(ao) > 0.0f) {
        if (ab.Dot(ao) > 0.0f)
            Set2(b, a, ab);
        else
            Set1(a);
    } else if (nrm.Dot(ao) > 0.0f) {
        d = nrm;
    } else {
        // The origin is behind the triangle, so b and c trade places to make the winding face the
        // new direction. Tetrahedron needs this for its three face normals to point outward.
        p[0] = b;
        p[1] = c;
        d = Negated(nrm);
    }
}

mVector3 SegmentClosest(const mVector3& a, const mVector3& b) {
    mVector3 e = Sub(b, a);
    const float len = e.Normalize();
    // e has unit length, so t is a distance along the segment. From (1,1,0) to (-3,1,0) the length
    // is 4 and t is 1, which gives (0,1,0).
    float t = -a.Dot(e);
    t = t < 0.0f ? 0.0f : (t > len ? len : t);
    mVector3 out;
    out.SetAddScaled(a, e, t);
    return out;
}

// The point of face (a, p, q) closest to the origin; false for a degenerate face.
bool FaceClosest(const mVector3& a, const mVector3& p, const mVector3& q, mVector3& out) {
    const mVector3 e1 = Sub(p, a), e2 = Sub(q, a), ao = Negated(a);
    const float aa = e1.Dot(e1), bb = e2.Dot(e2), c = e1.Dot(e2), den = aa * bb - c * c;
    if (den == 0.0f) return false;
    const float s1 = ao.Dot(e1), s2 = ao.Dot(e2);
    // Weights of the origin's projection onto the plane. For a (-1,-1,1), p (3,-1,1) and q
    // (-1,3,1) they are t 0.5, u 0.25 and v 0.25, which gives (0,0,1). A negative weight puts the
    // projection outside the face, and the signs choose the edge or corner below.
    const float u = (s1 * bb - s2 * c) / den, v = (s2 * aa - s1 * c) / den, t = 1.0f - u - v;
    if (t >= 0.0f && u >= 0.0f && v >= 0.0f)
        out.SetWeightedSum(a, t, p, u, q, v);
    else if (t >= 0.0f && u >= 0.0f)
        out = SegmentClosest(a, p);
    else if (u > 0.0f && v >= 0.0f)
        out = SegmentClosest(p, q);
    else if (v >= 0.0f && t >= 0.0f)
        out = SegmentClosest(q, a);
    else if (t < 0.0f)
        out = u >= 0.0f ? p : q;
    else
        out = a;
    return true;
}

bool Simplex::Tetrahedron() {
    const mVector3 a = p[3], ao = Negated(a);
    const mVector3 others[3] = {p[0], p[1], p[2]};
    float best = a.LengthSq();
    Simplex next;
    next.Set1(a);
    // The edges at a are measured first, so next already holds a usable simplex if a face proves
    // degenerate or no nearer.
    for (int k = 2; k >= 0; --k) {
        mVector3 u = Sub(others[k], a);
        const float len = u.Normalize();
        float t = ao.Dot(u);
        t = t < 0.0f ? 0.0f : (t > len ? len : t);
        mVector3 closest;
        closest.SetAddScaled(a, u, t);
        if (closest.LengthSq() >= best) continue;
        best = closest.LengthSq();
        next.Set2(others[k], a, u);
    }
    const mVector3 e0 = Sub(p[0], a), e1 = Sub(p[1], a), e2 = Sub(p[2], a);
    const int faces[3][2] = {{0, 1}, {2, 0}, {1, 2}};
    const mVector3 normals[3] = {Cross(e1, e0), Cross(e0, e2), Cross(e2, e1)};
    bool outside = false;
    // The face without a is not tested: a was found by going from that face towards the origin, so
    // the origin cannot lie beyond it.
    for (int f = 0; f < 3; ++f) {
        if (normals[f].Dot(ao) <= 0.0f) continue;
        outside = true;
        mVector3 closest;
        const mVector3 &first = others[faces[f][0]], &second = others[faces[f][1]];
        if (!FaceClosest(a, first, second, closest) || closest.LengthSq() >= best) continue;
        best = closest.LengthSq();
        next.p[0] = first;
        next.p[1] = second;
        next.p[2] = a;
        next.n = 3;
        next.d = normals[f];
    }
    if (!outside) return true;
    *this = next;
    return false;
}

bool Simplex::Update() {
    switch (n) {
        case 2:
            Line();
            return false;
        case 3:
            Triangle();
            return false;
        case 4:
            return Tetrahedron();
        default:
            cASSERTFALSE("gjk error");
            return false;
    }
}

void CopyOut(const Simplex& s, mVector3* simplex, int& count) {
    count = s.n;
    if (!simplex) return;
    for (int i = 0; i < s.n; ++i) simplex[i] = s.p[i];
}

}  // namespace

void CollisionMinkowskiSupport(const eShape& a, const eShape& b, const mMatrix4& ta, const mMatrix4& tb,
                               const mVector3& d, mVector3& out) {
    mVector3 u = d, pa, pb;
    u.Normalize();
    a.GetSupportPoint(u, ta, pa);
    u.NegateSelf();
    b.GetSupportPoint(u, tb, pb);
    out.Sub(pa, pb);
}

bool CollisionGJK(const eShape& a, const eShape& b, const mMatrix4& ta, const mMatrix4& tb, int maxIterations,
                  mVector3* simplex, mVector3* direction, int& count, int& iterations) {
    static cProfileGroup s_profile("CollisionGJK");
    cProfileScope scope(&s_profile);
    Simplex s;
    mVector3 w;
    CollisionMinkowskiSupport(a, b, ta, tb, mVector3::UnitX(), w);
    s.Set1(w);
    if (direction) *direction = mVector3::Zero();
    iterations = 0;
    const int limit = maxIterations < GJK_MAX_ITERATIONS ? maxIterations : GJK_MAX_ITERATIONS;
    for (int i = 1; i <= limit; ++i) {
        iterations = i;
        CollisionMinkowskiSupport(a, b, ta, tb, s.d, w);
        if (s.n < 4) s.p[s.n] = w;
        // Even the farthest point of the difference along d stays short of the origin, so d
        // separates the shapes and points from A towards B. The new point is not counted in s.n
        // and is left out of the copied simplex.
        if (w.Dot(s.d) < 0.0f) {
            CopyOut(s, simplex, count);
            if (direction) *direction = s.d;
            return false;
        }
        if (s.n < 4) ++s.n;
        if (s.Update()) {
            CopyOut(s, simplex, count);
            return true;
        }
    }
    char text[64];
    std::snprintf(text, sizeof(text), "GJK used too many iterations [%i]!", maxIterations);
    cREPORT(text);
    CopyOut(s, simplex, count);
    return false;
}
