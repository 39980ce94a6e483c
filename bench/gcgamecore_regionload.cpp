// Regression figure: gcMap::LoadRegionIntoSlot of a region of 300 objects (200 triggers and 100
// timers, written inside the region's file) from a pack made by the pack writer in a scratch data
// root; the slot is emptied again outside the timing, so that every iteration reads and builds the
// whole region. Beside it, the same region file opened from the same pack and read whole through
// cFile, making no object (floor): the difference is the record's parse, the objects' creation in
// the slot's pool and the mark visit.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "benchgameconfig.h"
#include "benchwatch.h"
#include "ccore/cfile.h"
#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "ccore/cgroup.h"
#include "ccore/clog.h"
#include "ccore/cnewobject.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "cpackwriter.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcregion.h"
#include "gcgamecore/gcgame/gctimer.h"
#include "gcgamecore/gcgame/gctrigger.h"
#include "gcgamecore/gcscript/gcstartup.h"

namespace {

constexpr int TRIGGERS = 200;
constexpr int TIMERS = 100;
const cGUID REGION(7, 1);

template <class T>
T* AddInline(gcRegionBase& region, uint32_t id) {
    cGroup* group = region.FindOwnGroup(T::Type());
    group->SetWritesContents(true);
    return static_cast<T*>(
        group->CreateObject(T::Type(), cGUID(9, id), cMemPool::GetPool(group), false, false));
}

// A game and its preset-1 map over a scratch data root whose pack holds the region's file.
struct RegionPackScene {
    cStaticMemPool pool{"Game", cHostBudget(0x300000), 0};
    std::string root;
    gcGame* game = nullptr;
    gcMap* map = nullptr;
    cFixedString path;
    bool bPacked = false;

    RegionPackScene() {
        cLogSetOutput(&BenchQuietLog, 0);
        cStartup::Run(gcStartup::GetGameCoreList());
        root = (std::filesystem::temp_directory_path() / "kg_bench_regionload_XXXXXX").string();
        if (!mkdtemp(root.data())) return;
        const std::string loose = root + "/loose";
        std::filesystem::create_directories(std::filesystem::path(loose) / gcRegion::TYPE_DIRECTORY);
        cFileSystem::SetDataRoot(loose.c_str());
        CreateBenchGameConfig();
        game = static_cast<gcGame*>(cNewObject<gcGame>(&pool, nullptr));
        map = game ? game->CreateMap(cGUID(2, 1), gcConfig::MRP_WITHREGIONS) : nullptr;
        if (!map || !WriteRegion()) return;
        // The loose file goes into the pack and leaves the disk: every read comes from the pack.
        cPackWriter writer;
        bPacked =
            writer.AddFolder(loose) && writer.GetFileCount() == 1 && writer.WriteFile(root + "/data.pak");
        std::filesystem::remove_all(loose);
        cFileSystem::SetDataRoot(root.c_str());
        bPacked = cFileSystem::Init() && bPacked;
        cObject::BuildFilePath(path, gcRegion::Type(), REGION, false, false);
    }
    ~RegionPackScene() {
        if (map) map->UnloadRegion(0);
        cFileSystem::Shutdown();
        gcMap::Destroy(map);
        delete game;
        gcConfig::Unload();
        std::filesystem::remove_all(root);
    }
    bool WriteRegion() {
        gcRegion* region = map->CreateRegion(REGION, 0, false);
        if (!region) return false;
        region->SetName("Packed");
        for (uint32_t i = 0; i < TRIGGERS; ++i)
            AddInline<gcTrigger>(*region, 100 + i)->m_nType = gcTrigger::TRIGGERTYPE_OTHER;
        for (uint32_t i = 0; i < TIMERS; ++i)
            AddInline<gcTimer>(*region, 1000 + i)->SetDuration(cTime(600 + i));
        region->SetDirty();
        const bool saved = region->Save();
        delete region;
        return saved;
    }
};

RegionPackScene& GetScene() {
    static RegionPackScene s_scene;
    return s_scene;
}

void BM_LoadRegionIntoSlot(benchmark::State& state) {
    RegionPackScene& scene = GetScene();
    if (!scene.bPacked) {
        state.SkipWithError("the region was not packed");
        return;
    }
    int objects = 0;
    for (auto _ : state) {
        gcRegion* region = scene.map->LoadRegionIntoSlot(REGION, 0, true);
        state.PauseTiming();
        objects = 0;
        for (const cType* type : {gcTrigger::Type(), gcTimer::Type()}) {
            cGroup* group = region ? region->FindOwnGroup(type) : nullptr;
            for (cObject* o = group ? group->GetFirst() : nullptr; o; o = group->GetNext(o)) ++objects;
        }
        scene.map->UnloadRegion(0);
        state.ResumeTiming();
    }
    if (objects != TRIGGERS + TIMERS) state.SkipWithError("the region did not load whole");
}
BENCHMARK(BM_LoadRegionIntoSlot)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LoadRegionIntoSlotFileRead(benchmark::State& state) {
    RegionPackScene& scene = GetScene();
    if (!scene.bPacked) {
        state.SkipWithError("the region was not packed");
        return;
    }
    std::vector<uint8_t> bytes;
    uint32_t read = 0;
    for (auto _ : state) {
        cFile file;
        if (!file.Open(scene.path.c_str())) break;
        bytes.resize(file.GetSize());
        file.Seek(0);
        read = file.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
        file.Close(false);
    }
    if (read == 0 || read != bytes.size()) state.SkipWithError("the region's file was not read");
}
BENCHMARK(BM_LoadRegionIntoSlotFileRead)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
