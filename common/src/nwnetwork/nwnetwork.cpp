/*
 * Holds the network's global state and drives it: game mode, default socket, last error, callbacks
 * and the ring of address subscribers. Init starts Windows Sockets and creates the LAN lobby,
 * Update then runs lobby, discovery clock and sockets, and Shutdown takes them down in the order
 * lobby, socket, Windows Sockets. At most one default socket exists, and creating a new one or
 * setting the mode destroys the old. NETWORK_LIST names the routines that create the pool and
 * register types and messages at startup.
 */
#include "nwnetwork/nwnetwork.h"

#include "ccore/cassert.h"
#include "ccore/clistsubscriber.h"
#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "nwnetwork/nwconfig.h"
#include "nwnetwork/nwconfigbase.h"
#include "nwnetwork/nwlobbylan.h"
#include "nwnetwork/nwlobbysubscriber.h"
#include "nwnetwork/nwmsgconnectionaccepted.h"
#include "nwnetwork/nwmsgdiscovergame.h"
#include "nwnetwork/nwmsgdiscovergamereply.h"
#include "nwnetwork/nwmsgvoice.h"
#include "nwnetwork/nwmsgvoiceupdatestatus.h"
#include "nwnetwork/nwnetworksubscriber.h"
#include "nwnetwork/nwsocket.h"
#include "nwnetwork/nwtransport.h"
#include "nwnetwork/nwvoice.h"
#include "winsock/winsock.h"

namespace {

int s_nGameMode = GM_NONE;
int s_nLastError = 0;
nwNetwork::Callback s_pErrorCallback = nullptr;
nwNetwork::Callback s_pConnectionCallback = nullptr;
nwSocketHandle s_hDefaultSocket;
// Head of a circular list: the head's pPrev is the last entry, and a lone entry points to itself.
// Null links therefore mean not subscribed.
cListSubscriber* s_pSubscribers = nullptr;
// Each started interface is ended once.
bool s_bSocketsStarted = false;

void MakePool() { nwNetwork::GetPool(); }
template <class T>
void RegisterMessage() {
    T::MsgType();
}

// Calling MsgType is what puts a message into the type table; a message missing here would not be
// found by nwMsg::FindType until something else called its MsgType.
constexpr cStartupFunc NETWORK_ROUTINES[] = {
    MakePool,
    cStartupType<&nwConfigBase::Type>,
    RegisterMessage<nwMsgConnectionAccepted>,
    RegisterMessage<nwMsgVoice>,
    RegisterMessage<nwMsgVoiceUpdateStatus>,
    RegisterMessage<nwMsgDiscoverGame>,
    RegisterMessage<nwMsgDiscoverGameReply>,
    nwNetwork::ResetTalkers,
    cStartupType<&nwNetworkSubscriber::Type>,
    cStartupType<&nwLobbyGameSubscriber::Type>,
    cStartupType<&nwLobbyUserSubscriber::Type>,
    cStartupType<&nwLobbyAccountSubscriber::Type>,
    cStartupType<&nwLobbyFriendSubscriber::Type>,
    cStartupType<&nwLobbyMailSubscriber::Type>,
    cStartupType<&nwLobbyScoreboardSubscriber::Type>,
    cStartupType<&nwLobbyScoreboardRowSubscriber::Type>,
};
constexpr cStartupList NETWORK_LIST = {
    "network", NETWORK_ROUTINES, static_cast<int>(sizeof(NETWORK_ROUTINES) / sizeof(NETWORK_ROUTINES[0]))};

int BufferSize() {
    const nwConfigBase* config = nwConfigBase::Get();
    return config ? config->m_nBufferSize : NWCFG_DEFAULT_BUFFER_SIZE;
}

}  // namespace

bool nwNetwork::Init() {
    SetLastError(0);
    GetPool();
    winsock::WSADATA data;
    int result = winsock::WSAStartup(winsock::MAKEWORD(1, 1), &data);
    s_bSocketsStarted = result == 0;
    // A failed start is logged and Init carries on; its result is the lobby's alone.
    if (!s_bSocketsStarted) cLogWarning("nwNetwork: Unable to start Windows Sockets [%d]", result);
    RefreshAddresses();
    nwMsgDiscoverGame::ResetAnswers();
    return nwLobbyLan::Create()->Init();
}

void nwNetwork::Shutdown() {
    if (nwLobbyLan* lobby = nwLobbyLan::GetInstance()) lobby->Shutdown();
    nwLobbyLan::Destroy();
    DestroyDefaultSocket();
    // Comes after the default socket is gone, because the last WSACleanup ends all sockets the
    // process still has open.
    if (s_bSocketsStarted) winsock::WSACleanup();
    s_bSocketsStarted = false;
}

// The buffer size counts six times on top of a fixed part: 1000 gives (2000 + 4096) * 3 + 73728 =
// 92016 bytes.
uint32_t nwNetwork::GetPoolSize(int bufferSize) {
    return static_cast<uint32_t>((bufferSize * 2 + 4096) * 3 + 73728);
}

cMemPool* nwNetwork::GetPool() {
    // The connection buffers are byte counts; only the object part of the budget grows here.
    static cStaticMemPool s_pool("nwNetwork", GetPoolSize(BufferSize()) + cHostBudget(73728) - 73728, 0);
    return &s_pool;
}

