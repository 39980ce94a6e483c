// Fuzz target: the settings' record and a profile's option data over hostile bytes. The first
// byte chooses the reader: the settings' record behind a valid object-file header (0), or the
// option data and then the save-game variables read from a buffer of exactly the input's size
// into a profile of settings that list two float sets and one string set (1). Invariants: no read
// outside the input, no crash or hang; volumes read stay within 0..1.
// Runs in CI: 5000

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ccore/cbitstream.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cnewobject.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "eengine/eaudio.h"
#include "eengine/emovieplatform.h"
#include "eengine/estartup.h"
#include "fuzzinput.h"
#include "gcgamecore/gcconfig.h"
#include "gcgamecore/gcconfiguration.h"
#include "gcgamecore/gcenumeration.h"
#include "gcgamecore/gcenumerationentry.h"
#include "gcgamecore/gcfloatset.h"
#include "gcgamecore/gcgame.h"
#include "gcgamecore/gcgamesettings.h"
#include "gcgamecore/gcprofile.h"
#include "gcgamecore/gcstartup.h"
#include "gcgamecore/gcstringset.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("saves");
    return s_path;
}

// The game of the run, with the settings the profile reads against.
struct World {
    World() {
        cLogSetOutput(Quiet);
        cStartup::Run(cStartup::GetCoreList());
        cStartup::Run(eStartup::GetEngineList());
        cStartup::Run(gcStartup::GetGameCoreList());
        gcConfiguration::Create(cMemPool::GetGlobal());
        gcConfig* config = gcConfig::Get();
        config->m_nGameVideoSize = 0x8000;
        config->m_nGameAudioSeconds = 1;
        config->m_nLoadingPoolSize = 0x20000;
        config->m_nLoadingVideoSize = 0x8000;
        config->m_nLoadingAudioSeconds = 1;
        config->m_nDynamicInstancesSize = 0x8000;
        game = static_cast<gcGame*>(cNewObject<gcGame>(&pool, nullptr));
        gcGameSettings& settings = *gcGame::GetSettings();
        for (int s = 0; s < 2; ++s) {
            auto* set = static_cast<gcFloatSet*>(cNewObject<gcFloatSet>(&pool, &settings));
            set->SetSize(3 + s);
            settings.GetOptionFloatSets().Add(set);
        }
        auto* strings = static_cast<gcStringSet*>(cNewObject<gcStringSet>(&pool, &settings));
        strings->SetSize(2);
        settings.GetOptionStringSets().Add(strings);
        auto* saved = static_cast<gcFloatSet*>(cNewObject<gcFloatSet>(&pool, &settings));
        saved->SetSize(2);
        settings.GetSaveFloatSets().Add(saved);
        settings.SetCounts(1, 1, 1);
        settings.Initialize(&pool, false);
    }

    cStaticMemPool pool{"Game", cHostBudget(0x300000), 0};
    gcGame* game = nullptr;
};

World& GetWorld() {
    static World* s_pWorld = new World();
    return *s_pWorld;
}

void ReadSettings(World& world) {
    auto* settings = static_cast<gcGameSettings*>(cNewObject<gcGameSettings>(&world.pool, world.game));
    if (!settings) return;
    cFile file;
    if (!file.Open(ScratchPath().c_str())) std::abort();
    settings->Read(file, &world.pool);
    file.Close(false);
    delete settings;
}

void ReadOptions(const uint8_t* data, size_t size) {
    auto bytes = std::make_unique<uint8_t[]>(size ? size : 1);
    if (size) std::memcpy(bytes.get(), data, size);
    gcProfile* profile = gcGame::GetSettings()->GetProfile(0);
    cBitStreamReader reader(size ? bytes.get() : nullptr, static_cast<int>(size));
    if (profile->ReadOptions(reader)) profile->ReadSaveGameVariables(reader);
    for (int group : gcProfile::VOLUME_GROUPS) {
        const float volume = eAudio::GetGroupVolume(group, 0);
        if (!(volume >= 0.0f && volume <= 1.0f)) std::abort();
    }
    if (!(eMoviePlatform::GetVolume() >= 0.0f && eMoviePlatform::GetVolume() <= 1.0f)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = GetWorld();
    if (size < 1) return 0;
    if (data[0] % 2 == 1) {
        ReadOptions(data + 1, size - 1);
        return 0;
    }
    if (!WriteFuzzObjectFile(ScratchPath(), data + 1, size - 1)) return 0;
    ReadSettings(world);
    return 0;
}
