#pragma once
// Type 14 "gcMsgUpdateGameState", server to client on channel 2: the game's replicated state
// (gcGame::Replicate). Body: the full flag, then the replication groups for the destination
// connection. Read whatever the map's state; values land only in the receiver's own variables, at
// most as many as its groups hold.

#include <cstdint>

#include "gcgamecore/gcnet/gcmsgt.h"

class gcMsgUpdateGameState : public gcMsgT<gcMsgUpdateGameState> {
public:
    static constexpr int TYPE_ID = 14;
    static constexpr uint8_t TYPE_FLAGS = 0;
    static constexpr const char* TYPE_NAME = "gcMsgUpdateGameState";
    static constexpr int SENDER = gcMsgKit::FROM_SERVER;
    static constexpr bool HAS_PAYLOAD = true;

    gcMsgUpdateGameState() = default;
    explicit gcMsgUpdateGameState(bool full) : m_bFull(full) {}

    template <class V>
    void Fields(V& v) {
        v.Bool("full", m_bFull);
    }
    void WritePayload(cBitStreamWriter& stream, nwConnectionHandle connection);
    // Nothing beyond the flag without a game.
    void Handle(cBitStreamReader& stream, nwConnectionHandle sender);

    bool IsFull() const { return m_bFull; }

    bool m_bFull = false;
};
