#pragma once
// Type 33, out of band: a host's answer to nwMsgDiscoverGame, its game's name, option flag,
// version, setting A, maximum players, players and map index. The receiver keys the game by the
// CRC-32 of the datagram's source address and takes the host address from there too, never from
// the body; the password and the via-negotiation byte do not travel. Describes nothing.

#include "nwnetwork/nwgameinfo.h"
#include "nwnetwork/nwmsgkit.h"

class nwMsgDiscoverGameReply : public nwMsgKit<nwMsgDiscoverGameReply, 33, nwMsgType::MTF_CONNECTIONLESS> {
public:
    static constexpr const char* TYPE_NAME = "nwMsgDiscoverGameReply";

    template <class V>
    void Fields(V& v) {
        v.Text("name", m_info.m_szName, nwGameInfo::NAME_SIZE);
        v.Bool("option flag", m_info.m_bOptionFlag);
        v.S("game version", m_info.m_nGameVersion, 32, true);
        v.S("setting A", m_info.m_nSettingA, 32, true);
        v.S("max players", m_info.m_nMaxPlayers, 32, true);
        v.S("players", m_info.m_nPlayers, 32, true);
        v.S("map index", m_info.m_nMapIndex, 32, true);
    }
    // Hands the game, keyed by the source address, to the lobby.
    void Handle(nwSocketHandle socket, const nwAddress& from, nwConnectionHandle connection);

    // The id of a game whose host has the address: the CRC-32 of its 16 bytes.
    static uint32_t GameId(const nwAddress& host);

    // Written as it stands (the host's local game info); filled by reading.
    nwGameInfo m_info;
};
