// Fuzz target: entities and entity templates as a map's file gives them (fuzzentities.h): the
// template group, the templates' own records (with their sound and rumble configurations and
// relationship slots) and the entity group with the entities inline, every stored version read.
// The first byte chooses what is done to them: bit i (0-5) activates every entity whose index in
// the group is i modulo 6, bit 6 spawns one entity of each template, bit 7 destroys every second
// entity (the others only at the end). The next two bytes are the fade of those destroyed (ticks),
// the fourth the fade clock's step. Then the active list is compacted and the pool's entities
// destroyed. Invariants: no read outside the file, no hang; after DestroyPoolEntities every entity
// of the pool is destroyed and none is in the active list, and once the pool's objects are gone
// neither list holds an entity and the pools hold what they held before.
// Runs in CI: 400

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cstaticmempool.h"
#include "fuzzentities.h"
#include "fuzzgame.h"
#include "fuzzinput.h"

namespace {

constexpr size_t HEAD = 4;
constexpr int FADE_STEPS = 4;

void Quiet(uint32_t, int, const char*) {}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("entities");
    return s_path;
}

// The game that spawned entities live in, made once.
struct Game {
    Game() {
        RunFuzzGameStartup(Quiet);
        game = MakeFuzzGame(pool);
        if (!game || !game->GetCinematicPool()) std::abort();
    }
    cStaticMemPool pool{"Game", cHostBudget(0x300000), 0};
    gcGame* game = nullptr;
};

void ReadWorld(cFuzzEntityWorld& world) {
    cFile file;
    if (!file.Open(ScratchPath().c_str())) std::abort();
    world.templates->Read(file, world.pool);
    // A template read whole is loaded, as from its own file.
    for (cObject* object = world.templates->GetFirst(); object; object = world.templates->GetNext(object))
        if (object->Read(file, world.pool)) object->RemoveFlags(cObject::OF_PLACEHOLDER);
    world.entities->Read(file, world.pool);
    file.Close(false);
}

std::vector<gcEntity*> Members(const cFuzzEntityWorld& world) {
    std::vector<gcEntity*> members;
    for (cObject* object = world.entities->GetFirst(); object; object = world.entities->GetNext(object))
        members.push_back(static_cast<gcEntity*>(object));
    return members;
}

void Run(cFuzzEntityWorld& world, const uint8_t* head) {
    const uint8_t ops = head[0];
    const cTime fade(head[1] | (head[2] << 8));
    const cTime step(head[3] * 8);
    const std::vector<gcEntity*> members = Members(world);
    for (size_t i = 0; i < members.size(); ++i) {
        members[i]->Initialize(world.pool, false);
        members[i]->AddToWorld(nullptr);
        if (ops & (1u << (i % 6))) members[i]->Activate(true);
    }
    if (ops & 0x40)
        for (cObject* object = world.templates->GetFirst(); object; object = world.templates->GetNext(object))
            if (gcEntity* spawned = static_cast<gcEntityTemplate*>(object)->Spawn(cGUID(), -1, -1))
                spawned->Activate(true);
    int index = 0;
    for (gcEntity* entity = gcEntity::GetFirstInWorld(); entity; entity = entity->GetNextInWorld())
        if ((ops & 0x80) && (index++ & 1)) entity->Destroy(fade);
    for (int i = 0; i < FADE_STEPS; ++i) {
        for (int a = 0; a < gcEntity::GetActiveCount(); ++a) gcEntity::GetActive(a)->UpdateFade(step);
        gcEntity::CompactActiveList();
    }
    gcEntity::DestroyPoolEntities(world.pool);
    for (gcEntity* member : members)
        if (!member->IsDestroyed() || member->IsInActiveList()) std::abort();
    for (int a = 0; a < gcEntity::GetActiveCount(); ++a)
        if (cMemPool::Contains(gcEntity::GetActive(a)->GetTemplate().Get(), world.pool, 0)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Game* s_pGame = new Game();
    static cStaticMemPool s_pool("FuzzEntities", cHostBudget(0x200000), 0);
    if (size < HEAD || size > 0x10000) return 0;
    if (!WriteFuzzObjectFile(ScratchPath(), data + HEAD, size - HEAD)) return 0;
    cMemPool* dynamic = s_pGame->game->GetCinematicPool();
    const uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    const uint32_t usedDynamic = dynamic->GetAllocator()->GetUsedSize();
    {
        cFuzzEntityWorld world(&s_pool);
        ReadWorld(world);
        Run(world, data);
    }
    if (gcEntity::GetFirstInWorld() || gcEntity::GetActiveCount() != 0) std::abort();
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    if (dynamic->GetAllocator()->GetUsedSize() != usedDynamic) std::abort();
    return 0;
}
