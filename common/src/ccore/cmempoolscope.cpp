/*
 * Stops block allocation in a pool's allocator while the scope object lives; a null pool is
 * ignored.
 */
#include "ccore/cmempoolscope.h"

#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"

cMemPoolScope::cMemPoolScope(cMemPool* pool) : m_pPool(pool) {
    if (m_pPool) m_pPool->GetAllocator()->StopBlockAllocation(true);
}

cMemPoolScope::~cMemPoolScope() {
    if (m_pPool) m_pPool->GetAllocator()->StopBlockAllocation(false);
}
