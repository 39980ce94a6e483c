#pragma once
// The base of the game's network messages: the type record, registered at first use under the
// class's TYPE_ID, TYPE_FLAGS and TYPE_NAME, with a creator of the class.

#include "nwnetwork/nwmsg.h"

template <class Derived>
class gcMsgT : public nwMsg {
public:
    static const nwMsgType* MsgType() {
        static const nwMsgType* s_pType = nwMsg::RegisterType(Derived::TYPE_ID, Derived::TYPE_FLAGS,
                                                              Derived::TYPE_NAME, &nwMsg::New<Derived>);
        return s_pType;
    }
    const nwMsgType* GetType() const override { return MsgType(); }
};
