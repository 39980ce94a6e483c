#pragma once
// Type 46 "gcMsgSkipCinematic", server to every client on channel 2: stop the current streamed
// cinematic. No body.

#include <cstdint>

#include "gcgamecore/gcnet/gcmsgt.h"

class gcMsgSkipCinematic : public gcMsgT<gcMsgSkipCinematic> {
public:
    static constexpr int TYPE_ID = 46;
    static constexpr uint8_t TYPE_FLAGS = 0;
    static constexpr const char* TYPE_NAME = "gcMsgSkipCinematic";
    static constexpr int SENDER = gcMsgKit::FROM_SERVER;

    template <class V>
    void Fields(V&) {}
    // Logs that it is written.
    bool BeginWrite(nwConnectionHandle connection);
    // Ends the playing instance of a cancelable current cinematic, with its ended event.
    void Handle(cBitStreamReader& stream, nwConnectionHandle sender);
};
