#pragma once
// Type 9 "gcMsgUpdatePlayerState", server to client on channel 2 with SM_HAS_LOADED_MAP: one
// player's replicated state. Body: the full flag, the player index (U(4)c, 0..7), then the
// player's groups (all of them when full).

#include <cstdint>

#include "gcgamecore/gcnet/gcmsgt.h"

class gcMsgUpdatePlayerState : public gcMsgT<gcMsgUpdatePlayerState> {
public:
    static constexpr int TYPE_ID = 9;
    static constexpr uint8_t TYPE_FLAGS = 0;
    static constexpr const char* TYPE_NAME = "gcMsgUpdatePlayerState";
    static constexpr int SENDER = gcMsgKit::FROM_SERVER;
    static constexpr int MAP_NEED = gcMsgKit::MAP_LOADED;
    static constexpr bool HAS_PAYLOAD = true;

    gcMsgUpdatePlayerState() = default;
    gcMsgUpdatePlayerState(int player, bool full) : m_nPlayer(player), m_bFull(full) {}

    template <class V>
    void Fields(V& v) {
        v.Bool("full", m_bFull);
        v.U("player", m_nPlayer, 4, true, {0, 7});
    }
    void WritePayload(cBitStreamWriter& stream, nwConnectionHandle connection);
    // The client reads the groups into its record of the player.
    void Handle(cBitStreamReader& stream, nwConnectionHandle sender);
    // "Player=%i".
    void Describe(char* text, int size) const override;

    int32_t m_nPlayer = -1;
    bool m_bFull = false;
};
