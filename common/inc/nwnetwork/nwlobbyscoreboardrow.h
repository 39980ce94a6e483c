#pragma once
// One row of a lobby scoreboard: 74 32-bit words, the first the row's id.

#include <cstdint>

struct nwLobbyScoreboardRow {
    static constexpr int NUM_WORDS = 74;

    uint32_t m_words[NUM_WORDS] = {};

    uint32_t GetId() const { return m_words[0]; }
};
static_assert(sizeof(nwLobbyScoreboardRow) == 74 * 4);
