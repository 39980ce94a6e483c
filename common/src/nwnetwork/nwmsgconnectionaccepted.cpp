/*
 * Carries no fields: its arrival alone tells the connection it came in on that the other side
 * accepted, by calling OnAccepted.
 */
#include "nwnetwork/nwmsgconnectionaccepted.h"

#include "nwnetwork/nwconnection.h"

const nwMsgType* nwMsgConnectionAccepted::MsgType() {
    static const nwMsgType* s_pType =
        nwMsg::RegisterType(TYPE_ID, 0, "nwMsgConnectionAccepted", &nwMsg::New<nwMsgConnectionAccepted>);
    return s_pType;
}

void nwMsgConnectionAccepted::Read(cBitStreamReader&, nwSocketHandle, const nwAddress&,
                                   nwConnectionHandle connection) {
    // A handle that no longer names a connection is ignored.
    if (nwConnection* c = nwConnection::FromHandle(connection)) c->OnAccepted();
}
