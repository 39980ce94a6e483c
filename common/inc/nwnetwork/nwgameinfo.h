#pragma once
// One game on the local network as the lobby lists it, and the game this machine hosts or joined.
// All zero, the address empty and the age 0 when made. Copied by assignment and compared field
// by field: its size and padding differ between platforms and neither is part of the record.

#include <cstdint>

#include "ccore/ctime.h"
#include "nwnetwork/nwaddress.h"

struct nwGameInfo {
    static constexpr int NAME_SIZE = 20;
    static constexpr int PASSWORD_SIZE = 8;

    // The CRC-32 of the host's 16-byte socket address as received; the game list's key.
    uint32_t m_nId = 0;
    char m_szName[NAME_SIZE] = {};
    // Sent by a joining client; never carried by discovery.
    char m_szPassword[PASSWORD_SIZE] = {};
    // A joining client connects through the lobby's negotiation when set; 0 on the LAN.
    uint8_t m_nViaNegotiation = 0;
    bool m_bOptionFlag = false;
    // The address the discovery reply came from.
    nwAddress m_hostAddress;
    // Time since the game was last heard of.
    cTime m_age;
    int32_t m_nGameVersion = 0;
    // A game setting and a listing filter value (-1: any).
    int32_t m_nSettingA = 0;
    int32_t m_nMaxPlayers = 0;
    // The host's player count, kept by the network game as connections + 1.
    int32_t m_nPlayers = 0;
    // The host's next map, and a listing filter value (-1: any).
    int32_t m_nMapIndex = 0;
    bool m_bOptionFlag2 = false;
    bool m_bOptionFlag3 = false;
    // Marked by the host in the optimised configurations only; zero otherwise.
    uint8_t m_nStartOfGame = 0;

    // Equal when every field is: the texts up to their terminators, the address by its bytes.
    bool operator==(const nwGameInfo& other) const;
    bool operator!=(const nwGameInfo& other) const { return !(*this == other); }
};
static_assert(sizeof(nwGameInfo::m_szName) == 20);
static_assert(sizeof(nwGameInfo::m_szPassword) == 8);
