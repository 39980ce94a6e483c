// The map's region state store: 90 stored states filling about 90% of the 98,304-byte buffer.
// - A middle state growing and shrinking by about 256 bytes (two captures, each moving the tail and
//   fixing the later offsets), beside the same two replication passes into a scratch writer plus a
//   plain memmove of the same tail, a loop over the offsets and the copy in (floor).
// - The whole capture of a region with 200 triggers and 100 timers, and its restore, beside the same
//   bits written to (read from) a cBitStreamWriter (cBitStreamReader) without replication groups
//   (floor). The region has no room set: its portal group writes only its count.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "benchgameconfig.h"
#include "benchregionsets.h"
#include "benchwatch.h"
#include "ccore/cbitstream.h"
#include "ccore/cgroup.h"
#include "ccore/clog.h"
#include "ccore/clogfilter.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcregion.h"
#include "gcgamecore/gcgame/gctimer.h"
#include "gcgamecore/gcgame/gctrigger.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcscript/gcstartup.h"

namespace {

constexpr int STATES = 90;
constexpr int FILL_TIMERS = 118;
constexpr int MIDDLE = STATES / 2;
constexpr int SCRATCH = gcMap::REGION_STATE_SCRATCH;

cGUID RegionGUID(int i) { return cGUID(7, static_cast<uint32_t>(i + 1)); }

template <class T>
T* AddTo(gcRegionBase& base, uint32_t id) {
    cGroup* group = base.FindOwnGroup(T::Type());
    return static_cast<T*>(
        group->CreateObject(T::Type(), cGUID(9, id), cMemPool::GetPool(group), false, false));
}

// Timers whose values take the full width of the compressed fields.
void AddTimers(gcRegionBase& region, int count, uint32_t first) {
    for (int i = 0; i < count; ++i) {
        gcTimer* timer = AddTo<gcTimer>(region, first + static_cast<uint32_t>(i));
        timer->SetDuration(cTime(0x40000000 + i));
        timer->SetElapsed(cTime(0x30000000 + i));
    }
}

struct StoreScene {
    cStaticMemPool pool{"Game", cHostBudget(0x300000), 0};
    gcGame* game = nullptr;
    gcMap* map = nullptr;
    gcRegion* middle = nullptr;
    gcRegion* large = nullptr;
    std::vector<gcTimer*> toggled;
    double growBytes = 0;
    bool ok = true;

