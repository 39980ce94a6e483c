#pragma once
// A cinematic streamed into one of the game's two cinematic slots.
//
// TODO(cinematics): the streamed cinematics; no slot ever holds one here.

class gcStreamedCinematic {
public:
    static constexpr int NUM_SLOTS = 2;

    // The streamed cinematic of slot 0 or 1; null when the slot holds none.
    static gcStreamedCinematic* Get(int slot);
    // Deletes the slot's streamed cinematic, when there is one.
    static void Delete(int slot);
};
