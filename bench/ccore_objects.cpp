// Object-model hot paths beside their language or C-library counterparts: the registry's type test
// and down-cast against dynamic_cast on a 6-level class chain.

#include <benchmark/benchmark.h>

#include <vector>

#include "ccore/cdynamiccast.h"
#include "ccore/ctype.h"

namespace {

// Benchmark-only classes under ids the registered type table leaves free.
#define BENCH_OBJECT(Class, Parent, Id)                                                            \
    class Class : public Parent {                                                                  \
    public:                                                                                        \
        static cType* Type() {                                                                     \
            static cType* s_pType =                                                                \
                cType::Register(#Class, #Class, Id, Parent::Type(), nullptr, nullptr, nullptr, 0); \
            return s_pType;                                                                        \
        }                                                                                          \
        cType* GetType() const override { return Type(); }                                         \
        void CopyFrom(const cBase*) override {}                                                    \
    };

BENCH_OBJECT(cLevel2, cBase, 654)
BENCH_OBJECT(cLevel3, cLevel2, 655)
BENCH_OBJECT(cLevel4, cLevel3, 656)
BENCH_OBJECT(cLevel5, cLevel4, 657)
BENCH_OBJECT(cLevel6, cLevel5, 658)
BENCH_OBJECT(cOther3, cLevel2, 659)

// Objects of every level of the chain and a side branch, as a group of mixed classes holds them.
std::vector<cBase*>& Objects() {
    static std::vector<cBase*> s_objects = [] {
        std::vector<cBase*> v;
        for (int i = 0; i < 1024; ++i) {
            switch (i % 6) {
                case 0:
                    v.push_back(new cLevel2);
                    break;
                case 1:
                    v.push_back(new cLevel3);
                    break;
                case 2:
                    v.push_back(new cLevel4);
                    break;
                case 3:
                    v.push_back(new cLevel5);
                    break;
                case 4:
                    v.push_back(new cLevel6);
                    break;
                default:
                    v.push_back(new cOther3);
                    break;
            }
        }
        return v;
    }();
    return s_objects;
}

// Level 6 objects only: the longest walk to a shallow target, and a full walk for a miss.
std::vector<cBase*>& Leaves() {
    static std::vector<cBase*> s_leaves = [] {
        std::vector<cBase*> v;
        for (int i = 0; i < 1024; ++i) v.push_back(new cLevel6);
        return v;
    }();
    return s_leaves;
}

template <class T>
void RegistryCast(benchmark::State& state, std::vector<cBase*>& objects) {
    for (auto _ : state) {
        int hits = 0;
        for (cBase* o : objects) hits += DynamicCast<T>(o) != nullptr;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * objects.size());
}

template <class T>
void LanguageCast(benchmark::State& state, std::vector<cBase*>& objects) {
    for (auto _ : state) {
        int hits = 0;
        for (cBase* o : objects) hits += dynamic_cast<T*>(o) != nullptr;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * objects.size());
}

void BM_DynamicCast_Mixed(benchmark::State& state) { RegistryCast<cLevel4>(state, Objects()); }
void BM_dynamic_cast_Mixed(benchmark::State& state) { LanguageCast<cLevel4>(state, Objects()); }
void BM_DynamicCast_LeafToLevel2(benchmark::State& state) { RegistryCast<cLevel2>(state, Leaves()); }
void BM_dynamic_cast_LeafToLevel2(benchmark::State& state) { LanguageCast<cLevel2>(state, Leaves()); }
void BM_DynamicCast_LeafMiss(benchmark::State& state) { RegistryCast<cOther3>(state, Leaves()); }
void BM_dynamic_cast_LeafMiss(benchmark::State& state) { LanguageCast<cOther3>(state, Leaves()); }

void BM_IsA_Mixed(benchmark::State& state) {
    const cType* target = cLevel4::Type();
    for (auto _ : state) {
        int hits = 0;
        for (cBase* o : Objects()) hits += o->IsA(target);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * Objects().size());
}

BENCHMARK(BM_DynamicCast_Mixed);
BENCHMARK(BM_dynamic_cast_Mixed);
BENCHMARK(BM_IsA_Mixed);
BENCHMARK(BM_DynamicCast_LeafToLevel2);
BENCHMARK(BM_dynamic_cast_LeafToLevel2);
BENCHMARK(BM_DynamicCast_LeafMiss);
BENCHMARK(BM_dynamic_cast_LeafMiss);

}  // namespace

BENCHMARK_MAIN();
