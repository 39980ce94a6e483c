#pragma once
// A game pool over a dynamic allocator of its own whose region can be made again after the pool:
// the loading pools, whose halves hold the streamed-cinematic slots' regions, the slot pools
// themselves, and the per-map pools, whose size each map sets.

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
    // The region's first byte; null without a region.
    uint8_t* GetRegionStart() const { return m_allocator.GetRegionStart(); }

private:
    // The dynamic allocator, telling where its region starts.
    class Allocator : public cDynamicMemAllocator {
    public:
        explicit Allocator(const char* name) : cDynamicMemAllocator(name, 0, 0) {}
        uint8_t* GetRegionStart() const { return m_pStart; }
    };

    Allocator m_allocator;
};
