// Fuzz target: player replication and the bodies of the player, map-run, game-state, region-load
// and cinematic messages from a hostile peer or a save. The first byte chooses the reader
// (eFuzzPlayerReader); the rest is the stream, in a buffer of exactly its size. Peer replication
// reads through a live in-memory connection, so that its groups count. Whatever was read is then
// used: the player's name, entity, offset and camera, and the messages' indices, controllers and
// names. A map-state message that names the current map has the map's replication data read behind
// it, into a map made for the input.
// Invariants: no read outside the stream, names stay terminated within 20 characters, indices
// stay in their ranges, a player's entity and a cinematic's initiator are networked objects, only
// a whole header naming the current map is taken for it, and the loaded-state request reads
// nothing.
// Each input starts from the same state: the player read into is reset first, and the connection
// and the map are made for the input alone, so that a finding replays on its own.
// Runs in CI: 7000

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ccore/cbitstream.h"
#include "ccore/ccoretypes.h"
#include "ccore/cstaticmempool.h"
#include "fuzznet.h"
#include "fuzzplayers.h"
#include "gcgamecore/gcgame/gcmsgackplayerstate.h"
#include "gcgamecore/gcgame/gcmsgassignplayerid.h"
#include "gcgamecore/gcgame/gcmsgloadregions.h"
#include "gcgamecore/gcgame/gcmsgplaycinematic.h"
#include "gcgamecore/gcgame/gcmsgrequestloadedstate.h"
#include "gcgamecore/gcgame/gcmsgrequestplayerid.h"
#include "gcgamecore/gcgame/gcmsgupdategamestate.h"
#include "gcgamecore/gcgame/gcmsgupdatemapstate.h"
#include "gcgamecore/gcgame/gcmsgupdateplayerstate.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "nwnetwork/nwconfig.h"

