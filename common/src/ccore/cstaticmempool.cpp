#include "ccore/cstaticmempool.h"

cStaticMemPool::cStaticMemPool(const char* name, uint32_t size, uint32_t flags)
    : cMemPool(&m_allocator, name, false), m_allocator(GetName(), size, flags) {
    Link();
}

cStaticMemPool::~cStaticMemPool() {
    // Out of the ring first, so that no lookup meets an allocator that is going away.
    Unlink();
    m_allocator.ReportLeaks();
    m_allocator.Destroy();
    ForgetAllocator();
}
