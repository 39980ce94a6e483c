#pragma once
// Critical sections: recursive mutexes.

// Opaque to its users: the stand-in keeps its mutex in the storage (its size and alignment are
// checked where it is made), so that no host header comes with this one.
struct CRITICAL_SECTION {
    alignas(8) unsigned char storage[40];
};

void InitializeCriticalSection(CRITICAL_SECTION* cs);
void DeleteCriticalSection(CRITICAL_SECTION* cs);
// Re-entrant on the owning thread; each enter needs its leave.
void EnterCriticalSection(CRITICAL_SECTION* cs);
void LeaveCriticalSection(CRITICAL_SECTION* cs);
