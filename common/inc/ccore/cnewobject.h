#pragma once
// The creator that a class hands to its type record: a new object of the class in a memory pool,
// constructed with its owner. One template serves every class that can be made by id.

#include <cstdint>

#include "ccore/cassert.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"

class cBase;

// A new T from the pool's allocator, aligned to at least MIN_ALIGN (4 or more) and to alignof(T),
// constructed with the owner; null when there is no pool or its memory is exhausted.
template <class T, uint32_t MIN_ALIGN = 4>
cBase* cNewObject(cMemPool* pool, cBase* owner) {
    static_assert(alignof(T) <= 32 && MIN_ALIGN <= 32, "pool allocations align to 32 bytes at most");
    constexpr uint32_t MIN = MIN_ALIGN > 4 ? MIN_ALIGN : 4u;
    constexpr uint32_t ALIGN = alignof(T) > MIN ? static_cast<uint32_t>(alignof(T)) : MIN;
    cASSERTMSG(pool != NULL, nullptr);
    cMemAllocator* allocator = pool ? pool->GetAllocator() : nullptr;
    if (!allocator) return nullptr;
    void* memory = allocator->Alloc(sizeof(T), ALIGN, cSOURCE_FILE, __LINE__);
    return memory ? new (memory) T(owner) : nullptr;
}
