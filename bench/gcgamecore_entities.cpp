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
#include "common/logcapture.h"
#include "eengine/eaudio/esound.h"
#include "eengine/ebase/estartup.h"
#include "eengine/emodels/dynamicmodeltestkit.h"
#include "eengine/emodels/eraycast.h"
#include "eengine/emodels/worldquerykit.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentityattack.h"
#include "gcgamecore/gcentity/gcentityattackstate.h"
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

// -- Attacks --------------------------------------------------------------------------------------------
// 100 attackers with 8 hit spheres each through the attack state's hit test every frame, beside the same
// 800 sphere sweeps called directly: the layer above the sweeps (window, node positions, hit list) must
// stay thin. The attackers float in room B of the query world, each sweeping 0.5 along x, and hit nothing
// but their own balls, which the sweeps pass over.

namespace {

constexpr int ATTACKERS = 100;
constexpr int ATTACK_SPHERES = 8;

// The query world's rooms, shapes and models need the engine libraries' own lists, before the world.
struct bEngineLists {
    bEngineLists() {
        Scene();
        for (const cStartupList* list : {&eStartup::WORLD, &eStartup::PHYSICS, &eStartup::MODELS})
            cStartup::Run(*list);
    }
};

struct bAttackScene {
    bEngineLists m_lists;
    WorldQueryKit m_world;
    std::vector<gcEntity*> m_attackers;
    std::vector<gcEntityAttackState> m_states;
    gcEntityAttack* m_pAttack = nullptr;

    static mVector3 Start(int i) {
        return mVector3(1.0f + float(i % 10) * 1.8f, -9.0f + float(i / 10) * 1.8f, 10.0f);
    }
    static mVector3 End(int i) {
        mVector3 end = Start(i);
        end.x += 0.5f;
        return end;
    }
    static void MoveTo(gcEntity& entity, const mVector3& at) {
        mMatrix4 m = mMatrix4::Identity();
        m.m_pos = at;
        entity.GetModel().SetLocalToWorld(m);
        eGeom::UpdateAll();
        entity.GetModel().Update(0.0f);
    }

    bAttackScene() : m_states(ATTACKERS) {
        DynamicModelKit& kit = m_world.Kit();
        eMeshBuilder builder;
        builder.AddNode(-1, mMatrix4::Identity(), "Root");
        auto* ball = static_cast<eSphereShape*>(cNewObject<eSphereShape>(kit.Pool(), nullptr));
        ball->SetRadius(0.5f);
        builder.AddCollider(ball, 0, "Ball", mMatrix4::Identity());
        builder.SetMaterials(1, 2.0f);
        eSkin* skin =
            kit.Skin({kit.MaterialSet({kit.Material("plain")})}, {kit.SurfaceSet({m_world.Surface(0)})});
        eDynamicModelTemplate* modelTemplate = kit.Template(kit.Mesh(builder), {skin});

        m_pAttack = static_cast<gcEntityAttack*>(cNewObject<gcEntityAttack>(kit.Pool(), nullptr));
        m_pAttack->m_tHitEnd = cTime(6000);
        for (int s = 0; s < ATTACK_SPHERES; ++s)
            m_pAttack->m_HitSpheres.Add(
                static_cast<gcEntityAttackHelper*>(cNewObject<gcEntityAttackHelper>(kit.Pool(), m_pAttack)));
        for (int i = 0; i < ATTACKERS; ++i) {
            auto* entity = static_cast<gcEntity*>(cNewObject<gcEntity>(kit.Pool(), nullptr));
            entity->SetGUID(cGUID(0x5C000000, uint32_t(i + 1)));
            cManager::Add(entity);
            eDynamicModel& model = entity->GetModel();
            model.SetTemplate(modelTemplate->GetHandle(), true);
            model.SetSkinIndex(0, 0, 0, cTime());
            model.SetWorld(&m_world.World());
            model.SetGeomFlags(eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE, 0);
            MoveTo(*entity, Start(i));
            model.ResetBodies(true);
            m_states[i].BeginAttack(m_pAttack);
            m_states[i].PromoteNext();
            m_states[i].RecordPositions(*entity);
            MoveTo(*entity, End(i));
            m_attackers.push_back(entity);
        }
    }
    ~bAttackScene() {
        for (gcEntity* entity : m_attackers) {
            entity->GetModel().ClearWorld();
            delete entity;
        }
        delete m_pAttack;
    }
};

bAttackScene& AttackScene() {
    // The query world's own static model warns of its surface set once, while it is built.
    static bAttackScene* s_pScene = [] {
        cLogCapture quiet;
        return new bAttackScene;
    }();
    return *s_pScene;
}

void BM_Attacks100x8_gcEntityAttackState(benchmark::State& state) {
    bAttackScene& scene = AttackScene();
    for (auto _ : state)
        for (int i = 0; i < ATTACKERS; ++i) scene.m_states[i].Collide(*scene.m_attackers[i], cTime(20));
    state.SetItemsProcessed(state.iterations() * ATTACKERS * ATTACK_SPHERES);
}
BENCHMARK(BM_Attacks100x8_gcEntityAttackState)->Unit(benchmark::kMicrosecond);

void BM_Attacks100x8_Baseline_DirectSweeps(benchmark::State& state) {
    bAttackScene& scene = AttackScene();
    const uint32_t mask = scene.m_pAttack->m_CollisionMask.Get();
    const float radius = scene.m_pAttack->m_HitSpheres[0]->m_fRadius;
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < ATTACKERS; ++i) {
            eDynamicGeom* geom = scene.m_attackers[i]->GetGeom();
            const mVector3 from = scene.m_states[i].GetRecordedPosition(0);
            const mVector3 to = scene.m_attackers[i]->GetModel().GetLocalToWorld().m_pos;
            for (int s = 0; s < ATTACK_SPHERES; ++s) {
                eRayCast cast(mask);
                cast.Init(from, to, radius, mask, false);
                cast.AddIgnoredGeom(geom->GetRoot());
                cast.SetQueryFlag(1);
                hits += cast.SphereCast(geom->GetWorld(), geom->GetRoom()) ? 1 : 0;
            }
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * ATTACKERS * ATTACK_SPHERES);
}
BENCHMARK(BM_Attacks100x8_Baseline_DirectSweeps)->Unit(benchmark::kMicrosecond);

}  // namespace
