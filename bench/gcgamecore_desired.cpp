// Desired selections: gcDesiredEntity::Resolve(false) for the initiator, player 1 and the player of
// temporary value 1, each walked to its parent, and gcDesiredCamera::Resolve(false) of an entity's
// camera, beside the same selections written with the standard library's means (dynamic_cast over
// the script's slots and a std::unordered_map from handle values to entities). A last benchmark
// resolves 10^6 times and fails when the pool or the C heap grew meanwhile.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "ccore/ccoretypes.h"
#include "ccore/cmanager.h"
#include "ccore/cmemallocator.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "gcgamecore/gcentity/gcdesiredcamera.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

namespace {

cStaticMemPool& Pool() {
    static cStaticMemPool s_pool("BenchDesired", 0x40000, 0);
    return s_pool;
}

// A hero attached to a mount, played by player 0 through viewport 0, in a running script that has
// the hero as initiator and 0.5 in temporary value 1.
struct bScene {
    bScene() {
        cCoreRegisterTypes();
        gcViewport::CreateAll();
        mount = Make(1);
        hero = Make(2);
        hero->SetParent(mount);
        gcPlayer::Get(0)->SetEntity(hero);
        gcPlayer::Get(0)->SetViewport(0);
        params.pParticipants[0] = hero;
        frame.fTemps[0] = 0.5f;
        // The baseline's handle table.
        handles[hero->GetHandle().GetValue()] = hero;
        handles[mount->GetHandle().GetValue()] = mount;
        for (uint32_t i = 0; i < 64; ++i) handles[0x10000u * (i + 3) + i] = nullptr;
    }
    ~bScene() {
        delete hero;
        delete mount;
    }
    static gcEntity* Make(uint32_t guid) {
        auto* entity = static_cast<gcEntity*>(cNewObject<gcEntity>(&Pool(), nullptr));
        entity->SetGUID(cGUID(0xBE71, guid));
        cManager::Add(entity);
        return entity;
    }

