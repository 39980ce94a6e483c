#pragma once
// Node store of a sorted set that takes each node from the global heap.

#include <new>

template <class TNode>
class cSortedSetHeapStore {
public:
    // Raw storage for one node, or null when the heap has none.
    TNode* Alloc() { return static_cast<TNode*>(::operator new(sizeof(TNode), std::nothrow)); }
    // Releases a node's storage to the heap.
    void Free(TNode* p) { ::operator delete(static_cast<void*>(p)); }

private:
    static_assert(alignof(TNode) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "node needs an aligned heap form");
};
