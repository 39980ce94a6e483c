#pragma once
// One tile of a heightmap template: its height span, material, surface and the drawing's level
// index. In files 20 bytes: two floats, two references and a u32.

#include <cstdint>

#include "ccore/chandle.h"

class eMaterial;
class eSurface;

struct eHeightmapTile {
    // Bits 0-2: the level index the tile's material draws with.
    static constexpr uint32_t LEVEL_MASK = 0x7;

    float fMinHeight = 0.0f;
    float fMaxHeight = 0.0f;
    cHandleT<eMaterial> hMaterial;  // a heightmap material
    cHandleT<eSurface> hSurface;
    uint32_t nFlags = 0;
};
