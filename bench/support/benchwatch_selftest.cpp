// The benchmark start-up's own check: a clean benchmark passes, one that logs a warning, an
// assertion or a platform refusal while it runs fails the program (CTest runs each alone).

#include <benchmark/benchmark.h>

#include "ccore/cassert.h"
#include "ccore/clog.h"
#include "win32/windebug.h"

namespace {

void BM_Clean(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(++n);
    cLogInfo("info lines are not reports");
}
BENCHMARK(BM_Clean)->Iterations(10);

void BM_Warns(benchmark::State& state) {
    for (auto _ : state) cLogWarning("a warning while timing");
}
BENCHMARK(BM_Warns)->Iterations(10);

void BM_Asserts(benchmark::State& state) {
    for (auto _ : state) cASSERTMSG(state.iterations() < 0, "an assertion while timing");
}
BENCHMARK(BM_Asserts)->Iterations(10);

void BM_Refused(benchmark::State& state) {
    for (auto _ : state) OutputDebugStringA("[d3d9] Draw: outside a scene\n");
}
BENCHMARK(BM_Refused)->Iterations(10);

}  // namespace
