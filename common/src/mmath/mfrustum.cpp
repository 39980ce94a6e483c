/*
 * Holds a view volume as six planes whose normals point inwards, so a point is inside when n.p >=
 * d for each plane. In the frame the setters use, y runs forward, x to the right and z up. The
 * getters undo the setters' formulas and so need a frustum that has not been transformed, while
 * clipping and corner finding work from the planes as they stand. The clip tests pass a bit mask
 * along, in which a set bit marks a plane that needs no more testing.
 */
#include "mmath/mfrustum.h"

#include "ccore/cassert.h"
#include "mmath/mlimits.h"
#include "mmath/mmatrix4.h"

namespace {

// Equality within the library's tolerance.
bool mApproxEqual(float a, float b) { return ::mApproxEqual(a, b, mEPSILON); }

// a / b, or 0 when b is 0: the getters keep finite values on frames they do not understand.
float SafeRatio(float a, float b) { return b == 0.0f ? 0.0f : a / b; }

// At 180 degrees the half angle is 90 and the left and right normals both become (0, 1, 0), so the
// sides no longer bound the view.
void CheckFieldOfView(float fov) {
    if (fov <= 0.0f || fov >= 180.0f) cREPORT("Field of view out of range");
}

mPlane MakePlane(float nx, float ny, float nz, float d) { return mPlane(mVector3(nx, ny, nz), d); }

// The normals built from near-plane edges have arbitrary length; ClipSphere compares against a
// radius, which needs unit normals. The d of 0 puts the plane through the origin, where the eye
// is.
mPlane MakeUnitPlane(float nx, float ny, float nz) {
    mVector3 n(nx, ny, nz);
    n.Normalize();
    return mPlane(n, 0.0f);
}

// The planes whose meeting point is each corner, near then far; bottom/top; left/right.
constexpr int mCORNER_PLANES[8][3] = {
    {mFrustum::PLANE_NEAR, mFrustum::PLANE_BOTTOM, mFrustum::PLANE_LEFT},
    {mFrustum::PLANE_NEAR, mFrustum::PLANE_BOTTOM, mFrustum::PLANE_RIGHT},
    {mFrustum::PLANE_NEAR, mFrustum::PLANE_TOP, mFrustum::PLANE_LEFT},
    {mFrustum::PLANE_NEAR, mFrustum::PLANE_TOP, mFrustum::PLANE_RIGHT},
    {mFrustum::PLANE_FAR, mFrustum::PLANE_BOTTOM, mFrustum::PLANE_LEFT},
    {mFrustum::PLANE_FAR, mFrustum::PLANE_BOTTOM, mFrustum::PLANE_RIGHT},
    {mFrustum::PLANE_FAR, mFrustum::PLANE_TOP, mFrustum::PLANE_LEFT},
    {mFrustum::PLANE_FAR, mFrustum::PLANE_TOP, mFrustum::PLANE_RIGHT},
};

}  // namespace

// The angles are full angles in degrees, and each side plane is tilted by half of one. With hfov =
// 90 the left normal is (0.707, 0.707, 0), which keeps the points with x >= -y.
void mFrustum::SetPerspective(float hfov, float vfov, float nearDist, float farDist) {
    CheckFieldOfView(hfov);
    CheckFieldOfView(vfov);
    if (farDist < nearDist) cREPORT("Near plane larger than far plane");
    float sh, ch, sv, cv;
    mSinCos(hfov * 0.5f, sh, ch);
    mSinCos(vfov * 0.5f, sv, cv);
    m_planes[PLANE_NEAR] = MakePlane(0.0f, 1.0f, 0.0f, nearDist);
    m_planes[PLANE_FAR] = MakePlane(0.0f, -1.0f, 0.0f, -farDist);
    m_planes[PLANE_LEFT] = MakePlane(ch, sh, 0.0f, 0.0f);
    m_planes[PLANE_RIGHT] = MakePlane(-ch, sh, 0.0f, 0.0f);
    m_planes[PLANE_TOP] = MakePlane(0.0f, sv, -cv, 0.0f);
    m_planes[PLANE_BOTTOM] = MakePlane(0.0f, sv, cv, 0.0f);
}

