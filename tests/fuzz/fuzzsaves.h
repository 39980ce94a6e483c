#pragma once
// What the saves fuzz target and its seeds share: the game whose settings the readers read against
// (two option float sets, an option string set and a save-game float set; one profile slot, one
// save slot and one buffer, profile 0 current), made once in the caller's pool, the capture of
// the current map into buffer 0, which the restore reader overwrites with its input, and the
// storage items the files reader lists and loads.

#include "ccore/cmempool.h"
#include "ccore/cnewobject.h"
#include "fuzzgame.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcconfiguration.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcgamesettings.h"
#include "gcgamecore/gcscript/gcfloatset.h"
#include "gcgamecore/gcscript/gcstringset.h"

enum eFuzzSavesReader : uint8_t {
    FUZZ_SAVES_SETTINGS = 0,  // the settings' record behind an object-file header
    FUZZ_SAVES_OPTIONS,       // option data, then save-game variables, into profile 0
    FUZZ_SAVES_RESTORE,       // a save buffer restored over the current map
    FUZZ_SAVES_FILES,         // a profile item and a slot item in storage, listed and loaded
    FUZZ_SAVES_READERS,
};

// The files reader's profile, whose folder in the save root holds the two items: the input gives
// the profile item's size (two bytes, little-endian), the profile item, then the slot item.
constexpr const char* FUZZ_SAVES_PROFILE = "Fuzz";
constexpr const char* FUZZ_SAVES_SLOT_ITEM = "Fuzz1.sav";

// The fuzz targets' game, with the settings' option sets.
inline gcGame* MakeFuzzSavesGame(cMemPool& pool) {
    gcGame* game = MakeFuzzGame(pool);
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
    settings.SetCurrentProfile(0);
    return game;
}

// A capture of the current map into buffer 0, as the map update runs it; false when it failed.
inline bool CaptureFuzzSave() {
    gcGameSettings& settings = *gcGame::GetSettings();
    settings.SaveGameCapture(0);
    settings.ProcessRequests();
    return settings.IsBufferValid(0) && settings.GetRequests() == 0;
}
