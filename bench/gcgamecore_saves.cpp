// Save games: the profile's options checksum beside zlib's crc32 over the same bytes copied into a
// zeroed buffer (and libdeflate's for the record), at the default and the largest profile buffer;
// a capture of a running map (with a region store of 80 KB) beside copying the bytes it writes and
// the buffer; and a save and load of a full buffer through the storage beside the same file work
// (both items, their renames, the existence and space tests and the CRCs) done with plain calls.

#include <benchmark/benchmark.h>
#include <zlib.h>
#if defined(KG_BENCH_LIBDEFLATE)
#include <libdeflate.h>
#endif

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "benchgameconfig.h"
#include "benchregionsets.h"
#include "benchwatch.h"
#include "ccore/cbitstream.h"
#include "ccore/cfilesystem.h"
#include "ccore/cgroup.h"
#include "ccore/clog.h"
#include "ccore/clogfilter.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "eengine/esave/ememcardplatform.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcgamesettings.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcprofile.h"
#include "gcgamecore/gcgame/gcregion.h"
#include "gcgamecore/gcgame/gctimer.h"
#include "gcgamecore/gcgame/gctrigger.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcfloatset.h"
#include "gcgamecore/gcscript/gcstringset.h"
#include "gcgamecore/gcscript/gctablecolumnfloat.h"
#include "gcgamecore/gcscript/gctabletemplate.h"
#include "gcgamecore/gcscript/gcvariable.h"
#include "win32/wintime.h"

namespace {

constexpr int GROUP_VARIABLES = 6;
constexpr int GROUP_ENUMERATIONS = 10;
constexpr int GROUP_TABLETEMPLATES = 16;
constexpr int FLOAT_SETS = 8;
constexpr int FLOATS = 64;
constexpr int STRING_SETS = 2;
constexpr int STRINGS = 16;
constexpr int TABLE_ROWS = 32;
constexpr int VARIABLES = 1000;
constexpr int TIMERS = 200;
constexpr int TRIGGERS = 200;
// The map's region store: states of STORE_REGIONS regions of STORE_TIMERS full-width timers each,
// STORE_BYTES in all; one more region stays in slot 0, as a map of regions always has one.
constexpr int STORE_BYTES = 80 * 1024;
constexpr int STORE_REGIONS = 86;
constexpr int STORE_TIMERS = 118;

// A game whose settings hold the profile options of the checksum rows, with a running map of
// many variables, timers and triggers, over a scratch data root.
struct cSaveScene {
    cStaticMemPool pool{"Game", cHostBudget(0x600000), 0};
    std::string root;
    gcGame* game = nullptr;
    gcMap* map = nullptr;
    gcRegion* kept = nullptr;
    uint32_t serial = 1;

