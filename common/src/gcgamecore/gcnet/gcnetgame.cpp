/*
 * Keeps the process's network role in static fields and passes work on to whoever is registered
 * for it. Session calls go through the table s_pSession and game queries through s_pGame; while a
 * table or the needed entry is null, a call does nothing or returns false or 0. Sends resolve
 * their connection handles at the moment of use, so a connection that has gone is skipped. The
 * send mask of a connection holds bits such as SM_HAS_LOADED_MAP, which SetSendMask changes and
 * the readiness checks read.
 */
#include "gcgamecore/gcnet/gcnetgame.h"

#include "ccore/cassert.h"
#include "ccore/clog.h"
#include "gcgamecore/gcnet/gcmsgkit.h"
#include "nwnetwork/nwconnection.h"
#include "nwnetwork/nwmsgbuffer.h"
#include "nwnetwork/nwnetwork.h"
#include "nwnetwork/nwsocket.h"

namespace {

nwSocket* DefaultSocket() { return nwSocket::FromHandle(nwNetwork::GetDefaultSocket()); }

void ApplyMask(nwConnection* connection, uint32_t set, uint32_t clear) {
    // Clear wins over set: a mask of 001 with set 110 and clear 100 becomes 011.
    if (connection) connection->SetSendMask((connection->GetSendMask() | set) & ~clear);
}

}  // namespace

void gcNetGame::SetRole(uint32_t flags, int localConnectionId, nwConnectionHandle serverConnection) {
    s_nFlags = flags;
    s_nLocalConnectionId = localConnectionId;
    s_hServerConnection = serverConnection;
}

bool gcNetGame::IsServerOrCinematic() { return IsServer() || (GetMapState() & MS_FULLSCREEN_CINEMATIC) != 0; }

int gcNetGame::GetNumConnections() {
    // A live server connection makes this side a client with exactly one link, so the socket is
    // not walked.
    if (nwConnection::FromHandle(s_hServerConnection)) return 1;
    const nwSocket* socket = DefaultSocket();
    if (!socket) return 0;
    int n = 0;
    for (int slot = 0; slot < socket->GetMaxConnections(); ++slot) {
        const nwConnection* c = socket->GetConnectionAt(slot);
        // Slots may be empty. A connection in any state but disconnected counts, even one that is
        // not fully set up.
        if (c && c->GetStatus() != nwConnection::CS_DISCONNECTED) ++n;
    }
    return n;
}

void gcNetGame::SetMaxConnections(int n) {
    // A refused value leaves the former limit in force. Zero is valid: the session then opens no
    // listening socket, and AreClientsReady has nobody to wait for.
    if (n < 0 || n > NWCFG_MAX_CONNECTIONS) {
        cLogWarning("NetGame: max_connections [%i] refused: a server takes 0 to %i connections.", n,
                    NWCFG_MAX_CONNECTIONS);
        return;
    }
    s_nMaxConnections = n;
}

bool gcNetGame::HasServerLoadedMap() {
    const nwConnection* c = nwConnection::FromHandle(s_hServerConnection);
    return c && (c->GetSendMask() & SM_HAS_LOADED_MAP) != 0;
}

uint32_t gcNetGame::GetMapState() { return s_pGame && s_pGame->GetMapState ? s_pGame->GetMapState() : 0; }

void gcNetGame::ParseOptions() {
    if (s_pSession && s_pSession->ParseOptions) s_pSession->ParseOptions();
}
void gcNetGame::Update(cTime dt) {
    if (s_pSession && s_pSession->Update) s_pSession->Update(dt);
}
void gcNetGame::Stop() {
    if (s_pSession && s_pSession->Stop) s_pSession->Stop();
}
bool gcNetGame::StartServer() { return s_pSession && s_pSession->StartServer && s_pSession->StartServer(); }
bool gcNetGame::StartClient(bool viaNegotiation, const nwAddress& address, const char* password) {
    return s_pSession && s_pSession->StartClient &&
           s_pSession->StartClient(viaNegotiation, address, password);
}
void gcNetGame::Synchronize() {
    if (s_pSession && s_pSession->Synchronize) s_pSession->Synchronize();
}
void gcNetGame::CheckSynchronization() {
    if (s_pSession && s_pSession->CheckSynchronization) s_pSession->CheckSynchronization();
}

