/*
 * Runs the life of a network game behind the hooks of gcNetGame: options start a server or a
 * client, Update pumps the network and publishes the lobby's game info, and Stop tears everything
 * down. The role itself lives in gcNetGame and is replaced through SetRole at each transition. A
 * server greets each new client with its id, the game state and the map to load, then can seed
 * both sides' random generators and later check that they still agree. Builds without KG_FINAL can
 * also hash the replicated state.
 */
#include "gcgamecore/gcnetgame/gcnetsession.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ccore/cassert.h"
#include "ccore/cbitstream.h"
#include "ccore/ccalendartime.h"
#include "ccore/ccore.h"
#include "ccore/ccrc32.h"
#include "ccore/cfixedstring.h"
#include "ccore/clog.h"
#include "ccore/cobjectid.h"
#include "ccore/crandom.h"
#include "ccore/cstrutil.h"
#include "ccore/cthread.h"
#include "eengine/einput/einputjoystick.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmsgloadmap.h"
#include "gcgamecore/gcgame/gcmsgupdategamestate.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcnetgame/gcmsgchecksynchronization.h"
#include "gcgamecore/gcnetgame/gcmsgconnected.h"
#include "gcgamecore/gcnetgame/gcmsgsynchronize.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "nwnetwork/nwconfigbase.h"
#include "nwnetwork/nwconnection.h"
#include "nwnetwork/nwgameinfo.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwnetwork.h"
#include "nwnetwork/nwsocket.h"
#include "nwnetwork/nwvoice.h"

namespace {

constexpr uint32_t STARTED_SERVER = gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_SERVER;
constexpr uint32_t STARTED_CLIENT = gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT;
constexpr int CHANNEL = nwConnection::RELIABLE_CHANNEL;

// The entries are positional, so their order must follow the members of SessionHooks.
constinit const gcNetGame::SessionHooks SESSION_HOOKS = {
    &gcNetSession::ParseOptions,         &gcNetSession::Update,      &gcNetSession::Stop,
    &gcNetSession::StartServer,          &gcNetSession::StartClient, &gcNetSession::Synchronize,
    &gcNetSession::CheckSynchronization,
};

nwSocket* DefaultSocket() { return nwSocket::FromHandle(nwNetwork::GetDefaultSocket()); }

bool ConfiguredLockStep() {
    const nwConfigBase* config = nwConfigBase::Get();
    return config && config->m_bLockStep;
}

// The flags with lock-step set or cleared from the configuration.
uint32_t WithLockStep(uint32_t flags) {
    flags &= ~gcNetGame::NGF_IS_LOCKSTEP;
    return ConfiguredLockStep() ? flags | gcNetGame::NGF_IS_LOCKSTEP : flags;
}

void SetFlags(uint32_t flags, int localConnectionId) {
    // SetRole replaces all three role fields together, so the server connection is passed back in
    // to survive a change of flags.
    gcNetGame::SetRole(flags, localConnectionId, gcNetGame::GetServerConnection());
}

int ParseGameMode() {
    cFixedString mode;
    // A missing option and an unknown word both end in LAN mode.
    if (!cCore::GetOption("net_mode", &mode)) return GM_LAN;
    if (cStrCompare(mode.c_str(), "lan", true) == 0) return GM_LAN;
    if (cStrCompare(mode.c_str(), "adhoc", true) == 0) return GM_ADHOC;
    if (cStrCompare(mode.c_str(), "internet", true) == 0) return GM_INTERNET;
    return GM_LAN;
}

}  // namespace

// Until this has run, the session calls of gcNetGame do nothing, and its start calls return false.
void gcNetSession::Install() { gcNetGame::SetSessionHooks(&SESSION_HOOKS); }

