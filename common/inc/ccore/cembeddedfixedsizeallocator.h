#pragma once
// A fixed-size allocator that carries its own array of N items. The items
// are raw storage, as the allocator hands them out: the caller constructs an
// object in an item and destroys it before freeing the item. The object
// points into itself, so it is never copied or moved.

#include "ccore/cfixedsizeallocator.h"

template <class T, int N>
class cEmbeddedFixedSizeAllocator {
    static_assert(N > 0, "an embedded store needs at least one item");

public:
    // Allocator over the embedded N items.
    cEmbeddedFixedSizeAllocator() : m_allocator(N, reinterpret_cast<T*>(m_items)) {}
    cEmbeddedFixedSizeAllocator(const cEmbeddedFixedSizeAllocator&) = delete;
    cEmbeddedFixedSizeAllocator& operator=(const cEmbeddedFixedSizeAllocator&) = delete;

    // Raw storage of an item not in use, or null (reported) when all N are in use.
    T* Alloc() { return m_allocator.Alloc(); }
    // Returns an item of this store to the free list.
    void Free(T* p) { m_allocator.Free(p); }
    // Items currently handed out.
    int GetNumAllocations() const { return m_allocator.GetNumAllocations(); }
    // The embedded item count N.
    int GetMaxItems() const { return N; }

private:
    cFixedSizeAllocator<T> m_allocator;
    alignas(T) unsigned char m_items[N * sizeof(T)];
};
