/*
 * Books each timed call into the run and frame totals, and raises the exclusive and inclusive
 * maxima independently.
 */
#include "ccore/cprofileblock.h"

void cProfileBlock::AddSample(uint64_t exclusive, uint64_t inclusive) {
    m_run.AddCall(exclusive, inclusive);
    if (exclusive > m_callMax.m_nExclusive) m_callMax.m_nExclusive = exclusive;
    if (inclusive > m_callMax.m_nInclusive) m_callMax.m_nInclusive = inclusive;
    m_thisFrame.AddCall(exclusive, inclusive);
}
