#pragma once
// Type 11 "gcMsgAssignPlayerId", server to client on channel 2 with SM_HAS_LOADED_MAP: the player
// record a joining client's user got. Body: the controller of the request (S(5)c), the player
// index (S(5)c, 0..7), the player's avatar (id, or none) and the player's name (19 characters kept).

#include <cstdint>

#include "ccore/chandle.h"
#include "gcgamecore/gcgame/gcentitylayer.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcnet/gcmsgt.h"

class gcEntity;

class gcMsgAssignPlayerId : public gcMsgT<gcMsgAssignPlayerId> {
public:
    static constexpr int TYPE_ID = 11;
    static constexpr uint8_t TYPE_FLAGS = 0;
    static constexpr const char* TYPE_NAME = "gcMsgAssignPlayerId";
    static constexpr int SENDER = gcMsgKit::FROM_SERVER;
    static constexpr int MAP_NEED = gcMsgKit::MAP_LOADED;
    static constexpr int WRITER = gcMsgKit::WRITER_SERVER;

    gcMsgAssignPlayerId() = default;
    // The name is cut to gcPlayer::NAME_SIZE - 1 characters.
    gcMsgAssignPlayerId(int controller, int player, gcEntity* entity, const char* name);

    // A controller outside -1..3 reads as -1; the entity names only a networked entity.
    template <class V>
    void Fields(V& v) {
        v.S("controller", m_nController, 5, true);
        if constexpr (V::IS_READER)
            m_nController =
                (m_nController >= -1 && m_nController < gcPlayer::MAX_CONTROLLERS) ? m_nController : -1;
        v.S("player", m_nPlayer, 5, true, {0, gcPlayer::MAX_PLAYERS - 1});
        v.Id("entity", m_hEntity, gcEntityLayer::EntityType());
        v.Text("name", m_szName, gcPlayer::NAME_SIZE);
    }
    // The client's record takes the name and the avatar and responds to the controller, with the
    // player events.
    void Handle(cBitStreamReader& stream, nwConnectionHandle sender);

    int32_t m_nController = -1;
    int32_t m_nPlayer = -1;
    cHandleT<gcEntity> m_hEntity;
    char m_szName[gcPlayer::NAME_SIZE] = {};
};
