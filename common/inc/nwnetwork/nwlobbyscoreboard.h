#pragma once
// One lobby scoreboard, laid out whole (about 83 KB): never a local variable. The 8-byte values
// are int64_t slots, one per value column for each local player.

#include <cstdint>

#include "nwnetwork/nwlobbyscoreboardrow.h"

struct nwLobbyScoreboard {
    static constexpr int MAX_COLUMNS = 64;
    static constexpr int MAX_LOCALPLAYERS = 8;
    static constexpr int RESERVED_WORDS = 12288;
    static constexpr int MAX_ROWS = 100;

    // 0 is never found by a lookup.
    uint32_t m_nId = 0;
    int32_t m_nRowColumns = 0;
    uint32_t m_rowColumns[MAX_COLUMNS] = {};
    int32_t m_nValueColumns = 0;
    uint32_t m_valueColumns[MAX_COLUMNS] = {};
    // Player p's value of value column i (by position in the value-column list).
    int64_t m_values[MAX_LOCALPLAYERS][MAX_COLUMNS] = {};
    // Never written by the local-network lobby.
    uint32_t m_reserved[RESERVED_WORDS] = {};
    int32_t m_nRows = 0;
    nwLobbyScoreboardRow m_rows[MAX_ROWS];
};
