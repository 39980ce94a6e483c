#pragma once
// A user of an online lobby's session; the local-network lobby has none.

#include <cstdint>

struct nwLobbyUser {
    uint32_t m_nId = 0;
    char m_szName[20] = {};
};
