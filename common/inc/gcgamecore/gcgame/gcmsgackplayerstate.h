#pragma once
// Type 8, quiet: a client's checksums of one player's replicated state, on the unreliable channel.
// Body: the player index (U(4), short form), the byte select (which checksum byte each group
// carries), then the player's groups in checksum form.

#include <cstdint>

#include "gcgamecore/gcnet/gcmsgt.h"

class gcMsgAckPlayerState : public gcMsgT<gcMsgAckPlayerState> {
public:
    static constexpr int TYPE_ID = 8;
    static constexpr uint8_t TYPE_FLAGS = nwMsgType::MTF_QUIET;
    static constexpr const char* TYPE_NAME = "gcMsgAckPlayerState";

    gcMsgAckPlayerState() = default;
    explicit gcMsgAckPlayerState(int player) : m_nPlayer(player) {}

    // The byte select is drawn at random.
    void Write(cBitStreamWriter& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) override;
    // The index and byte select; an index outside 0..7 drops the message.
    void Read(cBitStreamReader& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;

    int m_nPlayer = -1;
    bool m_bLowByte = true;
    // The last read named a player.
    bool m_bValid = false;
};
