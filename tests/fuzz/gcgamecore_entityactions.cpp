// Fuzz target: records of the entity actions (spawn, activation, partial controllers, attachment
// and decals), read one after another behind a valid object-file header and run in a script over a
// small map: a template to spawn, an active placed entity "Gun" with "Crate" attached to it, an
// inactive "Idle", and "Remote", which the server controls (another machine when the input makes
// this one a client). The event's location comes from the input (fuzzentityactions.h).
// Invariants: no crash, hang or leak; every entity a failed spawn made is gone (the world list
// grows by the successful spawns only), and the frame's temporary objects are live entities.
// Runs in CI: 200

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctextwriter.h"
#include "fuzzentityactions.h"
#include "fuzzexpressionuse.h"
#include "fuzzgame.h"
#include "fuzzinput.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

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
    }
    gcMap* Map() {
        if (!gcMap::Get() && !game->CreateMap(cGUID(0xFEB, 1), 0)) std::abort();
        return gcMap::Get();
    }
    gcEntity* Placed(gcMap& map, const char* name, uint32_t serial) {
        cGroup* group = map.FindOwnGroup(gcEntity::Type());
        auto* entity = static_cast<gcEntity*>(group->CreateObject(gcEntity::Type(), cGUID(0xFEA, serial),
                                                                  cMemPool::GetPool(group), false, false));
        if (!entity) std::abort();
        entity->SetName(name);
        entity->SetTemplate(rocket);
        entity->Initialize(cMemPool::GetPool(group), false);
        entity->AddToWorld(nullptr);
        entity->Activate(true);
        return entity;
    }

    cStaticMemPool pool{"Game", cHostBudget(0x300000), 0};
    // The records' nodes: what the map keeps of a run (its decals) stays out of the leak check.
    cStaticMemPool nodes{"FuzzEntityActions", 0x100000, 0};
    gcGame* game = nullptr;
    gcEntityTemplate* rocket = nullptr;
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
