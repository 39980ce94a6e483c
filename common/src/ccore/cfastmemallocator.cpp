/*
 * Hands out memory from one region by moving a pointer forward, and Reset takes the whole region
 * back at once. The lock is passed MAF_THREADSAFE as its condition.
 */
#include "ccore/cfastmemallocator.h"

#include <bit>

#include "ccore/cassert.h"
#include "ccore/clog.h"
#include "ccore/cmemsanitizer.h"
#include "ccore/cscopedlock.h"

cFastMemAllocator::cFastMemAllocator(const char* name, uint32_t size, uint32_t flags, void* externalMemory)
    : cMemAllocator(name, flags, 1.0f) {
    if (size > 0) CreateRegion(size, externalMemory);
}

void cFastMemAllocator::Reset() {
    cScopedLock lock(&m_lock, m_nAllocatorFlags & MAF_THREADSAFE);
    m_pCurrent = m_pStart;
    // A reset also makes a disabled allocator usable again.
    m_nAllocatorFlags &= ~MAF_DISABLED;
    if (m_pStart) cMEM_POISON(m_pStart, m_nAllocatedSize);
}

uint32_t cFastMemAllocator::GetUsedSize() {
    cScopedLock lock(&m_lock, m_nAllocatorFlags & MAF_THREADSAFE);
    return static_cast<uint32_t>(m_pCurrent - m_pStart);
}

void* cFastMemAllocator::Alloc(size_t size, uint32_t align, const char*, int) {
    cScopedLock lock(&m_lock, m_nAllocatorFlags & MAF_THREADSAFE);
    // clang-format off
    cASSERT(!( m_nAllocatorFlags & MAF_DISABLED ));
    // clang-format on
    if ((m_nAllocatorFlags & MAF_DISABLED) || size == 0) return nullptr;
    // Covers 0 too, which would break the mask arithmetic below.
    if (align < 5) align = 4;
    if (align & (align - 1)) {
        cASSERTMSG(false, "Alloc: Alignment must be a power of two");
        align = std::bit_ceil(align);
    }
    uintptr_t at = (reinterpret_cast<uintptr_t>(m_pCurrent) + align - 1) & ~uintptr_t(align - 1);
    // With the pointer at 0x1004, size 20 and align 16, the block starts at 0x1010, takes 32 bytes
    // and leaves the pointer at 0x1030.
    uint64_t rounded = (static_cast<uint64_t>(size) + align - 1) & ~uint64_t(align - 1);
    uintptr_t end = reinterpret_cast<uintptr_t>(m_pStart) + m_nAllocatedSize;
    // Testing at > end first keeps end - at from wrapping.
    if (!m_pStart || at > end || rounded > end - at) {
        cLogError("Out of memory in [%s] attempting to allocate [%i] bytes. [%i] free", m_pName,
                  static_cast<int>(rounded > INT32_MAX ? INT32_MAX : rounded),
                  static_cast<int>(m_nAllocatedSize - (m_pCurrent - m_pStart)));
        return nullptr;
    }
    m_pCurrent = reinterpret_cast<uint8_t*>(at + rounded);
    // Uses the requested size, so the rounding tail is not unpoisoned.
    cMEM_UNPOISON(reinterpret_cast<void*>(at), size);
    return reinterpret_cast<void*>(at);
}
