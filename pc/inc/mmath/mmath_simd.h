/*
 * Does vector, quaternion and rotation arithmetic on four packed floats, and compiles to nothing
 * unless mMATH_HAS_SSE is set. The pointer functions load, compute and store, while those taking
 * __m128 leave loading to the caller so that steps can be chained in registers. Three-component
 * values still fill four lanes, and what lands in the fourth differs by kernel. Rotations take the
 * vector as a row and the matrix as consecutive rows of four floats. No state is kept between
 * calls.
 */
#pragma once
// SSE kernels of the vector and quaternion types: one register per value,
// every lane computed at once. Same signatures and the same order of
// operations as mScalar (common/inc/mmath/mmath_scalar.h). Pointers are 16-byte
// aligned; every kernel loads all inputs before storing, so outputs may alias inputs.

#include "mmath/mmathbase.h"

#if mMATH_HAS_SSE
#include <emmintrin.h>

namespace mSimd {

// Indices are given lowest lane first, the reverse of _MM_SHUFFLE: mSHUF(v, 1, 2, 0, 3) turns (x,
// y, z, w) into (y, z, x, w). v is expanded twice, so pass a plain register.
#define mSHUF(v, a, b, c, d) _mm_shuffle_ps((v), (v), _MM_SHUFFLE(d, c, b, a))

inline __m128 SignXYZ() { return _mm_castsi128_ps(_mm_set_epi32(0, INT32_MIN, INT32_MIN, INT32_MIN)); }
inline __m128 MaskXYZ() { return _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1)); }

inline void Copy4(float* o, const float* a) { _mm_store_ps(o, _mm_load_ps(a)); }

inline void Add(float* o, const float* a, const float* b) {
    _mm_store_ps(o, _mm_add_ps(_mm_load_ps(a), _mm_load_ps(b)));
}

inline void Sub(float* o, const float* a, const float* b) {
    _mm_store_ps(o, _mm_sub_ps(_mm_load_ps(a), _mm_load_ps(b)));
}

inline void Mul(float* o, const float* a, const float* b) {
    _mm_store_ps(o, _mm_mul_ps(_mm_load_ps(a), _mm_load_ps(b)));
}

inline void Scale(float* o, const float* a, float s) {
    _mm_store_ps(o, _mm_mul_ps(_mm_load_ps(a), _mm_set1_ps(s)));
}

inline void AddScaled(float* o, const float* a, const float* b, float s) {
    _mm_store_ps(o, _mm_add_ps(_mm_load_ps(a), _mm_mul_ps(_mm_load_ps(b), _mm_set1_ps(s))));
}

inline void WeightedSum(float* o, const float* a, float s, const float* b, float t) {
    __m128 r =
        _mm_add_ps(_mm_mul_ps(_mm_load_ps(a), _mm_set1_ps(s)), _mm_mul_ps(_mm_load_ps(b), _mm_set1_ps(t)));
    _mm_store_ps(o, r);
}

inline void WeightedSum(float* o, const float* a, float s, const float* b, float t, const float* c, float u) {
    __m128 r =
        _mm_add_ps(_mm_mul_ps(_mm_load_ps(a), _mm_set1_ps(s)), _mm_mul_ps(_mm_load_ps(b), _mm_set1_ps(t)));
    _mm_store_ps(o, _mm_add_ps(r, _mm_mul_ps(_mm_load_ps(c), _mm_set1_ps(u))));
}

// t is not clamped, so values outside 0 to 1 extrapolate. With a = 2, b = 10 and t = 0.25 a lane
// gives 2 + 8 * 0.25 = 4.
inline void Lerp(float* o, const float* a, const float* b, float t) {
    __m128 va = _mm_load_ps(a);
    _mm_store_ps(o, _mm_add_ps(va, _mm_mul_ps(_mm_sub_ps(_mm_load_ps(b), va), _mm_set1_ps(t))));
}

// minps/maxps take the second operand on equal or unordered lanes, as the types promise.
inline void Min(float* o, const float* a, const float* b) {
    _mm_store_ps(o, _mm_min_ps(_mm_load_ps(a), _mm_load_ps(b)));
}

inline void Max(float* o, const float* a, const float* b) {
    _mm_store_ps(o, _mm_max_ps(_mm_load_ps(a), _mm_load_ps(b)));
}

// Keeps the w already in o, so o must hold a value beforehand. NegateXYZ differs: it copies w from
// v.
inline void AbsXYZ(float* o, const float* v) {
    __m128 absV = _mm_andnot_ps(SignXYZ(), _mm_load_ps(v));
    __m128 keepW = _mm_andnot_ps(MaskXYZ(), _mm_load_ps(o));
    _mm_store_ps(o, _mm_or_ps(_mm_and_ps(absV, MaskXYZ()), keepW));
}

