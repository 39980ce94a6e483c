#pragma once
// Fixed-capacity stack that lives inside its owner and never allocates.
// The capacity is a limit callers respect; a push on a full stack or a pop
// of an empty one is reported and refused, touching no slot outside the array.

#include <cstdint>

#include "ccore/cassert.h"

template <class T, int TSize>
class cStack {
    static_assert(TSize > 0, "a stack needs at least one slot");

public:
    // Empty stack; slots of class types are default-constructed.
    cStack() : m_nElems(0) {}

    // True when the stack holds no item.
    bool IsEmpty() const { return m_nElems == 0; }

    // Copies elem onto the top; false (reported) when the stack was full.
    bool Push(const T& elem) {
        if (m_nElems < TSize) m_items[m_nElems] = elem;
        ++m_nElems;
        // clang-format off
        cASSERT(m_nElems <= TSize);
        // clang-format on
        if (m_nElems <= TSize) return true;
        --m_nElems;  // refused: the stack stays full
        return false;
    }

    // Copies the top into dest and removes it; false (reported, dest untouched) when empty.
    bool Pop(T& dest) {
        // clang-format off
        cASSERT(!IsEmpty( ));
        // clang-format on
        if (IsEmpty()) return false;
        --m_nElems;
        dest = m_items[m_nElems];
        return true;
    }

private:
    T m_items[TSize];
    int32_t m_nElems;
};
