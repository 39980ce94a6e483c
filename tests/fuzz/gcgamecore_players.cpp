// Fuzz target: player replication and the player messages' bodies from a hostile peer or a save.
// The first byte chooses the reader (eFuzzPlayerReader); the rest is the stream, in a buffer of
// exactly its size. Peer replication reads through a live in-memory connection, so that its groups
// count. Whatever was read is then used: the player's name, entity, offset and camera, and the
// messages' indices, controllers and names.
// Invariants: no read outside the stream, names stay terminated within 20 characters, indices
// stay in their ranges and a player's entity is a networked entity.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ccore/cbitstream.h"
#include "ccore/ccoretypes.h"
#include "fuzznet.h"
#include "fuzzplayers.h"
#include "gcgamecore/gcmsgackplayerstate.h"
#include "gcgamecore/gcmsgassignplayerid.h"
#include "gcgamecore/gcmsgrequestplayerid.h"
#include "gcgamecore/gcmsgupdateplayerstate.h"
#include "gcgamecore/gcplayer.h"
#include "gcgamecore/gcreplication.h"
#include "gcgamecore/gcviewport.h"

namespace {

bool Ready() {
    cCoreRegisterTypes();
    gcViewport::CreateAll();
    cFuzzPlayerObjects::Get();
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

void ReadMessageBody(uint8_t reader, cBitStreamReader& stream) {
    if (reader == FUZZ_PLAYER_MSG8) {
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
    if (reader <= FUZZ_PLAYER_NETDELTA)
        ReadPlayer(reader, stream);
    else
        ReadMessageBody(reader, stream);
    return 0;
}
