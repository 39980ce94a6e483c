#pragma once
// Helpers for the allocator tests: aligned external regions and raw access to bookkeeping
// that sanitizer builds keep poisoned.

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "ccore/cdynamicmemallocator.h"
#include "ccore/cmemsanitizer.h"

// An external region for an allocator, page-aligned like pool pages.
class cTestRegion {
public:
    explicit cTestRegion(size_t size)
        : m_p(static_cast<uint8_t*>(std::aligned_alloc(4096, (size + 4095) & ~size_t(4095)))) {}
    ~cTestRegion() { std::free(m_p); }
    cTestRegion(const cTestRegion&) = delete;
    cTestRegion& operator=(const cTestRegion&) = delete;
    uint8_t* Get() const { return m_p; }

private:
    uint8_t* m_p;
};

// Reads and writes bytes of allocator bookkeeping unchecked.
cMEM_NOSANITIZE inline uint16_t PeekU16(const void* at) { return *static_cast<const volatile uint16_t*>(at); }
cMEM_NOSANITIZE inline void PokeU16(void* at, uint16_t v) { *static_cast<volatile uint16_t*>(at) = v; }

// The data sizes of every free block, bin by bin.
inline std::vector<uint32_t> FreeSizes(cDynamicMemAllocator& allocator) {
    std::vector<uint32_t> all;
    for (int bin = 0; bin < cDynamicMemAllocator::NUM_BINS; ++bin) {
        uint32_t sizes[256];
        int n = allocator.GetFreeBlocks(bin, sizes, 256);
        for (int i = 0; i < n && i < 256; ++i) all.push_back(sizes[i]);
    }
    return all;
}

// The region a dynamic allocator makes for a usage limit.
constexpr uint32_t RegionFor(uint32_t limit) {
    return static_cast<uint32_t>(1.5 * (limit & ~255u) * static_cast<double>(1.05f)) & ~31u;
}