int nwNetwork::GetGameMode() { return s_nGameMode; }

bool nwNetwork::IsLanMode() { return s_nGameMode == GM_LAN || s_nGameMode == GM_ADHOC; }

void nwNetwork::SetGameMode(int mode) {
    // Runs even when the mode stays the same, so callers must create the socket after setting the
    // mode.
    DestroyDefaultSocket();
    s_nGameMode = mode;
    if (mode == GM_NONE)
        if (nwILobby* lobby = GetLobby()) lobby->Disconnect();
}

nwSocketHandle nwNetwork::CreateSocket(int maxConnections, uint16_t port) {
    if (port == 0xFFFF) port = GetGamePort();
    // The old socket goes first, which frees its place in the socket table for the new one. If
    // creation fails, no default socket is left.
    DestroyDefaultSocket();
    s_hDefaultSocket = nwSocket::Create(nwTransport::GetDefaultTransportType(), port, GetGameVersion(),
                                        maxConnections, BufferSize());
    return s_hDefaultSocket;
}

nwSocketHandle nwNetwork::GetDefaultSocket() { return s_hDefaultSocket; }

void nwNetwork::DestroyDefaultSocket() {
    nwSocket::Destroy(s_hDefaultSocket);
    s_hDefaultSocket = nwSocketHandle();
}

uint16_t nwNetwork::GetGamePort() {
    const nwConfigBase* config = nwConfigBase::Get();
    return config ? config->m_nGamePort : NWCFG_DEFAULT_PORT;
}

namespace {
nwILobby* s_pTestLobby = nullptr;
}

// A lobby set for a test takes precedence here, while Init and Shutdown work on the LAN lobby
// directly.
nwILobby* nwNetwork::GetLobby() { return s_pTestLobby ? s_pTestLobby : nwLobbyLan::GetInstance(); }
void nwNetwork::SetLobbyForTest(nwILobby* lobby) { s_pTestLobby = lobby; }

int nwNetwork::GetGameVersion() {
    const nwConfigBase* config = nwConfigBase::Get();
    return config ? config->m_nGameVersion : NWCFG_DEFAULT_GAME_VERSION;
}

void nwNetwork::Update(cTime dt) {
    if (s_nGameMode == GM_NONE) return;
    if (nwILobby* lobby = GetLobby()) lobby->Update(dt);
    // The clock moves before the sockets receive, so discovery requests of this update are judged
    // by the current time.
    nwMsgDiscoverGame::AdvanceClock(dt);
    nwSocket::UpdateAll(dt);
    // A talker's hold counts network updates of the server.
    nwSocket* socket = nwSocket::FromHandle(s_hDefaultSocket);
    if (socket && socket->IsListening()) ReleaseTalkers();
}

int nwNetwork::GetLastError() { return s_nLastError; }

void nwNetwork::SetLastError(int code) {
    // A repeated code is dropped, so the callback runs once per change; clearing to 0 lets the
    // same code be reported again. The code is stored before the callback, which can read it with
    // GetLastError.
    if (code == s_nLastError) return;
    cLogInfo("nwNetwork: SetLastError [%d]", code);
    s_nLastError = code;
    if (code != 0 && s_pErrorCallback) s_pErrorCallback();
}

void nwNetwork::ClearLastError() { SetLastError(0); }
void nwNetwork::SetErrorCallback(Callback callback) { s_pErrorCallback = callback; }
void nwNetwork::SetConnectionCallback(Callback callback) { s_pConnectionCallback = callback; }

void nwNetwork::NotifyConnectionEstablished() {
    if (s_pConnectionCallback) s_pConnectionCallback();
}

void nwNetwork::AddSubscriber(int list, cListSubscriber* subscriber) {
    if (!subscriber) return;
    cASSERT(subscriber->pNext == NULL && subscriber->pPrev == NULL);
    if (list != 0 || subscriber->pNext || subscriber->pPrev) return;
    if (!s_pSubscribers) {
        subscriber->pNext = subscriber->pPrev = subscriber;
        s_pSubscribers = subscriber;
    } else {
        cListSubscriber* last = s_pSubscribers->pPrev;
        subscriber->pPrev = last;
        subscriber->pNext = s_pSubscribers;
        last->pNext = subscriber;
        s_pSubscribers->pPrev = subscriber;
    }
    // A new subscriber is told of the addresses already known, numbered from 1: with two addresses
    // it gets 1.0 and 2.0.
    for (int i = 1, count = GetAddressCount(); i <= count; ++i)
        subscriber->OnItemAdded(static_cast<float>(i));
}

void nwNetwork::RemoveSubscriber(int list, cListSubscriber* subscriber) {
    if (list != 0 || !subscriber || !subscriber->pNext || !subscriber->pPrev) return;
    if (subscriber->pNext == subscriber) {
        s_pSubscribers = nullptr;
    } else {
        subscriber->pPrev->pNext = subscriber->pNext;
        subscriber->pNext->pPrev = subscriber->pPrev;
        if (s_pSubscribers == subscriber) s_pSubscribers = subscriber->pNext;
    }
    // Null links let the object subscribe again and make a second removal do nothing.
    subscriber->pNext = subscriber->pPrev = nullptr;
}

const cStartupList& nwNetwork::GetNetworkList() { return NETWORK_LIST; }