void gcNetSession::ParseOptions() {
    cFixedString value;
    // The limit must be set before the server branch below, since StartServer hands it to the
    // lobby and the socket.
    if (cCore::GetOption("max_connections", &value)) gcNetGame::SetMaxConnections(cStrToInt(value.c_str()));
    const int mode = ParseGameMode();
    // The server option wins: if connect is given as well, it is not looked at.
    if (cCore::GetOption("server")) {
        nwNetwork::SetGameMode(mode);
        WaitForNetwork();
        StartServer();
        return;
    }
    cFixedString host;
    if (!cCore::GetOption("connect", &host)) return;
    const int pad = eInputJoystick::FindFirstConnected();
    // Any result below 1 selects controller 0, so a default exists even when no pad is found.
    gcPlayer::SetDefaultController(pad > 0 ? pad : 0);
    // The client waits for the server's map.
    if (gcGame* game = gcGame::Get()) game->SetNextMapToLoad(cGUID(), cGUID(), nullptr, 0);
    nwNetwork::SetGameMode(mode);
    WaitForNetwork();
    // This socket serves only to turn the text into an address. It is destroyed before
    // StartClient, which creates the socket that really connects.
    nwNetwork::CreateSocket(0, 0);
    const nwSocket* socket = DefaultSocket();
    cFixedString text;
    text.Format("%s:%i", host.c_str(), static_cast<int>(nwNetwork::GetGamePort()));
    nwAddress address;
    if (!socket || !socket->TextToAddress(text.c_str(), address)) {
        cLogWarning("NetGame: cannot connect to [%s]: the address is not known.", host.c_str());
        return;
    }
    nwNetwork::DestroyDefaultSocket();
    StartClient(false, address, "");
}

void gcNetSession::WaitForNetwork() {
    nwNetwork::ClearLastError();
    nwNetwork::PlatformHook1(nwNetwork::GetDefaultAddressIndex());
    nwNetwork::SignIn();
    // Blocks the calling thread until sign-in completes or the platform flag drops. The network
    // must be updated inside the loop, since no frame runs meanwhile to do it. Without the flag
    // there is no wait at all.
    while (nwNetwork::IsPlatformFlagA() && !nwNetwork::IsSignedIn()) {
        nwNetwork::Update(cTime::GetFrameStep());
        cThread::Yield();
    }
}

bool gcNetSession::StartServer() {
    // WithLockStep clears the bit before consulting the configuration, so a setting from an
    // earlier start cannot carry over.
    SetFlags(WithLockStep(gcNetGame::GetFlags()), gcNetGame::GetLocalConnectionId());
    nwILobby* lobby = nwNetwork::GetLobby();
    if (!lobby) return false;
    lobby->StartGame(gcNetGame::GetMaxConnections());
    if (lobby->GetLastError() != 0) return false;
    cASSERTEXPR(!gcNetGame::IsNetGame(), "!( s_nFlags & NGF_IS_NETGAME )", nullptr);
    Stop();
    cLogInfo("NetGame: Starting network server.");
    // The server takes id 0 and has no server connection. Clients are given their slot plus one,
    // so their ids never collide with it.
    gcNetGame::SetRole(gcNetGame::GetFlags() | STARTED_SERVER, 0, nwConnectionHandle());
    const int max = gcNetGame::GetMaxConnections();
    // With a limit of zero the server role is in force but no socket is opened, so nobody can
    // join.
    if (max == 0) return true;
    nwNetwork::CreateSocket(max, nwNetwork::GetGamePort());
    nwSocket* socket = DefaultSocket();
    if (!socket) return false;
    nwGameInfo info;
    lobby->GetLocalGameInfo(info);
    // The password comes from the lobby's local game info. The first callback decides whether a
    // connection is admitted, the second greets it.
    socket->Listen(info.m_szPassword, &OnAcceptConnection, &OnClientConnected, nullptr);
    nwNetwork::OnNetGameStarted();
    return true;
}

bool gcNetSession::StartClient(bool viaNegotiation, const nwAddress& address, const char* password) {
    cASSERTEXPR(!gcNetGame::IsNetGame(), "!( s_nFlags & NGF_IS_NETGAME )", nullptr);
    Stop();
    cLogInfo("NetGame: Starting network client.");
    // The client flags go in before the connection attempt because Stop acts only on a running net
    // game; the failure path below relies on that to clean up.
    gcNetGame::SetRole(WithLockStep(gcNetGame::GetFlags() | STARTED_CLIENT), 0, nwConnectionHandle());
    nwNetwork::CreateSocket(1, 0);
    nwSocket* socket = DefaultSocket();
    if (!socket) return false;
    const nwConnectionHandle server =
        socket->Connect(address, password ? password : "", viaNegotiation, &OnConnectionError);
    // A failed attempt shows as a handle that does not resolve. Stop then removes the socket and
    // the client role.
    if (!nwConnection::FromHandle(server)) {
        Stop();
        return false;
    }
    // Unknown until the server names it.
    gcNetGame::SetRole(gcNetGame::GetFlags(), -1, server);
    nwNetwork::OnNetGameStarted();
    return true;
}

