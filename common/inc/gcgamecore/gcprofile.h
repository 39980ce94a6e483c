#pragma once
// A player's profile: options and progress, stored as a save item of its own.
//
// TODO(save games): the profile record and its save file; nothing is stored here.

class gcProfile {
public:
    // Reads the profile from its save item; false here (no profile is stored).
    bool Load();
};
