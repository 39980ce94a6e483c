#pragma once
// Three figures of a profile block: calls, and exclusive and inclusive performance-counter ticks.

#include <cstdint>

class cProfileStats {
public:
    // All figures 0.
    cProfileStats() : m_nCalls(0), m_nExclusive(0), m_nInclusive(0) {}

    // Sets every figure to 0.
    void Clear() { *this = cProfileStats(); }
    // Adds one call of the given ticks.
    void AddCall(uint64_t exclusive, uint64_t inclusive) {
        ++m_nCalls;
        m_nExclusive += exclusive;
        m_nInclusive += inclusive;
    }
    // Per figure, keeps the larger of this one and other's.
    void TakeMax(const cProfileStats& other) {
        if (other.m_nCalls > m_nCalls) m_nCalls = other.m_nCalls;
        if (other.m_nExclusive > m_nExclusive) m_nExclusive = other.m_nExclusive;
        if (other.m_nInclusive > m_nInclusive) m_nInclusive = other.m_nInclusive;
    }

    uint32_t m_nCalls;
    uint64_t m_nExclusive;
    uint64_t m_nInclusive;
};
