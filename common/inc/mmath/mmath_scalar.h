#pragma once
// Plain-float kernels behind the math types, the reference for the SSE set in
// pc/inc/mmath. Same signatures, same order of operations, so both give the
// same bits. A vector is 4 floats, a rotation 12 (three rows), a matrix 16.
// Every kernel reads all of its inputs before writing, so outputs may alias inputs.

#include <cmath>

#include "mmath/mmathbase.h"

namespace mScalar {

inline void Copy4(float* o, const float* a) {
    float r[4] = {a[0], a[1], a[2], a[3]};
    for (int i = 0; i < 4; ++i) o[i] = r[i];
}

inline void Add(float* o, const float* a, const float* b) {
    for (int i = 0; i < 4; ++i) o[i] = a[i] + b[i];
}

inline void Sub(float* o, const float* a, const float* b) {
    for (int i = 0; i < 4; ++i) o[i] = a[i] - b[i];
}

inline void Mul(float* o, const float* a, const float* b) {
    for (int i = 0; i < 4; ++i) o[i] = a[i] * b[i];
}

// o = a * s
inline void Scale(float* o, const float* a, float s) {
    for (int i = 0; i < 4; ++i) o[i] = a[i] * s;
}

// o = a + b * s
inline void AddScaled(float* o, const float* a, const float* b, float s) {
    for (int i = 0; i < 4; ++i) o[i] = a[i] + b[i] * s;
}

// o = a * s + b * t
inline void WeightedSum(float* o, const float* a, float s, const float* b, float t) {
    for (int i = 0; i < 4; ++i) o[i] = a[i] * s + b[i] * t;
}

// o = a * s + b * t + c * u
inline void WeightedSum(float* o, const float* a, float s, const float* b, float t, const float* c, float u) {
    for (int i = 0; i < 4; ++i) o[i] = a[i] * s + b[i] * t + c[i] * u;
}

// o = a + (b - a) * t
inline void Lerp(float* o, const float* a, const float* b, float t) {
    for (int i = 0; i < 4; ++i) o[i] = a[i] + (b[i] - a[i]) * t;
}

// Lane-wise a < b ? a : b (the second operand on equal or unordered lanes).
inline void Min(float* o, const float* a, const float* b) {
    for (int i = 0; i < 4; ++i) o[i] = a[i] < b[i] ? a[i] : b[i];
}

// Lane-wise a > b ? a : b (the second operand on equal or unordered lanes).
inline void Max(float* o, const float* a, const float* b) {
    for (int i = 0; i < 4; ++i) o[i] = a[i] > b[i] ? a[i] : b[i];
}

// o.xyz = |v.xyz|; o.w kept.
inline void AbsXYZ(float* o, const float* v) {
    for (int i = 0; i < 3; ++i) o[i] = std::fabs(v[i]);
}

// o = (-v.x, -v.y, -v.z, v.w)
inline void NegateXYZ(float* o, const float* v) {
    for (int i = 0; i < 3; ++i) o[i] = -v[i];
    o[3] = v[3];
}

// o = -v in all four lanes
inline void Negate4(float* o, const float* v) {
    for (int i = 0; i < 4; ++i) o[i] = -v[i];
}

inline float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline float Dot4(const float* a, const float* b) {
    return (a[0] * b[0] + a[2] * b[2]) + (a[1] * b[1] + a[3] * b[3]);
}

// o = a x b; o.w = a.w b.w - a.w b.w.
inline void Cross(float* o, const float* a, const float* b) {
    float r[4] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0],
                  a[3] * b[3] - a[3] * b[3]};
    Copy4(o, r);
}

