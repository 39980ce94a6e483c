// Entity values: `gcValEntityDistance::Execute` from the initiator to participant 1 inside a script
// context, once between the two entities' positions and once between the source's node "Muzzle" and
// the target's node "Head" (two node lookups by name an evaluation). Each beside the same measure
// written by hand over the same calls: the event parameters of the running script, the entities'
// translation rows or their models' node lookups and node-to-world transforms, and the length. Both
// give the same number.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "benchgameconfig.h"
#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "eengine/emodels/dynamicmodeltestkit.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gcstartup.h"
#include "gcgamecore/gcvalue/gcvalentitydistance.h"

namespace {

// Participant 1's slot of the entity selections.
constexpr int8_t KIND_PARTICIPANT1 = 2;

void Register(cObject* object) {
    static uint32_t s_nNext = 0;
    object->SetGUID(cGUID(0x5C000000, ++s_nNext));
    cManager::Add(object);
}

// Two placed entities of one template whose model has "root", "Muzzle" and "Head", made once per
// process, and the two values.
struct bScene {
    cStaticMemPool m_pool{"BenchValues", cHostBudget(0x400000), 0};
    DynamicModelTestKit m_models;
    gcGame* m_pGame = nullptr;
    gcEntityTemplate* m_pTemplate = nullptr;
    gcEntity* m_apEntities[2] = {};
    gcValEntityDistance* m_pPlain = nullptr;
    gcValEntityDistance* m_pNodes = nullptr;

    bScene() {
        cStartup::Run(gcStartup::GetGameCoreList());
        CreateBenchGameConfig();
        m_pGame = static_cast<gcGame*>(cNewObject<gcGame>(&m_pool, nullptr));
        eMeshBuilder builder;
        const char* const names[] = {"root", "Spine", "Muzzle", "Neck", "Head"};
        for (int n = 0; n < 5; ++n) {
            mMatrix4 local = mMatrix4::Identity();
            if (n > 0) local.m_pos = mVector3(0.0f, 0.5f, 0.25f * float(n));
            builder.AddNode(n - 1, local, names[n]);
        }
        builder.SetMaterials(0, 1.0f);
        m_pTemplate = static_cast<gcEntityTemplate*>(cNewObject<gcEntityTemplate>(&m_pool, nullptr));
        m_pTemplate->SetName("Bench");
        Register(m_pTemplate);
        m_pTemplate->m_hGeomTemplate = m_models.MakeTemplate(m_models.BuildMesh(builder));
        for (int i = 0; i < 2; ++i) {
            auto* entity = static_cast<gcEntity*>(cNewObject<gcEntity>(&m_pool, nullptr));
            entity->SetName(i == 0 ? "Shooter" : "Target");
            Register(entity);
            entity->SetTemplate(m_pTemplate);
            entity->Initialize(&m_pool, false);
            mMatrix4 at = mMatrix4::Identity();
            at.SetHeadingPitchRoll(40.0f * float(i), 0.0f, 0.0f);
            at.m_pos = mVector3(3.0f * float(i), 7.0f * float(i), 1.0f);
            entity->GetModel().SetLocalToWorld(at);
            entity->GetModel().Update(0.0f);
            m_apEntities[i] = entity;
        }
        m_pPlain = MakeValue(nullptr, nullptr);
        m_pNodes = MakeValue("Muzzle", "Head");
    }
    ~bScene() {
        delete m_pNodes;
        delete m_pPlain;
        for (gcEntity* entity : m_apEntities) delete entity;
        delete m_pTemplate;
        delete m_pGame;
        gcConfig::Unload();
    }
    gcValEntityDistance* MakeValue(const char* source, const char* target) {
        auto* value = static_cast<gcValEntityDistance*>(cNewObject<gcValEntityDistance>(&m_pool, nullptr));
        value->m_Source.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_INITIATOR;
        value->m_TargetEntity.m_Helper.m_nKind = KIND_PARTICIPANT1;
        if (source) value->m_SourceNode = cName(source);
        if (target) value->m_TargetNode = cName(target);
        return value;
    }
};

bScene& Scene() {
    static bScene s_scene;
    return s_scene;
}

// What the value computes, written over the same calls.
float HandDistance(const char* source, const char* target) {
    const gcEventParams* params = gcScriptContext::GetEventParams();
    const auto* from = static_cast<const gcEntity*>(params->pParticipants[gcEventParams::INITIATOR]);
    const auto* to = static_cast<const gcEntity*>(params->pParticipants[gcEventParams::INITIATOR + 1]);
    mMatrix4 a, b;
    if (source) {
        from->GetNodeTransform(from->GetModel().FindSubIndex(source, 0), a);
        to->GetNodeTransform(to->GetModel().FindSubIndex(target, 0), b);
    } else {
        from->GetLocalToWorld(a);
        to->GetLocalToWorld(b);
    }
    return mVector3::Distance(a.m_pos, b.m_pos);
}

template <bool NODES>
void Check() {
    bScene& scene = Scene();
    const float value = (NODES ? scene.m_pNodes : scene.m_pPlain)->Execute();
    const float hand = NODES ? HandDistance("Muzzle", "Head") : HandDistance(nullptr, nullptr);
    if (value != hand || !(value > 0.0f)) std::abort();
}

// The script a value runs in: the shooter as the initiator, the target as participant 1.
struct bScript {
    gcEventParams m_params{Scene().m_apEntities[0], Scene().m_apEntities[1]};
    gcScriptFrame m_frame;
    gcScriptContext m_context{&m_params, &m_frame, nullptr};
};

template <bool NODES>
void BM_Distance_gcValEntityDistance(benchmark::State& state) {
    const bScript script;
    Check<NODES>();
    gcValEntityDistance* value = NODES ? Scene().m_pNodes : Scene().m_pPlain;
    for (auto _ : state) benchmark::DoNotOptimize(value->Execute());
}

template <bool NODES>
void BM_Distance_Baseline_Hand(benchmark::State& state) {
    const bScript script;
    Check<NODES>();
    for (auto _ : state)
        benchmark::DoNotOptimize(NODES ? HandDistance("Muzzle", "Head") : HandDistance(nullptr, nullptr));
}

BENCHMARK_TEMPLATE(BM_Distance_gcValEntityDistance, false)->Name("BM_EntityDistance_gcValEntityDistance");
BENCHMARK_TEMPLATE(BM_Distance_Baseline_Hand, false)->Name("BM_EntityDistance_Baseline_Hand");
BENCHMARK_TEMPLATE(BM_Distance_gcValEntityDistance, true)->Name("BM_EntityNodeDistance_gcValEntityDistance");
BENCHMARK_TEMPLATE(BM_Distance_Baseline_Hand, true)->Name("BM_EntityNodeDistance_Baseline_Hand");

}  // namespace
