#pragma once
// A process-wide critical section, made where it is first used and destroyed at exit in the reverse
// order of construction. Code that runs after it at exit (later destructors, a leak report, a late
// assertion) asks Get() and finds null, which cScopedLock takes as "no lock": exit runs on one
// thread, so going on unlocked is safe where entering a destroyed section is not.
//
//   cCriticalSection* LogLock() {
//       static constinit std::atomic<bool> s_bGone{false};  // outlives the lock
//       static cStaticLock s_lock("log", &s_bGone);
//       return cStaticLock::Get(s_lock, s_bGone);
//   }

#include <atomic>

#include "ccore/ccriticalsection.h"
#include "ccore/cexittrace.h"

class cStaticLock {
public:
    // The lock, named for the exit trace; gone (when given) is set when exit destroys it.
    explicit cStaticLock(const char* name, std::atomic<bool>* gone = nullptr)
        : m_sName(name), m_pGone(gone) {}
    ~cStaticLock() {
        if (m_pGone) m_pGone->store(true);
        cExitTraceNote("lock", m_sName);
    }
    cStaticLock(const cStaticLock&) = delete;
    cStaticLock& operator=(const cStaticLock&) = delete;

    // The lock's section while it lives; null once exit destroyed it (gone, the flag it was given, set).
    static cCriticalSection* Get(cStaticLock& lock, const std::atomic<bool>& gone) {
        return gone.load() ? nullptr : &lock.m_cs;
    }
    // The section itself, for interfaces that hand out a reference.
    cCriticalSection& GetSection() { return m_cs; }

private:
    cCriticalSection m_cs;
    const char* m_sName;
    std::atomic<bool>* m_pGone;
};
