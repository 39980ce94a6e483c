/*
 * Ties a memory pool to an allocator of its own, which is destroyed before each new region and,
 * after its leaks are reported, in the destructor.
 */
#include "gcgamecore/gcgame/gcgamepool.h"

// The base is constructed first, so GetName() can already supply the allocator's name.
gcGamePool::gcGamePool(const char* name, uint32_t size)
    : cMemPool(&m_allocator, name, false), m_allocator(GetName()) {
    Link();
    if (size) CreateRegion(size, nullptr);
}

gcGamePool::~gcGamePool() {
    Unlink();
    m_allocator.ReportLeaks();
    m_allocator.Destroy();
    ForgetAllocator();
}

bool gcGamePool::CreateRegion(uint32_t size, void* start) {
    m_allocator.Destroy();
    return m_allocator.CreateRegion(size, start);
}