inline void NegateXYZ(float* o, const float* v) { _mm_store_ps(o, _mm_xor_ps(_mm_load_ps(v), SignXYZ())); }

inline void Negate4(float* o, const float* v) {
    _mm_store_ps(o, _mm_xor_ps(_mm_load_ps(v), _mm_set1_ps(-0.0f)));
}

inline float Dot3(__m128 a, __m128 b) {
    __m128 m = _mm_mul_ps(a, b);
    __m128 s = _mm_add_ss(m, mSHUF(m, 1, 1, 1, 1));
    return _mm_cvtss_f32(_mm_add_ss(s, _mm_movehl_ps(m, m)));
}

inline float Dot3(const float* a, const float* b) { return Dot3(_mm_load_ps(a), _mm_load_ps(b)); }

inline float Dot4(const float* a, const float* b) {
    __m128 m = _mm_mul_ps(_mm_load_ps(a), _mm_load_ps(b));
    // Pairs the products as (x + z) + (y + w); another order could round differently and break
    // agreement with the scalar kernel.
    __m128 s = _mm_add_ps(m, _mm_movehl_ps(m, m));
    return _mm_cvtss_f32(_mm_add_ss(s, mSHUF(s, 1, 1, 1, 1)));
}

// l holds (ay bz, az bx, ax by) and r holds (az by, ax bz, ay bx). Both fourth lanes hold aw bw,
// so their difference is 0 while that product is finite.
inline __m128 Cross(__m128 a, __m128 b) {
    __m128 l = _mm_mul_ps(mSHUF(a, 1, 2, 0, 3), mSHUF(b, 2, 0, 1, 3));
    __m128 r = _mm_mul_ps(mSHUF(a, 2, 0, 1, 3), mSHUF(b, 1, 2, 0, 3));
    return _mm_sub_ps(l, r);
}

inline void Cross(float* o, const float* a, const float* b) {
    _mm_store_ps(o, Cross(_mm_load_ps(a), _mm_load_ps(b)));
}

// Mask bits 0 to 2 stand for x, y and z, so & 7 drops w. A NaN lane compares unequal, even to
// itself.
inline bool EqualXYZ(const float* a, const float* b) {
    return (_mm_movemask_ps(_mm_cmpeq_ps(_mm_load_ps(a), _mm_load_ps(b))) & 7) == 7;
}

inline bool Equal4(const float* a, const float* b) {
    return _mm_movemask_ps(_mm_cmpeq_ps(_mm_load_ps(a), _mm_load_ps(b))) == 15;
}

inline bool ApproxEqualXYZ(const float* a, const float* b, float tol) {
    __m128 d = _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_sub_ps(_mm_load_ps(a), _mm_load_ps(b)));
    return (_mm_movemask_ps(_mm_cmple_ps(d, _mm_set1_ps(tol))) & 7) == 7;
}

// v.x r0 + v.y r1 + v.z r2 on registers.
inline __m128 Rotate(__m128 v, __m128 r0, __m128 r1, __m128 r2) {
    __m128 s = _mm_add_ps(_mm_mul_ps(mSHUF(v, 0, 0, 0, 0), r0), _mm_mul_ps(mSHUF(v, 1, 1, 1, 1), r1));
    return _mm_add_ps(s, _mm_mul_ps(mSHUF(v, 2, 2, 2, 2), r2));
}

inline void Rotate(float* o, const float* v, const float* rows) {
    _mm_store_ps(o, Rotate(_mm_load_ps(v), _mm_load_ps(rows), _mm_load_ps(rows + 4), _mm_load_ps(rows + 8)));
}

// The row at m + 12 is added whole, so p counts as a point with w = 1 whatever its fourth lane
// holds. m must supply 16 floats.
inline void Transform(float* o, const float* p, const float* m) {
    __m128 r = Rotate(_mm_load_ps(p), _mm_load_ps(m), _mm_load_ps(m + 4), _mm_load_ps(m + 8));
    _mm_store_ps(o, _mm_add_ps(r, _mm_load_ps(m + 12)));
}

// Transposes r0..r2 in place; the fourth lanes of the results are 0.
inline void Transpose3(__m128& r0, __m128& r1, __m128& r2) {
    __m128 r3 = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
}

// Rotates by the transpose, which undoes Rotate only when the rows are orthonormal. Transpose3
// works on register copies, so the caller's rows stay as they are.
inline void InverseRotate(float* o, const float* v, const float* rows) {
    __m128 r0 = _mm_load_ps(rows), r1 = _mm_load_ps(rows + 4), r2 = _mm_load_ps(rows + 8);
    Transpose3(r0, r1, r2);
    _mm_store_ps(o, Rotate(_mm_load_ps(v), r0, r1, r2));
}

