/*
 * Builds random matrices, points and quaternions for mmath and hands them over in glm's types as
 * well. A fixture draws its mmath values first and derives the glm arrays from them, so both
 * libraries work on equal data. The accessor functions build a fixture on the first call and
 * return the same mutable object afterwards, which means benchmarks share the output arrays and
 * overwrite them. All draws come from one fixed-seed generator, so the order in which fixtures are
 * first requested decides the values they receive.
 */
#pragma once
// Shared inputs of the math type benchmarks (bench_mmath_types).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <random>
#include <vector>

#include "mmath/mmath.h"

namespace mBench {

constexpr int kBatch = 1024;      // matrices and quaternions per iteration
constexpr int kPoints = 1 << 20;  // points per Transform iteration

inline std::mt19937& Rng() {
    static std::mt19937 s_rng(7);
    return s_rng;
}

inline float Rand(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(Rng()); }

inline mMatrix4 RandomMatrix() {
    mMatrix4 m;
    m.SetHeadingPitchRoll(Rand(-180, 180), Rand(-90, 90), Rand(-180, 180));
    // With w at 0 in the three rotation rows and 1 in the position, the matrix is rigid, the form
    // that MulRigid takes.
    for (int i = 0; i < 3; ++i) m.m_rows[i].w = 0.0f;
    m.m_pos.Set(Rand(-100, 100), Rand(-100, 100), Rand(-100, 100), 1.0f);
    return m;
}

inline glm::mat4 ToGlm(const mMatrix4& m) {
    // Row-vector rows become glm's columns: the same transform, column-vector style.
    glm::mat4 g(1.0f);
    // In glm the first index selects a column, so m_rows[0][1] lands in column 0, row 1: the
    // transpose is in the meaning, not in the indices.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) g[r][c] = m.m_rows[r][c];
    g[3] = glm::vec4(m.m_pos.x, m.m_pos.y, m.m_pos.z, 1.0f);
    return g;
}

inline mQuat RandomQuat() {
    mQuat q;
    q.SetHeadingPitchRoll(Rand(-180, 180), Rand(-90, 90), Rand(-180, 180));
    return q;
}

struct Matrices {
    std::vector<mMatrix4> a, b, out;
    std::vector<glm::mat4> ga, gb, gout;
    Matrices() : a(kBatch), b(kBatch), out(kBatch), ga(kBatch), gb(kBatch), gout(kBatch) {
        for (int i = 0; i < kBatch; ++i) {
            a[i] = RandomMatrix();
            b[i] = RandomMatrix();
            ga[i] = ToGlm(a[i]);
            gb[i] = ToGlm(b[i]);
        }
    }
};

inline Matrices& SharedMatrices() {
    static Matrices s_m;
    return s_m;
}

struct Points {
    std::vector<mVector3> in, out;
    std::vector<glm::vec4> gin, gout;
    mMatrix4 m;
    glm::mat4 gm;
    Points() : in(kPoints), out(kPoints), gin(kPoints), gout(kPoints) {
        m = RandomMatrix();
        gm = ToGlm(m);
        for (int i = 0; i < kPoints; ++i) {
            in[i].Set(Rand(-50, 50), Rand(-50, 50), Rand(-50, 50), 1.0f);
            gin[i] = glm::vec4(in[i].x, in[i].y, in[i].z, 1.0f);
        }
    }
};

inline Points& SharedPoints() {
    static Points s_p;
    return s_p;
}

struct Quats {
    std::vector<mQuat> a, b, out;
    std::vector<mMatrix3> rows;
    std::vector<glm::quat> ga, gb, gout;
    std::vector<glm::mat3> grows;
    Quats()
        : a(kBatch),
          b(kBatch),
          out(kBatch),
          rows(kBatch),
          ga(kBatch),
          gb(kBatch),
          gout(kBatch),
          grows(kBatch) {
        for (int i = 0; i < kBatch; ++i) {
            a[i] = RandomQuat();
            b[i] = RandomQuat();
            // This glm constructor takes w first, unlike the x, y, z, w order of the other
            // arguments here.
            ga[i] = glm::quat(a[i].w, a[i].x, a[i].y, a[i].z);
            gb[i] = glm::quat(b[i].w, b[i].x, b[i].y, b[i].z);
        }
    }
};

inline Quats& SharedQuats() {
    static Quats s_q;
    return s_q;
}

}  // namespace mBench

// Every call in a timed loop is inlined, so each translation unit times its own kernels.
#define mBENCH_FLATTEN __attribute__((flatten))
