// Fuzz target: the settings' record, a profile's option data and save buffers over hostile bytes.
// The first byte chooses the reader (fuzzsaves.h): the settings' record behind a valid object-file
// header, read from memory; the option data and then the save-game variables read from a buffer of exactly
// the input's size into a profile of settings that list two float sets and one string set; or a save buffer
// restored as the map update restores one: a capture of the players' fuzz map (held in memory) makes buffer 0
// valid, the input replaces its bytes (zero after them), and the restore reads the header, the save-game
// variables, the object batch and the game-level state; or a profile item and a slot item put in storage (in
// the target's scratch folder), then the device checked, the profile folders and the slots listed, the
// profile and the slot loaded, and the slot's buffer restored as a map start restores one. Invariants: no
// read outside the input, no crash or hang; volumes read stay within 0..1; a restore ends its request, leaves
// the map current and the restoring flag clear.
// Runs in CI: 1000

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "ccore/cbitstream.h"
#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "ccore/clog.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "eengine/eaudio/eaudio.h"
#include "eengine/emovie/emovieplatform.h"
#include "eengine/esave/ememcardplatform.h"
#include "fuzzgame.h"
#include "fuzzinput.h"
#include "fuzzplayers.h"
#include "fuzzsaves.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcconfiguration.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcgamesettings.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gcprofile.h"
#include "gcgamecore/gcgame/gcsavegameheader.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcenumerationentry.h"
#include "gcgamecore/gcscript/gcfloatset.h"
#include "gcgamecore/gcscript/gcstringset.h"
#include "win32/wintime.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

// The settings' record is read from memory: a file of the process's own that lives only in memory,
// opened by its /proc name, so the disk is never touched for it.
struct MemoryInput {
    MemoryInput()
        : fd(memfd_create("kg_fuzz_saves_settings", 0)), path("/proc/self/fd/" + std::to_string(fd)) {
        if (fd < 0) std::abort();
    }
    // The header and the input, in place of the last input.
    void Put(const uint8_t* data, size_t size) {
        const uint32_t header[2] = {cFile::MAGICNUMBER_FILE,
                                    static_cast<uint32_t>(cFile::GetTargetPlatform())};
        if (ftruncate(fd, 0) != 0 ||
            pwrite(fd, header, sizeof(header), 0) != static_cast<ssize_t>(sizeof(header)) ||
            (size && pwrite(fd, data, size, sizeof(header)) != static_cast<ssize_t>(size)))
            std::abort();
    }
    int fd;
    std::string path;
};

MemoryInput& SettingsInput() {
    static MemoryInput* s_pInput = new MemoryInput();
    return *s_pInput;
}

// The game of the run, with the settings the readers read against.
struct World {
    World() {
        RunFuzzGameStartup(Quiet);
        cCoreRegisterTypes();
        cFuzzPlayerObjects::Get();
        game = MakeFuzzSavesGame(pool);
        // Storage lives beside the data root: <scratch>/save.
        const std::string data = FuzzScratchPath("saves", "data");
        saveFolder = FuzzScratchPath("saves", "save") + "/" + FUZZ_SAVES_PROFILE;
        std::error_code error;
        std::filesystem::create_directories(data, error);
        std::filesystem::create_directories(saveFolder, error);
        cFileSystem::SetDataRoot(data.c_str());
        eMemCardPlatform::Init();
        PlatFreezePerformanceCounter(TRUE);
    }

    cStaticMemPool pool{"Game", cHostBudget(0x300000), 0};
    cStaticMemPool mapPool{"Map", cHostBudget(0x100000), 0};
    gcGame* game = nullptr;
    std::string saveFolder;
};

World& GetWorld() {
    static World* s_pWorld = new World();
    return *s_pWorld;
}

void ReadSettings(World& world) {
    auto* settings = static_cast<gcGameSettings*>(cNewObject<gcGameSettings>(&world.pool, world.game));
    if (!settings) return;
    cFile file;
    if (!file.Open(SettingsInput().path.c_str())) std::abort();
    settings->Read(file, &world.pool);
    file.Close(false);
    delete settings;
}

// The volumes the options set stay in their range.
void CheckVolumes() {
    for (int group : gcProfile::VOLUME_GROUPS) {
        const float volume = eAudio::GetGroupVolume(group, 0);
        if (!(volume >= 0.0f && volume <= 1.0f)) std::abort();
    }
    if (!(eMoviePlatform::GetVolume() >= 0.0f && eMoviePlatform::GetVolume() <= 1.0f)) std::abort();
}

