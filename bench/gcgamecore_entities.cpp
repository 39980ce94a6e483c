// Entities. The spawn table: 1,000 entities spawned from a template with a model (a 20-node mesh, a binary
// tree), two sound channels and two variable sets of 16 values, then deleted with their spawn blocks; beside
// a plain C++ loop that allocates objects of the same sizes with new and frees them. The spawn block's bytes
// per entity are reported beside the time.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "benchgameconfig.h"
#include "ccore/cblockallocation.h"
#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "eengine/eaudio/esound.h"
#include "eengine/emodels/dynamicmodeltestkit.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitysoundconfig.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcscript/gcfloatset.h"
#include "gcgamecore/gcscript/gcstartup.h"

namespace {

constexpr int ENTITIES = 1000;
constexpr int NODES = 20;
constexpr int SOUNDS = 2;
constexpr int SETS = 2;
constexpr int VALUES = 16;

void Register(cObject* object) {
    static uint32_t s_nNext = 0;
    object->SetGUID(cGUID(0x5A000000, ++s_nNext));
    cManager::Add(object);
}

// The game (for its "Dynamic Instances" pool) and the template, made once per process.
struct bScene {
    cStaticMemPool m_pool{"BenchEntities", cHostBudget(0x400000), 0};
    // The model's mesh, template, skin and material set.
    DynamicModelTestKit m_models;
    gcGame* m_pGame = nullptr;
    gcEntityTemplate* m_pTemplate = nullptr;
    std::vector<cBase*> m_owned;
    // What one spawn takes of its block, counted once.
    uint32_t m_nUsedBytes = 0;

    template <class T>
    T* Make(cBase* owner = nullptr) {
        T* object = static_cast<T*>(cNewObject<T>(&m_pool, owner));
        if (!owner) m_owned.push_back(object);
        return object;
    }

    bScene() {
        cStartup::Run(gcStartup::GetGameCoreList());
        CreateBenchGameConfig();
        gcConfig::Get()->m_nDynamicInstancesSize = 0x1000000;
        m_pGame = static_cast<gcGame*>(cNewObject<gcGame>(&m_pool, nullptr));

        eMeshBuilder builder;
        for (int n = 0; n < NODES; ++n) {
            mMatrix4 local = mMatrix4::Identity();
            if (n > 0) local.m_pos = mVector3(0.0f, 1.0f, 0.0f);
            builder.AddNode(n == 0 ? -1 : (n - 1) / 2, local, n == 0 ? "root" : "node");
        }
        builder.SetMaterials(0, 1.0f);
        eDynamicModelTemplate* modelTemplate = m_models.MakeTemplate(m_models.BuildMesh(builder));

        m_pTemplate = Make<gcEntityTemplate>();
        m_pTemplate->SetName("Spawned");
        Register(m_pTemplate);
        m_pTemplate->m_hGeomTemplate = modelTemplate;
        for (int i = 0; i < SOUNDS; ++i)
            m_pTemplate->m_SoundConfigs.Add(Make<gcEntitySoundConfig>(m_pTemplate));
        for (int i = 0; i < SETS; ++i) {
            auto* values = Make<gcFloatSet>(m_pTemplate);
            values->m_Values.SetSize(VALUES, float(i));
            m_pTemplate->m_VariableSets.Add(values);
        }
        m_pTemplate->Initialize(&m_pool, false);

        // The bytes a spawn's allocations take, counted by a fill scope without a block; the template's
        // block is that, as a data set sizes it.
        cMemPool* dynamic = m_pGame->GetCinematicPool();
        cBlockAllocation count;
        count.BeginAlloc(dynamic, 0);
        auto* probe = static_cast<gcEntity*>(gcEntity::Type()->New(dynamic, m_pTemplate));
        probe->SetGUID(cGUID(0x5B000000, 1));
        probe->SetTemplate(m_pTemplate);
        probe->Initialize(dynamic, true);
        count.End();
        m_nUsedBytes = count.nSize;
        delete probe;
        m_pTemplate->m_nSpawnBlockSize = (m_nUsedBytes / CMEMALLOCATOR_HOSTFACTOR + 15) & ~15u;
    }
    ~bScene() {
        for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it) delete *it;
        delete m_pGame;
        gcConfig::Unload();
    }
};

// The CPU time of one spawn and its deletion, in ns.
benchmark::Counter NsPerSpawn() {
    return benchmark::Counter(ENTITIES * 1e-9,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

bScene& Scene() {
    static bScene s_scene;
    return s_scene;
}

void BM_Spawn1000_gcEntityTemplate(benchmark::State& state) {
    bScene& scene = Scene();
    std::vector<gcEntity*> entities(ENTITIES);
    uint32_t serial = 0;
    for (auto _ : state) {
        for (gcEntity*& entity : entities)
            entity = scene.m_pTemplate->Spawn(cGUID(0x5C000000, ++serial), -1, 0);
        for (gcEntity* entity : entities) gcEntityTemplate::DeleteSpawned(entity);
    }
    state.SetItemsProcessed(state.iterations() * ENTITIES);
    state.counters["ns_per_spawn"] = NsPerSpawn();
    state.counters["block_bytes"] = double(cHostBudget(scene.m_pTemplate->m_nSpawnBlockSize));
    state.counters["used_bytes"] = double(scene.m_nUsedBytes);
}
BENCHMARK(BM_Spawn1000_gcEntityTemplate)->Unit(benchmark::kMicrosecond);

// The same objects by size: the entity (its model inside it), the two sound channels, the two
// variable arrays, the sound channels' node indexes, and the rest of the spawn's bytes (the model's
// own arrays) as one allocation.
struct bPlainEntity {
    std::unique_ptr<char[]> m_pEntity;
    std::unique_ptr<char[]> m_apSounds[SOUNDS];
    std::unique_ptr<float[]> m_apValues[SETS];
    std::unique_ptr<int16_t[]> m_pSoundNodes;
    std::unique_ptr<char[]> m_pModelArrays;
};

void BM_Spawn1000_Baseline_NewDelete(benchmark::State& state) {
    const uint32_t used = Scene().m_nUsedBytes;
    const size_t fixed =
        sizeof(gcEntity) + SOUNDS * sizeof(eSound) + SETS * VALUES * sizeof(float) + SOUNDS * sizeof(int16_t);
    const size_t rest = used > fixed ? used - fixed : 1;
    std::vector<bPlainEntity> entities(ENTITIES);
    for (auto _ : state) {
        for (bPlainEntity& entity : entities) {
            entity.m_pEntity.reset(new char[sizeof(gcEntity)]);
            for (auto& sound : entity.m_apSounds) sound.reset(new char[sizeof(eSound)]);
            for (int i = 0; i < SETS; ++i) {
                entity.m_apValues[i].reset(new float[VALUES]);
                for (int v = 0; v < VALUES; ++v) entity.m_apValues[i][v] = float(i);
            }
            entity.m_pSoundNodes.reset(new int16_t[SOUNDS]);
            entity.m_pModelArrays.reset(new char[rest]);
            benchmark::DoNotOptimize(entity.m_pEntity.get());
        }
        for (bPlainEntity& entity : entities) entity = bPlainEntity();
    }
    state.SetItemsProcessed(state.iterations() * ENTITIES);
    state.counters["ns_per_spawn"] = NsPerSpawn();
}
BENCHMARK(BM_Spawn1000_Baseline_NewDelete)->Unit(benchmark::kMicrosecond);

}  // namespace
