#pragma once
// Type 11: the server tells a joining client which player record its user got, on the reliable
// channel. Body: the controller of the request (S(5), short form), the player index (S(5), short
// form), the player's entity (its object id, or none) and the player's name.

#include <cstdint>

#include "ccore/chandle.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcnet/gcmsgt.h"

class gcEntity;

class gcMsgAssignPlayerId : public gcMsgT<gcMsgAssignPlayerId> {
public:
    static constexpr int TYPE_ID = 11;
    static constexpr uint8_t TYPE_FLAGS = 0;
    static constexpr const char* TYPE_NAME = "gcMsgAssignPlayerId";

    gcMsgAssignPlayerId() = default;
    // The name is cut to gcPlayer::NAME_SIZE - 1 characters.
    gcMsgAssignPlayerId(int controller, int player, gcEntity* entity, const char* name);

    void Write(cBitStreamWriter& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) override;
    // A controller outside -1..3 reads as -1, a player outside 0..7 drops the message, and the
    // entity names only a networked entity; the name keeps its first 19 characters.
    void Read(cBitStreamReader& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;

    int m_nController = -1;
    int m_nPlayer = -1;
    cHandleT<gcEntity> m_hEntity;
    char m_szName[gcPlayer::NAME_SIZE] = {};
    bool m_bValid = false;
};