void ReadOptions(const uint8_t* data, size_t size) {
    auto bytes = std::make_unique<uint8_t[]>(size ? size : 1);
    if (size) std::memcpy(bytes.get(), data, size);
    gcProfile* profile = gcGame::GetSettings()->GetProfile(0);
    cBitStreamReader reader(size ? bytes.get() : nullptr, static_cast<int>(size));
    if (profile->ReadOptions(reader)) profile->ReadSaveGameVariables(reader);
    CheckVolumes();
}

// The input as buffer 0's bytes, restored over a fresh fuzz map.
void RestoreBuffer(World& world, const uint8_t* data, size_t size) {
    gcGameSettings& settings = *gcGame::GetSettings();
    gcMap* map = MakeFuzzPlayerMap(&world.mapPool);
    if (gcMap::Get() != map || !CaptureFuzzSave()) std::abort();
    const size_t capacity = static_cast<size_t>(settings.GetSaveBufferSize());
    uint8_t* buffer = settings.GetBuffer(0);
    std::memset(buffer, 0, capacity);
    std::memcpy(buffer, data, size < capacity ? size : capacity);
    settings.SaveGameRestore(0);
    settings.ProcessRequests();
    if (settings.GetRequests() != 0 || settings.IsRestoring() || gcMap::Get() != map) std::abort();
    delete map;
    gcMap::ClearBatch();
    gcPlayer::ResetAll();
    gcConfig::SetTimeScale(1.0f);
}

bool WriteItem(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return true;
}

// The storage's own walk over the profile's folder, as the listings make it.
void WalkStorage() {
    eMemCardPlatform::CheckDevice();
    uint64_t time = 0;
    eMemCardPlatform::Exists(FUZZ_SAVES_PROFILE, FUZZ_SAVES_PROFILE, &time);
    eMemCardPlatform::Exists(FUZZ_SAVES_PROFILE, FUZZ_SAVES_SLOT_ITEM, &time);
    cFixedString name;
    for (int i = 0; i < 8 && eMemCardPlatform::ListSaves(FUZZ_SAVES_PROFILE, &name, &time); ++i) {
    }
}

// The items in storage, listed, loaded, and the slot restored at a map start.
void ReadFiles(World& world, const uint8_t* data, size_t size) {
    const size_t head = size < 2 ? 0 : size_t(data[0]) | size_t(data[1]) << 8;
    const size_t rest = size < 2 ? 0 : size - 2;
    const size_t profileSize = head < rest ? head : rest;
    const std::string folder = world.saveFolder + "/";
    if (!WriteItem(folder + FUZZ_SAVES_PROFILE + ".sav", data + 2, profileSize) ||
        !WriteItem(folder + FUZZ_SAVES_SLOT_ITEM + ".sav", data + 2 + profileSize, rest - profileSize))
        return;
    WalkStorage();
    gcGameSettings& settings = *gcGame::GetSettings();
    gcProfile* profile = settings.GetCurrentProfile();
    profile->SetName(FUZZ_SAVES_PROFILE);
    settings.ListStoredProfiles();
    settings.SaveGameListGames();
    for (int k : {-1, 0}) profile->Load(k);
    gcMap* map = MakeFuzzPlayerMap(&world.mapPool);
    settings.SaveGameLoadFile(0, 0);
    // A map start restores a buffer whose header names that map (the restore that loaded it left
    // the request); any other buffer is restored as the map update restores one.
    gcSaveGameHeader header;
    std::memcpy(&header, settings.GetBuffer(0), sizeof(header));
    if (header.m_mapGUID == map->GetGUID()) {
        settings.SetRequests(gcGameSettings::REQUEST_RESTORE_MAP);
        settings.RestoreAtMapStart();
    } else {
        settings.SaveGameRestore(0);
    }
    settings.ProcessRequests();
    if (settings.GetRequests() != 0 || settings.IsRestoring() || gcMap::Get() != map) std::abort();
    delete map;
    gcMap::ClearBatch();
    gcPlayer::ResetAll();
    gcConfig::SetTimeScale(1.0f);
    CheckVolumes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = GetWorld();
    if (size < 1) return 0;
    const uint8_t reader = data[0] % FUZZ_SAVES_READERS;
    if (reader == FUZZ_SAVES_OPTIONS) {
        ReadOptions(data + 1, size - 1);
        return 0;
    }
    if (reader == FUZZ_SAVES_RESTORE) {
        RestoreBuffer(world, data + 1, size - 1);
        return 0;
    }
    if (reader == FUZZ_SAVES_FILES) {
        ReadFiles(world, data + 1, size - 1);
        return 0;
    }
    SettingsInput().Put(data + 1, size - 1);
    ReadSettings(world);
    return 0;
}
