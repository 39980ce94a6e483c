// Map content: the timers' pass over 200 running timers whose events have no script, beside a
// plain loop over 200 records {elapsed, duration, flags} doing the same add and compare (floor);
// and a fixed desired point resolved inside a running script, beside the typed handle's own Get
// of the same handle (floor): the selection promises no search and no allocation.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "benchwatch.h"
#include "ccore/cguid.h"
#include "ccore/clog.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "eengine/eworld/epoint.h"
#include "gcgamecore/gcgame/gcdesiredpoint.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcgame/gctimer.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

namespace {

constexpr int TIMERS = gcTimer::MAX_ACTIVE_TIMERS;
// Far beyond any run: the timers never complete while timed.
constexpr int32_t DURATION = 0x7FFFFFF0;

cStaticMemPool& Pool() {
    static cStaticMemPool s_pool("BenchMapContent", 0x100000, 0);
    return s_pool;
}

template <class T>
T* Make() {
    return static_cast<T*>(cNewObject<T>(&Pool(), nullptr));
}

void BM_TimerUpdateActive(benchmark::State& state) {
    cLogSetOutput(&BenchQuietLog, 0);
    std::vector<gcTimer*> timers;
    for (int i = 0; i < TIMERS; ++i) {
        timers.push_back(Make<gcTimer>());
        timers.back()->SetDuration(cTime(DURATION));
        timers.back()->Activate(true, true);
    }
    if (gcTimer::GetNumActiveTimers() != TIMERS) state.SkipWithError("not every timer is listed");
    for (auto _ : state) gcTimer::UpdateActive(cTime(1));
    benchmark::DoNotOptimize(timers[TIMERS - 1]->GetElapsed());
    state.SetItemsProcessed(state.iterations() * TIMERS);
    for (gcTimer* timer : timers) delete timer;
}
BENCHMARK(BM_TimerUpdateActive);

struct PlainTimer {
    int32_t elapsed;
    int32_t duration;
    uint32_t flags;
};

void BM_PlainTimerLoop(benchmark::State& state) {
    std::vector<PlainTimer> timers(TIMERS, PlainTimer{0, DURATION, gcTimer::TMF_RUNNING});
    int32_t dt = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dt);
        for (PlainTimer& timer : timers) {
            if (!(timer.flags & gcTimer::TMF_RUNNING)) continue;
            timer.elapsed += dt;
            if (timer.elapsed > timer.duration) timer.flags &= ~gcTimer::TMF_RUNNING;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * TIMERS);
}
BENCHMARK(BM_PlainTimerLoop);

// A point in the handle table, selected by a fixed desired point.
struct PointScene {
    ePoint* point = Make<ePoint>();
    gcDesiredPoint* desired = Make<gcDesiredPoint>();
    PointScene() {
        point->SetGUID(cGUID(0xBE57, 1));
        cManager::Add(point);
        desired->m_Helper.m_hObject = point;
    }
    ~PointScene() {
        delete desired;
        delete point;  // leaves the handle table
    }
};

void BM_DesiredPointResolve(benchmark::State& state) {
    PointScene scene;
    gcEventParams params;
    gcScriptFrame frame;
    const gcScriptContext context(&params, &frame, nullptr);
    const gcDesiredPoint* desired = scene.desired;
    if (desired->Resolve(false) != scene.point) state.SkipWithError("the point does not resolve");
    for (auto _ : state) {
        benchmark::DoNotOptimize(desired);
        benchmark::DoNotOptimize(desired->Resolve(false));
    }
}
BENCHMARK(BM_DesiredPointResolve);

void BM_HandleGet(benchmark::State& state) {
    PointScene scene;
    const cHandleT<ePoint>* handle = &scene.desired->m_Helper.m_hObject;
    if (handle->Get() != scene.point) state.SkipWithError("the handle does not resolve");
    for (auto _ : state) {
        benchmark::DoNotOptimize(handle);
        benchmark::DoNotOptimize(handle->Get());
    }
}
BENCHMARK(BM_HandleGet);

}  // namespace
