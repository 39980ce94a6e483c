/*
 * Describes one allocation or free to the pool's allocator while it runs. BeginAlloc or BeginFree
 * announces the record and keeps what the allocator returns in pPrevious, which End passes back.
 */
#include "ccore/cblockallocation.h"

#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"

void cBlockAllocation::BeginAlloc(cMemPool* pool, uint32_t size, bool) {
    pData = nullptr;
    nSize = size;
    nStopCount = 0;
    bActive = true;
    bFree = false;
    pPool = pool;
    pPrevious = pool ? pool->GetAllocator()->BeginBlockAllocation(this) : nullptr;
}

void cBlockAllocation::BeginFree(void* object, bool) {
    pData = object;
    nSize = 0;
    nStopCount = 0;
    bActive = true;
    bFree = true;
    // A null object leaves pPool null, so neither this call nor End reaches an allocator.
    pPool = object ? cMemPool::GetPool(object) : nullptr;
    pPrevious = pPool ? pPool->GetAllocator()->BeginBlockAllocation(this) : nullptr;
}

void cBlockAllocation::End() {
    if (pPool) pPool->GetAllocator()->EndBlockAllocation(this, pPrevious);
}
