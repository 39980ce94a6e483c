#pragma once
// The network game's role and its sends, as the game core calls them: a set of static operations
// and state, no object. Outside a network game this machine is the server of no game. The role is
// set by the network session (SetRole), which lies above the game and answers the session calls
// through the hooks it installs (SetSessionHooks); the game installs the answers about its map and
// its connection states (SetGameHooks). Every hook is safe when absent. Main thread only.

#include <cstdint>

#include "ccore/ctime.h"
#include "nwnetwork/nwconnectionhandle.h"

class cGUID;
class nwMsg;
class nwMsgBuffer;
struct nwAddress;

class gcNetGame {
public:
    // The session's answers to the session calls; a null entry does nothing.
    struct SessionHooks {
        void (*ParseOptions)() = nullptr;
        void (*Update)(cTime dt) = nullptr;
        void (*Stop)() = nullptr;
        bool (*StartServer)() = nullptr;
        bool (*StartClient)(bool viaNegotiation, const nwAddress& address, const char* password) = nullptr;
        void (*Synchronize)() = nullptr;
        void (*CheckSynchronization)() = nullptr;
    };
    // The game's answers; a null entry answers as a game without a map.
    struct GameHooks {
        // MS_ bits of the running map.
        uint32_t (*GetMapState)() = nullptr;
        // The connection slot forgets the replicated state it was sent.
        void (*ClearConnectionState)(int slot) = nullptr;
        // The send-mask bits of the running map's loaded regions.
        uint32_t (*GetLoadedRegionBits)() = nullptr;
    };
    // Installs the session's hooks (kept by pointer); null takes them away.
    static void SetSessionHooks(const SessionHooks* hooks) { s_pSession = hooks; }
    static void SetGameHooks(const GameHooks* hooks) { s_pGame = hooks; }

    // Role bits.
    static constexpr uint32_t NGF_IS_NETGAME = 0x1;
    static constexpr uint32_t NGF_IS_CLIENT = 0x2;
    static constexpr uint32_t NGF_IS_SERVER = 0x4;
    static constexpr uint32_t NGF_IS_LOCKSTEP = 0x8;
    static constexpr uint32_t NGF_SYNCHRONIZED = 0x10;
    // The bits a stop clears: all but lock-step.
    static constexpr uint32_t NGF_STOP_MASK = 0x17;

    // Send masks of a connection: the peer has loaded the running map; bit 1 + n: region n.
    static constexpr uint32_t SM_HAS_LOADED_MAP = 0x1;
    // Clearing a mask clears its low 16 bits only.
    static constexpr uint32_t SM_CLEAR_MASK = 0xFFFF;
    // The highest region index that has a bit.
    static constexpr int MAX_REGION_BIT_INDEX = 30;
    // The send-mask bit of a region index (0..30); 0 for any other index.
    static uint32_t RegionBit(int index) {
        return index >= 0 && index <= MAX_REGION_BIT_INDEX ? uint32_t(2) << index : 0u;
    }

    // Map state bits of GameHooks::GetMapState.
    static constexpr uint32_t MS_LOADED = 0x1;
    static constexpr uint32_t MS_STARTED = 0x2;
    static constexpr uint32_t MS_FULLSCREEN_CINEMATIC = 0x4;

    // -- Role --
    // The session's start and stop: the flags, this machine's connection id and, on a client,
    // the connection to the server.
    static void SetRole(uint32_t flags, int localConnectionId, nwConnectionHandle serverConnection);
    static uint32_t GetFlags() { return s_nFlags; }
    static bool IsNetGame() { return (s_nFlags & NGF_IS_NETGAME) != 0; }
    // No network game runs, or this machine serves.
    static bool IsServer() { return !IsNetGame() || (s_nFlags & NGF_IS_SERVER) != 0; }
    static bool IsClient() { return (s_nFlags & NGF_IS_CLIENT) != 0; }
    // No network game, this machine serves, or a full-screen streamed cinematic plays.
    static bool IsServerOrCinematic();
    static bool IsLockStep() { return (s_nFlags & NGF_IS_LOCKSTEP) != 0; }
    static bool IsSynchronized() { return (s_nFlags & NGF_SYNCHRONIZED) != 0; }
    // 0 on the server and outside a network game; on a client -1 until the server names it, then
    // its slot on the server + 1.
    static int GetLocalConnectionId() { return s_nLocalConnectionId; }
    static void SetLocalConnectionId(int id) { s_nLocalConnectionId = id; }
    // On a client, the connection to the server; empty elsewhere.
    static nwConnectionHandle GetServerConnection() { return s_hServerConnection; }
    // 1 on a client with a server connection; otherwise the default socket's connections that are
    // not disconnected.
    static int GetNumConnections();
    // The connections a server accepts (3 unless set); 0 makes a server without a socket.
    static int GetMaxConnections() { return s_nMaxConnections; }
    // Takes 0..NWCFG_MAX_CONNECTIONS; any other value is refused with a warning and the count kept.
    static void SetMaxConnections(int n);
    // On a client: the server connection exists and has SM_HAS_LOADED_MAP.
    static bool HasServerLoadedMap();
    // The running map's MS_ bits, 0 without the game's hook.
    static uint32_t GetMapState();

    // -- Session --
    // Reads the network options of the command line once, when the game starts running.
    static void ParseOptions();
    // Once per frame.
    static void Update(cTime dt);
    static void Stop();
    // False without a session or when the game cannot be hosted or joined.
    static bool StartServer();
    static bool StartClient(bool viaNegotiation, const nwAddress& address, const char* password);
    // Lock-step only, on the server: the generator's seed to every client, then the checks.
    static void Synchronize();
    static void CheckSynchronization();

    // -- Sends: nothing without a socket or connection; a mask meets only peers that share a bit --
    // On the server Broadcast, on a client SendToServer, outside a network game nothing.
    static void SendToOthers(int channel, nwMsg& message, uint32_t mask, nwConnectionHandle except = {});
    // Written once for every connection of the default socket but the one left out.
    static void Broadcast(int channel, nwMsg& message, uint32_t mask, nwConnectionHandle except = {});
    static void SendToServer(int channel, nwMsg& message, uint32_t mask = 0);
    // To the listed connections that still exist, written for each.
    static void SendToList(int channel, nwMsg& message, uint32_t mask, int count,
                           const nwConnectionHandle* connections);
    // To one connection.
    static void SendTo(int channel, nwMsg& message, uint32_t mask, nwConnectionHandle connection);
    // mask := (mask OR set) AND NOT clear on the server connection and every connection of the
    // default socket; a region leaving the world clears its bit so that its state is sent again.
    static void SetSendMask(uint32_t set, uint32_t clear);
    static void Flush();
    static void FlushList(int count, const nwConnectionHandle* connections);
    // Every connection slot forgets the replicated state it was sent, at the end of a map's run.
    static void ClearAllConnectionStates();
    // The game forgets what the connection slot was sent.
    static void ClearConnectionState(int slot);

    // Every client has finished its region loads (a server waits for it before a streamed
    // cinematic loads).
    static bool AreClientsReady();
    // size bytes of the message buffer (16-byte aligned), or null when they do not fit.
    static void* AllocMessage(int size, nwMsgBuffer& buffer);
    // Refusals of received messages counted for a connection slot.
    static int GetRefusals(int slot);

private:
    static inline uint32_t s_nFlags = 0;
    static inline int s_nMaxConnections = 3;
    static inline int s_nLocalConnectionId = 0;
    static inline nwConnectionHandle s_hServerConnection;
    static inline const SessionHooks* s_pSession = nullptr;
    static inline const GameHooks* s_pGame = nullptr;
};
