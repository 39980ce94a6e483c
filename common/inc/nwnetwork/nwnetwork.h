#pragma once
// The network module's front: start and stop, its memory pool, the game mode and the default
// socket, the per-frame update, the last error with the game's callbacks, the subscriber ring of
// the local-address list, and the platform's answers about local addresses, sign-in and web
// addresses. Main thread only.

#include <cstdint>
#include <new>
#include <utility>

#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/ctime.h"
#include "nwnetwork/nwsockethandle.h"

class cListSubscriber;
class nwILobby;
class nwIStatsService;
struct cStartupList;

enum nwGameMode { GM_NONE = 0, GM_INTERNET = 1, GM_LAN = 2, GM_ADHOC = 3 };

namespace nwNetwork {

using Callback = void (*)();

// The last error cleared, the pool made and the socket interface started (a failure is logged and
// not fatal); the lobby is made and must start. True unless it does not.
bool Init();
// Stops the lobby, destroys the default socket and ends the socket interface.
void Shutdown();

// The "nwNetwork" pool, made on first use and sized by the live "Network Config" (its defaults
// without one).
cMemPool* GetPool();
// The pool's budget for connections of the reliable buffer size: (size x 2 + 4,096) x 3 + 73,728.
uint32_t GetPoolSize(int bufferSize);

int GetGameMode();
// True in the two modes that find games by broadcast on the local network (LAN and ad hoc).
bool IsLanMode();
// Destroys the default socket and keeps the mode; mode 0 also disconnects the lobby.
void SetGameMode(int mode);
// Replaces the default socket with a new UDP socket on the port (0xFFFF: the configured game port;
// 0: any) with the configured game version and buffer size; its handle, empty on failure.
nwSocketHandle CreateSocket(int maxConnections, uint16_t port);
nwSocketHandle GetDefaultSocket();
// Destroys the default socket and empties its handle.
void DestroyDefaultSocket();
// The configured game version (101 without a "Network Config").
int GetGameVersion();
// The configured game port (9876 without a "Network Config").
uint16_t GetGamePort();
// The lobby: the one local-network lobby from the first Init until Shutdown; null outside. A test's
// own lobby stands in for it while one is set.
nwILobby* GetLobby();
// Test runs only: GetLobby answers the lobby (null: the local-network lobby again).
void SetLobbyForTest(nwILobby* lobby);

// Nothing in mode 0; otherwise the lobby, then every socket, then the voice talkers' holds while
// the default socket listens.
void Update(cTime dt);

int GetLastError();
// A new code is logged and kept; a new non-zero one calls the error callback.
void SetLastError(int code);
void ClearLastError();
void SetErrorCallback(Callback callback);
void SetConnectionCallback(Callback callback);
// Calls the connection callback when one is installed.
void NotifyConnectionEstablished();

// Links the subscriber at the end of the list's ring; for list 0 it is then told of every local
// address (items 1, 2, ...).
void AddSubscriber(int list, cListSubscriber* subscriber);
// Unlinks the subscriber; nothing for a null or unlinked one.
void RemoveSubscriber(int list, cListSubscriber* subscriber);

// Reads the machine's name and address anew; Init does, and the first question before it. The
// address answers below come from what it read.
void RefreshAddresses();
// Local addresses: one when the machine's name could be read, else none.
int GetAddressCount();
int GetDefaultAddressIndex();
bool IsAddressIndexValid(int index);
// "name (a.b.c.d)" for a valid index ("127.0.0.1" when the name did not resolve), cut to size;
// empty text for an invalid index.
void GetAddressText(int index, char* text, int size);

// Sign-in state of the platform; signing in or out clears the last error and the account flag.
bool IsSignedIn();
bool IsSignedOut();
void SignIn();
void SignOut();
// "Connected" or "Disconnected".
void GetSignInStatusText(char* text, int size);
void SetAccountFlag();
bool GetAccountFlag();
// Fixed answers of this platform.
int GetPlatformNumberA();
int GetPlatformNumberB();
bool IsPlatformFlagA();
bool IsPlatformFlagB();
bool IsPlatformFlagC();
void GetPlatformTextA(char* text, int size);
void GetPlatformTextB(char* text, int size);
void PlatformHook0();
void PlatformHook1(int number);
// The online statistics service; this platform has none (null).
nwIStatsService* GetStatsService();
void OnNetGameStarted();
void OnNetGameEnded();

// Hands an absolute http:// or https:// address (printable ASCII, no blanks or quotes) to the
// desktop's handler; anything else is refused with a warning and starts nothing. True when the
// handler took it.
bool OpenUrl(const char* url);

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
