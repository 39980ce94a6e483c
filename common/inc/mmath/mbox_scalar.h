#pragma once
// Plain-float box kernels, the reference for the SSE set in pc/inc/mmath/mbox_simd.h.
// Same signatures and the same results bit for bit. Only x, y and z take part in a
// test; a box is its min and max corners, 4 floats each.

namespace mScalar {

// True when max < min in all of x, y and z.
inline bool BoxIsEmpty(const float* mn, const float* mx) {
    return mx[0] < mn[0] && mx[1] < mn[1] && mx[2] < mn[2];
}

// True when min <= p <= max in x, y and z (faces included).
inline bool BoxContains(const float* mn, const float* mx, const float* p) {
    for (int i = 0; i < 3; ++i)
        if (!(mn[i] <= p[i] && p[i] <= mx[i])) return false;
    return true;
}

// 0 when the boxes are apart on some axis, 2 when b lies inside a, else 1.
inline int BoxClassify(const float* amin, const float* amax, const float* bmin, const float* bmax) {
    for (int i = 0; i < 3; ++i)
        if (amax[i] < bmin[i] || bmax[i] < amin[i]) return 0;
    for (int i = 0; i < 3; ++i)
        if (!(amin[i] <= bmin[i] && bmax[i] <= amax[i])) return 1;
    return 2;
}

// Squared distance from c to the box: per axis min - c below it, c - max above it, else 0.
inline float BoxDistanceSq(const float* mn, const float* mx, const float* c) {
    float d[3];
    for (int i = 0; i < 3; ++i) d[i] = c[i] < mn[i] ? mn[i] - c[i] : (c[i] > mx[i] ? c[i] - mx[i] : 0.0f);
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// Per lane: near = min and far = max where n >= 0 (-0 included), the other way round otherwise.
inline void BoxExtremePoints(const float* n, const float* mn, const float* mx, float* nearP, float* farP) {
    float lo[4], hi[4];
    for (int i = 0; i < 4; ++i) {
        const bool positive = n[i] >= 0.0f;
        lo[i] = positive ? mn[i] : mx[i];
        hi[i] = positive ? mx[i] : mn[i];
    }
    for (int i = 0; i < 4; ++i) {
        nearP[i] = lo[i];
        farP[i] = hi[i];
    }
}

}  // namespace mScalar
