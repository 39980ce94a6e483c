/*
 * Carries the replicated state of the gcGame object: WritePayload writes it through gcReplication,
 * and Handle reads it back into the local game. Both pass m_bFull, which has to agree on the two
 * ends.
 */
#include "gcgamecore/gcgame/gcmsgupdategamestate.h"

#include "ccore/cbitstream.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcnet/gcreplication.h"

void gcMsgUpdateGameState::WritePayload(cBitStreamWriter& stream, nwConnectionHandle connection) {
    gcReplication replication(gcReplication::RVOP_NET_WRITE);
    replication.InitNetWrite(&stream, connection, m_bFull, true);
    replication.Replicate(gcGame::Get());
}

void gcMsgUpdateGameState::Handle(cBitStreamReader& stream, nwConnectionHandle sender) {
    gcReplication replication(gcReplication::RVOP_NET_READ);
    replication.InitNetRead(&stream, sender, m_bFull, true);
    replication.Replicate(gcGame::Get());
}
