/*
 * Turns a host's answer into a game entry for the lobby. The descriptive fields are taken from the
 * message, while id and address come from the datagram's sender.
 */
#include "nwnetwork/nwmsgdiscovergamereply.h"

#include "ccore/ccrc32.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwnetwork.h"

// Depends on the address bytes alone, so repeated replies from one host carry the same id.
uint32_t nwMsgDiscoverGameReply::GameId(const nwAddress& host) {
    return cCrc32(host.address, sizeof(host.address), 0xFFFFFFFFu);
}

void nwMsgDiscoverGameReply::Handle(nwSocketHandle, const nwAddress& from, nwConnectionHandle) {
    nwILobby* lobby = nwNetwork::GetLobby();
    if (!lobby) return;
    nwGameInfo game;
    std::memcpy(game.m_szName, m_info.m_szName, sizeof(game.m_szName));
    // The name comes from a peer and may fill the field without a terminator.
    game.m_szName[nwGameInfo::NAME_SIZE - 1] = 0;
    game.m_bOptionFlag = m_info.m_bOptionFlag;
    game.m_nGameVersion = m_info.m_nGameVersion;
    game.m_nSettingA = m_info.m_nSettingA;
    game.m_nMaxPlayers = m_info.m_nMaxPlayers;
    game.m_nPlayers = m_info.m_nPlayers;
    game.m_nMapIndex = m_info.m_nMapIndex;
    game.m_nId = GameId(from);
    game.m_hostAddress = from;
    lobby->HandleGameInfo(game);
}
