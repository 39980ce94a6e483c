#pragma once
// Type 9: the server sends a remote player's connection that player's replicated state, on the
// reliable channel. Body: the full flag, the player index (U(4), short form), then the player's
// groups (all of them when full).

#include <cstdint>

#include "gcgamecore/gcnet/gcmsgt.h"

class gcMsgUpdatePlayerState : public gcMsgT<gcMsgUpdatePlayerState> {
public:
    static constexpr int TYPE_ID = 9;
    static constexpr uint8_t TYPE_FLAGS = 0;
    static constexpr const char* TYPE_NAME = "gcMsgUpdatePlayerState";

    gcMsgUpdatePlayerState() = default;
    gcMsgUpdatePlayerState(int player, bool full) : m_nPlayer(player), m_bFull(full) {}

    void Write(cBitStreamWriter& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) override;
    // The flag and index; an index outside 0..7 drops the message.
    void Read(cBitStreamReader& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;

    int m_nPlayer = -1;
    bool m_bFull = false;
    bool m_bValid = false;
};
