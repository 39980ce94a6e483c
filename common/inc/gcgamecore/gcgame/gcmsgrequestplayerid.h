#pragma once
// Type 10 "gcMsgRequestPlayerId", client to server on channel 2: a player record for one of the
// client's users. Body: the user's controller (S(5)c), the user's name (text, 19 characters kept),
// the user value (float) and the instance id of the client's current map (U(32)c).

#include <cstdint>

#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcnet/gcmsgt.h"

class gcMsgRequestPlayerId : public gcMsgT<gcMsgRequestPlayerId> {
public:
    static constexpr int TYPE_ID = 10;
    static constexpr uint8_t TYPE_FLAGS = 0;
    static constexpr const char* TYPE_NAME = "gcMsgRequestPlayerId";
    static constexpr int SENDER = gcMsgKit::FROM_CLIENT;
    static constexpr int MAP_NEED = gcMsgKit::MAP_LOADED;
    static constexpr int WRITER = gcMsgKit::WRITER_CLIENT;
    // The records one connection may hold: one per local user of a machine.
    static constexpr int MAX_PLAYERS_PER_CONNECTION = gcPlayer::MAX_CONTROLLERS;

    gcMsgRequestPlayerId() = default;
    // The name is cut to gcPlayer::NAME_SIZE - 1 characters.
    gcMsgRequestPlayerId(int controller, const char* name, float joinValue, uint32_t mapInstanceId);

    // A controller outside -1..3 reads as -1.
    template <class V>
    void Fields(V& v) {
        v.S("controller", m_nController, 5, true);
        if constexpr (V::IS_READER)
            m_nController =
                (m_nController >= -1 && m_nController < gcPlayer::MAX_CONTROLLERS) ? m_nController : -1;
        v.Text("name", m_szName, gcPlayer::NAME_SIZE);
        v.Float("user value", m_fJoinValue);
        v.U("map instance id", m_nMapInstanceId, 32, true);
    }
    // For the server's current map: the sender's user gets a free record, set up by the players'
    // update; without one the connection is closed. A request for another map is ignored.
    void Handle(cBitStreamReader& stream, nwConnectionHandle sender);

    int32_t m_nController = -1;
    char m_szName[gcPlayer::NAME_SIZE] = {};
    float m_fJoinValue = 0.0f;
    uint32_t m_nMapInstanceId = 0;
};