void mFrustum::SetPerspectiveOffCenter(float nearDist, float farDist, float left, float right, float top,
                                       float bottom) {
    m_planes[PLANE_NEAR] = MakePlane(0.0f, 1.0f, 0.0f, nearDist);
    m_planes[PLANE_FAR] = MakePlane(0.0f, -1.0f, 0.0f, -farDist);
    // Each side plane holds the eye and one edge of the near rectangle: (near, -left) is
    // perpendicular to the edge point (left, near). For near = 1 and left = -1 the normal is (1,
    // 1, 0) before scaling.
    m_planes[PLANE_LEFT] = MakeUnitPlane(nearDist, -left, 0.0f);
    m_planes[PLANE_RIGHT] = MakeUnitPlane(-nearDist, right, 0.0f);
    m_planes[PLANE_TOP] = MakeUnitPlane(0.0f, top, -nearDist);
    m_planes[PLANE_BOTTOM] = MakeUnitPlane(0.0f, -bottom, nearDist);
}

void mFrustum::SetOrtho(float nearDist, float farDist, float left, float right, float top, float bottom) {
    m_planes[PLANE_NEAR] = MakePlane(0.0f, 1.0f, 0.0f, nearDist);
    m_planes[PLANE_FAR] = MakePlane(0.0f, -1.0f, 0.0f, -farDist);
    // Right and top have normals along the negative axes, so their d is negated too: left = -2 and
    // right = 3 store -2 and -3, meaning x >= -2 and -x >= -3.
    m_planes[PLANE_LEFT] = MakePlane(1.0f, 0.0f, 0.0f, left);
    m_planes[PLANE_RIGHT] = MakePlane(-1.0f, 0.0f, 0.0f, -right);
    m_planes[PLANE_TOP] = MakePlane(0.0f, 0.0f, -1.0f, -top);
    m_planes[PLANE_BOTTOM] = MakePlane(0.0f, 0.0f, 1.0f, bottom);
}

// After an assertion report the getters compute their values anyway.
void mFrustum::GetPerspective(float& nearDist, float& farDist, float& left, float& right, float& top,
                              float& bottom) const {
    const mPlane& np = m_planes[PLANE_NEAR];
    // clang-format off
    cASSERT(!IsOrtho( ));
    cASSERTMSG(mApproxEqual( 1.0f, np.GetNormal( ).y ), "Frustum must not have been transformed.");
    // clang-format on
    nearDist = np.GetD();
    farDist = -m_planes[PLANE_FAR].GetD();
    const mVector3 &l = m_planes[PLANE_LEFT].GetNormal(), &r = m_planes[PLANE_RIGHT].GetNormal();
    const mVector3 &t = m_planes[PLANE_TOP].GetNormal(), &b = m_planes[PLANE_BOTTOM].GetNormal();
    // Solves n.x * left + n.y * near = 0 for the edge on the near plane. A 90 degree view with
    // near = 2 has the left normal (0.707, 0.707, 0) and gives left = -2.
    left = SafeRatio(-l.y * nearDist, l.x);
    right = SafeRatio(-r.y * nearDist, r.x);
    top = SafeRatio(-t.y * nearDist, t.z);
    bottom = SafeRatio(-b.y * nearDist, b.z);
}

void mFrustum::GetOrtho(float& nearDist, float& farDist, float& left, float& right, float& top,
                        float& bottom) const {
    const mPlane& np = m_planes[PLANE_NEAR];
    // clang-format off
    cASSERT(IsOrtho( ));
    cASSERTMSG(mApproxEqual( 1.0f, np.GetNormal( ).y ), "Frustum must not have been transformed.");
    // clang-format on
    nearDist = np.GetD();
    farDist = -m_planes[PLANE_FAR].GetD();
    left = m_planes[PLANE_LEFT].GetD();
    right = -m_planes[PLANE_RIGHT].GetD();
    top = -m_planes[PLANE_TOP].GetD();
    bottom = m_planes[PLANE_BOTTOM].GetD();
}

// SetPerspective stores the sine of the half angle in the normal's y, so the arcsine is doubled.
// An off-centre frustum gives twice its left and top angles, not the sum of both sides.
void mFrustum::GetFieldOfView(float& hfov, float& vfov) const {
    // clang-format off
    cASSERT(!IsOrtho( ));
    // clang-format on
    hfov = 2.0f * mAsin(m_planes[PLANE_LEFT].GetNormal().y);
    vfov = 2.0f * mAsin(m_planes[PLANE_TOP].GetNormal().y);
}

// Opposite planes have opposite normals in an orthographic frustum, so -d(right) - d(left) is
// right - left: stored values of -3 and -2 give 5. A move shifts the two by opposite amounts and
// leaves the size alone. The side planes of an untransformed perspective frustum have d = 0 and
// give 0.
void mFrustum::GetSize(float& width, float& height) const {
    width = mAbs(-m_planes[PLANE_RIGHT].GetD() - m_planes[PLANE_LEFT].GetD());
    height = mAbs(-m_planes[PLANE_TOP].GetD() - m_planes[PLANE_BOTTOM].GetD());
}

