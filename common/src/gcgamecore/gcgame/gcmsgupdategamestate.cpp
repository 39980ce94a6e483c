#include "gcgamecore/gcgame/gcmsgupdategamestate.h"

#include "ccore/cbitstream.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcnet/gcreplication.h"

const nwMsgType* gcMsgUpdateGameState::MsgType() {
    static const nwMsgType* s_pType =
        nwMsg::RegisterType(TYPE_ID, 0, "gcMsgUpdateGameState", &nwMsg::New<gcMsgUpdateGameState>);
    return s_pType;
}

void cStartupClass_gcMsgUpdateGameState() { gcMsgUpdateGameState::MsgType(); }

void gcMsgUpdateGameState::Write(cBitStreamWriter& stream, nwSocketHandle, const nwAddress&,
                                 nwConnectionHandle connection) {
    stream.TransferBool(m_bFull != 0);
    gcReplication replication(gcReplication::RVOP_NET_WRITE);
    replication.InitNetWrite(&stream, connection, m_bFull != 0, true);
    replication.Replicate(gcGame::Get());
}

void gcMsgUpdateGameState::Read(cBitStreamReader& stream, nwSocketHandle, const nwAddress&,
                                nwConnectionHandle connection) {
    m_bFull = stream.ReadBool() ? 1 : 0;
    gcReplication replication(gcReplication::RVOP_NET_READ);
    replication.InitNetRead(&stream, connection, m_bFull != 0, true);
    replication.Replicate(gcGame::Get());
}
