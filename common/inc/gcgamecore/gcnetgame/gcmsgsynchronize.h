#pragma once
// Type 34 "gcMsgSynchronize", server to every client on channel 2 with SM_HAS_LOADED_MAP, lock-step
// games only: the state of the server's lock-step generator when it is written. Body: the seed,
// then the counter (U(32)c each).

#include <cstdint>

#include "gcgamecore/gcnet/gcmsgt.h"

class gcMsgSynchronize : public gcMsgT<gcMsgSynchronize> {
public:
    static constexpr int TYPE_ID = 34;
    static constexpr uint8_t TYPE_FLAGS = 0;
    static constexpr const char* TYPE_NAME = "gcMsgSynchronize";
    static constexpr int SENDER = gcMsgKit::FROM_SERVER;
    static constexpr int WRITER = gcMsgKit::WRITER_SERVER;
    static constexpr int LOCK_STEP = gcMsgKit::LS_LOCKSTEP;

    template <class V>
    void Fields(V& v) {
        v.U("seed", m_nSeed, 32, true);
        v.U("counter", m_nCounter, 32, true);
    }
    // The generator's state, not the message's own fields, goes out.
    bool BeginWrite(nwConnectionHandle connection);
    // The client's generator takes the seed and the counter.
    void Handle(cBitStreamReader& stream, nwConnectionHandle sender);
    // "Seed=[%08x] Counter=[%08x]".
    void Describe(char* text, int size) const override;

    uint32_t m_nSeed = 0;
    uint32_t m_nCounter = 0;
};
