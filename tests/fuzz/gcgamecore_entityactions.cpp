// Fuzz target: records of the entity actions (spawn, activation, partial controllers, attachment,
// decals, physics, animations and attacks), read one after another behind a valid object-file
// header and run in a script over a small map: a template to spawn, an active placed entity "Gun" with
// "Crate" attached to it, an inactive "Idle", "Remote", which the server controls (another machine
// when the input makes this one a client), and "Body", whose model's active physics controller
// records what it is given and whose primary controller has an animation set over "Moves" (a
// 2-second and a looping animation). The event's location comes from the input
// (fuzzentityactions.h).
// Invariants: no crash, hang or leak; every entity a failed spawn made is gone (the world list
// grows by the successful spawns only), the frame's temporary objects are live entities, and no
// NaN reaches the body, the physics settings or the map's gravity.
// Runs in CI: 200

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ccore/cclass.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctextwriter.h"
#include "eengine/ephysics/ephysics.h"
#include "fuzzentityactions.h"
#include "fuzzexpressionuse.h"
#include "fuzzgame.h"
#include "fuzzinput.h"
#include "gcgamecore/gcaction/physicsactiontestkit.h"
#include "gcgamecore/gcentity/gccontrollerpairt.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentityanimationconfig.h"
#include "gcgamecore/gcentity/gcentityanimationconfigset.h"
#include "gcgamecore/gcentity/gcentitycontroller.h"
#include "gcgamecore/gcentity/gcentitycontrollertemplate.h"
#include "gcgamecore/gcentity/gcentitycustomanimation.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcenumerationentry.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

class fuzzEntityController : public gcEntityController {
public:
    static cType* Type() {
        static cType* s_pType = cRegisterClass<fuzzEntityController, gcEntityController>(
            "fuzzEntityController", "Fuzz Entity Controller", TESTTYPE_FUZZENTITYCONTROLLER);
        return s_pType;
    }
    explicit fuzzEntityController(cBase* owner = nullptr) : gcEntityController(owner) {}
    cType* GetType() const override { return Type(); }
    void Move(cTime) override {}
};

class fuzzEntityControllerTemplate
    : public gcControllerPairT<fuzzEntityControllerTemplate, gcEntityControllerTemplate,
                               fuzzEntityController> {
public:
    static cType* Type() {
        static cType* s_pType = cRegisterClass<fuzzEntityControllerTemplate, gcEntityControllerTemplate>(
            "fuzzEntityControllerTemplate", "Fuzz Entity Controller Template",
            TESTTYPE_FUZZENTITYCONTROLLERTEMPLATE);
        return s_pType;
    }
    explicit fuzzEntityControllerTemplate(cBase* owner = nullptr) : gcControllerPairT(owner) {}
    cType* GetType() const override { return Type(); }
};

