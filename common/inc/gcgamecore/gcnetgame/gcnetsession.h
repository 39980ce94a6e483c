#pragma once
// The network game's session: the command-line start, hosting and joining through the lobby, the
// per-frame update, the connection callbacks and the lock-step checks. Its start-up routine puts
// these behind gcNetGame's session calls. Main thread only.

#include <cstdint>

#include "ccore/ctime.h"
#include "nwnetwork/nwconnectionhandle.h"

struct nwAddress;
class gcMsgLoadMap;

class gcNetSession {
public:
    // Makes gcNetGame's session calls answer with these.
    static void Install();

    // "max_connections", "net_mode", then "server" or "connect".
    static void ParseOptions();
    // Signs in where the platform needs it; this platform never waits.
    static void WaitForNetwork();
    // Hosts through the lobby on the configured port with max connections.
    static bool StartServer();
    // Opens the server connection; the password goes to the connection only.
    static bool StartClient(bool viaNegotiation, const nwAddress& address, const char* password);
    static void Stop();
    // The network module, the lobby's notification and the hosted game's players and map.
    static void Update(cTime dt);

    // A connect request is taken while a player record is free.
    static bool OnAcceptConnection();
    // The new client's greeting: its id, the game state, the map, the voice flag.
    static void OnClientConnected(nwConnectionHandle connection);
    // An error on a client's connection: the server connection's ends the game; the scripts hear of it.
    static void OnConnectionError(nwConnectionHandle connection, int error);

    static void Synchronize();
    static void CheckSynchronization();

#if !defined(KG_FINAL)
    // What a test compares between machines: the CRC-32 of a full network write of every networked
    // entity of the world, in network-id order, and of the eight player records. Written for no
    // connection, so that no connection's checksums or stamps change. count: the entities hashed.
    struct StateHash {
        uint32_t nEntities = 0;
        uint32_t nPlayers = 0;
        int nCount = 0;
    };
    static StateHash HashState();
#endif
};
