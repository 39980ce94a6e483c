// Container templates beside their standard-library counterparts.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <queue>
#include <random>
#include <set>
#include <vector>

#include "ccore/carray.h"
#include "ccore/cfixedsizeallocator.h"
#include "ccore/cpriorityqueue.h"
#include "ccore/csort.h"
#include "ccore/csortedset.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cvector.h"

namespace {

// Keep the C heap from returning memory to the system between iterations, so both sides of
// every heap benchmark measure allocation rather than page faults, whatever ran before.
const bool s_bHeapSettled = [] {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // Returning a value lets these calls serve as a constant's initialiser, which puts them ahead
    // of main and so of every benchmark.
    return true;
}();

constexpr int SORT_COUNT = 1000000;

// The values double as benchmark arguments: DenseRange below runs from the first to the last, so a
// new shape belongs between those two and needs its own case in MakeInts.
enum eShape { SHAPE_RANDOM, SHAPE_SORTED, SHAPE_REVERSED, SHAPE_EQUAL };

// The fixed seed gives both sides of a comparison the same input on every run. Random values cover
// the whole int range, negatives included; the reversed shape for n = 5 is 5, 4, 3, 2, 1.
std::vector<int> MakeInts(int n, int shape) {
    std::mt19937 rng(1234);
    std::vector<int> v(n);
    for (int i = 0; i < n; ++i) {
        switch (shape) {
            case SHAPE_RANDOM:
                v[i] = int(rng());
                break;
            case SHAPE_SORTED:
                v[i] = i;
                break;
            case SHAPE_REVERSED:
                v[i] = n - i;
                break;
            // SHAPE_EQUAL lands here, as would a value outside the enum.
            default:
                v[i] = 42;
                break;
        }
    }
    return v;
}

// A 32-byte record sorted by its key, as the draw entries are.
struct cRecord32 {
    uint32_t key;
    // Seven words beside the 4-byte key make up the 32 bytes, so the sorts are timed moving whole
    // records.
    uint32_t payload[7];
};
std::vector<cRecord32> MakeRecords(int n) {
    std::mt19937 rng(99);
    std::vector<cRecord32> v(n);
    // The inner braces set payload[0] to the record's index and zero the other six words.
    for (int i = 0; i < n; ++i) v[i] = {uint32_t(rng()), {uint32_t(i)}};
    return v;
}

// QuickSort takes a three-way comparer: negative, zero or positive. Comparing instead of returning
// a - b avoids signed overflow, as with 2000000000 and -2000000000.
struct cIntCompare {
    int operator()(int a, int b) const { return a < b ? -1 : (a > b ? 1 : 0); }
};
struct cRecordCompare {
    int operator()(const cRecord32& a, const cRecord32& b) const {
        // The keys are unsigned, so a subtraction would wrap: 0 minus 3000000000 gives 1294967296,
        // which would put the smaller key last.
        return a.key < b.key ? -1 : (a.key > b.key ? 1 : 0);
    }
};

// Every iteration sorts a fresh copy; the copy is part of both sides.
void BM_QuickSort_Ints(benchmark::State& state) {
    const std::vector<int> input = MakeInts(SORT_COUNT, int(state.range(0)));
    std::vector<int> v(input.size());
    for (auto _ : state) {
        std::memcpy(v.data(), input.data(), input.size() * sizeof(int));
        QuickSort(v.data(), unsigned(v.size()), cIntCompare());
        benchmark::DoNotOptimize(v.data());
    }
}
void BM_StdSort_Ints(benchmark::State& state) {
    const std::vector<int> input = MakeInts(SORT_COUNT, int(state.range(0)));
    std::vector<int> v(input.size());
    for (auto _ : state) {
        std::memcpy(v.data(), input.data(), input.size() * sizeof(int));
        std::sort(v.begin(), v.end());
        benchmark::DoNotOptimize(v.data());
    }
}
// One run per shape, with arguments 0 to 3.
BENCHMARK(BM_QuickSort_Ints)->DenseRange(SHAPE_RANDOM, SHAPE_EQUAL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSort_Ints)->DenseRange(SHAPE_RANDOM, SHAPE_EQUAL)->Unit(benchmark::kMillisecond);

void BM_QuickSort_Records(benchmark::State& state) {
    const std::vector<cRecord32> input = MakeRecords(SORT_COUNT);
    std::vector<cRecord32> v(input.size());
    for (auto _ : state) {
        std::memcpy(v.data(), input.data(), input.size() * sizeof(cRecord32));
        QuickSort(v.data(), unsigned(v.size()), cRecordCompare());
        benchmark::DoNotOptimize(v.data());
    }
}
void BM_StdSort_Records(benchmark::State& state) {
    const std::vector<cRecord32> input = MakeRecords(SORT_COUNT);
    std::vector<cRecord32> v(input.size());
    for (auto _ : state) {
        std::memcpy(v.data(), input.data(), input.size() * sizeof(cRecord32));
        // Only the key counts, as in cRecordCompare, so records with equal keys may end up in any
        // order.
        std::sort(v.begin(), v.end(), [](const cRecord32& a, const cRecord32& b) { return a.key < b.key; });
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_QuickSort_Records)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSort_Records)->Unit(benchmark::kMillisecond);

void BM_HeapSort_Ints(benchmark::State& state) {
    const std::vector<int> input = MakeInts(SORT_COUNT, SHAPE_RANDOM);
    std::vector<int> v(input.size());
    for (auto _ : state) {
        std::memcpy(v.data(), input.data(), input.size() * sizeof(int));
        // Unlike QuickSort, HeapSort is given a less-than predicate that returns bool, and a
        // signed count.
        HeapSort(v.data(), int(v.size()), [](int a, int b) { return a < b; });
        benchmark::DoNotOptimize(v.data());
    }
}
void BM_StdHeapSort_Ints(benchmark::State& state) {
    const std::vector<int> input = MakeInts(SORT_COUNT, SHAPE_RANDOM);
    std::vector<int> v(input.size());
    for (auto _ : state) {
        std::memcpy(v.data(), input.data(), input.size() * sizeof(int));
        // The two calls together are the library's heap sort: build a heap with the largest item
        // on top, then move the top to the end until the range ascends.
        std::make_heap(v.begin(), v.end());
        std::sort_heap(v.begin(), v.end());
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_HeapSort_Ints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdHeapSort_Ints)->Unit(benchmark::kMillisecond);

// Sorted sets. Insert fills an empty set with random keys and clears it.
constexpr int SET_COUNT = 100000;
using cIntNode = cSortedSetNode<int>;
using cFixedIntSet = cSortedSet<int, cFixedSizeAllocator<cIntNode>>;

void BM_SortedSet_Insert_Heap(benchmark::State& state) {
    const std::vector<int> keys = MakeInts(SET_COUNT, SHAPE_RANDOM);
    cSortedSet<int> set;
    for (auto _ : state) {
        for (int k : keys) set.Insert(k);
        // The next iteration inserts the same keys, so the set has to be emptied here; that cost
        // is part of the timing on all three sides.
        set.Clear();
    }
}
void BM_SortedSet_Insert_Fixed(benchmark::State& state) {
    const std::vector<int> keys = MakeInts(SET_COUNT, SHAPE_RANDOM);
    std::vector<cIntNode> nodes(SET_COUNT);
    cFixedIntSet set;
    // The nodes come from the vector above, one for each key. The vector is declared before the
    // set, so it is destroyed after it and the set never outlives its nodes.
    set.GetNodeStore().Init(SET_COUNT, nodes.data());
    for (auto _ : state) {
        for (int k : keys) set.Insert(k);
        set.Clear();
    }
}
void BM_StdSet_Insert(benchmark::State& state) {
    const std::vector<int> keys = MakeInts(SET_COUNT, SHAPE_RANDOM);
    std::set<int> set;
    for (auto _ : state) {
        for (int k : keys) set.insert(k);
        set.clear();
    }
}
BENCHMARK(BM_SortedSet_Insert_Heap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedSet_Insert_Fixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSet_Insert)->Unit(benchmark::kMillisecond);

// Churn: a set of 1000 items (the size of a busy pair set) where every step erases a
// present key and inserts a new one; erasure repairs the colours, so the tree stays
// shallow however long it churns.
constexpr int CHURN_SIZE = 1000;
constexpr int CHURN_STEPS = 100000;
// The whole sequence of erasures and insertions is worked out in advance, so the timed loop pays
// for no random numbers or duplicate checks. While it is built, present and pool hold the same
// CHURN_SIZE keys: present finds duplicates, and pool lets a random slot pick a key directly.
struct cChurn {
    std::vector<int> live, erase, insert;
    cChurn() {
        std::mt19937 rng(17);
        std::set<int> present;
        while (int(present.size()) < CHURN_SIZE) present.insert(int(rng()));
        // Copied from a std::set, the starting keys are in ascending order, so RunChurn fills each
        // set with sorted insertions.
        live.assign(present.begin(), present.end());
        std::vector<int> pool = live;
        for (int i = 0; i < CHURN_STEPS; ++i) {
            const size_t slot = rng() % pool.size();
            int fresh = int(rng());
            while (present.count(fresh)) fresh = int(rng());
            // The new key was drawn while the old one was still present, so a step never puts back
            // the key it has just erased.
            present.erase(pool[slot]);
            present.insert(fresh);
            erase.push_back(pool[slot]);
            insert.push_back(fresh);
            // Reusing the slot keeps the pool at CHURN_SIZE keys and makes the new key a candidate
            // for later erasure.
            pool[slot] = fresh;
        }
    }
};
// TSet needs only Insert, Erase and Clear taking these names, which is why std::set comes in
// through an adapter.
template <class TSet>
void RunChurn(benchmark::State& state, TSet& set) {
    // Built once, at the first churn benchmark, and shared, so each kind of set gets the identical
    // sequence.
    static const cChurn s_churn;
    for (auto _ : state) {
        for (int k : s_churn.live) set.Insert(k);
        for (int i = 0; i < CHURN_STEPS; ++i) {
            // Erasing first keeps the set at CHURN_SIZE items or fewer. With the insertion first
            // it would reach 1001, one more than the fixed store has nodes.
            set.Erase(s_churn.erase[i]);
            set.Insert(s_churn.insert[i]);
        }
        // The surviving keys are not the starting ones, so without this the next iteration would
        // start from a different and larger set.
        set.Clear();
    }
}
void BM_SortedSet_Churn_Heap(benchmark::State& state) {
    cSortedSet<int> set;
    RunChurn(state, set);
}
void BM_SortedSet_Churn_Fixed(benchmark::State& state) {
    // Exactly the peak number of items in RunChurn, with no node to spare.
    std::vector<cIntNode> nodes(CHURN_SIZE);
    cFixedIntSet set;
    set.GetNodeStore().Init(CHURN_SIZE, nodes.data());
    RunChurn(state, set);
}
// std::set under the same calls.
struct cStdSetAdapter {
    std::set<int> set;
    void Insert(int k) { set.insert(k); }
    void Erase(int k) { set.erase(k); }
    void Clear() { set.clear(); }
};
void BM_StdSet_Churn(benchmark::State& state) {
    cStdSetAdapter set;
    RunChurn(state, set);
}
BENCHMARK(BM_SortedSet_Churn_Heap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedSet_Churn_Fixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSet_Churn)->Unit(benchmark::kMillisecond);

// Finds alone, on a set built once.
void BM_SortedSet_Find(benchmark::State& state) {
    const std::vector<int> keys = MakeInts(SET_COUNT, SHAPE_RANDOM);
    cSortedSet<int> set;
    for (int k : keys) set.Insert(k);
    for (auto _ : state) {
        int found = 0;
        // Every key searched for was inserted above, so this times hits and no misses. Summing the
        // results gives the compiler a value it must compute.
        for (int k : keys) found += set.Find(k).IsValid();
        benchmark::DoNotOptimize(found);
    }
}
void BM_StdSet_Find(benchmark::State& state) {
    const std::vector<int> keys = MakeInts(SET_COUNT, SHAPE_RANDOM);
    std::set<int> set(keys.begin(), keys.end());
    for (auto _ : state) {
        int found = 0;
        for (int k : keys) found += set.find(k) != set.end();
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_SortedSet_Find)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSet_Find)->Unit(benchmark::kMillisecond);

// Priority queues: the collision code's 1000 float keys, smallest first.
struct cFaceKey {
    const void* face;
    float key;
    // Reversed on purpose: std::priority_queue puts the greatest item on top, so the smallest key
    // has to count as the greatest. With keys 2 and 7, the 7 is "less" and 2 comes out first.
    bool operator<(const cFaceKey& o) const { return key > o.key; }
};
constexpr int QUEUE_COUNT = 1000;
std::vector<cFaceKey> MakeFaceKeys() {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> d(0.0f, 100.0f);
    std::vector<cFaceKey> v(QUEUE_COUNT);
    // The element's own address stands in as the face; the benchmarks carry the pointer along but
    // never read through it.
    for (cFaceKey& f : v) f = {&f, d(rng)};
    return v;
}

void BM_PriorityQueue(benchmark::State& state) {
    const std::vector<cFaceKey> keys = MakeFaceKeys();
    // The capacity is a template argument and equals the number of keys pushed, so the queue must
    // be drained before the next iteration fills it again.
    cPriorityQueue<cFaceKey, QUEUE_COUNT> queue;
    for (auto _ : state) {
        for (const cFaceKey& k : keys) queue.Push(k);
        cFaceKey top{};
        float sum = 0;
        while (!queue.IsEmpty()) {
            queue.Pop(top);
            sum += top.key;
        }
        benchmark::DoNotOptimize(sum);
    }
}
void BM_StdPriorityQueue(benchmark::State& state) {
    const std::vector<cFaceKey> keys = MakeFaceKeys();
    std::vector<cFaceKey> storage;
    storage.reserve(QUEUE_COUNT);
    // The reserved storage is moved into the queue, so the pushes do not reallocate and the
    // comparison with a fixed-capacity queue is about the heap work.
    std::priority_queue<cFaceKey> queue(std::less<cFaceKey>(), std::move(storage));
    for (auto _ : state) {
        for (const cFaceKey& k : keys) queue.push(k);
        float sum = 0;
        while (!queue.empty()) {
            sum += queue.top().key;
            queue.pop();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PriorityQueue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdPriorityQueue)->Unit(benchmark::kMicrosecond);

constexpr int VECTOR_COUNT = 100000;

// Appends to a fresh vector: pointers, as the profiler's report lists hold, and ints, where
// the item stores may alias the int size member and keep it out of a register.
template <class T>
void BM_Vector_Add(benchmark::State& state) {
    for (auto _ : state) {
        cVector<T> v;
        // Going through intptr_t lets one expression serve both types: an integer as wide as a
        // pointer converts to either a pointer or an int. The made-up pointers are never
        // dereferenced.
        for (int i = 0; i < VECTOR_COUNT; ++i) v.Add(T(intptr_t(i)));
        benchmark::DoNotOptimize(v.GetData());
    }
}
template <class T>
void BM_StdVector_PushBack(benchmark::State& state) {
    for (auto _ : state) {
        // Constructed inside the loop, so every iteration pays for the growth from empty and for
        // the release.
        std::vector<T> v;
        for (int i = 0; i < VECTOR_COUNT; ++i) v.push_back(T(intptr_t(i)));
        benchmark::DoNotOptimize(v.data());
    }
}
using cPointer = const char*;
BENCHMARK(BM_Vector_Add<cPointer>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdVector_PushBack<cPointer>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Vector_Add<int>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdVector_PushBack<int>)->Unit(benchmark::kMicrosecond);

// cArray::Add reallocates to the exact size on every call (arrays are sized once and read
// often); this documents what a run of appends costs against a growing vector.
constexpr int ARRAY_COUNT = 1000;
void BM_Array_Add(benchmark::State& state) {
    cStaticMemPool pool("BenchArray", 256 * 1024, 0);
    void* mem = pool.GetAllocator()->Alloc(sizeof(cArray<int>), 8, "bench", __LINE__);
    auto* a = new (mem) cArray<int>;
    for (auto _ : state) {
        // If every reallocation moves the items, 1000 appends copy 0 + 1 + ... + 999 = 499,500 of
        // them.
        for (int i = 0; i < ARRAY_COUNT; ++i) a->Add(i);
        benchmark::DoNotOptimize(a->GetData());
        // Without this the next iteration would append to the items already there and time a
        // longer array.
        a->Free();
    }
    // The array was built by placement new in memory from the pool, so its destructor is called by
    // hand, and before that memory is given back.
    a->~cArray<int>();
    cMemFree(mem);
}
void BM_StdVector_PushBack_Array(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int> v;
        for (int i = 0; i < ARRAY_COUNT; ++i) v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_Array_Add)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdVector_PushBack_Array)->Unit(benchmark::kMicrosecond);

}  // namespace
