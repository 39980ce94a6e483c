#pragma once
// Type 31: the server asks every client, on the reliable channel, for its loaded state as a map
// starts. No body.

#include "nwnetwork/nwmsg.h"

class gcMsgRequestLoadedState : public nwMsg {
public:
    static constexpr int TYPE_ID = 31;

    // The registered record "gcMsgRequestLoadedState" (registered on first use).
    static const nwMsgType* MsgType();
    const nwMsgType* GetType() const override { return MsgType(); }
    // The answer is the network game's.
    void Read(cBitStreamReader& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;
};
