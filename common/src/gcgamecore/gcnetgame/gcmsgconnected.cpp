/*
 * Takes the connection id in the message as this process's own.
 */
#include "gcgamecore/gcnetgame/gcmsgconnected.h"

#include "gcgamecore/gcnet/gcnetgame.h"

void gcMsgConnected::Handle(cBitStreamReader&, nwConnectionHandle) {
    gcNetGame::SetLocalConnectionId(m_nConnectionId);
}
