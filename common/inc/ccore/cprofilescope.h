#pragma once
// A measured step on the primary thread: a stack object that, during a capture, times its own
// (exclusive) and its inclusive ticks into its block. Scopes nest; an open scope's clock stops while
// a child runs. A scope that opened outside a capture measures nothing; one whose capture ended or
// was reset while it was open still leaves the chain of open scopes, but records nothing.

#include <cstdint>

#include "ccore/cprofiler.h"

class cProfileScope {
public:
    // Starts measuring the block of group for object (null for the group's own block), named name
    // when the block is new.
    explicit cProfileScope(cProfileGroup* group, const cBase* object = nullptr, const char* name = nullptr)
        : m_pBlock(nullptr) {
        if (cProfiler::IsEnabled()) Open(group, object, name);
    }
    // Stops measuring and records.
    ~cProfileScope() {
        if (m_pBlock) Close();
    }
    cProfileScope(const cProfileScope&) = delete;
    cProfileScope& operator=(const cProfileScope&) = delete;

private:
    friend class cProfiler;

    void Open(cProfileGroup* group, const cBase* object, const char* name);
    void Close();
    void Pause();
    void Resume();

    uint64_t m_nStart;
    uint64_t m_nExclusive;
    uint64_t m_nChildren;
    cProfileBlock* m_pBlock;  // set only while the scope is in the chain of open scopes
    cProfileScope* m_pParent;
    uint32_t m_nGeneration;
};
