#pragma once
// Type 14 "gcMsgUpdateGameState", server to client on the reliable channel: the game's replicated
// state (gcGame::Replicate). On the wire: the full flag as one bit, then the replication groups
// for the destination connection. Read whatever the map's state; values land only in the
// receiver's own variables, at most as many as its groups hold.

#include <cstdint>

#include "nwnetwork/nwmsg.h"

class gcMsgUpdateGameState : public nwMsg {
public:
    static constexpr int TYPE_ID = 14;

    gcMsgUpdateGameState() = default;
    explicit gcMsgUpdateGameState(bool full) : m_bFull(full ? 1 : 0) {}

    // The registered record (registered on first use).
    static const nwMsgType* MsgType();
    const nwMsgType* GetType() const override { return MsgType(); }
    void Write(cBitStreamWriter& stream, nwSocketHandle socket, const nwAddress& address,
               nwConnectionHandle connection) override;
    // Nothing beyond the flag without a game.
    void Read(cBitStreamReader& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;

    bool IsFull() const { return m_bFull != 0; }

private:
    uint8_t m_bFull = 0;
};