namespace {

void Quiet(uint32_t, int, const char*) {}

bool IsFinite(const mVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("entityactions");
    return s_path;
}

// The game, the map and the template, made once; the map's entities, for each input.
struct World {
    World() {
        RunFuzzGameStartup(Quiet);
        game = MakeFuzzGame(pool);
        rocket = static_cast<gcEntityTemplate*>(cNewObject<gcEntityTemplate>(&pool, nullptr));
        rocket->SetName("Rocket");
        rocket->SetGUID(cGUID(0xFEA, 1));
        rocket->m_nSpawnBlockSize = 0x800;
        rocket->m_SpawnNode = cName("Muzzle");
        rocket->m_AttachNode = cName("Hand");
        if (!cManager::Add(rocket)) std::abort();
        if (!ePhysics::Create()) std::abort();
        MakeBodyTemplate();
    }
    // The body's template: the physics test model and one controller with the animation set.
    void MakeBodyTemplate() {
        body = static_cast<gcEntityTemplate*>(cNewObject<gcEntityTemplate>(&pool, nullptr));
        body->SetName("Body");
        body->SetGUID(cGUID(0xFEA, 2));
        if (!cManager::Add(body)) std::abort();
        body->m_hGeomTemplate = cHandleT<eGeomTemplate>(tPhysicsModelTemplate(models));
        auto* controllerTemplate =
            static_cast<fuzzEntityControllerTemplate*>(cNewObject<fuzzEntityControllerTemplate>(&pool, body));
        body->m_ControllerTemplates.Add(controllerTemplate);
        auto* moves = static_cast<gcEnumeration*>(cNewObject<gcEnumeration>(&pool, nullptr));
        moves->SetName("Moves");
        moves->SetGUID(cGUID(0xFEA, 3));
        if (!cManager::Add(moves)) std::abort();
        auto* set = static_cast<gcEntityAnimationConfigSet*>(
            cNewObject<gcEntityAnimationConfigSet>(&pool, controllerTemplate));
        set->m_hNames = moves;
        set->SetSize(2);
        for (int i = 0; i < 2; ++i) {
            auto* entry = static_cast<gcEnumerationEntry*>(cNewObject<gcEnumerationEntry>(&pool, moves));
            entry->SetName(i == 0 ? "Punch" : "Loop");
            gcEnumerationEntryRef ref;
            moves->AddEntry(entry, ref);
            auto* config =
                static_cast<gcEntityAnimationConfig*>(cNewObject<gcEntityAnimationConfig>(&pool, set));
            config->m_hAnimation =
                models.Still(3, i == 0 ? 61 : 31, i == 1, false, i == 0 ? "Punch" : "Loop");
            config->m_nFlags = gcEntityAnimationConfig::EACF_COMPLETE_AT_END;
            set->m_Elements.SetAt(i, config);
        }
        controllerTemplate->m_AnimationConfigSets.Add(set);
        auto* custom =
            static_cast<gcEntityCustomAnimation*>(cNewObject<gcEntityCustomAnimation>(&pool, nullptr));
        custom->SetName("Uppercut");
        custom->SetGUID(cGUID(0xFEA, 4));
        if (!cManager::Add(custom)) std::abort();
    }
    gcMap* Map() {
        if (!gcMap::Get() && !game->CreateMap(cGUID(0xFEB, 1), 0)) std::abort();
        return gcMap::Get();
    }
    gcEntity* Placed(gcMap& map, const char* name, uint32_t serial,
                     gcEntityTemplate* entityTemplate = nullptr) {
        cGroup* group = map.FindOwnGroup(gcEntity::Type());
        auto* entity = static_cast<gcEntity*>(group->CreateObject(gcEntity::Type(), cGUID(0xFEA, serial),
                                                                  cMemPool::GetPool(group), false, false));
        if (!entity) std::abort();
        entity->SetName(name);
        entity->SetTemplate(entityTemplate ? entityTemplate : rocket);
        entity->Initialize(cMemPool::GetPool(group), false);
        entity->AddToWorld(nullptr);
        entity->Activate(true);
        return entity;
    }

