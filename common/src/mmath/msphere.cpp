/*
 * Builds, merges and classifies bounding spheres and clamps points to them. Centre and radius
 * share m_v, with the radius in w, so methods that compute a new centre write w after it.
 */
#include "mmath/msphere.h"

#include "mmath/mbox.h"
#include "mmath/mlimits.h"
#include "mmath/mmatrix4.h"

mVolume mSphere::Classify(const mSphere& s) const {
    if (s.IsEmpty()) return mVolume::NONE;
    const float distSq = mVector3::DistanceSq(m_v, s.m_v);
    const float r = GetRadius(), sr = s.GetRadius();
    if (distSq > mSquare(r + sr)) return mVolume::NONE;
    // Squaring drops the sign, so the first test is needed: radii 1 and 3 at distance 1 would
    // otherwise pass as FULL.
    if (r - sr > 0.0f && distSq <= mSquare(r - sr)) return mVolume::FULL;
    return mVolume::PARTIAL;
}

void mSphere::InverseTransform(const mSphere& s, const mMatrix4& m) {
    const float r = s.GetRadius();
    m_v.InverseTransform(s.m_v, m);
    m_v.w = r;
}

void mSphere::SetFromBox(const mBox& b) {
    if (b.IsEmpty()) {
        SetEmpty();
        return;
    }
    const float r = b.GetRadius();
    b.GetCenter(m_v);
    m_v.w = r;
}

// Grows the current sphere instead of replacing it; a count below 1 leaves it unchanged.
void mSphere::SetFromPoints(int count, const mVector3* first, int stride) {
    if (count < 1) return;
    mBox box;
    box.AddPoints(count, first, stride);
    mSphere about;
    about.SetFromBox(box);
    Merge(about);
}

void mSphere::Merge(const mSphere& s) {
    if (IsEmpty()) {
        *this = s;
        return;
    }
    if (s.IsEmpty()) return;
    const float r = GetRadius(), sr = s.GetRadius();
    const float dist = mVector3::Distance(m_v, s.m_v);
    if (r >= sr + dist) return;
    if (sr >= dist + r) {
        *this = s;
        return;
    }
    // Radii 1 and 1 at distance 4 give 3, and the centre moves halfway, by 2, towards s.
    const float merged = (sr + dist + r) * 0.5f;
    if (dist > mEPSILON) {
        mVector3 towards;
        towards.Sub(s.m_v, m_v);
        m_v.AddScaled(towards, (merged - r) / dist);
    }
    m_v.w = merged;
}

void mSphere::ClampPoint(const mVector3& q, mVector3& out) const {
    mVector3 offset;
    offset.Sub(q, m_v);
    if (offset.LengthSq() <= GetRadiusSq()) {
        out = q;
        return;
    }
    offset.Normalize();
    const float r = GetRadius();
    out.SetAddScaled(m_v, offset, r - mEPSILON);
}
