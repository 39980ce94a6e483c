#pragma once
// A cinematic streamed into one of the game's two cinematic slots.
//
// TODO(cinematics): the streamed cinematics; no slot ever holds one here, nothing loads, plays
// or spawns, and an instance never runs.

#include <cstdint>

#include "ccore/cguid.h"
#include "ccore/ctime.h"

class gcCinematicInstance;

class gcStreamedCinematic {
public:
    static constexpr int NUM_SLOTS = 2;

    // The streamed cinematic of slot 0 or 1; null when the slot holds none.
    static gcStreamedCinematic* Get(int slot);
    // Deletes the slot's streamed cinematic, when there is one.
    static void Delete(int slot);
    // The one playing or next to play; null when none.
    static gcStreamedCinematic* GetCurrent();
    // The loading step of the map's update: takes what the loader read.
    static void UpdateLoading();
    // Plays the streamed cinematic of the GUID on the current map; false when it cannot.
    static bool Play(const cGUID& guid);
    // The loader's job: the streamed cinematic read from its file, or null.
    static gcStreamedCinematic* Load(const cGUID& guid);
    // Deletes a result nobody took.
    static void Destroy(gcStreamedCinematic* cinematic);
    // The cinematic's name for the log, its GUID's text until names are known.
    static const char* GetName(const cGUID& guid, char (&text)[CGUID_TEXT_SIZE]);

    // An instance of the cinematic with the two spawn values; null when none was made.
    gcCinematicInstance* Spawn(float value0, float value1);
    // One step of an instance; false once it has ended.
    static bool UpdateInstance(gcCinematicInstance* instance, cTime dt);
    static void EndInstance(gcCinematicInstance* instance);
};
