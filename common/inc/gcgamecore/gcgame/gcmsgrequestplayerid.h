#pragma once
// Type 10: a client asks the server for a player record for one of its users, on the reliable
// channel. Body: the user's controller (S(5), short form), the user's name, the join value and the
// instance id of the client's current map (U(32), short form).

#include <cstdint>

#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcnet/gcmsgt.h"

class gcMsgRequestPlayerId : public gcMsgT<gcMsgRequestPlayerId> {
public:
    static constexpr int TYPE_ID = 10;
    static constexpr uint8_t TYPE_FLAGS = 0;
    static constexpr const char* TYPE_NAME = "gcMsgRequestPlayerId";

    gcMsgRequestPlayerId() = default;
    // The name is cut to gcPlayer::NAME_SIZE - 1 characters.
    gcMsgRequestPlayerId(int controller, const char* name, float joinValue, uint32_t mapInstanceId);

    void Write(cBitStreamWriter& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) override;
    // A controller outside -1..3 reads as -1; the name keeps its first 19 characters.
    void Read(cBitStreamReader& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;

    int m_nController = -1;
    char m_szName[gcPlayer::NAME_SIZE] = {};
    float m_fJoinValue = 0.0f;
    uint32_t m_nMapInstanceId = 0;
    bool m_bValid = false;
};