    cSaveScene() {
        // The quiet output drops info lines: they need not be formatted either.
        cLogSetOutput(&BenchQuietLog, 0);
        cLogSetLowestLevel(LOG_WARNING);
        root = (std::filesystem::temp_directory_path() / "kg_bench_saves_XXXXXX").string();
        if (!mkdtemp(root.data())) return;
        std::filesystem::create_directories(root + "/data");
        std::filesystem::create_directories(root + "/save");
        cFileSystem::SetDataRoot((root + "/data").c_str());
        CreateBenchGameConfig();
        game = static_cast<gcGame*>(cNewObject<gcGame>(&pool, nullptr));
        BuildSettings();
        BuildMap();
        eMemCardPlatform::Init();
    }
    ~cSaveScene() {
        if (kept) {
            kept->RemoveFromWorld();
            gcMap::DestroyRegion(kept);
        }
        gcMap::DeleteCurrent();
        delete game;
        gcConfig::Unload();
        std::filesystem::remove_all(root);
    }
    cGroup* Group(int slot) {
        int count = 0;
        return game->GetGroups(count)[slot];
    }
    template <class T>
    T* AddToGame(int slot) {
        return static_cast<T*>(
            Group(slot)->CreateObject(T::Type(), cGUID(0xBE5A, serial++), &pool, false, false));
    }
    gcEnumeration* Names(int entries) {
        auto* names = AddToGame<gcEnumeration>(GROUP_ENUMERATIONS);
        for (int i = 0; i < entries; ++i) {
            gcEnumerationEntryRef ref;
            names->AddEntry(static_cast<gcEnumerationEntry*>(cNewObject<gcEnumerationEntry>(&pool, names)),
                            ref);
        }
        return names;
    }
    void BuildSettings() {
        gcGameSettings& settings = *gcGame::GetSettings();
        for (int s = 0; s < FLOAT_SETS; ++s) {
            auto* set = static_cast<gcFloatSet*>(cNewObject<gcFloatSet>(&pool, &settings));
            set->m_hNames = Names(FLOATS);
            set->SetSize(FLOATS);
            for (int i = 0; i < FLOATS; ++i) set->m_Values[i] = 0.01f * static_cast<float>(s * FLOATS + i);
            settings.GetOptionFloatSets().Add(set);
        }
        std::vector<gcEnumeration*> stringNames;
        for (int s = 0; s < STRING_SETS; ++s) {
            auto* set = static_cast<gcStringSet*>(cNewObject<gcStringSet>(&pool, &settings));
            set->m_hNames = Names(STRINGS);
            stringNames.push_back(set->m_hNames.Get());
            set->SetSize(STRINGS);
            settings.GetOptionStringSets().Add(set);
        }
        auto* table = AddToGame<gcTableTemplate>(GROUP_TABLETEMPLATES);
        table->m_hColumnNames = Names(1);
        table->Initialize(&pool, false);
        auto* column = static_cast<gcTableColumnFloat*>(cNewObject<gcTableColumnFloat>(&pool, table));
        table->SetColumn(0, column);
        table->SetNumRows(TABLE_ROWS);
        for (int row = 0; row < TABLE_ROWS; ++row) column->SetFloat(row, 1.5f * static_cast<float>(row));
        settings.GetOptionTables().Add(gcGameSettings::TableRef(table));
        settings.SetCounts(1, 1, 1);
        settings.Initialize(&pool, false);
        gcProfile& profile = *settings.GetCurrentProfile();
        for (gcEnumeration* names : stringNames)
            for (int i = 0; i < STRINGS; ++i)
                profile.SetStringValue(names->GetEntry(i), u"twenty characters ok");
    }
    static cGUID RegionGUID(int i) { return cGUID(0xBE5E, static_cast<uint32_t>(i + 1)); }
    // Each region's state goes into the store as the region leaves the world, until it holds
    // STORE_BYTES.
    void FillStore() {
        for (int i = 1; i <= STORE_REGIONS && map->GetRegionStateUsed() < STORE_BYTES; ++i) {
            gcRegion* region = map->CreateRegion(RegionGUID(i), 1, true);
            if (!region) return;
            cGroup* timers = region->FindOwnGroup(gcTimer::Type());
            for (int t = 0; t < STORE_TIMERS; ++t) {
                auto* timer = static_cast<gcTimer*>(timers->CreateObject(
                    gcTimer::Type(), cGUID(0xBE5F, t + 1), cMemPool::GetPool(timers), false, false));
                timer->SetDuration(cTime(0x40000000 + t));
                timer->SetElapsed(cTime(0x30000000 + t));
            }
            region->AddToWorld();
            region->RemoveFromWorld();
            gcMap::DestroyRegion(region);
        }
    }
    void BuildMap() {
        map = game->CreateMap(cGUID(0xBE5B, 1), gcConfig::MRP_WITHREGIONS);
        if (!map) return;
        map->SetName("Bench");
        AddBenchRegionSets(*map, STORE_REGIONS, RegionGUID);
        kept = map->CreateRegion(RegionGUID(0), 0, true);
        float value = 0.3f;
        for (int i = 0; i < VARIABLES; ++i) AddToGame<gcVariable>(GROUP_VARIABLES)->SetValue(value += 0.7f);
        cGroup* timers = map->FindOwnGroup(gcTimer::Type());
        cGroup* triggers = map->FindOwnGroup(gcTrigger::Type());
        for (int i = 0; i < TIMERS; ++i) {
            auto* timer = static_cast<gcTimer*>(timers->CreateObject(
                gcTimer::Type(), cGUID(0xBE5C, i + 1), cMemPool::GetPool(timers), false, false));
            timer->SetDuration(cTime(60000));
        }
        for (int i = 0; i < TRIGGERS; ++i)
            triggers->CreateObject(gcTrigger::Type(), cGUID(0xBE5D, i + 1), cMemPool::GetPool(triggers),
                                   false, false);
        map->Start();
        // Started as the map's run has it, so that regions leaving the world store their states.
        map->SetMapFlags(gcMap::MF_STARTED, true);
        FillStore();
    }
};

cSaveScene& Scene() {
    static cSaveScene s_scene;
    return s_scene;
}

// -- The options checksum -------------------------------------------------------------------------

void SetProfileBufferSize(int size) { gcConfig::Get()->m_nProfileBufferSize = static_cast<uint32_t>(size); }

void BM_OptionsChecksum(benchmark::State& state) {
    Scene();
    const gcProfile& profile = *gcGame::GetSettings()->GetCurrentProfile();
    SetProfileBufferSize(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(profile.ComputeChecksum());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The options' bytes as the checksum sees them, made once.
std::vector<uint8_t> OptionsImage() {
    Scene();
    std::vector<uint8_t> image(gcConfig::MAX_OPTIONS_BUFFER_SIZE, 0);
    cBitStreamWriter out(image.data(), static_cast<int>(image.size()));
    gcGame::GetSettings()->GetCurrentProfile()->WriteOptions(out);
    out.Flush();
    image.resize(static_cast<size_t>(out.GetNumBytes()));
    return image;
}

template <class F>
void ChecksumOfImage(benchmark::State& state, F crc) {
    static const std::vector<uint8_t> s_image = OptionsImage();
    const size_t size = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> buffer(size);
    for (auto _ : state) {
        std::memset(buffer.data(), 0, size);
        std::memcpy(buffer.data(), s_image.data(), s_image.size());
        benchmark::DoNotOptimize(crc(buffer.data(), size));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_OptionsChecksum_zlib(benchmark::State& state) {
    ChecksumOfImage(state,
                    [](const uint8_t* data, size_t n) { return crc32(0, data, static_cast<uInt>(n)); });
}

#if defined(KG_BENCH_LIBDEFLATE)
void BM_OptionsChecksum_libdeflate(benchmark::State& state) {
    ChecksumOfImage(state, [](const uint8_t* data, size_t n) { return libdeflate_crc32(0, data, n); });
}
#endif

// -- The capture ----------------------------------------------------------------------------------

void BM_Capture(benchmark::State& state) {
    if (!Scene().map) {
        state.SkipWithError("no map");
        return;
    }
    gcGameSettings& settings = *gcGame::GetSettings();
    for (auto _ : state) {
        settings.SaveGameCapture(0);
        settings.ProcessRequests();
    }
    if (!settings.IsBufferValid(0)) state.SkipWithError("the capture did not run");
    if (Scene().map->GetRegionStateUsed() < STORE_BYTES) state.SkipWithError("the store is not filled");
    state.counters["store_bytes"] = Scene().map->GetRegionStateUsed();
}

// The floor: the written bytes copied once, then the whole buffer, as a capture copies it.
void BM_Capture_memcpy(benchmark::State& state) {
    Scene();
    gcGameSettings& settings = *gcGame::GetSettings();
    settings.SaveGameCapture(0);
    settings.ProcessRequests();
    const int size = settings.GetSaveBufferSize();
    // The written bytes end where the zero fill starts.
    const uint8_t* buffer = settings.GetBuffer(0);
    int written = size;
    while (written > 0 && buffer[written - 1] == 0) --written;
    std::vector<uint8_t> scratch(static_cast<size_t>(size)), copy(static_cast<size_t>(size));
    for (auto _ : state) {
        std::memcpy(scratch.data(), buffer, static_cast<size_t>(written));
        std::memcpy(copy.data(), scratch.data(), static_cast<size_t>(size));
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = written;
}

// -- Save and load of a full buffer ---------------------------------------------------------------

void BM_SaveAndLoadFile(benchmark::State& state) {
    Scene();
    gcGameSettings& settings = *gcGame::GetSettings();
    settings.SaveGameCapture(0);
    settings.ProcessRequests();
    PlatFreezePerformanceCounter(TRUE);
    for (auto _ : state) {
        settings.SaveGameSaveFile(0, 0, true);
        settings.SaveGameLoadFile(0, 0);
    }
    PlatFreezePerformanceCounter(FALSE);
    if (!settings.IsBufferValid(0)) state.SkipWithError("the load failed");
}

// One item as the storage keeps it, with plain calls: a 12-byte header (the header word, the CRC
// and the size) and the data, written to a temporary file beside it and renamed over it.
void ReplacePlainItem(const std::string& path, const std::vector<uint8_t>& data) {
    const uint32_t size = static_cast<uint32_t>(data.size());
    const uint32_t header[3] = {1u, static_cast<uint32_t>(crc32(0, data.data(), size)), size};
    const std::string temp = path + ".tmp";
    FILE* out = std::fopen(temp.c_str(), "wb");
    std::fwrite(header, 1, sizeof(header), out);
    std::fwrite(data.data(), 1, size, out);
    std::fclose(out);
    std::rename(temp.c_str(), path.c_str());
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The same job with plain calls: the space check's tests of the profile item and the slot item
// and the free space, the slot item and the profile item each written and renamed over the old
// one, the profile save's test of its slot item, then the slot item read back and its CRC checked.
void BM_SaveAndLoadFile_stdio(benchmark::State& state) {
    const std::string folder = Scene().root + "/save/Plain";
    std::filesystem::create_directories(folder);
    const std::string profilePath = folder + "/Plain.sav", slotPath = folder + "/Plain1.sav.sav";
    gcGameSettings& settings = *gcGame::GetSettings();
    const size_t size = static_cast<size_t>(settings.GetSaveBufferSize());
    std::vector<uint8_t> bytes(settings.GetBuffer(0), settings.GetBuffer(0) + size), back(size);
    const std::vector<uint8_t> profile(gcConfig::Get()->m_nProfileBufferSize, 0x5A);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Exists(profilePath) && Exists(slotPath));
        struct statvfs volume;
        benchmark::DoNotOptimize(statvfs(folder.c_str(), &volume));
        ReplacePlainItem(slotPath, bytes);
        ReplacePlainItem(profilePath, profile);
        benchmark::DoNotOptimize(Exists(slotPath));
        uint32_t header[3] = {};
        FILE* in = std::fopen(slotPath.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(header, 1, sizeof(header), in));
        benchmark::DoNotOptimize(std::fread(back.data(), 1, size, in));
        std::fclose(in);
        benchmark::DoNotOptimize(crc32(0, back.data(), static_cast<uInt>(size)) == header[1]);
    }
}

}  // namespace

BENCHMARK(BM_OptionsChecksum)->Arg(4096)->Arg(65536);
BENCHMARK(BM_OptionsChecksum_zlib)->Arg(4096)->Arg(65536);
#if defined(KG_BENCH_LIBDEFLATE)
BENCHMARK(BM_OptionsChecksum_libdeflate)->Arg(4096)->Arg(65536);
#endif
BENCHMARK(BM_Capture);
BENCHMARK(BM_Capture_memcpy);
BENCHMARK(BM_SaveAndLoadFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveAndLoadFile_stdio)->Unit(benchmark::kMicrosecond);