    gcEntity* mount;
    gcEntity* hero;
    gcEventParams params;
    gcScriptFrame frame;
    std::unordered_map<uint32_t, gcEntity*> handles;
};

bScene& Scene() {
    static bScene s_scene;
    return s_scene;
}

// The baseline's player table: each player's entity as a handle value.
uint32_t g_aPlayerHandles[gcPlayer::MAX_PLAYERS];

gcEntity* BaselineLookup(uint32_t handle) {
    const auto& handles = Scene().handles;
    const auto it = handles.find(handle);
    return it == handles.end() ? nullptr : it->second;
}

// The standard library's way: the slot cast with dynamic_cast, handles looked up in a hash map.
[[gnu::noinline]] gcEntity* BaselineResolve(int kind) {
    const gcEventParams* params = gcScriptContext::GetEventParams();
    const gcScriptFrame* frame = gcScriptContext::GetFrame();
    if (!params || !frame) return nullptr;
    gcEntity* entity = nullptr;
    if (kind == 1) {
        entity = dynamic_cast<gcEntity*>(params->pParticipants[0]);
    } else if (kind == 5) {
        entity = BaselineLookup(g_aPlayerHandles[0]);
    } else if (kind == 13) {
        const float value = frame->fTemps[0];
        const int index =
            std::isfinite(value) && std::fabs(value) < 2147483648.0f ? static_cast<int>(value) : -1;
        entity =
            index >= 0 && index < gcPlayer::MAX_PLAYERS ? BaselineLookup(g_aPlayerHandles[index]) : nullptr;
    }
    return entity ? entity->GetParent() : nullptr;
}

void BM_Resolve_gcDesiredEntity(benchmark::State& state) {
    bScene& scene = Scene();
    const gcScriptContext context(&scene.params, &scene.frame, nullptr);
    auto* desired = static_cast<gcDesiredEntity*>(cNewObject<gcDesiredEntity>(&Pool(), nullptr));
    desired->m_Helper.m_nKind = static_cast<int8_t>(state.range(0));
    desired->m_Helper.m_nRelation1 = gcDesiredEntityHelper::RELATION_PARENT;
    if (desired->Resolve(false) != scene.mount) state.SkipWithError("wrong entity");
    for (auto _ : state) {
        benchmark::DoNotOptimize(desired);
        benchmark::DoNotOptimize(desired->Resolve(false));
    }
    delete desired;
}
BENCHMARK(BM_Resolve_gcDesiredEntity)->Arg(1)->Arg(5)->Arg(13);

void BM_Resolve_Baseline_DynamicCastAndHashMap(benchmark::State& state) {
    bScene& scene = Scene();
    const gcScriptContext context(&scene.params, &scene.frame, nullptr);
    g_aPlayerHandles[0] = scene.hero->GetHandle().GetValue();
    const int kind = static_cast<int>(state.range(0));
    if (BaselineResolve(kind) != scene.mount) state.SkipWithError("wrong entity");
    for (auto _ : state) {
        benchmark::DoNotOptimize(kind);
        benchmark::DoNotOptimize(BaselineResolve(kind));
    }
}
BENCHMARK(BM_Resolve_Baseline_DynamicCastAndHashMap)->Arg(1)->Arg(5)->Arg(13);

// The baseline camera table: each viewport's override target as a handle value, and the player's
// viewport.
struct bCameraTable {
    uint32_t overrides[gcViewport::MAX_VIEWPORTS] = {};
    gcCamera* cameras[gcViewport::MAX_VIEWPORTS] = {};
};

[[gnu::noinline]] gcCamera* BaselineCamera(const bCameraTable& table) {
    const gcEventParams* params = gcScriptContext::GetEventParams();
    gcEntity* entity = params ? dynamic_cast<gcEntity*>(params->pParticipants[0]) : nullptr;
    if (!entity || !entity->IsLocallyControlled()) return nullptr;
    for (int i = 0; i < gcViewport::MAX_VIEWPORTS; ++i)
        if (table.overrides[i] && BaselineLookup(table.overrides[i]) == entity) return table.cameras[i];
    const gcPlayer* player = entity->GetPlayer();
    return player && player->GetViewport() >= 0 ? table.cameras[player->GetViewport()] : nullptr;
}

void BM_ResolveCamera_gcDesiredCamera(benchmark::State& state) {
    bScene& scene = Scene();
    const gcScriptContext context(&scene.params, &scene.frame, nullptr);
    auto* desired = static_cast<gcDesiredCamera*>(cNewObject<gcDesiredCamera>(&Pool(), nullptr));
    if (desired->Resolve(false) != gcViewport::Get(0)->GetCamera()) state.SkipWithError("wrong camera");
    for (auto _ : state) {
        benchmark::DoNotOptimize(desired);
        benchmark::DoNotOptimize(desired->Resolve(false));
    }
    delete desired;
}
BENCHMARK(BM_ResolveCamera_gcDesiredCamera);

void BM_ResolveCamera_Baseline_DynamicCastAndHashMap(benchmark::State& state) {
    bScene& scene = Scene();
    const gcScriptContext context(&scene.params, &scene.frame, nullptr);
    bCameraTable table;
    for (int i = 0; i < gcViewport::MAX_VIEWPORTS; ++i) table.cameras[i] = gcViewport::Get(i)->GetCamera();
    if (BaselineCamera(table) != table.cameras[0]) state.SkipWithError("wrong camera");
    for (auto _ : state) {
        benchmark::DoNotOptimize(&table);
        benchmark::DoNotOptimize(BaselineCamera(table));
    }
}
BENCHMARK(BM_ResolveCamera_Baseline_DynamicCastAndHashMap);

// 10^6 resolutions of each kind allocate nothing: neither the pool nor the C heap grows.
void BM_ResolveAllocatesNothing(benchmark::State& state) {
    bScene& scene = Scene();
    const gcScriptContext context(&scene.params, &scene.frame, nullptr);
    auto* desired = static_cast<gcDesiredEntity*>(cNewObject<gcDesiredEntity>(&Pool(), nullptr));
    auto* camera = static_cast<gcDesiredCamera*>(cNewObject<gcDesiredCamera>(&Pool(), nullptr));
    desired->m_Helper.m_nRelation1 = gcDesiredEntityHelper::RELATION_PARENT;
    const int8_t kinds[] = {1, 5, 13};
    for (auto _ : state) {
        const uint32_t pool = Pool().GetAllocator()->GetAllocatedSize();
        const size_t heap = mallinfo2().uordblks;
        for (int i = 0; i < 1000000; ++i) {
            desired->m_Helper.m_nKind = kinds[i % 3];
            benchmark::DoNotOptimize(desired->Resolve(false));
            benchmark::DoNotOptimize(camera->Resolve(false));
        }
        if (Pool().GetAllocator()->GetAllocatedSize() != pool || mallinfo2().uordblks != heap)
            state.SkipWithError("a resolution allocated");
    }
    delete camera;
    delete desired;
}
BENCHMARK(BM_ResolveAllocatesNothing)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
