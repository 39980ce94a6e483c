/*
 * Answers as if no streamed cinematic were loaded: lookups, loading and spawning give null, Play
 * and UpdateInstance give false, and updates do nothing. Callers must accept null.
 */
#include "gcgamecore/gcstreamedcinematic.h"

gcStreamedCinematic* gcStreamedCinematic::Get(int) { return nullptr; }
// Get gives null for each slot, and deleting null does nothing.
void gcStreamedCinematic::Delete(int slot) { delete Get(slot); }
gcStreamedCinematic* gcStreamedCinematic::GetCurrent() { return nullptr; }
void gcStreamedCinematic::UpdateLoading() {}
bool gcStreamedCinematic::Play(const cGUID&) { return false; }
gcStreamedCinematic* gcStreamedCinematic::Load(const cGUID&) { return nullptr; }
void gcStreamedCinematic::Destroy(gcStreamedCinematic* cinematic) { delete cinematic; }

const char* gcStreamedCinematic::GetName(const cGUID& guid, char (&text)[CGUID_TEXT_SIZE]) {
    return guid.Format(text);
}

gcCinematicInstance* gcStreamedCinematic::Spawn(float, float) { return nullptr; }
bool gcStreamedCinematic::UpdateInstance(gcCinematicInstance*, cTime) { return false; }
void gcStreamedCinematic::EndInstance(gcCinematicInstance*) {}
