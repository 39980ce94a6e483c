// Fuzz target: cinematic records and the replicated state of cinematics from a hostile peer or a
// save. The first byte chooses the reader:
//   0-8   the record of one of the nine classes, behind a valid object-file header, read in a pool
//         and (but for the package and the instance, which do not copy) copied into a fresh object;
//   9     an instance's network state, read into an instance of a cinematic whose event times the
//         second byte and those after it give, which then takes a few steps;
//   10    the ordinary instances of a save (gcCinematic::ReplicateInstances) against that cinematic;
//   11-12 the streamed-cinematic state (ReplicateState) or slots (ReplicateSlots) against the
//         run's map, whose configurations the second byte chooses (bit i: configuration i; bits
//         4-7: its full-screen flag), with its request path cleared first.
// The rest is the input, in a buffer of exactly its size. Invariants: no read outside the input,
// no crash or hang, an instance's next event stays within its time line, and every instance is
// gone once the input's objects are.
// Runs in CI: 900

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>

#include "ccore/cbitstream.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "fuzzcinematics.h"
#include "fuzzgame.h"
#include "fuzzinput.h"
#include "fuzzobjectkinds.h"
#include "gcgamecore/gcgame/gcbackgroundloader.h"
#include "gcgamecore/gcgame/gccinematic.h"
#include "gcgamecore/gcgame/gccinematicevent.h"
#include "gcgamecore/gcgame/gccinematicinstance.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcconfiguration.h"
#include "gcgamecore/gcgame/gcexternalcinematic.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcgame/gcstreamedcinematicconfig.h"
#include "gcgamecore/gcgame/gcstreamedcinematicconfiggroup.h"
#include "gcgamecore/gcnet/gcreplication.h"

namespace {

using cCinematicKinds = cFuzzCinematicKinds;
constexpr int RECORD_KINDS = FUZZ_CINEMATIC_NETSTATE;
constexpr int MODE_NETSTATE = FUZZ_CINEMATIC_NETSTATE;
constexpr int MODE_INSTANCES = FUZZ_CINEMATIC_INSTANCES;
constexpr int MODE_STATE = FUZZ_CINEMATIC_STATE;
constexpr int MODES = FUZZ_CINEMATIC_MODES;
constexpr int MAX_EVENTS = 8;
constexpr int CONFIGS = 4;
// The map's flags of the streamed-cinematic request path.
constexpr uint32_t CINEMATIC_FLAGS = gcMap::MF_CINEMATICLOADING | gcMap::MF_CINEMATIC_200 |
                                     gcMap::MF_CINEMATIC_400 | gcMap::MF_CINEMATIC_1000 |
                                     gcMap::MF_CINEMATIC_2000 | gcMap::MF_CINEMATIC_4000 |
                                     gcMap::MF_CINEMATIC_8000 | gcMap::MF_CINEMATIC_200000;

void Quiet(uint32_t, int, const char*) {}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("cinematics");
    return s_path;
}

// The game of the run, over a scratch data root that holds no package.
struct World {
    World() {
        RunFuzzGameStartup(Quiet);
        game = MakeFuzzGame(pool);
        group = static_cast<gcCinematicGroup*>(cNewObject<gcCinematicGroup>(&pool, nullptr));
        // One map for the run (making one clears its pools, too slow for every input); each input
        // gives it its own configurations and a clean request path.
        map = game->CreateMap(cGUID(0x3A9, 1), 0);
        if (!map) std::abort();
        configs = static_cast<gcStreamedCinematicConfigGroup*>(
            cNewObject<gcStreamedCinematicConfigGroup>(cMemPool::GetPool(map), map));
        map->m_configGroups.Add(configs);
    }

    cStaticMemPool pool{"Game", cHostBudget(0x300000), 0};
    gcGame* game = nullptr;
    gcCinematicGroup* group = nullptr;
    gcMap* map = nullptr;
    gcStreamedCinematicConfigGroup* configs = nullptr;
};

World& GetWorld() {
    static World* s_pWorld = new World();
    return *s_pWorld;
}

template <class T>
void ReadRecord(cStaticMemPool& pool) {
    if constexpr (std::is_same_v<T, gcStreamedCinematic> || std::is_same_v<T, gcCinematicInstance>) {
        T* object = static_cast<T*>(cNewObject<T>(&pool, nullptr));
        cFile file;
        if (!file.Open(ScratchPath().c_str())) std::abort();
        object->Read(file, &pool);
        file.Close(false);
        delete object;
    } else {
        FuzzReadAndCopy<T>(pool, ScratchPath(), [](T&) {});
    }
}

