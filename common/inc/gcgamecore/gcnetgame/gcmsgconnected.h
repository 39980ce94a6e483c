#pragma once
// Type 19 "gcMsgConnected", server to a new client on channel 2: the client's connection id, its
// connection slot on the server + 1 (S(8)c, 1..3), which it compares with entities' control owners.

#include <cstdint>

#include "gcgamecore/gcnet/gcmsgt.h"
#include "nwnetwork/nwconfig.h"

class gcMsgConnected : public gcMsgT<gcMsgConnected> {
public:
    static constexpr int TYPE_ID = 19;
    static constexpr uint8_t TYPE_FLAGS = 0;
    static constexpr const char* TYPE_NAME = "gcMsgConnected";
    static constexpr int SENDER = gcMsgKit::FROM_SERVER;
    static constexpr int WRITER = gcMsgKit::WRITER_SERVER;

    gcMsgConnected() = default;
    explicit gcMsgConnected(int connectionId) : m_nConnectionId(connectionId) {}

    template <class V>
    void Fields(V& v) {
        v.S("connection id", m_nConnectionId, 8, true, {1, NWCFG_MAX_CONNECTIONS});
    }
    // The client's local connection id.
    void Handle(cBitStreamReader& stream, nwConnectionHandle sender);

    int32_t m_nConnectionId = -1;
};
