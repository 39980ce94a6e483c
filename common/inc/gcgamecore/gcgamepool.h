#pragma once
// A game pool whose region is made (and made again) after the pool: the per-map pools, whose size
// each map sets, and the streamed-cinematic slot pools, whose regions lie inside their parent
// pools' memory.

#include <cstdint>

#include "ccore/cdynamicmemallocator.h"
#include "ccore/cmempool.h"

class gcGamePool : public cMemPool {
public:
    // A pool of the name with a region of a size-byte budget when size is not 0.
    gcGamePool(const char* name, uint32_t size = 0);
    // Unlinks the pool, then releases the region.
    ~gcGamePool() override;

    // Releases the region there is and makes one of a size-byte budget, inside start when given
    // (16-aligned memory of the creator, never released here); false when it cannot be made.
    bool CreateRegion(uint32_t size, void* start);
    // Releases the region without a leak report: what it held was handed back with its memory.
    void DestroyRegion() { m_allocator.Destroy(); }

private:
    cDynamicMemAllocator m_allocator;
};
