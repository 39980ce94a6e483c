// The task pool's cost per trivial task (queued, run by the worker or the waiting caller, retired)
// beside calling the same function inline; it documents the overhead of the one worker.
#include <benchmark/benchmark.h>

#include <atomic>

#include "ccore/ctaskpool.h"

namespace {

std::atomic<uint32_t> s_nSum{0};

int Trivial(cTaskPool*, int, uint32_t a, uint32_t b) {
    s_nSum.fetch_add(a + b, std::memory_order_relaxed);
    return 0;
}

// Batches of tasks added, then waited for; the caller helps as WaitForAll does.
void BM_TaskPoolTrivialTask(benchmark::State& state) {
    const int batch = static_cast<int>(state.range(0));
    cTaskPool pool;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) pool.AddTask(Trivial, 1, 2, i & 3, 0);
        pool.WaitForAll();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}

// One task at a time, each waited for: the round trip through the worker.
void BM_TaskPoolRoundTrip(benchmark::State& state) {
    cTaskPool pool;
    for (auto _ : state) {
        pool.AddTask(Trivial, 1, 2, 0, 0);
        while (pool.GetTaskCount() > 0) {
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_InlineCall(benchmark::State& state) {
    const int batch = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) {
            benchmark::DoNotOptimize(Trivial(nullptr, i, 1, 2));
        }
    }
    state.SetItemsProcessed(state.iterations() * batch);
}

BENCHMARK(BM_TaskPoolTrivialTask)->Arg(1)->Arg(50)->Arg(100)->UseRealTime();
BENCHMARK(BM_TaskPoolRoundTrip)->UseRealTime();
BENCHMARK(BM_InlineCall)->Arg(1)->Arg(50)->Arg(100);

}  // namespace
