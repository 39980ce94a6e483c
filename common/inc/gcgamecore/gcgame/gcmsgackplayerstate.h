#pragma once
// Type 8 "gcMsgAckPlayerState", quiet, client to server on channel 0: the client's checksums of
// one player's replicated state. Body: the player index (U(4)c, 0..7), the byte select (which
// checksum byte each group carries, drawn at random), then the player's groups in checksum form.

#include <cstdint>

#include "gcgamecore/gcnet/gcmsgt.h"

class gcMsgAckPlayerState : public gcMsgT<gcMsgAckPlayerState> {
public:
    static constexpr int TYPE_ID = 8;
    static constexpr uint8_t TYPE_FLAGS = nwMsgType::MTF_QUIET;
    static constexpr const char* TYPE_NAME = "gcMsgAckPlayerState";
    static constexpr int SENDER = gcMsgKit::FROM_CLIENT;
    static constexpr int MAP_NEED = gcMsgKit::MAP_LOADED;
    static constexpr int LOCK_STEP = gcMsgKit::LS_NOT_LOCKSTEP;
    static constexpr bool HAS_PAYLOAD = true;

    gcMsgAckPlayerState() = default;
    explicit gcMsgAckPlayerState(int player) : m_nPlayer(player) {}

    template <class V>
    void Fields(V& v) {
        v.U("player", m_nPlayer, 4, true, {0, 7});
        v.Bool("byte select", m_bLowByte);
    }
    // Draws the byte select.
    bool BeginWrite(nwConnectionHandle connection);
    void WritePayload(cBitStreamWriter& stream, nwConnectionHandle connection);
    // The server checks the player's groups against the checksums it holds for the sender.
    void Handle(cBitStreamReader& stream, nwConnectionHandle sender);
    // "Player=%i".
    void Describe(char* text, int size) const override;

    int32_t m_nPlayer = -1;
    bool m_bLowByte = true;
};
