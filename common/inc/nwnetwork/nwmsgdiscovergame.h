#pragma once
// Type 32, out of band: a lister asks every host of the local network for its game. No body.
// A listening socket in the LAN or ad hoc mode answers with an nwMsgDiscoverGameReply to the
// sender's address, at most once per ANSWER_INTERVAL ticks for one address (IP and port), so
// that a forged source cannot turn the host into a reflector.

#include "ccore/ctime.h"
#include "nwnetwork/nwmsgkit.h"

class nwMsgDiscoverGame : public nwMsgKit<nwMsgDiscoverGame, 32, nwMsgType::MTF_CONNECTIONLESS> {
public:
    static constexpr const char* TYPE_NAME = "nwMsgDiscoverGame";
    static constexpr int32_t ANSWER_INTERVAL = 30;
    static constexpr int ANSWERED_ADDRESSES = 32;

    template <class V>
    void Fields(V&) {}
    // Answers the sender when this socket hosts a local-network game.
    void Handle(nwSocketHandle socket, const nwAddress& from, nwConnectionHandle connection);

    // Moves the answer clock on (once per network update).
    static void AdvanceClock(cTime dt);
    // Forgets every address answered.
    static void ResetAnswers();
};
