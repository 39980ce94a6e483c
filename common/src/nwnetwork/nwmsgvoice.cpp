#include "nwnetwork/nwmsgvoice.h"

#include <cstdio>
#include <cstring>

#include "nwnetwork/nwconnection.h"
#include "nwnetwork/nwsocket.h"
#include "nwnetwork/nwvoice.h"

nwMsgVoice::nwMsgVoice(int index, const uint8_t* data, int size)
    : m_nIndex(index),
      m_nSize(static_cast<uint16_t>(size < 0 ? 0 : (size > MAX_DATASIZE ? MAX_DATASIZE : size))) {
    if (data && m_nSize) std::memcpy(m_data, data, m_nSize);
}

void nwMsgVoice::Handle(nwSocketHandle socket, const nwAddress&, nwConnectionHandle connection) {
    nwSocket* host = nwSocket::FromHandle(socket);
    if (!host || !nwConnection::FromHandle(connection)) return;
    if (!host->IsListening()) {
        // The server numbers the players; anything else is not a player of this game.
        if (m_nIndex >= 0 && m_nIndex < nwNetwork::MAX_VOICE_PLAYERS)
            nwNetwork::PlayVoice(m_nIndex, m_data, m_nSize);
        return;
    }
    int player = connection.GetConnectionIndex() + 1;
    if (player >= nwNetwork::MAX_VOICE_PLAYERS) return;
    // Routing takes the talker's place; without one the voice is neither relayed nor played.
    nwMsgVoice relay(player, m_data, m_nSize);
    if (!nwNetwork::RouteVoice(relay, socket, connection)) return;
    if (nwNetwork::GetPlayerHeadset(0) && nwNetwork::IsSameChannel(0, player))
        nwNetwork::PlayVoice(player, m_data, m_nSize);
}

void nwMsgVoice::Describe(char* text, int size) const {
    if (text && size > 0) std::snprintf(text, static_cast<size_t>(size), "Index=%i", m_nIndex);
}
