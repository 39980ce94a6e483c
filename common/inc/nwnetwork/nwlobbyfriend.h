#pragma once
// A friend of an online lobby; the local-network lobby has none.

#include <cstdint>

struct nwLobbyFriend {
    uint32_t m_nId = 0;
    char m_szName[20] = {};
    uint32_t m_nFlags = 0;
    char m_szText[40] = {};
};
