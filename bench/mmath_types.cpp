// Math value types: the SSE kernels the types use beside glm (the Debian
// libglm-dev headers, default configuration) on the same work, and the scalar
// fallback as GCC compiles it here (it may auto-vectorise the plain loops).
// The fallback as plain scalar code is timed in mmath/types_plain_scalar.cpp.

#include <benchmark/benchmark.h>

#include "mmath/types_data.h"

namespace {

using namespace mBench;

// --- mMatrix4::Multiply --------------------------------------------------------------

mBENCH_FLATTEN void BM_Multiply_Simd(benchmark::State& state) {
    // Taken before the timed loop, so any cost of setting up the shared data stays out of the
    // result.
    Matrices& m = SharedMatrices();
    for (auto _ : state) {
        // A whole batch per iteration spreads the cost of the loop and the memory barrier over
        // kBatch products.
        for (int i = 0; i < kBatch; ++i) mSimd::MulRigid(m.out[i].Floats(), m.a[i].Floats(), m.b[i].Floats());
        // Makes the compiler assume that all reachable memory is read and changed here, so it can
        // neither drop the stores nor reuse the results of the previous pass.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Multiply_Simd);

// Shares its inputs and output array with BM_Multiply_Simd, so the two differ only in the kernel
// called.
mBENCH_FLATTEN void BM_Multiply_ScalarAutoVec(benchmark::State& state) {
    Matrices& m = SharedMatrices();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            mScalar::MulRigid(m.out[i].Floats(), m.a[i].Floats(), m.b[i].Floats());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Multiply_ScalarAutoVec);

mBENCH_FLATTEN void BM_Multiply_Glm(benchmark::State& state) {
    Matrices& m = SharedMatrices();
    for (auto _ : state) {
        // glm transforms column vectors, and (gb * ga) * v equals gb * (ga * v), so the matrix
        // applied first stands on the right.
        for (int i = 0; i < kBatch; ++i) m.gout[i] = m.gb[i] * m.ga[i];  // a, then b
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Multiply_Glm);

// --- Transform over 1M points -----------------------------------------------------------

mBENCH_FLATTEN void BM_Transform1M_Simd(benchmark::State& state) {
    Points& p = SharedPoints();
    for (auto _ : state) {
        // One matrix serves every point, and a pass walks the full input and output arrays, so
        // memory traffic counts here as well as arithmetic.
        for (int i = 0; i < kPoints; ++i) mSimd::Transform(&p.out[i].x, &p.in[i].x, p.m.Floats());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_Transform1M_Simd)->Unit(benchmark::kMillisecond);

mBENCH_FLATTEN void BM_Transform1M_ScalarAutoVec(benchmark::State& state) {
    Points& p = SharedPoints();
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i) mScalar::Transform(&p.out[i].x, &p.in[i].x, p.m.Floats());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_Transform1M_ScalarAutoVec)->Unit(benchmark::kMillisecond);

mBENCH_FLATTEN void BM_Transform1M_Glm(benchmark::State& state) {
    Points& p = SharedPoints();
    for (auto _ : state) {
        // The matrix stands on the left because glm treats the point as a column vector.
        for (int i = 0; i < kPoints; ++i) p.gout[i] = p.gm * p.gin[i];
        benchmark::ClobberMemory();
    }
    // Counts points, not passes, so the rate can be set against the other two transforms whatever
    // number of iterations each one ran.
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_Transform1M_Glm)->Unit(benchmark::kMillisecond);

// --- SetFromQuat ------------------------------------------------------------------------

mBENCH_FLATTEN void BM_SetFromQuat_Simd(benchmark::State& state) {
    Quats& q = SharedQuats();
    for (auto _ : state) {
        // The kernel gets only the addresses of the first row's x and the quaternion's x and
        // reaches the rest from there, so the layout of both types matters to it.
        for (int i = 0; i < kBatch; ++i) mSimd::QuatToRows(&q.rows[i].m_rows[0].x, &q.a[i].x);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_SetFromQuat_Simd);

mBENCH_FLATTEN void BM_SetFromQuat_ScalarAutoVec(benchmark::State& state) {
    Quats& q = SharedQuats();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) mScalar::QuatToRows(&q.rows[i].m_rows[0].x, &q.a[i].x);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_SetFromQuat_ScalarAutoVec);

mBENCH_FLATTEN void BM_SetFromQuat_Glm(benchmark::State& state) {
    Quats& q = SharedQuats();
    for (auto _ : state) {
        // mat3_cast does not normalise its input; it gives a pure rotation only for unit
        // quaternions.
        for (int i = 0; i < kBatch; ++i) q.grows[i] = glm::mat3_cast(q.ga[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_SetFromQuat_Glm);

// --- Slerp ------------------------------------------------------------------------------

mBENCH_FLATTEN void BM_Slerp_Simd(benchmark::State& state) {
    Quats& q = SharedQuats();
    for (auto _ : state) {
        // Goes through the type's own method, not a kernel called directly as in the groups above,
        // so everything Slerp does around its arithmetic is timed too.
        for (int i = 0; i < kBatch; ++i) q.out[i].Slerp(q.a[i], q.b[i], 0.3f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Slerp_Simd);

mBENCH_FLATTEN void BM_Slerp_Glm(benchmark::State& state) {
    Quats& q = SharedQuats();
    for (auto _ : state) {
        // Uses the same 0.3 as the run above, as the weight decides where the result lies: between
        // turns of 0 and 90 degrees about one axis it gives 27. glm negates one input when the dot
        // product is negative, to take the shorter way, and blends linearly when the two nearly
        // coincide, so the work can vary from pair to pair.
        for (int i = 0; i < kBatch; ++i) q.gout[i] = glm::slerp(q.ga[i], q.gb[i], 0.3f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Slerp_Glm);

}  // namespace
