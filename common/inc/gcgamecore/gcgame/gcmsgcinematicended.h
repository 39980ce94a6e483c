#pragma once
// Type 30 "gcMsgCinematicEnded", to every peer on channel 2: a full-screen cinematic ended on the
// sender. No body. The receiver forgets what it sent the sender's connection, so that the next
// state messages to that peer are complete.

#include <cstdint>

#include "gcgamecore/gcnet/gcmsgt.h"

class gcMsgCinematicEnded : public gcMsgT<gcMsgCinematicEnded> {
public:
    static constexpr int TYPE_ID = 30;
    static constexpr uint8_t TYPE_FLAGS = 0;
    static constexpr const char* TYPE_NAME = "gcMsgCinematicEnded";

    template <class V>
    void Fields(V&) {}
    void Handle(cBitStreamReader& stream, nwConnectionHandle sender);
};
