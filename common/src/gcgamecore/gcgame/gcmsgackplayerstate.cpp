/*
 * Exchanges checksums of one player's replicated state. BeginWrite draws a random flag, and
 * WritePayload and Handle each run the player at m_nPlayer through a gcReplication pass in a
 * checksum mode, one writing and one reading.
 */
#include "gcgamecore/gcgame/gcmsgackplayerstate.h"

#include <cstdio>

#include "ccore/cbitstream.h"
#include "ccore/crandom.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcnet/gcreplication.h"

bool gcMsgAckPlayerState::BeginWrite(nwConnectionHandle) {
    // The low bit of a random number sets the flag; it has to be drawn before WritePayload hands
    // it to the replication.
    m_bLowByte = (cRand() & 1u) != 0;
    return true;
}

void gcMsgAckPlayerState::WritePayload(cBitStreamWriter& stream, nwConnectionHandle connection) {
    gcReplication replication(gcReplication::RVOP_NET_WRITE_CRC);
    replication.InitNetWrite(&stream, connection, false, m_bLowByte);
    // A pass whose groups hold no checksum leaves the message unsent.
    replication.Replicate(gcPlayer::Get(m_nPlayer));
}

void gcMsgAckPlayerState::Handle(cBitStreamReader& stream, nwConnectionHandle sender) {
    gcReplication replication(gcReplication::RVOP_NET_READ_CRC);
    replication.InitNetRead(&stream, sender, false, m_bLowByte);
    replication.Replicate(gcPlayer::Get(m_nPlayer));
}

void gcMsgAckPlayerState::Describe(char* text, int size) const {
    if (text && size > 0) std::snprintf(text, static_cast<size_t>(size), "Player=%i", m_nPlayer);
}
