#include "gcgamecore/gcgame/gcmsgrequestloadedstate.h"

const nwMsgType* gcMsgRequestLoadedState::MsgType() {
    static const nwMsgType* s_pType =
        nwMsg::RegisterType(TYPE_ID, 0, "gcMsgRequestLoadedState", &nwMsg::New<gcMsgRequestLoadedState>);
    return s_pType;
}

// TODO(network game): the client answers with its loaded state.
void gcMsgRequestLoadedState::Read(cBitStreamReader&, nwSocketHandle, const nwAddress&, nwConnectionHandle) {}
