#pragma once
// Type 1: the accepting side tells the client, on the reliable channel, that it is connected.
// No body.

#include "nwnetwork/nwmsg.h"

class nwMsgConnectionAccepted : public nwMsg {
public:
    static constexpr int TYPE_ID = 1;

    // The registered record (registered on first use).
    static const nwMsgType* MsgType();
    const nwMsgType* GetType() const override { return MsgType(); }
    // Connects the connection the handle resolves to; nothing for a stale handle.
    void Read(cBitStreamReader& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override;
};
