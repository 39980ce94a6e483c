#pragma once
// The 24 bytes at the start of every profile item, and the entries of the settings' list of stored
// profiles. Stored as raw little-endian bytes.

#include <bit>
#include <cstddef>
#include <cstdint>

struct gcProfileHeader {
    static constexpr int MAX_VALUES = 2;
    // The name with its terminator: at most 10 characters.
    static constexpr int NAME_SIZE = 11;

    // 0 when written; 1 in the stored-profile list for an item reported damaged.
    uint8_t m_nDamaged = 0;
    char m_szName[NAME_SIZE] = {};
    float m_afValues[MAX_VALUES] = {};
    // Player 1's time in ticks.
    int32_t m_nTime = 0;
};

static_assert(std::endian::native == std::endian::little, "headers are stored as host bytes");
static_assert(offsetof(gcProfileHeader, m_nDamaged) == 0);
static_assert(offsetof(gcProfileHeader, m_szName) == 1);
static_assert(offsetof(gcProfileHeader, m_afValues) == 12);
static_assert(offsetof(gcProfileHeader, m_nTime) == 20);
static_assert(sizeof(gcProfileHeader) == 24);
