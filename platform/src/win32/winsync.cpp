#include "win32/winsync.h"

#include <pthread.h>

#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

#include "win32/windebug.h"
#include "winclock.h"
#include "winrawalloc.h"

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

// With the stepped clock, each section's holder depth and the threads resting on it. A thread that
// rests on a section that is free again is about to work, though it has not resumed yet: without
// this a pump that leaves a section could settle before the waiter it released takes it, and the
// waiter would run on beside the pump's next pass.
struct SectionState {
    int nDepth = 0;    // enters of the holder not yet left
    int nWaiters = 0;  // threads resting until they can enter
};

using SectionTable =
    std::unordered_map<const CRITICAL_SECTION*, SectionState, std::hash<const CRITICAL_SECTION*>,
                       std::equal_to<const CRITICAL_SECTION*>,
                       PlatRawAllocator<std::pair<const CRITICAL_SECTION* const, SectionState>>>;

// Its entries come straight from malloc (winrawalloc.h). Never destroyed: sections outlive the
// statics.
std::mutex& s_sectionMutex = *new std::mutex;
SectionTable& s_sections = *new SectionTable;

void NoteSection(const CRITICAL_SECTION* cs, int depth, int waiters) {
    std::lock_guard<std::mutex> lock(s_sectionMutex);
    SectionState& state = s_sections[cs];
    state.nDepth += depth;
    state.nWaiters += waiters;
    if (state.nDepth == 0 && state.nWaiters == 0) s_sections.erase(cs);
}

void EnterStepped(CRITICAL_SECTION* cs) {
    pthread_mutex_t* mutex = Mutex(cs);
    if (pthread_mutex_trylock(mutex) == 0) {
        NoteSection(cs, 1, 0);
        return;
    }
    NoteSection(cs, 0, 1);
    PlatPauseThreadWork();
    const int result = pthread_mutex_lock(mutex);
    // Busy again before the section stops counting it as a waiter of a free section.
    PlatResumeThreadWork();
    NoteSection(cs, result == 0 ? 1 : 0, -1);
    CheckSection(result, "EnterCriticalSection", "the section is deleted or not initialised");
}

}  // namespace

void InitializeCriticalSection(CRITICAL_SECTION* cs) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(new (cs->storage) pthread_mutex_t, &attr);
    pthread_mutexattr_destroy(&attr);
}

void DeleteCriticalSection(CRITICAL_SECTION* cs) {
    pthread_mutex_destroy(Mutex(cs));
    if (!PlatIsClockStepped()) return;
    std::lock_guard<std::mutex> lock(s_sectionMutex);
    s_sections.erase(cs);
}

void EnterCriticalSection(CRITICAL_SECTION* cs) {
    if (PlatIsClockStepped()) return EnterStepped(cs);
    pthread_mutex_t* mutex = Mutex(cs);
    if (pthread_mutex_trylock(mutex) == 0) return;
    // A thread held up by another's section rests until that one leaves it (for the stepped clock).
    PlatPauseThreadWork();
    const int result = pthread_mutex_lock(mutex);
    PlatResumeThreadWork();
    CheckSection(result, "EnterCriticalSection", "the section is deleted or not initialised");
}

void LeaveCriticalSection(CRITICAL_SECTION* cs) {
    const bool stepped = PlatIsClockStepped();
    const int result = pthread_mutex_unlock(Mutex(cs));
    if (stepped && result == 0) NoteSection(cs, -1, 0);
    CheckSection(result, "LeaveCriticalSection",
                 "the section is deleted, not initialised or not held by this thread");
    PlatSettleAfterHandOff();
}

bool PlatAnyRestingSectionFree() {
    std::lock_guard<std::mutex> lock(s_sectionMutex);
    for (const auto& [cs, state] : s_sections)
        if (state.nWaiters > 0 && state.nDepth == 0) return true;
    return false;
}
