#pragma once
// One decal of the decal system's pool: a flat square laid on a surface, with the time it has left
// and its links in its list's ring.

#include <cstdint>

#include "mmath/mvector3.h"

class eDecal {
public:
    // The list index of a decal whose material was unloaded: it ages but is never drawn.
    static constexpr int32_t LIST_DROPPED = -1;

    mVector3 m_corners[4] = {};  // c0..c3 in world space
    int32_t m_nList = 0;
    int32_t m_nLife = 0;  // ticks left; the decal dies below 1
    eDecal* m_pNext = nullptr;
    eDecal* m_pPrev = nullptr;
};
