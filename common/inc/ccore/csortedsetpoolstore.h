#pragma once
// Node store of a sorted set that allocates each node in a memory pool the
// owner names, tagged with the owner's source line; a node goes back through
// whichever pool holds it, as the global delete does.

#include <cstddef>

#include "ccore/cassert.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"

template <class TNode>
class cSortedSetPoolStore {
public:
    // No pool yet: allocation is reported and refused until SetPool.
    cSortedSetPoolStore() : m_pPool(nullptr), m_pFile(nullptr), m_nLine(0) {}

    // Allocates the nodes in pool, tagging them with file and line.
    void SetPool(cMemPool* pool, const char* file, int line) {
        m_pPool = pool;
        m_pFile = file;
        m_nLine = line;
    }
    // The pool the nodes come from.
    cMemPool* GetPool() const { return m_pPool; }

    // Raw storage for one node, or null (no pool, reported; or the pool is full).
    TNode* Alloc() {
        cASSERTMSG(m_pPool != NULL, "Sorted set node store has no pool.");
        if (!m_pPool) return nullptr;
        const uint32_t align = alignof(TNode) < 4 ? 4 : uint32_t(alignof(TNode));
        return static_cast<TNode*>(m_pPool->GetAllocator()->Alloc(sizeof(TNode), align, m_pFile, m_nLine));
    }
    // Releases a node to the pool that holds it.
    void Free(TNode* p) { cMemFree(p); }

private:
    cMemPool* m_pPool;
    const char* m_pFile;
    int m_nLine;
};
