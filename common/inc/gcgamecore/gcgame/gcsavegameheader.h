#pragma once
// The 56 bytes at the start of every save buffer, and so of every save-game item; also the
// entries of the settings' save-slot list, where an empty slot is all zero. Stored as raw
// little-endian bytes.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "ccore/cguid.h"

struct gcSaveGameHeader {
    // 0 in stored data; 1 in the slot list for a damaged item, or a missing one of a profile that
    // exists.
    uint8_t m_nDamaged = 0;
    // Zero, so that two saves of one state are byte-identical.
    uint8_t m_aReserved[3] = {};
    cGUID m_mapGUID;
    // Player 1's time in ticks when captured, refreshed when written to a file.
    int32_t m_nPlayTime = 0;
    // The loading screen of the game's next-map request.
    cGUID m_loadingScreenGUID;
    // The regions in the map's two slots.
    cGUID m_aLoadedRegions[2];
    // The regions that belong in the two slots: a pending load first, else the loaded one.
    cGUID m_aRestoreRegions[2];
};

static_assert(std::endian::native == std::endian::little, "headers are stored as host bytes");
static_assert(sizeof(cGUID) == 8 && alignof(cGUID) == 4);
static_assert(offsetof(gcSaveGameHeader, m_nDamaged) == 0);
static_assert(offsetof(gcSaveGameHeader, m_aReserved) == 1);
static_assert(offsetof(gcSaveGameHeader, m_mapGUID) == 4);
static_assert(offsetof(gcSaveGameHeader, m_nPlayTime) == 12);
static_assert(offsetof(gcSaveGameHeader, m_loadingScreenGUID) == 16);
static_assert(offsetof(gcSaveGameHeader, m_aLoadedRegions) == 24);
static_assert(offsetof(gcSaveGameHeader, m_aRestoreRegions) == 40);
static_assert(sizeof(gcSaveGameHeader) == 56);
