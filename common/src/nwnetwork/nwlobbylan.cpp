#include "nwnetwork/nwlobbylan.h"

#include <new>

namespace {

// Static storage: the lobby is large and lives for the whole run of the network.
alignas(nwLobbyLan) unsigned char s_storage[sizeof(nwLobbyLan)];
nwLobbyLan* s_pInstance = nullptr;

}  // namespace

nwLobbyLan* nwLobbyLan::Create() {
    if (!s_pInstance) s_pInstance = new (s_storage) nwLobbyLan();
    return s_pInstance;
}

void nwLobbyLan::Destroy() {
    if (!s_pInstance) return;
    s_pInstance->~nwLobbyLan();
    s_pInstance = nullptr;
}

nwLobbyLan* nwLobbyLan::GetInstance() { return s_pInstance; }
