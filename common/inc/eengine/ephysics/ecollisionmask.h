#pragma once
// A set of collision categories: bit i stands for category i. Bodies, templates, casts and surfaces
// hold one; two sides meet when their masks share a bit. Stored in a block as one unsigned 32-bit
// value.

#include <cstdint>

#include "ccore/ctextwriter.h"

class cWriteBlock;
class cReadBlock;

class eCollisionMask {
public:
    static constexpr uint32_t STREAM_MIN_BYTES = 4;

    // No category.
    constexpr eCollisionMask() = default;
    // The bits of the int: -1 names every category.
    constexpr eCollisionMask(int32_t bits) : m_nBits(static_cast<uint32_t>(bits)) {}

    uint32_t Get() const { return m_nBits; }
    // The bits, for changing in place.
    uint32_t& GetBits() { return m_nBits; }
    // True when the two masks share a category.
    bool Overlaps(uint32_t other) const { return (m_nBits & other) != 0; }

    bool operator==(const eCollisionMask& other) const { return m_nBits == other.m_nBits; }

    void Write(cWriteBlock& block) const;
    void Read(cReadBlock& block);
    // "<none>" for no category, else the 1-based numbers of the set bits, lowest first, joined by
    // ", " (the numbers that editors show).
    void GetText(cTextWriter& text) const;

private:
    uint32_t m_nBits = 0;
};
