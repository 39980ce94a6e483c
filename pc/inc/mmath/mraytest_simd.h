#pragma once
// SSE kernel of the triangle ray tests: the Möller-Trumbore terms of four triangles at
// once, one triangle per lane, with the same operations in the same order as the
// per-triangle code in common/src/mmath/mraytest.cpp, so both accept the same triangles
// with the same bits. Branch-free up to the lane mask, which spares the mispredicted
// early outs of a one-triangle loop.

#include "mmath/mlimits.h"
#include "mmath/mmath_simd.h"

#if mMATH_HAS_SSE

namespace mSimd {

// The ray's origin and direction, one component per register, every lane alike.
struct RaySplat {
    __m128 ox, oy, oz, dx, dy, dz;
};

inline RaySplat SplatRay(const float* origin, const float* direction) {
    return {_mm_set1_ps(origin[0]),    _mm_set1_ps(origin[1]),    _mm_set1_ps(origin[2]),
            _mm_set1_ps(direction[0]), _mm_set1_ps(direction[1]), _mm_set1_ps(direction[2])};
}

// x, y, z registers of four vertices (one per lane).
inline void Gather4(const float* v0, const float* v1, const float* v2, const float* v3, __m128& x, __m128& y,
                    __m128& z) {
    __m128 r0 = _mm_load_ps(v0), r1 = _mm_load_ps(v1), r2 = _mm_load_ps(v2), r3 = _mm_load_ps(v3);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    x = r0;
    y = r1;
    z = r2;
}

// Terms of the four triangles whose vertices are a[j], b[j], c[j]; returns the mask of the
// lanes that pass the determinant and the u, v bounds (front faces, back faces when twoSided).
inline int RayTriangles4(const RaySplat& r, const float* const a[4], const float* const b[4],
                         const float* const c[4], bool twoSided, __m128& det, __m128& u, __m128& v,
                         __m128& tNum) {
    __m128 ax, ay, az, bx, by, bz, cx, cy, cz;
    Gather4(a[0], a[1], a[2], a[3], ax, ay, az);
    Gather4(b[0], b[1], b[2], b[3], bx, by, bz);
    Gather4(c[0], c[1], c[2], c[3], cx, cy, cz);
    const __m128 e1x = _mm_sub_ps(bx, ax), e1y = _mm_sub_ps(by, ay), e1z = _mm_sub_ps(bz, az);
    const __m128 e2x = _mm_sub_ps(cx, ax), e2y = _mm_sub_ps(cy, ay), e2z = _mm_sub_ps(cz, az);
    // pv = direction x e2
    const __m128 px = _mm_sub_ps(_mm_mul_ps(r.dy, e2z), _mm_mul_ps(r.dz, e2y));
    const __m128 py = _mm_sub_ps(_mm_mul_ps(r.dz, e2x), _mm_mul_ps(r.dx, e2z));
    const __m128 pz = _mm_sub_ps(_mm_mul_ps(r.dx, e2y), _mm_mul_ps(r.dy, e2x));
    det = _mm_add_ps(_mm_add_ps(_mm_mul_ps(e1x, px), _mm_mul_ps(e1y, py)), _mm_mul_ps(e1z, pz));
    const __m128 tx = _mm_sub_ps(r.ox, ax), ty = _mm_sub_ps(r.oy, ay), tz = _mm_sub_ps(r.oz, az);
    u = _mm_add_ps(_mm_add_ps(_mm_mul_ps(tx, px), _mm_mul_ps(ty, py)), _mm_mul_ps(tz, pz));
    // qv = tv x e1
    const __m128 qx = _mm_sub_ps(_mm_mul_ps(ty, e1z), _mm_mul_ps(tz, e1y));
    const __m128 qy = _mm_sub_ps(_mm_mul_ps(tz, e1x), _mm_mul_ps(tx, e1z));
    const __m128 qz = _mm_sub_ps(_mm_mul_ps(tx, e1y), _mm_mul_ps(ty, e1x));
    v = _mm_add_ps(_mm_add_ps(_mm_mul_ps(r.dx, qx), _mm_mul_ps(r.dy, qy)), _mm_mul_ps(r.dz, qz));
    tNum = _mm_add_ps(_mm_add_ps(_mm_mul_ps(e2x, qx), _mm_mul_ps(e2y, qy)), _mm_mul_ps(e2z, qz));
    const __m128 zero = _mm_setzero_ps(), uv = _mm_add_ps(u, v);
    // Written as "not rejected" so that unordered lanes pass exactly as they do one at a time.
    __m128 front = _mm_cmpgt_ps(det, _mm_set1_ps(mEPSILON));
    front = _mm_and_ps(front, _mm_and_ps(_mm_cmpnlt_ps(u, zero), _mm_cmpngt_ps(u, det)));
    front = _mm_and_ps(front, _mm_and_ps(_mm_cmpnlt_ps(v, zero), _mm_cmpngt_ps(uv, det)));
    int mask = _mm_movemask_ps(front);
    if (twoSided) {
        __m128 back = _mm_cmplt_ps(det, _mm_set1_ps(-mEPSILON));
        back = _mm_and_ps(back, _mm_and_ps(_mm_cmpngt_ps(u, zero), _mm_cmpnlt_ps(u, det)));
        back = _mm_and_ps(back, _mm_and_ps(_mm_cmpngt_ps(v, zero), _mm_cmpnlt_ps(uv, det)));
        mask |= _mm_movemask_ps(back);
    }
    return mask;
}

}  // namespace mSimd

#endif
