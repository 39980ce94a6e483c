/*
 * Manages the life of one contiguous memory region: creating it from pages or from memory the
 * caller supplies, releasing it, testing addresses against it and switching it on and off. A
 * non-null m_pStart marks a live region, so a second CreateRegion fails until Destroy has run. The
 * flags decide whether m_lock is really taken and whether Destroy gives the pages back.
 */
#include "ccore/cmemallocator.h"

#include <cstring>

#include "ccore/cassert.h"
#include "ccore/cmempage.h"
#include "ccore/cmemsanitizer.h"
#include "ccore/cscopedlock.h"

cMemAllocator::cMemAllocator(const char* name, uint32_t flags, float sizeFactor)
    : m_nAllocatorFlags(flags), m_pName(name), m_fSizeFactor(sizeFactor) {}

cMemAllocator::~cMemAllocator() {
    // A region left behind (external memory above all) must not stay poisoned for its next user.
    if (m_pStart) cMEM_UNPOISON(m_pStart, m_nAllocatedSize);
}

bool cMemAllocator::CreateRegion(uint32_t size, void* externalMemory) {
    cASSERTMSG(m_pStart == NULL, nullptr);
    if (m_pStart) return false;
    cScopedLock lock(&m_lock, m_nAllocatorFlags & MAF_THREADSAFE);
    // Rounds down to a multiple of 256: a size of 1000 gives a limit of 768 and, with a size
    // factor of 1, a region of 1152 bytes.
    m_nLimit = size & ~255u;
    // 1.5 is the platform's memory factor: the budget may be overrun until the region is full.
    double region = 1.5 * static_cast<double>(m_nLimit) * static_cast<double>(m_fSizeFactor);
    cASSERTMSG(region <= MAX_REGION_SIZE, "CreateRegion: region too large");
    m_nAllocatedSize = region <= MAX_REGION_SIZE ? static_cast<uint32_t>(region) & ~31u : MAX_REGION_SIZE;
    if (m_nAllocatedSize == 0) {
        m_nLimit = 0;  // nothing asked for: no region
        return true;
    }
    if (externalMemory) {
        bool aligned = (reinterpret_cast<uintptr_t>(externalMemory) & 15) == 0;
        cASSERTMSG(aligned, "CreateRegion: memory must be 16-aligned");
        m_pStart = aligned ? static_cast<uint8_t*>(externalMemory) : nullptr;
        // Remembered so that Destroy does not hand the caller's memory to cMemPageFree.
        if (aligned) m_nAllocatorFlags |= MAF_EXTERNALMEMORY;
    } else {
        m_pStart = static_cast<uint8_t*>(cMemPageAlloc(m_nAllocatedSize, 0));
    }
    if (!m_pStart) {
        m_nLimit = 0;
        m_nAllocatedSize = 0;
        return false;
    }
    std::memset(m_pStart, 0xBA, m_nAllocatedSize);
    Reset();
    return true;
}

void cMemAllocator::Destroy() {
    Reset();
    cScopedLock lock(&m_lock, m_nAllocatorFlags & MAF_THREADSAFE);
    if (m_pStart) {
        cMEM_UNPOISON(m_pStart, m_nAllocatedSize);
        if (!(m_nAllocatorFlags & MAF_EXTERNALMEMORY)) cMemPageFree(m_pStart, 0);
    }
    // The flag belongs to the released region; left set, it would keep the pages of a later region
    // from being freed.
    m_nAllocatorFlags &= ~MAF_EXTERNALMEMORY;
    m_pStart = nullptr;
    m_nLimit = 0;
    m_nAllocatedSize = 0;
    Reset();  // forgets what pointed into the released region
}

bool cMemAllocator::Contains(const void* p) {
    cScopedLock lock(&m_lock, m_nAllocatorFlags & MAF_THREADSAFE);
    const auto* b = static_cast<const uint8_t*>(p);
    return !(m_nAllocatorFlags & MAF_DISABLED) && m_pStart && b >= m_pStart &&
           b < m_pStart + m_nAllocatedSize;
}

// Unlike Contains, this ignores MAF_DISABLED, which lets cMemFree tell a pointer in a disabled
// pool from C heap memory.
bool cMemAllocator::InRegion(const void* p) {
    cScopedLock lock(&m_lock, m_nAllocatorFlags & MAF_THREADSAFE);
    const auto* b = static_cast<const uint8_t*>(p);
    return m_pStart && b >= m_pStart && b < m_pStart + m_nAllocatedSize;
}

void cMemAllocator::SetEnabled(bool enable) {
    cScopedLock lock(&m_lock, m_nAllocatorFlags & MAF_THREADSAFE);
    m_nAllocatorFlags = enable ? (m_nAllocatorFlags & ~MAF_DISABLED) : (m_nAllocatorFlags | MAF_DISABLED);
}

void* cMemAllocator::Calloc(size_t count, size_t itemSize, uint32_t align, const char* file, int line) {
    // A product that would wrap is passed on as SIZE_MAX, so the caller cannot get a block smaller
    // than it asked for.
    if (itemSize && count > SIZE_MAX / itemSize) return Alloc(SIZE_MAX, align, file, line);
    void* p = Alloc(count * itemSize, align, file, line);
    if (p) std::memset(p, 0, count * itemSize);
    return p;
}
