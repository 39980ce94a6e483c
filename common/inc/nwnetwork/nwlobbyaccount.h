#pragma once
// An account of an online lobby; the local-network lobby has none.

#include <cstdint>

struct nwLobbyAccount {
    uint32_t m_nId = 0;
    char m_szName[20] = {};
};