    cStaticMemPool pool{"Game", cHostBudget(0x300000), 0};
    // The records' nodes: what the map keeps of a run (its decals) stays out of the leak check.
    cStaticMemPool nodes{"FuzzEntityActions", 0x100000, 0};
    DynamicModelTestKit models;
    gcGame* game = nullptr;
    gcEntityTemplate* rocket = nullptr;
    gcEntityTemplate* body = nullptr;
};

World& GetWorld() {
    static World* s_pWorld = new World();
    return *s_pWorld;
}

bool IsInWorld(const cBase* object) {
    for (gcEntity* e = gcEntity::GetFirstInWorld(); e; e = e->GetNextInWorld())
        if (e == object) return true;
    return false;
}

int WorldCount() {
    int n = 0;
    for (gcEntity* e = gcEntity::GetFirstInWorld(); e; e = e->GetNextInWorld()) ++n;
    return n;
}

// Runs, describes, copies and visits one action; the spawns that succeeded are counted.
void Use(gcExpression& node, cMemPool& pool, int& spawned) {
    const int before = WorldCount();
    const float result = node.Execute();
    if (node.GetType() == gcDoEntitySpawn::Type()) {
        if (WorldCount() != before + (result == 1.0f ? 1 : 0)) std::abort();
        spawned += result == 1.0f;
    }
    FuzzDescribeCopyVisit(node, pool);
}

void Run(World& world, const uint8_t* data, size_t size) {
    const uint8_t flags = data[0];
    const int count = 1 + data[1] % FUZZ_ENTITY_ACTIONS_MAX_RECORDS;
    const size_t head = 2 + count + 3 * sizeof(float);
    if (size < head) return;
    if (!WriteFuzzObjectFile(ScratchPath(), data + head, size - head)) return;
    mMatrix4 location = mMatrix4::Identity();
    std::memcpy(&location.m_pos.x, data + 2 + count, sizeof(float));
    std::memcpy(&location.m_pos.y, data + 2 + count + 4, sizeof(float));
    std::memcpy(&location.m_pos.z, data + 2 + count + 8, sizeof(float));

    gcMap* map = world.Map();
    gcEntity* gun = world.Placed(*map, "Gun", 10);
    gcEntity* crate = world.Placed(*map, "Crate", 11);
    crate->AttachToNode(gun, "", true);
    world.Placed(*map, "Idle", 12)->Activate(false);
    world.Placed(*map, "Remote", 13)->AssignControl(uint8_t(0));
    gcEntity* body = world.Placed(*map, "Body", 14, world.body);
    if (!body->GetModel().SetActiveController(tRecordingPhysics::Type())) std::abort();
    if (flags & FUZZ_ENTITY_ACTIONS_CLIENT)
        gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, nwConnectionHandle());

    std::vector<gcExpression*> nodes;
    {
        cFile file;
        if (!file.Open(ScratchPath().c_str())) std::abort();
        for (int i = 0; i < count; ++i) {
            auto* node =
                static_cast<gcExpression*>(FuzzEntityActionType(data[2 + i])->New(&world.nodes, nullptr));
            if (!node) std::abort();
            node->Read(file, &world.nodes);
            nodes.push_back(node);
        }
        file.Close(true);
    }
    const int before = WorldCount();
    int spawned = 0;
    {
        gcEventParams params(gun, crate, (flags & FUZZ_ENTITY_ACTIONS_LOCATION) ? &location : nullptr);
        gcScriptFrame frame;
        gcScriptContext context(&params, &frame, nullptr);
        for (gcExpression* node : nodes) Use(*node, world.nodes, spawned);
        for (cBase* object : frame.pTempObjects)
            if (object && !IsInWorld(object)) std::abort();
    }
    if (WorldCount() != before + spawned) std::abort();
    for (gcExpression* node : nodes) delete node;
    for (const tRecordingPhysics::Call& call :
         static_cast<tRecordingPhysics*>(body->GetModel().GetPhysicsController())->m_calls)
        if (!IsFinite(call.a) || !IsFinite(call.b)) std::abort();
    const ePhysics* physics = ePhysics::Get();
    if (!std::isfinite(physics->GetGravity()) || !IsFinite(map->GetGravity())) std::abort();

    gcNetGame::SetRole(0, 0, nwConnectionHandle());
    for (gcEntity* entity = gcEntity::GetFirstInWorld(); entity;) {
        gcEntity* next = entity->GetNextInWorld();
        entity->Detach(true);
        entity->Destroy(cTime());
        entity = next;
    }
    gcEntity::CompactActiveList();
    // The placed entities go with their group's objects; the map serves the next input.
    cGroup* group = map->FindOwnGroup(gcEntity::Type());
    while (cObject* object = group->GetFirst()) delete object;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = GetWorld();
    if (size < 2) return 0;
    world.Map();
    const uint32_t used = world.nodes.GetAllocator()->GetUsedSize();
    Run(world, data, size);
    if (world.nodes.GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}
