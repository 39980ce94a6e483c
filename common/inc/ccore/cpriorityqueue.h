#pragma once
// Fixed-capacity binary heap that lives inside its owner and never allocates.
// Slot 0 holds a greatest item by the element's less-than; an element type
// with a reversed less-than gives the smallest first. A push on a full queue
// or a pop of an empty one is reported and refused.

#include <cstdint>

#include "ccore/cassert.h"
#include "ccore/ccompare.h"

template <class T, int N>
class cPriorityQueue {
    static_assert(N > 0, "a queue needs at least one slot");

public:
    // Empty queue over N default-constructed slots.
    cPriorityQueue() : m_nCount(0) {}

    // True when the queue holds no item.
    bool IsEmpty() const { return m_nCount == 0; }
    // True when all N slots are in use.
    bool IsFull() const { return m_nCount == N; }
    // Empties the queue; the slots keep their old values.
    void Clear() { m_nCount = 0; }

    // Inserts elem in heap order; among equal items the earlier stays nearer the top.
    // False (reported) when the queue was full.
    bool Push(const T& elem) {
        // clang-format off
        cASSERT(!IsFull( ));
        // clang-format on
        if (IsFull()) return false;
        int i = m_nCount++;
        while (i > 0) {
            const int parent = (i - 1) / 2;
            if (cCompare(elem, m_items[parent]) <= 0) break;
            m_items[i] = m_items[parent];
            i = parent;
        }
        m_items[i] = elem;
        return true;
    }

    // Moves a greatest item into dest; false (reported, dest untouched) when empty.
    bool Pop(T& dest) {
        // clang-format off
        cASSERT(!IsEmpty( ));
        // clang-format on
        if (IsEmpty()) return false;
        dest = m_items[0];
        --m_nCount;
        SiftLastFromTop();
        return true;
    }

    // Removes and returns the item of the last slot (any item; the heap stays valid).
    // An empty queue is reported and gives a default-constructed item.
    T PopLast() {
        // clang-format off
        cASSERT(!IsEmpty( ));
        // clang-format on
        if (IsEmpty()) return T();
        --m_nCount;
        return m_items[m_nCount];
    }

private:
    // Refills slot 0 with the old last item (now just past the heap), moving greater children up.
    void SiftLastFromTop() {
        const int count = m_nCount < N ? m_nCount : N - 1;  // always m_nCount; bounded for the compiler
        const T last = m_items[count];
        int i = 0;
        for (;;) {
            int c = 2 * i + 1;
            if (c >= count) break;
            if (c + 1 < count && cCompare(m_items[c], m_items[c + 1]) < 0) ++c;
            if (cCompare(m_items[c], last) <= 0) break;
            m_items[i] = m_items[c];
            i = c;
        }
        m_items[i] = last;
    }

    T m_items[N];
    int32_t m_nCount;
};
