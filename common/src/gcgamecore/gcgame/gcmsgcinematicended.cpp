/*
 * Clears the state kept under the sender's connection index, if its handle still finds a
 * connection.
 */
#include "gcgamecore/gcgame/gcmsgcinematicended.h"

#include "gcgamecore/gcnet/gcnetgame.h"
#include "nwnetwork/nwconnection.h"

void gcMsgCinematicEnded::Handle(cBitStreamReader&, nwConnectionHandle sender) {
    if (nwConnection::FromHandle(sender)) gcNetGame::ClearConnectionState(sender.GetConnectionIndex());
}
