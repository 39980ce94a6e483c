#pragma once
// A reference to an item held inside an owner object (a state of a state machine, an entry of an
// enumeration): the item's index in the owner's list and a random serial, in one 32-bit value:
//     bits 0-15   index in the owner's item list
//     bits 16-30  serial: 15 random bits with the lowest forced to 1
//     bit 31      always 0
// A set pair is never 0; 0 names no item. The owner keeps each item's own pair value in the item and
// resolves a pair by its index and then by comparing that value, so a pair to a removed item, whose
// index was given to another item, resolves to nothing. A plain value: copies copy the word.

#include <cstdint>

#include "ccore/cassert.h"
#include "ccore/crandom.h"

template <class T>
class cHandlePair {
public:
    // Indices the 16 index bits hold.
    static constexpr uint32_t MAX_INDEX = 0xFFFF;

    // No item (0).
    constexpr cHandlePair() = default;
    // The value as it stands (0: no item).
    constexpr explicit cHandlePair(uint32_t value) : m_nValue(value) {}

    uint32_t GetValue() const { return m_nValue; }
    bool operator==(const cHandlePair& other) const { return m_nValue == other.m_nValue; }
    bool operator!=(const cHandlePair& other) const { return m_nValue != other.m_nValue; }

    // Names the item at the index with a new serial and returns the new value. An index above
    // MAX_INDEX would spill into the serial: it asserts "index <= MAX_INDEX", leaves the value
    // unchanged and returns 0 (no item).
    uint32_t Set(uint32_t index) {
        cASSERT(index <= MAX_INDEX);
        if (index > MAX_INDEX) return 0;
        uint32_t serial = (cRand() & 0x7FFFu) | 1u;
        m_nValue = index | (serial << 16);
        return m_nValue;
    }

    // The item's index (bits 0-15); asserts "m_nValue != 0".
    int GetIndex() const {
        cASSERT(m_nValue != 0);
        return static_cast<int>(m_nValue & MAX_INDEX);
    }

private:
    uint32_t m_nValue = 0;
};
