#pragma once
// Type 31 "gcMsgRequestLoadedState", server to every client on channel 2 as its map starts: the
// peers answer with their loaded state. No body.

#include <cstdint>

#include "gcgamecore/gcnet/gcmsgt.h"

class gcMsgRequestLoadedState : public gcMsgT<gcMsgRequestLoadedState> {
public:
    static constexpr int TYPE_ID = 31;
    static constexpr uint8_t TYPE_FLAGS = 0;
    static constexpr const char* TYPE_NAME = "gcMsgRequestLoadedState";
    static constexpr int SENDER = gcMsgKit::FROM_SERVER;

    template <class V>
    void Fields(V&) {}
    // While no streamed cinematic plays and a map of a non-zero instance is loaded: the loaded
    // state to the sender, asking for a reply on a client.
    void Handle(cBitStreamReader& stream, nwConnectionHandle sender);
};
