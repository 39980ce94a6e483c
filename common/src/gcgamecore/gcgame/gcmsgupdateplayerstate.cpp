/*
 * Carries one player's replicated state, with m_nPlayer choosing the record on both ends.
 * WritePayload and Handle mirror each other, differing only in the direction of the gcReplication
 * pass, so a change to one side's arguments needs the same change on the other.
 */
#include "gcgamecore/gcgame/gcmsgupdateplayerstate.h"

#include <cstdio>

#include "ccore/cbitstream.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcnet/gcreplication.h"

void gcMsgUpdatePlayerState::WritePayload(cBitStreamWriter& stream, nwConnectionHandle connection) {
    gcReplication replication(gcReplication::RVOP_NET_WRITE);
    replication.InitNetWrite(&stream, connection, m_bFull, true);
    replication.Replicate(gcPlayer::Get(m_nPlayer));
}

void gcMsgUpdatePlayerState::Handle(cBitStreamReader& stream, nwConnectionHandle sender) {
    gcReplication replication(gcReplication::RVOP_NET_READ);
    replication.InitNetRead(&stream, sender, m_bFull, true);
    replication.Replicate(gcPlayer::Get(m_nPlayer));
}

void gcMsgUpdatePlayerState::Describe(char* text, int size) const {
    if (text && size > 0) std::snprintf(text, static_cast<size_t>(size), "Player=%i", m_nPlayer);
}