    StoreScene() {
        // The quiet output drops info lines: they need not be formatted either.
        cLogSetOutput(&BenchQuietLog, 0);
        cLogSetLowestLevel(LOG_WARNING);
        cStartup::Run(gcStartup::GetGameCoreList());
        CreateBenchGameConfig();
        game = static_cast<gcGame*>(cNewObject<gcGame>(&pool, nullptr));
        map = game->CreateMap(cGUID(2, 1), gcConfig::MRP_WITHREGIONS);
        map->SetName("Map");
        AddBenchRegionSets(*map, STATES, RegionGUID);
        map->SetMapFlags(gcMap::MF_STARTED, true);
        // Each state stored as its region leaves the world; the middle one stays in.
        for (int i = 0; i < STATES; ++i) {
            gcRegion* region = map->CreateRegion(RegionGUID(i), i == MIDDLE ? 1 : 0, true);
            AddTimers(*region, FILL_TIMERS, 100);
            ok = ok && region->AddToWorld();
            if (i == MIDDLE) {
                ok = ok && map->CaptureRegionState(region);
                middle = region;
                continue;
            }
            ok = ok && region->RemoveFromWorld();
            gcMap::DestroyRegion(region);
        }
        // Timers of the middle state whose elapsed time drops to 0 take about 256 bytes less.
        const int full = map->GetRegionStateSize(MIDDLE);
        cGroup* timers = middle->FindOwnGroup(gcTimer::Type());
        for (cObject* o = timers->GetFirst(); o && Shrunk() > full - 256; o = timers->GetNext(o)) {
            toggled.push_back(static_cast<gcTimer*>(o));
            toggled.back()->SetElapsed(cTime(0));
        }
        growBytes = full - map->GetRegionStateSize(MIDDLE);
        SetElapsed(true);
        const double fill = static_cast<double>(map->GetRegionStateUsed()) / map->GetRegionStateCapacity();
        ok = ok && fill > 0.85 && fill < 0.95;
        // The region of the whole capture, in the slot and in the world: its own state goes last.
        large = map->CreateRegion(RegionGUID(STATES), 0, true);
        for (uint32_t i = 0; i < 200; ++i)
            AddTo<gcTrigger>(*large, 1000 + i)->m_nType = gcTrigger::TRIGGERTYPE_OTHER;
        AddTimers(*large, 100, 2000);
        ok = ok && large->AddToWorld();
    }
    // The regions leave the world and go before the map, the game and its pool.
    ~StoreScene() {
        for (gcRegion* region : {middle, large}) {
            if (!region) continue;
            region->RemoveFromWorld();
            gcMap::DestroyRegion(region);
        }
        gcMap::DeleteCurrent();
        delete game;
        gcConfig::Unload();
    }
    int Shrunk() {
        map->CaptureRegionState(middle);
        return map->GetRegionStateSize(MIDDLE);
    }
    void SetElapsed(bool high) {
        for (size_t i = 0; i < toggled.size(); ++i)
            toggled[i]->SetElapsed(cTime(high ? 0x30000000 + static_cast<int>(i) : 0));
        map->CaptureRegionState(middle);
    }
};

StoreScene& GetScene() {
    static StoreScene s_scene;
    return s_scene;
}

void Check(benchmark::State& state, const StoreScene& scene) {
    if (!scene.ok) state.SkipWithError("the store was not filled as planned");
}

// Two captures of the middle state: shrunk by about 256 bytes, then full again.
void BM_StoreCaptureGrow(benchmark::State& state) {
    StoreScene& scene = GetScene();
    Check(state, scene);
    gcMap& map = *scene.map;
    const int64_t before = map.GetRegionStateUsed();
    for (auto _ : state) {
        for (gcTimer* timer : scene.toggled) timer->SetElapsed(cTime(0));
        map.CaptureRegionState(scene.middle);
        for (size_t i = 0; i < scene.toggled.size(); ++i)
            scene.toggled[i]->SetElapsed(cTime(0x30000000 + static_cast<int>(i)));
        map.CaptureRegionState(scene.middle);
    }
    if (map.GetRegionStateUsed() != before) state.SkipWithError("the store's use changed");
    state.counters["grow_bytes"] = scene.growBytes;
}
BENCHMARK(BM_StoreCaptureGrow);

// The same two replication passes into a scratch writer, then a plain memmove of the tail, a loop
// over the offsets and the copy in.
void BM_StoreCaptureGrowFloor(benchmark::State& state) {
    StoreScene& scene = GetScene();
    Check(state, scene);
    gcMap& map = *scene.map;
    std::vector<uint8_t> buffer(map.GetRegionStateBuffer(),
                                map.GetRegionStateBuffer() + map.GetRegionStateCapacity());
    std::vector<int32_t> offsets(STATES);
    for (int i = 0; i < STATES; ++i) offsets[i] = i * (map.GetRegionStateUsed() / STATES);
    static uint8_t s_aScratch[SCRATCH];
    int end = map.GetRegionStateUsed();
    int current = map.GetRegionStateSize(MIDDLE);
    auto capture = [&] {
        cBitStreamWriter stream(s_aScratch, SCRATCH);
        gcReplication replication(gcReplication::RVOP_MEMCARD_WRITE);
        replication.SetOutStream(&stream);
        scene.middle->ReplicateLate(replication);
        const int bytes = stream.GetNumBytes();
        const int tail = offsets[MIDDLE] + current;
        const int delta = bytes - current;
        std::memmove(buffer.data() + tail + delta, buffer.data() + tail, static_cast<size_t>(end - tail));
        for (int32_t& offset : offsets)
            if (offset >= tail) offset += delta;
        std::memcpy(buffer.data() + offsets[MIDDLE], s_aScratch, static_cast<size_t>(bytes));
        end += delta;
        current = bytes;
    };
    for (auto _ : state) {
        for (gcTimer* timer : scene.toggled) timer->SetElapsed(cTime(0));
        capture();
        for (size_t i = 0; i < scene.toggled.size(); ++i)
            scene.toggled[i]->SetElapsed(cTime(0x30000000 + static_cast<int>(i)));
        capture();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(offsets.data());
}
BENCHMARK(BM_StoreCaptureGrowFloor);

// The large region's capture: 200 trigger bits, the empty portal group and 100 timers. It is the
// last state, so nothing moves.
void BM_StoreCaptureWhole(benchmark::State& state) {
    StoreScene& scene = GetScene();
    Check(state, scene);
    for (auto _ : state) benchmark::DoNotOptimize(scene.map->CaptureRegionState(scene.large));
}
BENCHMARK(BM_StoreCaptureWhole);

template <class F>
void ForEachOf(gcRegionBase& region, const cType* type, F&& f) {
    cGroup* group = region.FindOwnGroup(type);
    for (cObject* o = group->GetFirst(); o; o = group->GetNext(o)) f(o);
}

// The region's state as the store lays it out, written by hand: the triggers' bits, the (empty)
// portal count and each timer's running bit, duration and elapsed time.
void WriteFloor(cBitStreamWriter& out, gcRegionBase& region) {
    ForEachOf(region, gcTrigger::Type(),
              [&](cObject* o) { out.TransferBool(static_cast<gcTrigger*>(o)->IsActive()); });
    int32_t portals = 0;
    out.TransferS(portals, 8, true);
    ForEachOf(region, gcTimer::Type(), [&](cObject* o) {
        auto* timer = static_cast<gcTimer*>(o);
        out.TransferBool(timer->IsRunning());
        out.TransferS(timer->GetDuration().GetTicks(), 32, true);
        out.TransferS(timer->GetElapsed().GetTicks(), 32, true);
    });
}

// The same bits straight into a writer, then copied into a buffer of the store's size.
void BM_StoreCaptureWholeFloor(benchmark::State& state) {
    StoreScene& scene = GetScene();
    Check(state, scene);
    static uint8_t s_aScratch[SCRATCH];
    std::vector<uint8_t> buffer(SCRATCH);
    for (auto _ : state) {
        cBitStreamWriter out(s_aScratch, SCRATCH);
        WriteFloor(out, *scene.large);
        std::memcpy(buffer.data(), out.GetBuffer(), static_cast<size_t>(out.GetNumBytes()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StoreCaptureWholeFloor);

void BM_StoreRestoreWhole(benchmark::State& state) {
    StoreScene& scene = GetScene();
    Check(state, scene);
    scene.map->CaptureRegionState(scene.large);
    for (auto _ : state) benchmark::DoNotOptimize(scene.map->RestoreRegionState(scene.large));
}
BENCHMARK(BM_StoreRestoreWhole);

// The same reads from a copy of the stored bits, set on the same objects.
void BM_StoreRestoreWholeFloor(benchmark::State& state) {
    StoreScene& scene = GetScene();
    Check(state, scene);
    static uint8_t s_aBits[SCRATCH];
    cBitStreamWriter out(s_aBits, SCRATCH);
    WriteFloor(out, *scene.large);
    const int bytes = out.GetNumBytes();
    for (auto _ : state) {
        cBitStreamReader in(s_aBits, bytes);
        ForEachOf(*scene.large, gcTrigger::Type(),
                  [&](cObject* o) { static_cast<gcTrigger*>(o)->SetActive(in.ReadBool()); });
        const int count = in.ReadS(8, true);
        benchmark::DoNotOptimize(count);
        ForEachOf(*scene.large, gcTimer::Type(), [&](cObject* o) {
            auto* timer = static_cast<gcTimer*>(o);
            const bool running = in.ReadBool();
            const cTime duration(in.ReadS(32, true));
            const cTime elapsed(in.ReadS(32, true));
            timer->SetDuration(duration);
            timer->SetElapsed(elapsed);
            timer->Activate(running, false);
        });
    }
}
BENCHMARK(BM_StoreRestoreWholeFloor);

}  // namespace