void gcNetSession::Stop() {
    // Makes repeated calls harmless, and lets both start methods call Stop without knowing whether
    // a game is running.
    if (!gcNetGame::IsNetGame()) return;
    cLogInfo("NetGame: Stopping network game.");
    nwNetwork::OnNetGameEnded();
    if (nwILobby* lobby = nwNetwork::GetLobby()) lobby->EndGame();
    if (DefaultSocket()) nwNetwork::DestroyDefaultSocket();
    // Cleared last, because the guard above depends on these flags. Bits outside NGF_STOP_MASK
    // stay set for the next session.
    gcNetGame::SetRole(gcNetGame::GetFlags() & ~gcNetGame::NGF_STOP_MASK, 0, nwConnectionHandle());
}

void gcNetSession::Update(cTime dt) {
    // The network is pumped first and in every case, even with no lobby or net game, as sign-in
    // and connections depend on it.
    nwNetwork::Update(dt);
    nwILobby* lobby = nwNetwork::GetLobby();
    if (!lobby) return;
    gcGame* game = gcGame::Get();
    if (lobby->HasNotification() && game) {
        // Only the low 16 bits reach the script, a range that a float holds exactly.
        const float value = static_cast<float>(lobby->GetNotificationValue() & 0xFFFF);
        const float flag = lobby->GetNotificationFlag() ? 1.0f : 0.0f;
        gcEventParams params;
        gcScriptFrame frame(value, flag);
        // The lobby gets its reply only when the script event returns a nonzero value.
        if (game->GetEvent(gcGame::EVENT_LOBBYNOTIFICATION).Raise(params, frame) != 0.0f)
            lobby->ReplyToNotification(0);
    }
    const nwSocket* socket = DefaultSocket();
    // Only a listening socket goes further, so clients never publish game info.
    if (!gcNetGame::IsNetGame() || !socket || !socket->IsListening()) return;
    nwGameInfo info;
    lobby->GetLocalGameInfo(info);
    // The server counts itself: three connected clients are published as four players.
    info.m_nPlayers = gcNetGame::GetNumConnections() + 1;
    info.m_nMapIndex = game ? game->GetMapIndex(game->GetNextMapRequest().mapGUID) : -1;
    lobby->SetLocalGameInfo(info);
}

// A connection is admitted only if a player slot is free for it; a negative result turns it away.
bool gcNetSession::OnAcceptConnection() { return gcPlayer::FindFreeSlot(-1) >= 0; }

void gcNetSession::OnClientConnected(nwConnectionHandle connection) {
    const int slot = connection.GetConnectionIndex();
    // Slots are reused, so what the game kept for the former occupant must go before anything is
    // sent to the new one.
    gcNetGame::ClearConnectionState(slot);
    // The handle is resolved again before each message, since the connection may go away between
    // sends; after that no further message is built.
    if (nwConnection::FromHandle(connection)) {
        // The client in slot 0 becomes id 1, leaving 0 to the server.
        gcMsgConnected connected(slot + 1);
        gcNetGame::SendTo(CHANNEL, connected, 0, connection);
    }
    // In lock-step the game state message is left out; the id and the map are sent in both modes.
    if (nwConnection::FromHandle(connection) && !gcNetGame::IsLockStep()) {
        gcMsgUpdateGameState state(false);
        gcNetGame::SendTo(CHANNEL, state, 0, connection);
    }
    if (nwConnection::FromHandle(connection)) {
        gcMsgLoadMap load = gcMsgLoadMap::FromGame();
        gcNetGame::SendTo(CHANNEL, load, 0, connection);
    }
    nwNetwork::SendVoiceFlagTo(connection);
}

