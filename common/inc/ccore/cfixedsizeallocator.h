#pragma once
// Hands out items of an array that somebody else owns, in constant time.
// It never constructs, destroys or releases anything: it only tracks which
// items are in use. Every item is handed out once, in array order, before
// freed items come back last-in, first-out; a free item's first word holds
// the free-list link.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ccore/cassert.h"

template <class T>
class cFixedSizeAllocator {
public:
    // The free-list link stored in the first word of a free item.
    struct cFreeItem {
        cFreeItem* m_pNext;
    };

    // Empty allocator; usable after Init.
    cFixedSizeAllocator()
        : m_pItems(nullptr), m_pFreeList(nullptr), m_nMaxItems(0), m_nNextNew(0), m_nAllocations(0) {
        static_assert(sizeof(T) >= sizeof(cFreeItem), "sizeof( T ) >= sizeof( cFreeItem )");
    }
    // Allocator over count items at items (not owned).
    cFixedSizeAllocator(int count, T* items)
        : m_pItems(items), m_pFreeList(nullptr), m_nMaxItems(count), m_nNextNew(0), m_nAllocations(0) {
        static_assert(sizeof(T) >= sizeof(cFreeItem), "sizeof( T ) >= sizeof( cFreeItem )");
    }
    // Reports items still handed out; the array is never released.
    ~cFixedSizeAllocator() {
        // clang-format off
        cASSERT(m_nAllocations == 0);
        // clang-format on
    }
    cFixedSizeAllocator(const cFixedSizeAllocator&) = delete;
    cFixedSizeAllocator& operator=(const cFixedSizeAllocator&) = delete;

    // One-time set-up of a default-constructed allocator; a second call is reported and replaces the array.
    void Init(int count, T* items) {
        // clang-format off
        cASSERT(m_nMaxItems == 0 && m_pItems == 0);
        // clang-format on
        m_pItems = items;
        m_nMaxItems = count;
    }

    // Raw storage of an item not in use, or null (reported) when every item is in use.
    T* Alloc() {
        T* p = nullptr;
        if (m_nNextNew < m_nMaxItems) {
            p = m_pItems + m_nNextNew++;
        } else if (m_pFreeList) {
            p = reinterpret_cast<T*>(m_pFreeList);
            m_pFreeList = ReadLink(p);
        }
        if (p) ++m_nAllocations;
        cASSERTMSG(p != NULL, "Fixed size allocator out of items!");
        return p;
    }

    // Returns p to the free list; p must come from this allocator and be in use (not checked).
    void Free(T* p) {
        WriteLink(p, m_pFreeList);
        m_pFreeList = reinterpret_cast<cFreeItem*>(p);
        --m_nAllocations;
    }

    // Items currently handed out.
    int GetNumAllocations() const { return m_nAllocations; }
    // Number of items in the array.
    int GetMaxItems() const { return m_nMaxItems; }

private:
    // The link is copied bytewise: an item type may be less aligned than a pointer.
    static cFreeItem* ReadLink(const T* p) {
        cFreeItem* next;
        std::memcpy(&next, static_cast<const void*>(p), sizeof(next));
        return next;
    }
    static void WriteLink(T* p, cFreeItem* next) { std::memcpy(static_cast<void*>(p), &next, sizeof(next)); }

    T* m_pItems;
    cFreeItem* m_pFreeList;
    int32_t m_nMaxItems;
    int32_t m_nNextNew;
    int32_t m_nAllocations;
};
