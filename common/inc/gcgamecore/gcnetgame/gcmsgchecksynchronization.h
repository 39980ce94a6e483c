#pragma once
// Type 35 "gcMsgCheckSynchronization", server to every client on channel 2 with SM_HAS_LOADED_MAP,
// lock-step games only: the server's next lock-step number (U(32)c). Writing and reading each draw
// one number, so generators that are equal stay equal.

#include <cstdint>

#include "gcgamecore/gcnet/gcmsgt.h"

class gcMsgCheckSynchronization : public gcMsgT<gcMsgCheckSynchronization> {
public:
    static constexpr int TYPE_ID = 35;
    static constexpr uint8_t TYPE_FLAGS = 0;
    static constexpr const char* TYPE_NAME = "gcMsgCheckSynchronization";
    static constexpr int SENDER = gcMsgKit::FROM_SERVER;
    static constexpr int WRITER = gcMsgKit::WRITER_SERVER;
    static constexpr int LOCK_STEP = gcMsgKit::LS_LOCKSTEP;

    template <class V>
    void Fields(V& v) {
        v.U("value", m_nValue, 32, true);
    }
    // The server draws its next number.
    bool BeginWrite(nwConnectionHandle connection);
    // The client draws its own and asserts that both are equal; nothing else happens.
    void Handle(cBitStreamReader& stream, nwConnectionHandle sender);

    uint32_t m_nValue = 0;
};
