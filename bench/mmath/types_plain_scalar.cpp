// The scalar fallback of the math kernels as plain scalar code: this file is
// built without auto-vectorisation (bench/baselines.cmake), standing for a
// target without SSE. Registered into bench_mmath_types beside the SSE and glm runs.

#include <benchmark/benchmark.h>

#include "mmath/types_data.h"

namespace {

using namespace mBench;

mBENCH_FLATTEN void BM_Multiply_Scalar(benchmark::State& state) {
    // Fetched before the loop, so building the fixture on first use is not timed; the other
    // benchmarks here do the same.
    Matrices& m = SharedMatrices();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            mScalar::MulRigid(m.out[i].Floats(), m.a[i].Floats(), m.b[i].Floats());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Multiply_Scalar);

mBENCH_FLATTEN void BM_Transform1M_Scalar(benchmark::State& state) {
    Points& p = SharedPoints();
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i) mScalar::Transform(&p.out[i].x, &p.in[i].x, p.m.Floats());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_Transform1M_Scalar)->Unit(benchmark::kMillisecond);

mBENCH_FLATTEN void BM_SetFromQuat_Scalar(benchmark::State& state) {
    Quats& q = SharedQuats();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) mScalar::QuatToRows(&q.rows[i].m_rows[0].x, &q.a[i].x);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_SetFromQuat_Scalar);

// mQuat::Slerp's steps on the scalar kernels.
void ScalarSlerp(mQuat& out, const mQuat& q0, const mQuat& q1, float t) {
    // Equal inputs need no interpolation, and copying skips the angle work.
    if (mScalar::Equal4(&q0.x, &q1.x)) {
        out = q0;
        return;
    }
    mQuat to = q1;
    float c = mScalar::Dot4(&q0.x, &q1.x);
    // A quaternion and its negative are the same rotation, so a negative dot product means the
    // other sign is nearer. With c = -0.8 the end is negated and c becomes 0.8, which takes the
    // shorter arc.
    if (c < 0.0f) {
        mScalar::Negate4(&to.x, &q1.x);
        c = -c;
    }
    float w0 = 1.0f - t, w1 = t;
    // Nearly parallel inputs keep the linear weights, since sinTheta would approach zero as a
    // divisor.
    if (1.0f - c > 0.0001f) {
        // The product (1 - c)(1 + c) is 1 - c * c, the squared sine, so no second trigonometric
        // call is needed.
        const float theta = mAcosRad(c), sinTheta = mSqrt((1.0f - c) * (1.0f + c)), tTheta = t * theta;
        w1 = std::sin(tTheta) / sinTheta;
        // Equals sin((1 - t) * theta) / sinTheta by the sine difference formula, reusing w1. For c
        // = 0.5 and t = 0.3, theta is 60 degrees, w1 about 0.357 and w0 about 0.773.
        w0 = std::cos(tTheta) - c * w1;
    }
    mScalar::WeightedSum(&out.x, &q0.x, w0, &to.x, w1);
}

mBENCH_FLATTEN void BM_Slerp_Scalar(benchmark::State& state) {
    Quats& q = SharedQuats();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) ScalarSlerp(q.out[i], q.a[i], q.b[i], 0.3f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Slerp_Scalar);

}  // namespace
