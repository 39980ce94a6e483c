// Fuzz target: map and region records and object-batch streams over hostile bytes. The first byte
// chooses the reader: a map's record (0), a region's record read into a load slot (1), a region
// set (2), a region set group (3), or an object-batch save stream (4). The rest is the input,
// behind a valid object-file header or in a buffer of exactly its size. Invariants: no read
// outside the input, no crash or hang; a batch never holds more than 100 entries, each of a
// registered object class.
// Runs in CI: 1000

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ccore/cbitstream.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "fuzzgame.h"
#include "fuzzinput.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcconfiguration.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcregion.h"
#include "gcgamecore/gcgame/gcregionset.h"
#include "gcgamecore/gcgame/gcregionsetgroup.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("maps");
    return s_path;
}

void ReadFile(cBase& object, cMemPool* pool) {
    cFile file;
    if (!file.Open(ScratchPath().c_str())) std::abort();
    object.Read(file, pool);
    file.Close(false);
}

// A small configuration, the game, and a map with region memory.
struct World {
    World() {
        RunFuzzGameStartup(Quiet);
        game = MakeFuzzGame(pool);
    }
    gcMap* Map() {
        if (!gcMap::Get()) game->CreateMap(cGUID(2, 1), gcConfig::MRP_WITHREGIONS);
        return gcMap::Get();
    }

    cStaticMemPool pool{"Game", cHostBudget(0x300000), 0};
    gcGame* game = nullptr;
};

World& GetWorld() {
    static World* s_pWorld = new World();
    return *s_pWorld;
}

void ReadBatch(const uint8_t* data, size_t size) {
    auto bytes = std::make_unique<uint8_t[]>(size ? size : 1);
    if (size) std::memcpy(bytes.get(), data, size);
    cBitStreamReader reader(size ? bytes.get() : nullptr, static_cast<int>(size));
    gcMap::ReadObjectBatch(reader);
    if (gcMap::GetBatchCount() < 0 || gcMap::GetBatchCount() > gcMap::MAX_BATCH_OBJECTS) std::abort();
    for (int i = 0; i < gcMap::GetBatchCount(); ++i)
        if (!gcMap::GetBatchEntry(i).pType) std::abort();
    gcMap::ClearBatch();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = GetWorld();
    if (size < 1) return 0;
    const int mode = data[0] % 5;
    if (mode == 4) {
        ReadBatch(data + 1, size - 1);
        return 0;
    }
    if (!WriteFuzzObjectFile(ScratchPath(), data + 1, size - 1)) return 0;
    gcMap* map = world.Map();
    if (mode == 0) {
        // A map read replaces the map's content: the same map serves the next input.
        ReadFile(*map, cMemPool::GetPool(map));
    } else if (mode == 1) {
        gcRegion* region = map->CreateRegion(cGUID(7, 1), 0, false);
        if (region) ReadFile(*region, cMemPool::GetPool(region));
        delete region;
    } else if (mode == 2) {
        auto* set = static_cast<gcRegionSet*>(cNewObject<gcRegionSet>(cMemPool::GetPool(map), map));
        ReadFile(*set, cMemPool::GetPool(map));
        delete set;
    } else {
        auto* group =
            static_cast<gcRegionSetGroup*>(cNewObject<gcRegionSetGroup>(cMemPool::GetPool(map), map));
        ReadFile(*group, cMemPool::GetPool(map));
        delete group;
    }
    return 0;
}
