/*
 * Carries four kinds of voice news between peers: talking, headset, channel and voice flag. The
 * factory functions fill the fields of one kind, and Handle picks the branch by m_nKind. Player
 * numbers are connection slot plus one, with 0 for the host. In talking and headset news a player
 * of -1 means the sender speaks of itself, and the receiver puts in the number of the connection
 * it came from; a number of 0 or more is taken as given.
 */
#include "nwnetwork/nwmsgvoiceupdatestatus.h"

#include <cstdio>

#include "nwnetwork/nwconnection.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwnetwork.h"
#include "nwnetwork/nwsocket.h"
#include "nwnetwork/nwvoice.h"

nwMsgVoiceUpdateStatus nwMsgVoiceUpdateStatus::Talking(int player, int target, bool talking) {
    nwMsgVoiceUpdateStatus status;
    status.m_nPlayer = player;
    status.m_nKind = K_TALKING;
    status.m_nTarget = target;
    status.m_bTalking = talking;
    return status;
}

nwMsgVoiceUpdateStatus nwMsgVoiceUpdateStatus::Headset(int player, bool a, bool b) {
    nwMsgVoiceUpdateStatus status;
    status.m_nPlayer = player;
    status.m_nKind = K_HEADSET;
    status.m_bHeadsetA = a;
    status.m_bHeadsetB = b;
    return status;
}

nwMsgVoiceUpdateStatus nwMsgVoiceUpdateStatus::Channel(int channel) {
    nwMsgVoiceUpdateStatus status;
    status.m_nPlayer = -1;
    status.m_nKind = K_CHANNEL;
    status.m_nChannel = channel;
    return status;
}

nwMsgVoiceUpdateStatus nwMsgVoiceUpdateStatus::VoiceFlag(bool flag) {
    nwMsgVoiceUpdateStatus status;
    status.m_nPlayer = -1;
    status.m_nKind = K_VOICE_FLAG;
    status.m_bVoiceFlag = flag;
    return status;
}

void nwMsgVoiceUpdateStatus::Handle(nwSocketHandle socket, const nwAddress&, nwConnectionHandle connection) {
    nwSocket* host = nwSocket::FromHandle(socket);
    if (!host || !nwConnection::FromHandle(connection)) return;
    // Slot 0 is player 1, as 0 stands for the host. A slot whose number reaches MAX_VOICE_PLAYERS
    // is ignored.
    int sender = connection.GetConnectionIndex() + 1;
    if (sender >= nwNetwork::MAX_VOICE_PLAYERS) return;
    if (m_nKind == K_TALKING) {
        HandleTalking(*host, sender);
    } else if (m_nKind == K_HEADSET) {
        HandleHeadset(*host, connection, sender);
    } else if (m_nKind == K_CHANNEL) {
        // A peer's channel is clamped here: only a local caller reaches SetPlayerChannel's check.
        bool valid = m_nChannel >= 0 && m_nChannel < nwNetwork::MAX_CHANNELS;
        nwNetwork::SetPlayerChannel(sender, valid ? m_nChannel : 0);
    } else if (!host->IsListening()) {
        // The voice flag is the server's: a client takes it from its one connection, the server's.
        nwNetwork::SetVoiceFlag(m_bVoiceFlag);
    }
}

void nwMsgVoiceUpdateStatus::HandleTalking(nwSocket& socket, int sender) {
    nwILobby* lobby = nwNetwork::GetLobby();
    // Three cases: a numbered player is news already passed on; -1 with target 0 is meant for this
    // side; -1 with another target is sent on to that player. From slot 2 to target 1, the relay
    // goes to slot 0 as player 3, where it takes the first case.
    if (m_nPlayer >= 0) {
        if (lobby) lobby->SetPlayerTalking(m_nPlayer, m_bTalking);
    } else if (m_nPlayer == -1 && m_nTarget == 0) {
        if (lobby) lobby->SetPlayerTalking(sender, m_bTalking);
    } else if (m_nPlayer == -1 && m_nTarget >= 1 && m_nTarget <= socket.GetMaxConnections()) {
        if (nwConnection* target = socket.GetConnectionAt(m_nTarget - 1)) {
            nwMsgVoiceUpdateStatus relay = Talking(sender, m_nTarget, m_bTalking);
            target->Send(nwConnection::RELIABLE_CHANNEL, relay, 0, nullptr);
        }
    }
}

void nwMsgVoiceUpdateStatus::HandleHeadset(nwSocket& socket, nwConnectionHandle connection, int sender) {
    nwILobby* lobby = nwNetwork::GetLobby();
    if (m_nPlayer >= 0) {
        if (lobby) lobby->SetPlayerVoiceState(m_nPlayer, m_bHeadsetA, m_bHeadsetB);
        return;
    }
    nwMsgVoiceUpdateStatus relay = Headset(sender, m_bHeadsetA, m_bHeadsetB);
    // The sender is left out, since it knows its own state. The relay carries its real number, so
    // receivers take the branch above and do not pass it on.
    socket.Broadcast(nwConnection::RELIABLE_CHANNEL, relay, 0, connection);
    if (lobby) lobby->SetPlayerVoiceState(sender, m_bHeadsetA, m_bHeadsetB);
    nwNetwork::SetPlayerHeadset(sender, m_bHeadsetA || m_bHeadsetB);
}

void nwMsgVoiceUpdateStatus::Describe(char* text, int size) const {
    if (text && size > 0)
        std::snprintf(text, static_cast<size_t>(size), "From=%i To=%i (%s)", m_nPlayer, m_nTarget,
                      m_bTalking ? "true" : "false");
}
