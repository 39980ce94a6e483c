#pragma once
// The network game's role and its sends, as the game core calls them. Until the network game
// exists these give the single-player answers: this machine is the server of no network game,
// and sends go nowhere. The session, which lies above the game, answers the session calls
// through the hooks it installs (SetSessionHooks); without them those calls do nothing.

#include <cstdint>

#include "ccore/ctime.h"
#include "nwnetwork/nwconnectionhandle.h"

class cGUID;
class nwMsg;
class nwMsgBuffer;

class gcNetGame {
public:
    // The session's answers to the session calls; a null entry does nothing.
    struct SessionHooks {
        void (*ParseOptions)() = nullptr;
        void (*Update)(cTime dt) = nullptr;
        void (*Stop)() = nullptr;
    };
    // Installs the session's hooks (kept by pointer); null takes them away.
    static void SetSessionHooks(const SessionHooks* hooks) { s_pSession = hooks; }

    // Send masks of a connection: the peer has loaded the running map; bit 1 + n: region n.
    static constexpr uint32_t SM_HAS_LOADED_MAP = 0x1;

    static bool IsNetGame();
    static bool IsServer();
    static bool IsClient();
    // No network game, this machine serves, or a full-screen streamed cinematic plays.
    static bool IsServerOrCinematic();
    static bool IsLockStep();
    // This machine's number in the game: 0 the server, n the client on connection n - 1.
    static int GetLocalMachine();
    static int GetNumConnections();
    // The connections the network game allows; 0 for none.
    static int GetMaxConnections();
    // On a client: the server connection exists and has SM_HAS_LOADED_MAP.
    static bool HasServerLoadedMap();
    // Reads the network options of the command line once, when the game starts running.
    static void ParseOptions();
    // Once per frame.
    static void Update(cTime dt);
    static void Stop();
    // mask := (mask OR set) AND NOT clear on every connection; a region leaving the world clears
    // its bit so that its state is sent again.
    static void SetSendMask(uint32_t set, uint32_t clear);
    // Every connection slot forgets the replicated state it was sent, at the end of a map's run.
    static void ClearAllConnectionStates();
    static void SendToServer(int channel, nwMsg& message);
    // The map's loaded-state message to the server: its instance id and the regions it shows.
    static void SendLoadedState(uint32_t instanceId, const cGUID* regions);
    // The loaded-state message with the state value to every connection (a full-screen cinematic
    // ended); counted like SendLoadedState.
    static void BroadcastLoadedState(int state);
    // Every client has finished its region loads (a server waits for it before a streamed
    // cinematic loads).
    static bool AreClientsReady();
    // Loaded-state messages built since start-up.
    static int GetLoadedStateCount() { return s_nLoadedStates; }
    // To the listed connections whose send mask meets the mask.
    static void SendToList(int channel, nwMsg& message, uint32_t mask, int count,
                           const nwConnectionHandle* connections);
    static void Broadcast(int channel, nwMsg& message, uint32_t mask);
    static void Flush();
    static void FlushList(int count, const nwConnectionHandle* connections);
    // size bytes of the message buffer (16-byte aligned), or null when they do not fit.
    static void* AllocMessage(int size, nwMsgBuffer& buffer);

private:
    static inline int s_nLoadedStates = 0;
    static inline const SessionHooks* s_pSession = nullptr;
};
