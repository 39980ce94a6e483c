#pragma once
// Scope guard: enters the section on construction when asked to, leaves it on destruction.

#include "ccore/ccriticalsection.h"

class cScopedLock {
public:
    explicit cScopedLock(cCriticalSection* cs, bool lock = true) : m_pCs(cs), m_bLocked(lock && cs) {
        if (m_bLocked) m_pCs->Enter();
    }
    ~cScopedLock() {
        if (m_bLocked) m_pCs->Leave();
    }
    cScopedLock(const cScopedLock&) = delete;
    cScopedLock& operator=(const cScopedLock&) = delete;

private:
    cCriticalSection* m_pCs;
    bool m_bLocked;
};
