#pragma once
// A bump allocator: allocations move a position through the region; only Reset frees.

#include "ccore/cmemallocator.h"

class cFastMemAllocator : public cMemAllocator {
public:
    // With size > 0 the region is made at once (in externalMemory when given).
    cFastMemAllocator(const char* name, uint32_t size, uint32_t flags, void* externalMemory = nullptr);

    // The position goes back to the region's start.
    void Reset() override;
    // Bytes from the region's start to the position.
    uint32_t GetUsedSize() override;
    // The position rounded up to the alignment; logs "Out of memory in [%s] ..." and gives null
    // when the size (rounded up to the alignment) does not fit.
    void* Alloc(size_t size, uint32_t align, const char* file, int line) override;
    // Nothing: memory goes back with Reset.
    void Free(void*) override {}
    float GetSizeFactor() override { return 1.0f; }

private:
    uint8_t* m_pCurrent = nullptr;
};
