// Script runtime: raising an empty event beside an out-of-line call that tests one pointer, and
// raising an event of 100 trivial actions beside a plain loop of 100 virtual calls doing the same
// work. Profiling is off, as in a game frame outside a capture.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ccore/ccoretypes.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

namespace {

constexpr int ACTIONS = 100;

int g_nCount = 0;

// The trivial action: counts and succeeds. A benchmark-only class on an id the table leaves free.
class bDoCount : public gcExpressionT<bDoCount, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "bDoCount";
    static constexpr const char* DISPLAY_NAME = "Count";
    static constexpr int TYPE_ID = 748;

    explicit bDoCount(cBase* owner = nullptr) : gcExpressionT(owner) {}
    float Execute() override {
        ++g_nCount;
        return 1.0f;
    }
    struct Record;
};
struct bDoCount::Record : cRecord<bDoCount, gcAction, 1, 1> {};

// The baselines' node: the same work behind one virtual call. Not inlined, so that the loop makes
// its 100 calls rather than one sum of the counts the compiler could see through.
struct bNode {
    virtual ~bNode() = default;
    virtual float Run() = 0;
};
struct bCount : bNode {
    [[gnu::noinline]] float Run() override {
        ++g_nCount;
        return 1.0f;
    }
};

cStaticMemPool& Pool() {
    static cStaticMemPool s_pool("BenchScript", 0x40000, 0);
    return s_pool;
}

[[gnu::noinline]] float TestOnePointer(const void* p) { return p ? 1.0f : 0.0f; }

void BM_RaiseEmpty_gcEvent(benchmark::State& state) {
    gcEvent event(nullptr, "OnNothing");
    gcEventParams params;
    gcScriptFrame frame;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&event);
        benchmark::DoNotOptimize(event.Raise(params, frame));
    }
}
BENCHMARK(BM_RaiseEmpty_gcEvent);

void BM_RaiseEmpty_Baseline_OutOfLinePointerTest(benchmark::State& state) {
    const void* p = nullptr;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(TestOnePointer(p));
    }
}
BENCHMARK(BM_RaiseEmpty_Baseline_OutOfLinePointerTest);

void BM_Raise100Actions_gcEvent(benchmark::State& state) {
    cCoreRegisterTypes();
    auto* event = static_cast<gcEvent*>(cNewObject<gcEvent>(&Pool(), nullptr));
    for (int i = 0; i < ACTIONS; ++i)
        event->GetList().Append(static_cast<bDoCount*>(cNewObject<bDoCount>(&Pool(), nullptr)));
    gcEventParams params;
    gcScriptFrame frame;
    for (auto _ : state) benchmark::DoNotOptimize(event->Raise(params, frame));
    benchmark::DoNotOptimize(g_nCount);
    state.SetItemsProcessed(state.iterations() * ACTIONS);
    delete event;
}
BENCHMARK(BM_Raise100Actions_gcEvent);

void BM_Raise100Actions_Baseline_VirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<bNode>> nodes;
    for (int i = 0; i < ACTIONS; ++i) nodes.push_back(std::make_unique<bCount>());
    std::vector<bNode*> list;
    for (auto& node : nodes) list.push_back(node.get());
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.data());
        float result = 0.0f;
        for (bNode* node : list) result += node->Run();
        benchmark::DoNotOptimize(result);
    }
    benchmark::DoNotOptimize(g_nCount);
    state.SetItemsProcessed(state.iterations() * ACTIONS);
}
BENCHMARK(BM_Raise100Actions_Baseline_VirtualLoop);

}  // namespace
