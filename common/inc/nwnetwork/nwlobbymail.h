#pragma once
// A mail message of an online lobby; the local-network lobby has none.

#include <cstdint>

struct nwLobbyMail {
    uint32_t m_nId = 0;
    uint32_t m_nFlags = 0;
    char m_szSubject[20] = {};
    char m_szText[256] = {};
};
