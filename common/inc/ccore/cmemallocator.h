#pragma once
// The allocator behind every memory pool: one region, reserved once, never grown. Every
// allocation names its size, alignment, source file and line.

#include <cstddef>
#include <cstdint>

#include "ccore/ccriticalsection.h"

class cBlockAllocation;

// Allocator flags.
enum : uint32_t {
    MAF_QUIET = 0x01,           // no usage-limit messages; a failed allocation returns null silently
    MAF_THREADSAFE = 0x08,      // every operation takes the allocator's lock
    MAF_EXTERNALMEMORY = 0x10,  // the region belongs to the creator and is not released
    MAF_DISABLED = 0x20,        // allocation is refused and Contains answers false
};

// Objects on this host are larger than the 32-bit objects that byte budgets in data and
// defaults were made for (pointers double). Such budgets (pool sizes, spawn blocks, object
// sizes) are scaled by this factor; sizes stored in files are not.
constexpr uint32_t CMEMALLOCATOR_HOSTFACTOR = sizeof(void*) / 4;

// A byte budget made for 32-bit objects, scaled for this host.
constexpr uint32_t cHostBudget(uint32_t budget32) { return budget32 * CMEMALLOCATOR_HOSTFACTOR; }

class cMemAllocator {
public:
    // No region yet; name is kept, not copied.
    cMemAllocator(const char* name, uint32_t flags, float sizeFactor);
    // Deletes the lock; never releases the region (the owning pool calls Destroy).
    virtual ~cMemAllocator();
    cMemAllocator(const cMemAllocator&) = delete;
    cMemAllocator& operator=(const cMemAllocator&) = delete;

    // Forgets every allocation at once.
    virtual void Reset() {}
    // Logs what is still allocated.
    virtual void ReportLeaks() {}
    // Bytes in use.
    virtual uint32_t GetUsedSize() = 0;
    // size bytes at alignment (4..32), tagged with file and line; null when out of memory.
    virtual void* Alloc(size_t size, uint32_t align, const char* file, int line) = 0;
    // Frees a pointer that Alloc returned.
    virtual void Free(void* p) = 0;
    // Starts a block allocation on the calling thread; returns the one it interrupts.
    virtual cBlockAllocation* BeginBlockAllocation(cBlockAllocation*) { return nullptr; }
    // Ends a block allocation and restores the previous one.
    virtual void EndBlockAllocation(cBlockAllocation*, cBlockAllocation*) {}
    // Pauses (true) or resumes (false) the calling thread's block allocation.
    virtual void StopBlockAllocation(bool) {}
    // The platform memory factor of this kind of allocator.
    virtual float GetSizeFactor() = 0;

    // Makes the region: a usage limit of size rounded down to 256, a region of 1.5 x limit x the
    // size factor rounded down to 32, in external memory when given (else fresh pages), filled
    // with 0xBA, then Reset. False when the pages cannot be had.
    bool CreateRegion(uint32_t size, void* externalMemory);
    // Reset, then releases the region (unless external); the allocator has no region after.
    void Destroy();
    // True when enabled and p lies in the region.
    bool Contains(const void* p);
    // True when p lies in the region, enabled or not.
    bool InRegion(const void* p);
    void SetEnabled(bool enable);
    bool IsEnabled() const { return !(m_nAllocatorFlags & MAF_DISABLED); }
    // The usage limit; 0 while there is no region.
    uint32_t GetLimit() const { return m_nLimit; }
    // The region's size in bytes.
    uint32_t GetAllocatedSize() const { return m_nAllocatedSize; }
    uint32_t GetFlags() const { return m_nAllocatorFlags; }
    // Locked mode (MAF_THREADSAFE) on or off: for a pool that a second thread allocates from for a
    // while. Switch it only while no other thread uses the allocator.
    void SetThreadSafe(bool on) {
        m_nAllocatorFlags = on ? (m_nAllocatorFlags | MAF_THREADSAFE) : (m_nAllocatorFlags & ~MAF_THREADSAFE);
    }
    const char* GetName() const { return m_pName; }
    // count x itemSize zeroed bytes through Alloc; null (nothing cleared) when it fails or overflows.
    void* Calloc(size_t count, size_t itemSize, uint32_t align, const char* file, int line);

protected:
    // Largest region: a block's size field holds 27 bits of 4-byte units.
    static constexpr uint32_t MAX_REGION_SIZE = 0x1FFFFFE0u;

    uint32_t m_nLimit = 0;
    uint32_t m_nAllocatedSize = 0;
    uint8_t* m_pStart = nullptr;
    uint32_t m_nAllocatorFlags;
    const char* m_pName;
    float m_fSizeFactor;
    cCriticalSection m_lock;
};
