// The background loader's batch: 100 entries naming 60 distinct string tables (40 repeats) through
// gcBackgroundLoader::LoadObjects and WaitForFinish, beside a std::thread that reads the same 60
// tables with cFactory::CreateObject in the caller's order, without the sort, the de-duplication
// and the hand-over. The tables lie in a pack (data.pak, made by the pack writer) in a scratch data
// root; each iteration deletes what it loaded, so that every one reads all 60 again. Then the
// regression figure of one pass of the full-screen loop.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "benchgameconfig.h"
#include "benchwatch.h"
#include "ccore/ccore.h"
#include "ccore/cfilesystem.h"
#include "ccore/cgroup.h"
#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "cpackwriter.h"
#include "d3d9/d3d9plat.h"
#include "eengine/erender/evideo_pc.h"
#include "gcgamecore/gcgame/gcbackgroundloader.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcuifullscreenrenderloop.h"
#include "gcgamecore/gcscript/gcstringtable.h"
#include "win32/windows.h"

namespace {

constexpr int TABLES = 60;
constexpr int ENTRIES = 100;
constexpr int GROUP_STRINGTABLES = 12;

cGUID TableGUID(int i) { return cGUID(7, uint32_t(i + 1)); }

// A game with its map over a scratch data root whose pack holds the tables' files.
struct LoaderScene {
    cStaticMemPool pool{"Game", cHostBudget(0x300000), 0};
    std::string root;
    gcGame* game = nullptr;
    gcMap* map = nullptr;
    cGroup* tables = nullptr;
    bool bPacked = false;

    LoaderScene() {
        cLogSetOutput(&BenchQuietLog, 0);
        root = (std::filesystem::temp_directory_path() / "kg_bench_loader_XXXXXX").string();
        if (!mkdtemp(root.data())) return;
        cFileSystem::SetDataRoot(root.c_str());
        CreateBenchGameConfig();
        game = static_cast<gcGame*>(cNewObject<gcGame>(&pool, nullptr));
        // The map in its own pools, made as a map load makes it: what the batch reads lands there.
        map = game->CreateMap(cGUID(2, 1), 0);
        if (!map) return;
        int count = 0;
        tables = game->GetGroups(count)[GROUP_STRINGTABLES];
        for (int i = 0; i < TABLES; ++i) {
            auto* table = static_cast<gcStringTable*>(
                tables->CreateObject(gcStringTable::Type(), TableGUID(i), &pool, false, false));
            table->SetNumStrings(8);
            for (int s = 0; s < 8; ++s) table->SetString(s, u"A line of the table to read back");
            table->SetDirty();
            table->Save();
            delete table;
        }
        // The saved files go into the pack and leave the disk, so that every read comes from it.
        const std::string loose = root + "/loose";
        std::filesystem::create_directory(loose);
        std::vector<std::filesystem::path> saved;
        for (const auto& entry : std::filesystem::directory_iterator(root))
            if (entry.path() != loose) saved.push_back(entry.path());
        for (const auto& path : saved) std::filesystem::rename(path, loose / path.filename());
        cPackWriter writer;
        bPacked = writer.AddFolder(loose) && writer.GetFileCount() == TABLES &&
                  writer.WriteFile(root + "/data.pak");
        std::filesystem::remove_all(loose);
        bPacked = cFileSystem::Init() && bPacked;
    }
    ~LoaderScene() {
        gcBackgroundLoader::Destroy();
        cFileSystem::Shutdown();
        gcMap::Destroy(map);
        delete game;
        gcConfig::Unload();
        std::filesystem::remove_all(root);
    }
    // Every table loaded, out of the map again.
    int Unload() {
        int found = 0;
        for (int i = 0; i < TABLES; ++i)
            if (cObject* table = map->FindObject(gcStringTable::Type(), TableGUID(i), false)) {
                delete table;
                ++found;
            }
        return found;
    }
};

LoaderScene& GetScene() {
    static LoaderScene s_scene;
    return s_scene;
}

void BM_LoaderBatch(benchmark::State& state) {
    LoaderScene& scene = GetScene();
    if (!scene.bPacked) {
        state.SkipWithError("the tables were not packed");
        return;
    }
    // Entry k names table (k * 7) % 60: every table, 40 of them twice, in a shuffled order.
    gcBackgroundLoader::ObjectEntry entries[ENTRIES];
    for (int k = 0; k < ENTRIES; ++k) {
        entries[k].pType = gcStringTable::Type();
        entries[k].guid = TableGUID((k * 7) % TABLES);
    }
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    int loaded = 0;
    for (auto _ : state) {
        loader.LoadObjects(ENTRIES, entries);
        loader.WaitForFinish();
        state.PauseTiming();
        if (loader.HasFailed()) state.SkipWithError("a table did not load");
        loaded = scene.Unload();
        state.ResumeTiming();
    }
    if (loaded != TABLES) state.SkipWithError("not every table was loaded");
}
BENCHMARK(BM_LoaderBatch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThreadCreateObjects(benchmark::State& state) {
    LoaderScene& scene = GetScene();
    if (!scene.bPacked) {
        state.SkipWithError("the tables were not packed");
        return;
    }
    cFactory* factory = scene.map->GetFactory();
    int loaded = 0;
    for (auto _ : state) {
        std::thread reader([factory] {
            for (int i = 0; i < TABLES; ++i)
                factory->CreateObject(gcStringTable::Type(), TableGUID(i), 0, nullptr, false);
        });
        reader.join();
        state.PauseTiming();
        loaded = scene.Unload();
        state.ResumeTiming();
    }
    if (loaded != TABLES) state.SkipWithError("not every table was loaded");
}
BENCHMARK(BM_ThreadCreateObjects)->Unit(benchmark::kMillisecond)->UseRealTime();

// The regression figure: one pass of the full-screen loop that waits after the game's start (its
// update and draw on the null backend at 640 x 480, without the present).
void BM_StartScreenWaitPass(benchmark::State& state) {
    GetScene();
    static const bool s_bVideo = [] {
        PlatD3D9SetBackend("null");
        static char line[] = "/windowed /width 640 /height 480";
        cCore::SetCommandLine(line);
        return eVideoPlatform::Init(nullptr, DefWindowProcA);
    }();
    if (!s_bVideo) state.SkipWithError("no video");
    gcStartScreenWait wait;
    gcUIFullscreenRenderLoop<gcStartScreenWait> loop(&wait, nullptr);
    for (auto _ : state) {
        benchmark::DoNotOptimize(loop.Update(cTime(20)));
        loop.Draw();
    }
}
BENCHMARK(BM_StartScreenWaitPass)->Unit(benchmark::kMicrosecond);

}  // namespace