// A networked cinematic of the world's group with events at the times the bytes give.
gcCinematic* MakeCinematic(World& world, const uint8_t*& data, size_t& size) {
    auto* cinematic = static_cast<gcCinematic*>(
        world.group->CreateObject(gcCinematic::Type(), cGUID(0xC1, 1), &world.pool, false, false));
    if (!cinematic) std::abort();
    cinematic->AddFlags(cObject::OF_NETWORKED);
    const int events = size ? data[0] % (MAX_EVENTS + 1) : 0;
    if (size) ++data, --size;
    for (int i = 0; i < events; ++i) {
        auto* event = static_cast<gcCinematicEvent*>(cNewObject<gcCinematicEvent>(&world.pool, cinematic));
        const int time = size ? data[0] * 20 : i * 20;
        if (size) ++data, --size;
        event->SetTime(cTime(time));
        cinematic->m_Events.Add(event);
    }
    return cinematic;
}

void CheckInstances() {
    for (gcCinematicInstance* instance = gcCinematicInstance::GetFirst(); instance;
         instance = instance->GetNext()) {
        const gcCinematic* cinematic = instance->GetCinematic();
        if (!cinematic) std::abort();
        if (instance->GetNextEvent() < 0 || instance->GetNextEvent() > cinematic->GetNumEvents())
            std::abort();
    }
}

void EndInstances() {
    while (gcCinematicInstance* instance = gcCinematicInstance::GetFirst()) delete instance;
}

void ReadCinematicState(World& world, int mode, const uint8_t* data, size_t size) {
    gcCinematic* cinematic = MakeCinematic(world, data, size);
    auto bytes = std::make_unique<uint8_t[]>(size ? size : 1);
    if (size) std::memcpy(bytes.get(), data, size);
    cBitStreamReader in(size ? bytes.get() : nullptr, static_cast<int>(size));
    if (mode == MODE_NETSTATE) {
        gcCinematicInstance* instance = cinematic->CreateInstance();
        if (instance && instance->Start(nullptr, 0.0f, false)) instance->ReadNetState(in);
    } else {
        gcReplication replication(gcReplication::RVOP_MEMCARD_READ);
        replication.SetInStream(&in);
        gcCinematic::ReplicateInstances(replication);
    }
    CheckInstances();
    for (int step = 0; step < 4; ++step) {
        gcCinematicInstance::UpdateAll(cTime(20 * (step + 1)));
        CheckInstances();
    }
    EndInstances();
    delete cinematic;
}

void ReadStreamedState(World& world, int mode, const uint8_t* data, size_t size) {
    const uint8_t choice = size ? data[0] : 0;
    if (size) ++data, --size;
    gcMap* map = world.map;
    gcStreamedCinematicConfigGroup* group = world.configs;
    group->m_configs.RemoveAll();
    map->SetMapFlags(CINEMATIC_FLAGS, false);
    map->m_pStreamedCinematicToLoad = nullptr;
    map->m_queuedStreamedCinematic = cGUID();
    for (int i = 0; i < CONFIGS; ++i) {
        if (!(choice & (1u << i))) continue;
        auto* config = static_cast<gcStreamedCinematicConfig*>(
            cNewObject<gcStreamedCinematicConfig>(cMemPool::GetPool(map), group));
        config->m_cinematic = cTypedGUID<gcStreamedCinematic>(cGUID(0xC14, static_cast<uint32_t>(i + 1)));
        config->m_bFullscreen = (choice & (0x10u << i)) != 0;
        config->m_bDoubleBuffered = !config->m_bFullscreen;
        group->m_configs.Add(config);
    }
    auto bytes = std::make_unique<uint8_t[]>(size ? size : 1);
    if (size) std::memcpy(bytes.get(), data, size);
    cBitStreamReader in(size ? bytes.get() : nullptr, static_cast<int>(size));
    gcReplication replication(gcReplication::RVOP_MEMCARD_READ);
    replication.SetInStream(&in);
    if (mode == MODE_STATE)
        gcStreamedCinematic::ReplicateState(replication);
    else
        gcStreamedCinematic::ReplicateSlots(replication);
    const int slot = gcStreamedCinematic::GetCurrentSlot();
    if (slot < 0 || slot >= gcStreamedCinematic::NUM_SLOTS) std::abort();
    CheckInstances();
    if (gcBackgroundLoader* loader = gcBackgroundLoader::Find()) loader->Finish();
    EndInstances();
    for (int i = 0; i < gcStreamedCinematic::NUM_SLOTS; ++i) gcStreamedCinematic::Delete(i);
    gcStreamedCinematic::ResetSlots();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = GetWorld();
    if (size < 1 || size > 0x10000) return 0;
    const int mode = data[0] % MODES;
    if (mode < RECORD_KINDS) {
        if (!WriteFuzzObjectFile(ScratchPath(), data + 1, size - 1)) return 0;
        FuzzVisitKind<cCinematicKinds>(static_cast<uint8_t>(mode),
                                       [&]<class T>() { ReadRecord<T>(world.pool); });
        EndInstances();
    } else if (mode <= MODE_INSTANCES) {
        ReadCinematicState(world, mode, data + 1, size - 1);
    } else {
        ReadStreamedState(world, mode, data + 1, size - 1);
    }
    if (gcCinematicInstance::GetFirst()) std::abort();
    return 0;
}
