#pragma once
// The game's answers to the network game's hooks (gcNetGame::GameHooks): the state of the running
// map and the per-connection replication state of the game. Installed by the game's start-up.

#include <cstdint>

class gcGameNet {
public:
    static void Install();
    // gcNetGame's MS_ bits of the running map.
    static uint32_t GetMapState();
    // The game, the map and the players forget what the connection slot was sent.
    static void ClearConnectionState(int slot);
    // The send-mask bits of the running map's loaded regions (none past index 30).
    static uint32_t GetLoadedRegionBits();
};
