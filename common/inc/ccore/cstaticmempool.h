#pragma once
// A pool with its dynamic allocator built in; the region is made with the pool.

#include "ccore/cdynamicmemallocator.h"
#include "ccore/cmempool.h"

class cStaticMemPool : public cMemPool {
public:
    // A pool of a size-byte budget (its region made at once) with the allocator flags.
    cStaticMemPool(const char* name, uint32_t size, uint32_t flags);
    // Unlinks the pool, reports leaks, then releases the region.
    ~cStaticMemPool() override;

private:
    cDynamicMemAllocator m_allocator;
};
