#pragma once
// SSE box kernels and the lane-wise box queries built on them. The comparisons
// give a lane mask of which only the x, y and z bits count (mask & 7); minimum,
// maximum and the extreme points are mask selects. Same results as the plain
// kernels in common/inc/mmath/mbox_scalar.h. Included by mmath/mbox.h only.

#include "ccore/cassert.h"
#include "mmath/mmath_simd.h"

#if mMATH_HAS_SSE

namespace mSimd {

// a where mask is set, else b.
inline __m128 Select(__m128 mask, __m128 a, __m128 b) {
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

inline bool BoxIsEmpty(const float* mn, const float* mx) {
    return (_mm_movemask_ps(_mm_cmplt_ps(_mm_load_ps(mx), _mm_load_ps(mn))) & 7) == 7;
}

inline bool BoxContains(const float* mn, const float* mx, const float* p) {
    const __m128 v = _mm_load_ps(p);
    const __m128 in = _mm_and_ps(_mm_cmple_ps(_mm_load_ps(mn), v), _mm_cmple_ps(v, _mm_load_ps(mx)));
    return (_mm_movemask_ps(in) & 7) == 7;
}

inline int BoxClassify(const float* amin, const float* amax, const float* bmin, const float* bmax) {
    const __m128 a0 = _mm_load_ps(amin), a1 = _mm_load_ps(amax);
    const __m128 b0 = _mm_load_ps(bmin), b1 = _mm_load_ps(bmax);
    const __m128 apart = _mm_or_ps(_mm_cmplt_ps(a1, b0), _mm_cmplt_ps(b1, a0));
    if (_mm_movemask_ps(apart) & 7) return 0;
    const __m128 inside = _mm_and_ps(_mm_cmple_ps(a0, b0), _mm_cmple_ps(b1, a1));
    return (_mm_movemask_ps(inside) & 7) == 7 ? 2 : 1;
}

inline float BoxDistanceSq(const float* mn, const float* mx, const float* c) {
    const __m128 lo = _mm_load_ps(mn), hi = _mm_load_ps(mx), v = _mm_load_ps(c);
    const __m128 below = _mm_cmplt_ps(v, lo), above = _mm_cmpgt_ps(v, hi);
    const __m128 d = Select(below, _mm_sub_ps(lo, v), _mm_and_ps(above, _mm_sub_ps(v, hi)));
    return Dot3(d, d);
}

// The near and far corners for the normal n, on registers.
inline void BoxExtremePoints(__m128 n, __m128 mn, __m128 mx, __m128& nearP, __m128& farP) {
    const __m128 positive = _mm_cmpge_ps(n, _mm_setzero_ps());
    nearP = Select(positive, mn, mx);
    farP = Select(positive, mx, mn);
}

inline void BoxExtremePoints(const float* n, const float* mn, const float* mx, float* nearP, float* farP) {
    __m128 lo, hi;
    BoxExtremePoints(_mm_load_ps(n), _mm_load_ps(mn), _mm_load_ps(mx), lo, hi);
    _mm_store_ps(nearP, lo);
    _mm_store_ps(farP, hi);
}

}  // namespace mSimd

#endif

// The lane-wise queries of mBox, on whichever kernel set the build uses.

inline bool mBox::IsEmpty() const { return mKernel::BoxIsEmpty(&m_min.x, &m_max.x); }

inline mVolume mBox::ContainsPoint(const mVector3& p) const {
    return mKernel::BoxContains(&m_min.x, &m_max.x, &p.x) ? mVolume::FULL : mVolume::NONE;
}

inline mVolume mBox::Classify(const mBox& b) const {
    // clang-format off
    cASSERT(!IsEmpty( ));
    // clang-format on
    return static_cast<mVolume>(mKernel::BoxClassify(&m_min.x, &m_max.x, &b.m_min.x, &b.m_max.x));
}

inline mVolume mBox::ClassifySphere(const mSphere& s) const {
    // clang-format off
    cASSERT(!IsEmpty( ));
    // clang-format on
    const mVector3& centre = s.GetCenter();
    const float distSq = mKernel::BoxDistanceSq(&m_min.x, &m_max.x, &centre.x);
    if (distSq == 0.0f) return mVolume::FULL;
    return distSq <= s.GetRadiusSq() ? mVolume::PARTIAL : mVolume::NONE;
}

inline void mBox::GetExtremePoints(const mVector3& n, mVector3& nearP, mVector3& farP) const {
    mKernel::BoxExtremePoints(&n.x, &m_min.x, &m_max.x, &nearP.x, &farP.x);
}

inline void mBox::ClampPoint(const mVector3& p, mVector3& out) const {
    out.SetMax(p, m_min);
    out.Min(m_max);
}
