// Entities. The spawn table: 1,000 entities spawned from a template with a model (a 20-node mesh, a binary
// tree), two sound channels and two variable sets of 16 values, then deleted with their spawn blocks; beside
// a plain C++ loop that allocates objects of the same sizes with new and frees them. The spawn block's bytes
// per entity are reported beside the time.
// The entity pass: 1,000 active entities of the simple controller walking a looping animation's root
// motion through gcEntity::UpdateAll, beside a plain loop that does the same per entity on plain data.

#include <benchmark/benchmark.h>

#include <cmath>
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
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "gcgamecore/gcentity/gcentityattack.h"
#include "gcgamecore/gcentity/gcentityattackstate.h"
#include "gcgamecore/gcentity/gcentitysoundconfig.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcentity/gcsimplecontrollertemplate.h"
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

        m_nUsedBytes = SizeSpawnBlock(m_pTemplate, 1);
    }
    // The bytes a spawn's allocations take, counted by a fill scope without a block; the template's
    // block is that, as a data set sizes it.
    uint32_t SizeSpawnBlock(gcEntityTemplate* entityTemplate, uint32_t probeSerial) {
        cMemPool* dynamic = m_pGame->GetCinematicPool();
        cBlockAllocation count;
        count.BeginAlloc(dynamic, 0);
        auto* probe = static_cast<gcEntity*>(gcEntity::Type()->New(dynamic, entityTemplate));
        probe->SetGUID(cGUID(0x5B000000, probeSerial));
        probe->SetTemplate(entityTemplate);
        probe->Initialize(dynamic, true);
        count.End();
        const uint32_t used = count.nSize;
        delete probe;
        entityTemplate->m_nSpawnBlockSize = (used / CMEMALLOCATOR_HOSTFACTOR + 15) & ~15u;
        return used;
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

// -- The entity pass ------------------------------------------------------------------------------------

constexpr int WALKERS = 1000;
constexpr int FRAME_TICKS = 20;
constexpr int WALK_KEYS = 11;
// The root's step along +y per key.
constexpr float WALK_STEP = 0.1f;

// 1,000 spawned entities of a simple controller on a two-node model, active, each playing the walk.
struct bWalkers {
    gcEntityTemplate* m_pTemplate = nullptr;
    eAnimation* m_pWalk = nullptr;
    std::vector<gcEntity*> m_entities;
    uint32_t m_nUsedBytes = 0;

    bWalkers() {
        bScene& scene = Scene();
        eMeshBuilder builder;
        DynamicModelTestKit::AddChain(builder, 2);
        eDynamicModelTemplate* modelTemplate = scene.m_models.MakeTemplate(scene.m_models.BuildMesh(builder));
        eAnimationBuilder walk(2, WALK_KEYS, cTime(FRAME_TICKS));
        walk.SetLooping(true);
        for (int f = 0; f < WALK_KEYS; ++f)
            for (int n = 0; n < 2; ++n) {
                eNodePose pose;
                pose.translation = mVector3(0.0f, n == 0 ? WALK_STEP * float(f) : 1.0f, 0.0f);
                walk.SetPose(f, n, pose);
            }
        m_pWalk = scene.m_models.BuildAnimation(walk, "Walk");

        m_pTemplate = scene.Make<gcEntityTemplate>();
        m_pTemplate->SetName("Walker");
        Register(m_pTemplate);
        m_pTemplate->m_hGeomTemplate = modelTemplate;
        m_pTemplate->m_ControllerTemplates.Add(scene.Make<gcSimpleControllerTemplate>(m_pTemplate));
        m_pTemplate->Initialize(&scene.m_pool, false);
        m_nUsedBytes = scene.SizeSpawnBlock(m_pTemplate, 2);
        for (int i = 0; i < WALKERS; ++i) {
            gcEntity* entity = m_pTemplate->Spawn(cGUID(0x5D000000, uint32_t(i + 1)), -1, 0);
            entity->GetMotion()->m_turnSmoothing = mVector3::Zero();
            entity->Activate(true);
            entity->GetModel().PlayAnimation(cHandleT<eAnimation>(m_pWalk), cTime(0));
            m_entities.push_back(entity);
        }
    }
    // The entities go before the game whose pool holds them: destroyed spawns are deleted by the
    // active list's compaction.
    ~bWalkers() {
        for (gcEntity* entity : m_entities) entity->Destroy(cTime());
        gcEntity::CompactActiveList();
    }
};

void BM_EntityPass1000_gcSimpleController(benchmark::State& state) {
    static bWalkers s_walkers;
    for (auto _ : state) gcEntity::UpdateAll(cTime(FRAME_TICKS));
    state.SetItemsProcessed(state.iterations() * WALKERS);
    state.counters["bytes_per_entity"] = double(s_walkers.m_nUsedBytes);
}
BENCHMARK(BM_EntityPass1000_gcSimpleController)->Unit(benchmark::kMicrosecond);

// The same frame on plain data: each walker's clock steps and wraps, its root key pair is sampled at
// both ends of the step, the delta is turned to the heading and added, the velocity kept, and the two
// node matrices and the world matrix rebuilt.
struct bPlainWalker {
    float time = 0.0f;
    float heading = 0.0f;
    mVector3 position = mVector3::Zero();
    mVector3 velocity = mVector3::Zero();
    mMatrix4 world = mMatrix4::Identity();
    mMatrix4 nodes[2] = {mMatrix4::Identity(), mMatrix4::Identity()};
};

void BM_EntityPass1000_Baseline_PlainLoop(benchmark::State& state) {
    float keys[WALK_KEYS];
    for (int f = 0; f < WALK_KEYS; ++f) keys[f] = WALK_STEP * float(f);
    const float length = float(WALK_KEYS - 1);
    const float dt = float(FRAME_TICKS) / 600.0f;
    auto sample = [&](float t) {
        const int k = int(t);
        const float u = t - float(k);
        return k + 1 < WALK_KEYS ? keys[k] + (keys[k + 1] - keys[k]) * u : keys[WALK_KEYS - 1];
    };
    std::vector<bPlainWalker> walkers(WALKERS);
    for (auto _ : state) {
        for (bPlainWalker& w : walkers) {
            float next = w.time + 1.0f;
            float step = 0.0f;
            if (next >= length) {
                next -= length;
                step = sample(length) - sample(w.time) + sample(next);
            } else {
                step = sample(next) - sample(w.time);
            }
            w.time = next;
            const float h = w.heading * 3.14159265f / 180.0f;
            const mVector3 delta(-std::sin(h) * step, std::cos(h) * step, 0.0f);
            w.position.Add(w.position, delta);
            w.velocity = delta;
            w.velocity.Scale(1.0f / dt);
            w.nodes[0].m_pos = mVector3(0.0f, sample(w.time), 0.0f);
            w.nodes[1].m_pos = mVector3(0.0f, sample(w.time) + 1.0f, 0.0f);
            w.world.SetHeadingPitchRoll(w.heading, 0.0f, 0.0f);
            w.world.m_pos = w.position;
            benchmark::DoNotOptimize(w.world);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * WALKERS);
    state.counters["bytes_per_entity"] = double(sizeof(bPlainWalker));
}
BENCHMARK(BM_EntityPass1000_Baseline_PlainLoop)->Unit(benchmark::kMicrosecond);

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
