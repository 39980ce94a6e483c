#pragma once
// The PC lobby: the local-network lobby as it stands. Its one instance lives from the first
// nwNetwork::Init to nwNetwork::Shutdown; nwNetwork::GetLobby returns it.

#include "nwnetwork/nwlobby.h"

class nwLobbyLan : public nwLobby {
public:
    // Makes the instance unless it exists; the instance.
    static nwLobbyLan* Create();
    // Destroys the instance; nothing when there is none.
    static void Destroy();
    // The instance, or null outside Init .. Shutdown.
    static nwLobbyLan* GetInstance();
};
