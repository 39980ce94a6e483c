#pragma once
// The group tables of the game's factories: a maker per slot; a null maker leaves its slot empty.

#include <cstdint>
#include <new>

#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/csourcepath.h"

class cBase;
class cGroup;

using gcGroupMaker = cGroup* (*)(cMemPool* pool, cBase* owner);

// A group of the class in the pool, 16-byte aligned at least, with the owner (keep as given);
// null when the pool has no room.
template <class G, bool KEEP = false>
cGroup* gcMakeGroup(cMemPool* pool, cBase* owner) {
    constexpr uint32_t ALIGN = alignof(G) > 16 ? static_cast<uint32_t>(alignof(G)) : 16u;
    void* memory = pool->GetAllocator()->Alloc(sizeof(G), ALIGN, cSOURCE_FILE, __LINE__);
    return memory ? new (memory) G(owner, KEEP) : nullptr;
}

// Each slot's group from its maker (null without one), in the pool that holds owner.
inline void gcMakeGroups(const gcGroupMaker* makers, int count, cGroup** groups, cBase* owner) {
    cMemPool* pool = cMemPool::GetPool(owner);
    if (!pool) pool = cMemPool::GetGlobal();
    for (int i = 0; i < count; ++i) groups[i] = makers[i] ? makers[i](pool, owner) : nullptr;
}