inline bool EqualXYZ(const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

inline bool Equal4(const float* a, const float* b) { return EqualXYZ(a, b) && a[3] == b[3]; }

inline bool ApproxEqualXYZ(const float* a, const float* b, float tol) {
    return std::fabs(a[0] - b[0]) <= tol && std::fabs(a[1] - b[1]) <= tol && std::fabs(a[2] - b[2]) <= tol;
}

// o = v.x row0 + v.y row1 + v.z row2, all four lanes of the rows.
inline void Rotate(float* o, const float* v, const float* rows) {
    float r[4];
    for (int i = 0; i < 4; ++i) r[i] = v[0] * rows[i] + v[1] * rows[4 + i] + v[2] * rows[8 + i];
    Copy4(o, r);
}

// o = Rotate(p, m) + m's position.
inline void Transform(float* o, const float* p, const float* m) {
    float r[4];
    for (int i = 0; i < 4; ++i) r[i] = p[0] * m[i] + p[1] * m[4 + i] + p[2] * m[8 + i] + m[12 + i];
    Copy4(o, r);
}

// o = rows of m's rotation transposed, fourth lanes 0.
inline void Transpose3(float* o, const float* m) {
    float r[12];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r[i * 4 + j] = m[j * 4 + i];
        r[i * 4 + 3] = 0.0f;
    }
    for (int i = 0; i < 12; ++i) o[i] = r[i];
}

// o = (v.row0, v.row1, v.row2, 0): v times the transpose.
inline void InverseRotate(float* o, const float* v, const float* rows) {
    float t[12];
    Transpose3(t, rows);
    Rotate(o, v, t);
}

// Rigid product a * b: rows and position of a rotated by b's rows, b's position added.
inline void MulRigid(float* o, const float* a, const float* b) {
    float r[16];
    for (int i = 0; i < 3; ++i) Rotate(r + 4 * i, a + 4 * i, b);
    Transform(r + 12, a + 12, b);
    for (int i = 0; i < 16; ++i) o[i] = r[i];
}

// Full 4x4 product: row i = sum over j of a[i][j] * b.row_j.
inline void Mul44(float* o, const float* a, const float* b) {
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            r[i * 4 + k] = a[i * 4] * b[k] + a[i * 4 + 1] * b[4 + k] + a[i * 4 + 2] * b[8 + k] +
                           a[i * 4 + 3] * b[12 + k];
    for (int i = 0; i < 16; ++i) o[i] = r[i];
}

inline void Transpose44(float* o, const float* m) {
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[i * 4 + j] = m[j * 4 + i];
    for (int i = 0; i < 16; ++i) o[i] = r[i];
}

// o = b (x) a, the Hamilton product with the second operand on the left.
inline void QuatMul(float* o, const float* a, const float* b) {
    const float px = b[0], py = b[1], pz = b[2], pw = b[3];
    const float qx = a[0], qy = a[1], qz = a[2], qw = a[3];
    float r[4] = {pw * qx + px * qw + py * qz - pz * qy, pw * qy - px * qz + py * qw + pz * qx,
                  pw * qz + px * qy - py * qx + pz * qw, pw * qw - px * qx - py * qy - pz * qz};
    Copy4(o, r);
}

// o = a (x) conj(b).
inline void QuatMulConjugate(float* o, const float* a, const float* b) {
    float c[4] = {-b[0], -b[1], -b[2], b[3]};
    QuatMul(o, c, a);
}

// o = (-x, -y, -z, w)
inline void Conjugate(float* o, const float* q) {
    float r[4] = {-q[0], -q[1], -q[2], q[3]};
    Copy4(o, r);
}

// Rotation rows (fourth lanes 0) of the quaternion q.
inline void QuatToRows(float* o, const float* q) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float x2 = x + x, y2 = y + y, z2 = z + z, w2 = w + w;
    const float xx = x * x2, yy = y * y2, zz = z * z2;
    const float xy = x * y2, xz = x * z2, yz = y * z2;
    const float zw = z * w2, yw = y * w2, xw = x * w2;
    float r[12] = {1.0f - (yy + zz), xy - zw, xz + yw, 0.0f,    xy + zw,          1.0f - (zz + xx),
                   yz - xw,          0.0f,    xz - yw, yz + xw, 1.0f - (yy + xx), 0.0f};
    for (int i = 0; i < 12; ++i) o[i] = r[i];
}

}  // namespace mScalar
