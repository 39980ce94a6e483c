// Allocation hot paths beside the C library heap and the standard polymorphic resources.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <memory_resource>
#include <random>
#include <vector>

#include "ccore/cdynamicmemallocator.h"
#include "ccore/cfastmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/csourcepath.h"
#include "ccore/cstaticmempool.h"

namespace {

// Times allocators against each other on identical request sequences. MakeWorkload draws slots and
// sizes from a fixed seed, Small and Realistic keep the results in statics, and Run or PmrPool
// replays them, so one iteration is either an allocation or a free. A slot's own pointer decides
// which: null means allocate, anything else means free. The last two groups time bump allocation
// with periodic release, and the search for the pool that owns a pointer.
constexpr int MAX_SLOTS = 4096;
constexpr int STEPS = 1 << 16;

// One random workload for every allocator: at each step a slot is freed when full, filled when empty.
struct cWorkload {
    // Parallel to size: entry i of both belongs to step i. The size goes unused when the step
    // turns out to be a free.
    std::vector<uint16_t> slot;
    std::vector<uint32_t> size;
};

// Each step takes three draws in both mixes (slot, r, size), so for the same slot count the small
// and the realistic workload visit the same slots in the same order and differ only in sizes.
// Adding or dropping a draw in one branch would break that.
cWorkload MakeWorkload(bool realistic, int slots) {
    std::mt19937 rng(1234);
    cWorkload w;
    for (int i = 0; i < STEPS; ++i) {
        w.slot.push_back(static_cast<uint16_t>(rng() % slots));
        uint32_t r = rng() % 100;
        // The small mix spans 8 to 256 bytes. The realistic one gives r below 70 a size of 16 to
        // 128, r below 92 one of 128 to 1,024, r below 99 one of 1,024 to 8,192, and r = 99 one of
        // 8,192 to 65,536.
        if (!realistic)
            w.size.push_back(8 + rng() % 249);
        else  // mostly small objects, some arrays and strings, a few buffers
            w.size.push_back(r < 70   ? 16 + rng() % 113
                             : r < 92 ? 128 + rng() % 897
                             : r < 99 ? 1024 + rng() % 7169
                                      : 8192 + rng() % 57345);
    }
    return w;
}

// Live sets of 256 blocks (cache-resident churn) and of 4,096 (larger than the first-level caches).
const cWorkload& Small(int slots) {
    // Both workloads are built on the first call. That call is an argument of the benchmark body,
    // so the cost falls before the timed loop. A count other than 256 selects the wide set.
    static cWorkload hot = MakeWorkload(false, 256), wide = MakeWorkload(false, MAX_SLOTS);
    return slots == 256 ? hot : wide;
}
const cWorkload& Realistic(int slots) {
    static cWorkload hot = MakeWorkload(true, 256), wide = MakeWorkload(true, MAX_SLOTS);
    return slots == 256 ? hot : wide;
}

template <typename AllocFn, typename FreeFn>
void Run(benchmark::State& state, const cWorkload& w, AllocFn alloc, FreeFn release) {
    std::vector<void*> slots(MAX_SLOTS, nullptr);
    int i = 0;
    for (auto _ : state) {
        // A reference, so that the allocation or the null below lands in the table itself and
        // decides what the next visit to this slot does.
        void*& s = slots[w.slot[i]];
        if (s) {
            release(s);
            s = nullptr;
        } else {
            s = alloc(w.size[i]);
            benchmark::DoNotOptimize(s);
        }
        // The mask works as a wrap only while STEPS is a power of two: 65,535 + 1 becomes 0.
        // Occupancy carries over the wrap, so a slot visited an odd number of times in one pass
        // swaps its allocations and frees in the next.
        i = (i + 1) & (STEPS - 1);
    }
    // The workload stops wherever the iteration count ends, with slots still filled. Dynamic's
    // allocator is static, so blocks left here would stay allocated in it during later runs.
    for (void* s : slots)
        if (s) release(s);
    state.SetItemsProcessed(state.iterations());
}

void Dynamic(benchmark::State& state, const cWorkload& w) {
    // Static, hence built once and shared by the small and realistic runs; it also lets the
    // lambdas below use it without a capture.
    static cDynamicMemAllocator s_allocator("Bench", 64u << 20, MAF_QUIET);
    Run(
        state, w, [](uint32_t n) { return s_allocator.Malloc(n, 4, cSOURCE_FILE, __LINE__); },
        [](void* p) { s_allocator.Free(p); });
}
void Glibc(benchmark::State& state, const cWorkload& w) {
    Run(
        state, w, [](uint32_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}
// Repeats Run's loop instead of calling it, because Run's release callback receives only the
// pointer while deallocate must be given the same size and alignment as the allocate call.
void PmrPool(benchmark::State& state, const cWorkload& w) {
    std::pmr::unsynchronized_pool_resource pool;
    std::vector<uint32_t> sizes(MAX_SLOTS, 0);
    // The resource needs the size back: keep it beside the slot.
    std::vector<void*> slots(MAX_SLOTS, nullptr);
    int i = 0;
    for (auto _ : state) {
        uint16_t k = w.slot[i];
        if (slots[k]) {
            pool.deallocate(slots[k], sizes[k], 4);
            slots[k] = nullptr;
        } else {
            sizes[k] = w.size[i];
            slots[k] = pool.allocate(sizes[k], 4);
            benchmark::DoNotOptimize(slots[k]);
        }
        i = (i + 1) & (STEPS - 1);
    }
    for (int k = 0; k < MAX_SLOTS; ++k)
        if (slots[k]) pool.deallocate(slots[k], sizes[k], 4);
    state.SetItemsProcessed(state.iterations());
}

void BM_SmallMixed_cDynamicMemAllocator(benchmark::State& state) {
    Dynamic(state, Small(static_cast<int>(state.range(0))));
}
void BM_SmallMixed_glibc_malloc(benchmark::State& state) {
    Glibc(state, Small(static_cast<int>(state.range(0))));
}
void BM_SmallMixed_pmr_unsynchronized_pool(benchmark::State& state) {
    PmrPool(state, Small(static_cast<int>(state.range(0))));
}
void BM_RealisticMix_cDynamicMemAllocator(benchmark::State& state) {
    Dynamic(state, Realistic(static_cast<int>(state.range(0))));
}
void BM_RealisticMix_glibc_malloc(benchmark::State& state) {
    Glibc(state, Realistic(static_cast<int>(state.range(0))));
}
void BM_RealisticMix_pmr_unsynchronized_pool(benchmark::State& state) {
    PmrPool(state, Realistic(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_SmallMixed_cDynamicMemAllocator)->Arg(256)->Arg(MAX_SLOTS);
BENCHMARK(BM_SmallMixed_glibc_malloc)->Arg(256)->Arg(MAX_SLOTS);
BENCHMARK(BM_SmallMixed_pmr_unsynchronized_pool)->Arg(256)->Arg(MAX_SLOTS);
BENCHMARK(BM_RealisticMix_cDynamicMemAllocator)->Arg(256)->Arg(MAX_SLOTS);
BENCHMARK(BM_RealisticMix_glibc_malloc)->Arg(256)->Arg(MAX_SLOTS);
BENCHMARK(BM_RealisticMix_pmr_unsynchronized_pool)->Arg(256)->Arg(MAX_SLOTS);

// Bump allocation of small objects, everything released every 1,000 allocations.
void BM_Bump_cFastMemAllocator(benchmark::State& state) {
    static cFastMemAllocator s_fast("Fast", 1u << 20, 0);
    int n = 0;
    for (auto _ : state) {
        // n & 48 cycles through 0, 16, 32 and 48, changing every 16 steps, so sizes run 16, 32,
        // 48, 64. A batch of 1,000 asks for 39,552 bytes, far below the 1 MiB figure used for both
        // bump allocators.
        benchmark::DoNotOptimize(s_fast.Alloc(16 + (n & 48), 8, cSOURCE_FILE, __LINE__));
        if (++n == 1000) n = 0, s_fast.Reset();
    }
    state.SetItemsProcessed(state.iterations());
}
void BM_Bump_pmr_monotonic_buffer(benchmark::State& state) {
    static std::vector<std::byte> s_buffer(1u << 20);
    // With the null resource upstream, outgrowing the buffer throws std::bad_alloc instead of
    // quietly measuring the heap. release() makes the buffer available again from its start.
    std::pmr::monotonic_buffer_resource mono(s_buffer.data(), s_buffer.size(),
                                             std::pmr::null_memory_resource());
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mono.allocate(16 + (n & 48), 8));
        if (++n == 1000) n = 0, mono.release();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Bump_cFastMemAllocator);
BENCHMARK(BM_Bump_pmr_monotonic_buffer);

// The lookup every delete pays: the pointer lies in the newest of n pools (the last one tested).
void BM_GetPool(benchmark::State& state) {
    std::vector<std::unique_ptr<cStaticMemPool>> pools;
    for (int i = 0; i < state.range(0); ++i)
        pools.push_back(std::make_unique<cStaticMemPool>("Bench", 1024, 0));
    void* p = pools.back()->GetAllocator()->Alloc(16, 4, cSOURCE_FILE, __LINE__);
    for (auto _ : state) {
        // Makes the compiler treat p as possibly changed, so the lookup cannot be computed once
        // and moved out of the loop.
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(cMemPool::GetPool(p));
    }
    // Must come before pools goes out of scope, while the allocator that owns p still exists.
    pools.back()->GetAllocator()->Free(p);
}
BENCHMARK(BM_GetPool)->Arg(1)->Arg(10)->Arg(50);

// Baseline for the lookup: a C-heap free of a small block.
void BM_GetPool_baseline_glibc_malloc_free(benchmark::State& state) {
    for (auto _ : state) {
        // One iteration is a malloc and a free together. Without DoNotOptimize between them the
        // compiler may remove the pair.
        void* p = std::malloc(16);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_GetPool_baseline_glibc_malloc_free);

}  // namespace