// The left and right normals are opposite only when the sides are parallel. For SetPerspective
// their dot product is -cos(hfov), which nears -1 as the angle nears 0. Rotation does not change
// the answer.
bool mFrustum::IsOrtho() const {
    return mApproxEqual(-1.0f, m_planes[PLANE_LEFT].GetNormal().Dot(m_planes[PLANE_RIGHT].GetNormal()));
}

void mFrustum::Transform(const mFrustum& f, const mMatrix4& m) {
    for (int i = 0; i < NUM_PLANES; ++i) m_planes[i].Transform(f.m_planes[i], m);
}

void mFrustum::GetPlaneCorners(mVector3 out[8]) const {
    for (int k = 0; k < 8; ++k) {
        const int* planes = mCORNER_PLANES[k];
        // If the three planes do not meet in one point, out[k] keeps what the caller had there.
        IntersectPlanes(m_planes[planes[0]], m_planes[planes[1]], m_planes[planes[2]], out[k]);
    }
}

float mFrustum::GetNearCornerDistance() const {
    // Starts at zero so that planes without a common point give a distance of 0. The length is
    // measured from the origin, which is the eye only before any transform.
    mVector3 corner = mVector3::Zero();
    IntersectPlanes(m_planes[PLANE_NEAR], m_planes[PLANE_TOP], m_planes[PLANE_LEFT], corner);
    return corner.Length();
}

// Pass in the flags returned for an enclosing volume to skip the planes that volume was wholly
// inside. The result is CLIP_OUTSIDE as soon as one plane rejects the sphere. A sphere beyond a
// frustum edge but not wholly behind a single plane is kept, so the test errs towards visible.
int mFrustum::ClipSphere(const mSphere& sphere, int clipFlags) const {
    cASSERT(clipFlags != CLIP_INSIDE);
    cASSERT(clipFlags != CLIP_OUTSIDE);
    // Plain floats: one sphere against one plane at a time is cheaper than a lane-wise dot.
    const mVector3& centre = sphere.GetCenter();
    const float cx = centre.x, cy = centre.y, cz = centre.z, r = sphere.GetRadius();
    for (int i = 0; i < NUM_PLANES; ++i) {
        const int bit = 1 << i;
        if (clipFlags & bit) continue;
        const mVector3& n = m_planes[i].GetNormal();
        // The plane's d is in the fourth lane of its normal. With s = 5 and r = 1, d = 7 is
        // outside, d = 3 sets the bit, and d = 4.5 crosses the plane and leaves the bit clear.
        const float s = n.x * cx + n.y * cy + n.z * cz, d = n.w;
        if (d > s + r) return CLIP_OUTSIDE;
        if (d <= s - r) clipFlags |= bit;
    }
    return clipFlags;
}

int mFrustum::ClipBox(const mBox& box, int clipFlags) const {
    cASSERT(clipFlags != CLIP_INSIDE);
    cASSERT(clipFlags != CLIP_OUTSIDE);
    for (int i = 0; i < NUM_PLANES; ++i) {
        const int bit = 1 << i;
        if (clipFlags & bit) continue;
        const mVector3& n = m_planes[i].GetNormal();
        const float d = m_planes[i].GetD();
        mVector3 nearP, farP;
        // Two corners decide for the whole box: if the lowest one along n is inside, all of it is,
        // and if the highest one is outside, none of it is.
        box.GetExtremePoints(n, nearP, farP);
        if (d <= n.Dot(nearP))
            clipFlags |= bit;
        else if (d > n.Dot(farP))
            return CLIP_OUTSIDE;
    }
    return clipFlags;
}

// Cramer's rule: each d weights the cross product of the other two normals, and the sum is divided
// by the triple product. Planes x = 2, y = 3 and z = 4 have det = 1 and meet at (2, 3, 4).
bool mFrustum::IntersectPlanes(const mPlane& p, const mPlane& q, const mPlane& r, mVector3& out) {
    const mVector3 &pn = p.GetNormal(), &qn = q.GetNormal(), &rn = r.GetNormal();
    mVector3 qr, rp, pq;
    qr.Cross(qn, rn);
    const float det = pn.Dot(qr);
    // The triple product vanishes when two planes are parallel or all three share a direction; out
    // is then left unwritten.
    if (mAbs(det) <= mEPSILON) return false;
    rp.Cross(rn, pn);
    pq.Cross(pn, qn);
    mVector3 sum;
    sum.SetWeightedSum(qr, p.GetD(), rp, q.GetD(), pq, r.GetD());
    sum.w = 0.0f;  // the cross products' fourth lanes carry products of the d's
    out.SetScaled(sum, 1.0f / det);
    return true;
}