// -- Sends -----------------------------------------------------------------------------------

void gcNetGame::SendToOthers(int channel, nwMsg& message, uint32_t mask, nwConnectionHandle except) {
    if (!IsNetGame()) return;
    // The role picks the route. Only a server honours the excluded connection; a client has the
    // server as its single target.
    if (IsServer())
        Broadcast(channel, message, mask, except);
    else
        SendToServer(channel, message, mask);
}

void gcNetGame::Broadcast(int channel, nwMsg& message, uint32_t mask, nwConnectionHandle except) {
    if (nwSocket* socket = DefaultSocket()) socket->Broadcast(channel, message, mask, except);
}

void gcNetGame::SendToServer(int channel, nwMsg& message, uint32_t mask) {
    SendTo(channel, message, mask, s_hServerConnection);
}

void gcNetGame::SendTo(int channel, nwMsg& message, uint32_t mask, nwConnectionHandle connection) {
    // A handle that no longer resolves drops the message without any report to the caller.
    if (nwConnection* c = nwConnection::FromHandle(connection)) c->Send(channel, message, mask, nullptr);
}

void gcNetGame::SendToList(int channel, nwMsg& message, uint32_t mask, int count,
                           const nwConnectionHandle* connections) {
    for (int i = 0; connections && i < count; ++i) SendTo(channel, message, mask, connections[i]);
}

void gcNetGame::SetSendMask(uint32_t set, uint32_t clear) {
    // The server connection may also sit in a slot of the default socket. Applying the same bits
    // twice gives the same mask, so the overlap does no harm.
    ApplyMask(nwConnection::FromHandle(s_hServerConnection), set, clear);
    const nwSocket* socket = DefaultSocket();
    for (int slot = 0; socket && slot < socket->GetMaxConnections(); ++slot)
        ApplyMask(socket->GetConnectionAt(slot), set, clear);
}

void gcNetGame::Flush() {
    if (nwSocket* socket = DefaultSocket()) socket->FlushAll();
}

void gcNetGame::FlushList(int count, const nwConnectionHandle* connections) {
    for (int i = 0; connections && i < count; ++i)
        if (nwConnection* c = nwConnection::FromHandle(connections[i])) c->Flush();
}

void gcNetGame::ClearAllConnectionStates() {
    // Covers the full fixed range of slots, not the configured limit, and needs no socket.
    for (int slot = 0; slot < NWCFG_MAX_CONNECTIONS; ++slot) ClearConnectionState(slot);
}

void gcNetGame::ClearConnectionState(int slot) {
    if (s_pGame && s_pGame->ClearConnectionState) s_pGame->ClearConnectionState(slot);
}

bool gcNetGame::AreClientsReady() {
    if (!IsNetGame() || IsClient()) return true;
    uint32_t required = SM_HAS_LOADED_MAP;
    if (s_pGame && s_pGame->GetLoadedRegionBits) required |= s_pGame->GetLoadedRegionBits();
    // This must come before the socket assertion, because a server with a limit of zero runs
    // without a socket.
    if (s_nMaxConnections == 0) return true;
    const nwSocket* socket = DefaultSocket();
    cASSERTEXPR(socket != nullptr, "hSocket != NULL", nullptr);
    if (!socket) return true;
    for (int slot = 0; slot < socket->GetMaxConnections(); ++slot) {
        const nwConnection* c = socket->GetConnectionAt(slot);
        // A client that has not reported the map does not hold the server back.
        if (!c || !(c->GetSendMask() & SM_HAS_LOADED_MAP)) continue;
        // Every required bit must be present: a client that has the map but lacks one loaded
        // region still holds the server back.
        if ((c->GetSendMask() & required) != required) return false;
    }
    return true;
}

void* gcNetGame::AllocMessage(int size, nwMsgBuffer& buffer) { return buffer.Alloc(size); }

int gcNetGame::GetRefusals(int slot) { return gcMsgKit::GetRefusals(slot); }