namespace {

bool Ready() {
    cCoreRegisterTypes();
    gcViewport::CreateAll();
    cFuzzPlayerObjects::Get();
    gcMsgUpdateMapState::MsgType();
    gcMsgRequestLoadedState::MsgType();
    gcMsgUpdateGameState::MsgType();
    gcMsgLoadRegions::MsgType();
    gcMsgPlayCinematic::MsgType();
    return true;
}

void CheckName(const char* name) {
    if (std::memchr(name, 0, gcPlayer::NAME_SIZE) == nullptr) std::abort();
}

void CheckPlayer(const gcPlayer& player) {
    CheckName(player.GetPlayerName());
    const gcEntity* entity = player.GetEntityHandle().Get();
    if (entity &&
        (entity != cFuzzPlayerObjects::Get().pEntity || entity->GetPlayerIndex() != player.GetIndex()))
        std::abort();
    const mVector3& offset = player.GetAvatarOffset();
    for (float v : {offset.x, offset.y, offset.z})
        if (!std::isfinite(v) || std::fabs(v) > 256.0f) std::abort();
    player.GetCamera();
}

// What an earlier input read into the player (its name, offset, entity and controller, and the
// connection slot's checksums) is forgotten.
void ResetPlayers() {
    gcPlayer::ResetAll();
    for (int i = 0; i < gcPlayer::MAX_PLAYERS; ++i) gcPlayer::Get(i)->SetName("");
    for (int slot = 0; slot < NWCFG_MAX_CONNECTIONS; ++slot) gcPlayer::ResetReplicationForConnection(slot);
}

void ReadPlayer(uint8_t reader, cBitStreamReader& stream) {
    gcPlayer& player = *gcPlayer::Get(3);
    if (reader == FUZZ_PLAYER_SAVE) {
        gcReplication replication(gcReplication::RVOP_MEMCARD_READ);
        replication.SetInStream(&stream);
        replication.Replicate(&player);
    } else {
        cFuzzNet net;
        nwConnection* connection = net.Connected();
        if (!connection) std::abort();
        gcReplication replication(gcReplication::RVOP_NET_READ);
        replication.InitNetRead(&stream, connection->GetHandle(), reader == FUZZ_PLAYER_NET, true);
        replication.Replicate(&player);
    }
    CheckPlayer(player);
    player.SetEntity(nullptr);
}

template <class T>
T ReadMessage(cBitStreamReader& stream) {
    T message;
    message.Read(stream, nwSocketHandle(), nwAddress(), nwConnectionHandle());
    if (message.m_bValid && !gcPlayer::Get(message.m_nPlayer)) std::abort();
    return message;
}

void CheckController(int controller) {
    if (controller < -1 || controller >= gcPlayer::MAX_CONTROLLERS) std::abort();
}

cStaticMemPool& MapPool() {
    static cStaticMemPool s_pool{"Map", cHostBudget(0x100000), 0};
    return s_pool;
}

// The header, then, for the current map, the map's replicated state as a peer's full or changed
// groups (the header's flag) through a live connection.
void ReadMapState(cBitStreamReader& stream) {
    gcMap* map = MakeFuzzPlayerMap(&MapPool());
    if (gcMap::Get() != map) std::abort();
    gcMsgUpdateMapState message;
    message.Read(stream, nwSocketHandle(), nwAddress(), nwConnectionHandle());
    if (message.WasForCurrentMap()) {
        if (message.GetMap() != map->GetGUID() || stream.IsUnderrun()) std::abort();
        cFuzzNet net;
        nwConnection* connection = net.Connected();
        if (!connection) std::abort();
        gcReplication replication(gcReplication::RVOP_NET_READ);
        replication.InitNetRead(&stream, connection->GetHandle(), message.IsFull(), true);
        map->Replicate(replication);
    }
    delete map;
    if (gcMap::Get()) std::abort();
}

void ReadMessageBody(uint8_t reader, cBitStreamReader& stream) {
    if (reader == FUZZ_PLAYER_MSG15) {
        ReadMapState(stream);
    } else if (reader == FUZZ_PLAYER_MSG31) {
        gcMsgRequestLoadedState request;
        request.Read(stream, nwSocketHandle(), nwAddress(), nwConnectionHandle());
        // The request has no body: whatever follows is refused and read past, never beyond.
        if (stream.GetBitsLeft() != 0 || stream.IsUnderrun()) std::abort();
    } else if (reader == FUZZ_PLAYER_MSG14) {
        gcMsgUpdateGameState state;
        state.Read(stream, nwSocketHandle(), nwAddress(), nwConnectionHandle());
    } else if (reader == FUZZ_PLAYER_MSG27) {
        gcMsgLoadRegions load;
        load.Read(stream, nwSocketHandle(), nwAddress(), nwConnectionHandle());
        load.GetRegion(0);
        load.GetRegion(1);
    } else if (reader == FUZZ_PLAYER_MSG29) {
        gcMsgPlayCinematic play;
        play.Read(stream, nwSocketHandle(), nwAddress(), nwConnectionHandle());
        const cObject* initiator = play.m_hInitiator.Get();
        if (initiator && initiator != cFuzzPlayerObjects::Get().pEntity &&
            initiator != cFuzzPlayerObjects::Get().pTemplate)
            std::abort();
    } else if (reader == FUZZ_PLAYER_MSG8) {
        ReadMessage<gcMsgAckPlayerState>(stream);
    } else if (reader == FUZZ_PLAYER_MSG9) {
        ReadMessage<gcMsgUpdatePlayerState>(stream);
    } else if (reader == FUZZ_PLAYER_MSG10) {
        gcMsgRequestPlayerId request;
        request.Read(stream, nwSocketHandle(), nwAddress(), nwConnectionHandle());
        CheckController(request.m_nController);
        CheckName(request.m_szName);
    } else {
        const gcMsgAssignPlayerId assign = ReadMessage<gcMsgAssignPlayerId>(stream);
        CheckController(assign.m_nController);
        CheckName(assign.m_szName);
        const gcEntity* entity = assign.m_hEntity.Get();
        if (entity && entity != cFuzzPlayerObjects::Get().pEntity) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool s_bReady = Ready();
    (void)s_bReady;
    if (size < 1) return 0;
    const uint8_t reader = data[0] % FUZZ_PLAYER_READERS;
    const size_t n = size - 1;
    auto bytes = std::make_unique<uint8_t[]>(n ? n : 1);
    if (n) std::memcpy(bytes.get(), data + 1, n);
    cBitStreamReader stream(n ? bytes.get() : nullptr, static_cast<int>(n));
    ResetPlayers();
    if (reader <= FUZZ_PLAYER_NETDELTA)
        ReadPlayer(reader, stream);
    else
        ReadMessageBody(reader, stream);
    return 0;
}
