#include "nwnetwork/nwnetwork.h"

#include "ccore/cmemallocator.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "nwnetwork/nwconfig.h"
#include "nwnetwork/nwmsgconnectionaccepted.h"

namespace {

int s_nGameMode = GM_NONE;
int s_nLastError = 0;
void (*s_pErrorCallback)() = nullptr;
void (*s_pConnectionCallback)() = nullptr;

// Each socket's connections hold two reliable buffers and their channel buffers; the rest is
// sockets, transports and connection objects.
constexpr uint32_t PoolSize(int bufferSize) {
    return static_cast<uint32_t>((bufferSize * 2 + 4096) * 3 + 73728);
}

void MakePool() { nwNetwork::GetPool(); }
void RegisterMessages() { nwMsgConnectionAccepted::MsgType(); }

constexpr cStartupFunc NETWORK_ROUTINES[] = {
    MakePool,
    RegisterMessages,
};
constexpr cStartupList NETWORK_LIST = {
    "network", NETWORK_ROUTINES, static_cast<int>(sizeof(NETWORK_ROUTINES) / sizeof(NETWORK_ROUTINES[0]))};

}  // namespace

cMemPool* nwNetwork::GetPool() {
    // The connection buffers are byte counts; only the object part of the budget grows here.
    static cStaticMemPool s_pool("nwNetwork",
                                 PoolSize(NWCFG_DEFAULT_BUFFER_SIZE) + cHostBudget(73728) - 73728, 0);
    return &s_pool;
}

bool nwNetwork::Init() {
    s_nLastError = 0;
    return true;
}

void nwNetwork::Shutdown() {}

int nwNetwork::GetGameMode() { return s_nGameMode; }
void nwNetwork::SetGameMode(int mode) { s_nGameMode = mode; }
int nwNetwork::GetLastError() { return s_nLastError; }

void nwNetwork::SetLastError(int code) {
    bool changed = code != 0 && code != s_nLastError;
    s_nLastError = code;
    if (changed && s_pErrorCallback) s_pErrorCallback();
}

void nwNetwork::SetErrorCallback(void (*callback)()) { s_pErrorCallback = callback; }
void nwNetwork::SetConnectionCallback(void (*callback)()) { s_pConnectionCallback = callback; }
void nwNetwork::PlatformHook0() {}
void nwNetwork::PlatformHook1(int) {}

const cStartupList& nwNetwork::GetNetworkList() { return NETWORK_LIST; }
