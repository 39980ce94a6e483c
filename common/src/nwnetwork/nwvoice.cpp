/*
 * Keeps the voice channel and headset state of players and decides who gets a voice message. On a
 * listening socket, RouteVoice claims a talker slot in the speaker's channel, then forwards the
 * message to connected players with a headset on that channel; on other sockets it broadcasts the
 * message. AcquireTalker renews a hold that ReleaseTalkers counts down, so slots lapse only if
 * ReleaseTalkers is called regularly. Player 0 is the host, and connection slot n is player n + 1.
 */
#include "nwnetwork/nwvoice.h"

#include "ccore/cassert.h"
#include "ccore/cbitstream.h"
#include "nwnetwork/nwconfig.h"
#include "nwnetwork/nwconnection.h"
#include "nwnetwork/nwmsgvoice.h"
#include "nwnetwork/nwmsgvoiceupdatestatus.h"
#include "nwnetwork/nwnetwork.h"
#include "nwnetwork/nwsocket.h"

namespace {

// A player of -1 marks a free slot; m_nHold is how many more ReleaseTalkers calls the claim lasts.
struct Talker {
    int m_nPlayer = -1;
    int m_nHold = 0;
};

int s_anPlayerChannel[nwNetwork::MAX_VOICE_PLAYERS] = {};
bool s_abPlayerHeadset[nwNetwork::MAX_VOICE_PLAYERS] = {};
Talker s_talkers[nwNetwork::MAX_CHANNELS][nwNetwork::TALKERS_PER_CHANNEL];
int s_nLocalChannel = 0;
bool s_bVoiceFlag = true;

bool IsPlayer(int player) { return player >= 0 && player < nwNetwork::MAX_VOICE_PLAYERS; }

// The default socket when it hosts, else null.
nwSocket* Server() {
    nwSocket* socket = nwSocket::FromHandle(nwNetwork::GetDefaultSocket());
    return socket && socket->IsListening() ? socket : nullptr;
}

}  // namespace

void nwNetwork::SetLocalChannel(int channel) {
    s_nLocalChannel = channel;
    nwSocket* socket = nwSocket::FromHandle(GetDefaultSocket());
    if (!socket) return;
    // The host has no connection to itself, so it writes its own entry as player 0; a client sends
    // its channel over the network instead.
    if (socket->IsListening()) {
        SetPlayerChannel(0, channel);
        return;
    }
    nwMsgVoiceUpdateStatus status = nwMsgVoiceUpdateStatus::Channel(channel);
    socket->Broadcast(nwConnection::RELIABLE_CHANNEL, status, 0, nwConnectionHandle());
}

int nwNetwork::GetLocalChannel() { return s_nLocalChannel; }

void nwNetwork::SetVoiceFlag(bool flag) {
    s_bVoiceFlag = flag;
    nwSocket* server = Server();
    if (!server) return;
    nwMsgVoiceUpdateStatus status = nwMsgVoiceUpdateStatus::VoiceFlag(flag);
    server->Broadcast(nwConnection::RELIABLE_CHANNEL, status, 0, nwConnectionHandle());
}

bool nwNetwork::GetVoiceFlag() { return s_bVoiceFlag; }

void nwNetwork::SendVoiceFlagTo(nwConnectionHandle connection) {
    nwConnection* target = nwConnection::FromHandle(connection);
    if (!target) return;
    nwMsgVoiceUpdateStatus status = nwMsgVoiceUpdateStatus::VoiceFlag(s_bVoiceFlag);
    target->Send(nwConnection::RELIABLE_CHANNEL, status, 0, nullptr);
}

void nwNetwork::SetPlayerChannel(int player, int channel) {
    cASSERTEXPR(channel >= 0 && channel < MAX_CHANNELS, "nChannel >= 0 && nChannel < MAX_CHANNELS", nullptr);
    if (!IsPlayer(player)) return;
    // Falling back to channel 0 keeps the stored value in range, because AcquireTalker indexes
    // s_talkers with it unchecked.
    s_anPlayerChannel[player] = channel >= 0 && channel < MAX_CHANNELS ? channel : 0;
}

int nwNetwork::GetPlayerChannel(int player) { return IsPlayer(player) ? s_anPlayerChannel[player] : 0; }

void nwNetwork::SetPlayerHeadset(int player, bool headset) {
    if (IsPlayer(player)) s_abPlayerHeadset[player] = headset;
}

bool nwNetwork::GetPlayerHeadset(int player) { return IsPlayer(player) && s_abPlayerHeadset[player]; }

bool nwNetwork::IsSameChannel(int a, int b) { return GetPlayerChannel(a) == GetPlayerChannel(b); }

// Claims or renews a slot in the player's present channel. A slot claimed in an earlier channel
// isn't moved; it stays taken there until its hold runs out.
bool nwNetwork::AcquireTalker(int player) {
    if (!IsPlayer(player)) return false;
    Talker* slots = s_talkers[s_anPlayerChannel[player]];
    Talker* free = nullptr;
    for (int i = 0; i < TALKERS_PER_CHANNEL; ++i) {
        if (slots[i].m_nPlayer == player) {
            slots[i].m_nHold = TALKER_HOLD;
            return true;
        }
        // The search goes on after a free slot is found, since a later slot may already be this
        // player's and a second claim would use up two.
        if (slots[i].m_nPlayer == -1) free = &slots[i];
    }
    if (!free) return false;
    *free = {player, TALKER_HOLD};
    return true;
}

// With a hold of 3 the count goes 2, 1, 0 and the third call frees the slot, unless AcquireTalker
// renews it in between. Free slots drop below 1 too and are just reset.
void nwNetwork::ReleaseTalkers() {
    for (auto& channel : s_talkers)
        for (Talker& talker : channel)
            if (--talker.m_nHold < 1) talker = Talker();
}

void nwNetwork::ResetTalkers() {
    for (auto& channel : s_talkers)
        for (Talker& talker : channel) talker = Talker();
}

// False means there is no such socket or the speaker got no talker slot. True doesn't prove
// delivery: it is also returned when the message can't be written or nobody qualifies.
bool nwNetwork::RouteVoice(nwMsgVoice& voice, nwSocketHandle socket, nwConnectionHandle source) {
    nwSocket* host = nwSocket::FromHandle(socket);
    if (!host) return false;
    if (!host->IsListening()) {
        host->Broadcast(1, voice, 0, nwConnectionHandle());
        return true;
    }
    if (!AcquireTalker(voice.m_nIndex)) return false;
    // Written once, sent to each listener as those bytes.
    uint8_t buffer[NWCFG_DATAGRAM_SIZE] = {};
    cBitStreamWriter stream(buffer, sizeof(buffer));
    if (!nwConnection::WriteMessage(stream, voice, socket, nwAddress(), nwConnectionHandle())) return true;
    // The cap keeps slot + 1 inside the per-player arrays, whose last index is MAX_VOICE_PLAYERS -
    // 1.
    int slots =
        host->GetMaxConnections() < MAX_VOICE_PLAYERS - 1 ? host->GetMaxConnections() : MAX_VOICE_PLAYERS - 1;
    for (int slot = 0; slot < slots; ++slot) {
        nwConnection* connection = host->GetConnectionAt(slot);
        if (!connection || connection->GetHandle() == source) continue;
        if (GetPlayerHeadset(slot + 1) && IsSameChannel(voice.m_nIndex, slot + 1))
            connection->Send(1, voice, 0, &stream);
    }
    return true;
}