void gcNetSession::OnConnectionError(nwConnectionHandle connection, int error) {
    // Losing the server ends the whole session, and does so before the script event, which
    // therefore sees the game already stopped. An error on another connection leaves the session
    // running.
    if (connection == gcNetGame::GetServerConnection()) Stop();
    const gcPlayer* player = gcPlayer::FindByConnection(connection);
    // Scripts get a one-based number: player index 0 is reported as 1, and a connection without a
    // player as -1.
    const int number = player ? player->GetIndex() + 1 : -1;
    gcGame* game = gcGame::Get();
    if (!game) return;
    const gcEnumeration* errors = game->m_hConnectionErrors.Get();
    cASSERTEXPR(errors != nullptr, "gcGame::Get( )->hConnectionErrors != NULL", nullptr);
    gcEventParams params;
    gcScriptFrame frame(static_cast<float>(number));
    // A code the enumeration does not list raises the event without an entry.
    if (errors) frame.EnumEntries[0] = errors->GetEntry(error);
    game->GetEvent(gcGame::EVENT_CONNECTIONERROR).Raise(params, frame);
}

void gcNetSession::Synchronize() {
    if (!gcNetGame::IsNetGame() || !gcNetGame::IsServer()) return;
    cCalendarTime now{};
    cCore::GetTime(&now);
    // The server reseeds itself before it sends, because the message reads its seed and counter
    // from the generator when written. The other order would send the old state.
    cGameRandSetState(now.m_nSeconds, 0);
    gcMsgSynchronize message;
    gcNetGame::Broadcast(CHANNEL, message, gcNetGame::SM_HAS_LOADED_MAP);
    // CheckSynchronization does nothing until this flag is set, as the generators have no common
    // start before then.
    gcNetGame::SetRole(gcNetGame::GetFlags() | gcNetGame::NGF_SYNCHRONIZED, gcNetGame::GetLocalConnectionId(),
                       gcNetGame::GetServerConnection());
}

void gcNetSession::CheckSynchronization() {
    if (!gcNetGame::IsNetGame() || !gcNetGame::IsServer() || !gcNetGame::IsSynchronized()) return;
    if (DefaultSocket()) {
        cLogInfo("NetGame: Checking client-server synchronization.");
        gcMsgCheckSynchronization message;
        gcNetGame::Broadcast(CHANNEL, message, gcNetGame::SM_HAS_LOADED_MAP);
    }
    gcNetGame::Flush();
}

#if !defined(KG_FINAL)
namespace {

// The bytes of one object's full network write, for no connection.
template <class T>
void AppendState(T* object, std::vector<uint8_t>& out) {
    // The buffer is zeroed so that leftover memory cannot reach the hash.
    uint8_t buffer[nwConnection::MAX_MESSAGE_BODY] = {};
    cBitStreamWriter stream(buffer, sizeof(buffer));
    gcReplication replication(gcReplication::RVOP_NET_WRITE);
    // A full write passes ShouldWrite for every group, and without a connection slot it changes no
    // checksum, stamp or repeat count. Hashing therefore does not affect what later passes send.
    replication.InitNetWrite(&stream, nwConnectionHandle(), true, true);
    replication.Replicate(object);
    out.insert(out.end(), buffer, buffer + stream.GetNumBytes());
}

uint32_t Crc(const std::vector<uint8_t>& bytes) { return cCrc32(bytes.data(), bytes.size(), 0xFFFFFFFFu); }

}  // namespace

gcNetSession::StateHash gcNetSession::HashState() {
    StateHash hash;
    std::vector<std::pair<uint32_t, gcEntity*>> entities;
    for (gcEntity* e = gcEntity::GetFirstInWorld(); e; e = e->GetNextInWorld())
        if (e->IsNetworked()) entities.emplace_back(cObjectId(e).GetValue(), e);
    // The order of the world list can differ between machines, so entities are sorted by id to
    // make equal states hash alike.
    std::sort(entities.begin(), entities.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<uint8_t> bytes;
    for (const auto& [id, entity] : entities) {
        // The id goes in low byte first whatever the machine's byte order: 0x01020304 adds 04, 03,
        // 02, 01. It also separates entities whose states are identical.
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(id >> shift));
        AppendState(entity, bytes);
    }
    hash.nEntities = Crc(bytes);
    hash.nCount = static_cast<int>(entities.size());
    // Emptying the buffer keeps the two hashes apart, so a mismatch can be traced to entities or
    // to players.
    bytes.clear();
    for (int i = 0; i < gcPlayer::MAX_PLAYERS; ++i) AppendState(gcPlayer::Get(i), bytes);
    hash.nPlayers = Crc(bytes);
    return hash;
}
#endif
