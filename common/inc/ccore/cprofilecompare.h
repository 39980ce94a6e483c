#pragma once
// The order of the profiler's report lists for HeapSort: by name, or by one figure of the blocks
// with the larger figure first.

#include "ccore/cprofileblock.h"
#include "ccore/cstrutil.h"

class cProfileCompare {
public:
    enum eMode : int {
        SORT_NAME = 0,
        SORT_PEAK_INCLUSIVE,
        SORT_PEAK_EXCLUSIVE,
        SORT_PEAK_CALLS,
        SORT_RUN_INCLUSIVE,
        SORT_RUN_EXCLUSIVE,
        SORT_RUN_CALLS,
    };

    explicit cProfileCompare(eMode mode) : m_eMode(mode) {}

    // True when a goes before b.
    bool operator()(const cProfileBlock* a, const cProfileBlock* b) const {
        switch (m_eMode) {
            case SORT_NAME:
                return cStrCompare(a->GetName(), b->GetName()) < 0;
            case SORT_PEAK_INCLUSIVE:
                return a->GetFramePeak().m_nInclusive > b->GetFramePeak().m_nInclusive;
            case SORT_PEAK_EXCLUSIVE:
                return a->GetFramePeak().m_nExclusive > b->GetFramePeak().m_nExclusive;
            case SORT_PEAK_CALLS:
                return a->GetFramePeak().m_nCalls > b->GetFramePeak().m_nCalls;
            case SORT_RUN_INCLUSIVE:
                return a->GetRun().m_nInclusive > b->GetRun().m_nInclusive;
            case SORT_RUN_EXCLUSIVE:
                return a->GetRun().m_nExclusive > b->GetRun().m_nExclusive;
            case SORT_RUN_CALLS:
                return a->GetRun().m_nCalls > b->GetRun().m_nCalls;
        }
        return false;
    }

private:
    eMode m_eMode;
};
