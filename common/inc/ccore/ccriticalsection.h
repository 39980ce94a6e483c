#pragma once
// The critical-section wrapper used by the whole core: recursive, created with the object.

#include "win32/winsync.h"

class cCriticalSection {
public:
    cCriticalSection() { InitializeCriticalSection(&m_cs); }
    ~cCriticalSection() { DeleteCriticalSection(&m_cs); }
    cCriticalSection(const cCriticalSection&) = delete;
    cCriticalSection& operator=(const cCriticalSection&) = delete;

    // Blocks until the calling thread owns the section; re-entrant.
    void Enter() { EnterCriticalSection(&m_cs); }
    // Releases one Enter of the calling thread.
    void Leave() { LeaveCriticalSection(&m_cs); }

private:
    CRITICAL_SECTION m_cs;
};
