#include "win32/winsync.h"

#include <pthread.h>

#include <new>
#include <string>

#include "win32/windebug.h"
#include "winclock.h"

static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION::storage), "the mutex fits the section");
static_assert(alignof(pthread_mutex_t) <= alignof(CRITICAL_SECTION), "the section aligns the mutex");

namespace {

pthread_mutex_t* Mutex(CRITICAL_SECTION* cs) {
    return std::launder(reinterpret_cast<pthread_mutex_t*>(cs->storage));
}

// A section entered or left after its deletion (or before its initialisation) is a misuse that the
// system would not survive either: said, never silently ignored.
void CheckSection(int result, const char* function, const char* what) {
    if (result == 0) return;
    std::string line = std::string("[platform] ") + function + ": " + what + "\n";
    OutputDebugStringA(line.c_str());
}

}  // namespace

void InitializeCriticalSection(CRITICAL_SECTION* cs) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(new (cs->storage) pthread_mutex_t, &attr);
    pthread_mutexattr_destroy(&attr);
}

void DeleteCriticalSection(CRITICAL_SECTION* cs) { pthread_mutex_destroy(Mutex(cs)); }

void EnterCriticalSection(CRITICAL_SECTION* cs) {
    pthread_mutex_t* mutex = Mutex(cs);
    if (pthread_mutex_trylock(mutex) == 0) return;
    // A thread held up by another's section rests until that one leaves it (for the stepped clock).
    PlatPauseThreadWork();
    const int result = pthread_mutex_lock(mutex);
    PlatResumeThreadWork();
    CheckSection(result, "EnterCriticalSection", "the section is deleted or not initialised");
}

void LeaveCriticalSection(CRITICAL_SECTION* cs) {
    CheckSection(pthread_mutex_unlock(Mutex(cs)), "LeaveCriticalSection",
                 "the section is deleted, not initialised or not held by this thread");
    PlatSettleAfterHandOff();
}