inline void QuatMul(float* o, const float* a, const float* b) {
    // o = p (x) q with p = b, q = a.
    const __m128 q = _mm_load_ps(a), p = _mm_load_ps(b);
    const __m128 s1 = _mm_castsi128_ps(_mm_set_epi32(INT32_MIN, 0, INT32_MIN, 0));  // + - + -
    const __m128 s2 = _mm_castsi128_ps(_mm_set_epi32(INT32_MIN, INT32_MIN, 0, 0));  // + + - -
    const __m128 s3 = _mm_castsi128_ps(_mm_set_epi32(INT32_MIN, 0, 0, INT32_MIN));  // - + + -
    // Each component of p scales a signed shuffle of q, with w as the real part. For a = (1, 0, 0,
    // 0) and b = (0, 1, 0, 0) just the p.y term is left, giving (0, 0, -1, 0); swapping the
    // operands gives (0, 0, 1, 0).
    __m128 r = _mm_mul_ps(mSHUF(p, 3, 3, 3, 3), q);
    r = _mm_add_ps(r, _mm_mul_ps(mSHUF(p, 0, 0, 0, 0), _mm_xor_ps(mSHUF(q, 3, 2, 1, 0), s1)));
    r = _mm_add_ps(r, _mm_mul_ps(mSHUF(p, 1, 1, 1, 1), _mm_xor_ps(mSHUF(q, 2, 3, 0, 1), s2)));
    r = _mm_add_ps(r, _mm_mul_ps(mSHUF(p, 2, 2, 2, 2), _mm_xor_ps(mSHUF(q, 1, 0, 3, 2), s3)));
    _mm_store_ps(o, r);
}

inline void Conjugate(float* o, const float* q) { NegateXYZ(o, q); }

// Yields a (x) conjugate(b), so a unit quaternion passed twice gives the identity (0, 0, 0, 1).
// The temporary is aligned because Conjugate writes it with _mm_store_ps.
inline void QuatMulConjugate(float* o, const float* a, const float* b) {
    alignas(16) float c[4];
    Conjugate(c, b);
    QuatMul(o, c, a);
}

// Rotation rows (fourth lanes 0) of the quaternion q.
inline void QuatToRows(float* o, const float* qp) {
    // q must have unit length, as nothing is normalised here. For a quarter turn about z, (0, 0,
    // s, s) with s * s = 0.5, 2zz and 2zw are both 1, so the rows become (0, -1, 0), (1, 0, 0) and
    // (0, 0, 1).
    const __m128 q = _mm_load_ps(qp);
    const __m128 q2 = _mm_add_ps(q, q);
    const __m128 sq = _mm_mul_ps(q, q2);  // 2xx 2yy 2zz 2ww
    const __m128 one = _mm_set_ps(0.0f, 1.0f, 1.0f, 1.0f);
    // diagonal: 1 - (yy + zz), 1 - (zz + xx), 1 - (yy + xx)
    const __m128 diag = _mm_sub_ps(one, _mm_add_ps(mSHUF(sq, 1, 2, 1, 3), mSHUF(sq, 2, 0, 0, 3)));
    const __m128 m1 = _mm_mul_ps(mSHUF(q, 0, 0, 1, 3), mSHUF(q2, 1, 2, 2, 3));  // xy xz yz
    const __m128 m2 = _mm_mul_ps(mSHUF(q, 2, 1, 0, 3), mSHUF(q2, 3, 3, 3, 3));  // zw yw xw
    const __m128 sum = _mm_add_ps(m1, m2), dif = _mm_sub_ps(m1, m2);
    const __m128 zero = _mm_setzero_ps();
    // row0 = (diag.x, dif.x, sum.y, 0)
    __m128 a = _mm_unpacklo_ps(diag, dif);                          // diag.x dif.x diag.y dif.y
    __m128 b = _mm_shuffle_ps(sum, zero, _MM_SHUFFLE(0, 0, 1, 1));  // sum.y sum.y 0 0
    _mm_store_ps(o, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 1, 0)));
    // row1 = (sum.x, diag.y, dif.z, 0)
    a = _mm_shuffle_ps(sum, diag, _MM_SHUFFLE(1, 1, 0, 0));  // sum.x sum.x diag.y diag.y
    b = _mm_shuffle_ps(dif, zero, _MM_SHUFFLE(0, 0, 2, 2));  // dif.z dif.z 0 0
    _mm_store_ps(o + 4, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    // row2 = (dif.y, sum.z, diag.z, 0)
    a = _mm_shuffle_ps(dif, sum, _MM_SHUFFLE(2, 2, 1, 1));    // dif.y dif.y sum.z sum.z
    b = _mm_shuffle_ps(diag, zero, _MM_SHUFFLE(0, 0, 2, 2));  // diag.z diag.z 0 0
    _mm_store_ps(o + 8, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
}

}  // namespace mSimd

#endif
