#pragma once
// The network module's front: its memory pool, the game mode, the last error and the module's
// start-up list.

#include <new>
#include <utility>

#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"

struct cStartupList;

enum nwGameMode { GM_NONE = 0, GM_INTERNET = 1, GM_LAN = 2, GM_ADHOC = 3 };

namespace nwNetwork {

// Network start-up; false on failure. TODO(networking): the sockets layer comes up here; until
// then start-up succeeds and clears the last error.
bool Init();
// Takes the module down; runs even when Init failed. TODO(networking): nothing to take down yet.
void Shutdown();
// The "nwNetwork" pool, made on first use and sized for the reliable buffers of every connection.
cMemPool* GetPool();
int GetGameMode();
// TODO(networking): the module's front replaces the socket on a change of mode; here the mode is
// only stored.
void SetGameMode(int mode);
int GetLastError();
// Keeps the code; a new non-zero code calls the error callback.
void SetLastError(int code);
void SetErrorCallback(void (*callback)());
// Called when a connection is established. TODO(networking): stored; no connection calls it yet.
void SetConnectionCallback(void (*callback)());
// Platform services that this platform does not have: nothing.
void PlatformHook0();
void PlatformHook1(int number);
// A T built in the module's pool; null when the pool is exhausted.
template <class T, class... ARGS>
T* New(const char* file, int line, ARGS&&... args) {
    constexpr uint32_t ALIGN = alignof(T) > 16 ? static_cast<uint32_t>(alignof(T)) : 16u;
    void* memory = GetPool()->GetAllocator()->Alloc(sizeof(T), ALIGN, file, line);
    return memory ? new (memory) T(std::forward<ARGS>(args)...) : nullptr;
}
// Destroys and frees what New made; nothing for null.
template <class T>
void Delete(T* object) {
    if (!object) return;
    object->~T();
    cMemFree(object);
}
// The network module's list; the program runs it after the game core's.
const cStartupList& GetNetworkList();

}  // namespace nwNetwork
