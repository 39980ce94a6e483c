#pragma once
// Test helper: a network message of the tests (type 60, free in the registry) whose body is a
// length-prefixed run of bytes, and the record of every one received.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ccore/cbitstream.h"
#include "nwnetwork/nwconnection.h"
#include "nwnetwork/nwmsg.h"

class cTestMsg : public nwMsg {
public:
    static constexpr int TYPE_ID = 60;
    struct Received {
        nwConnectionHandle m_connection;
        std::string m_text;
    };

    cTestMsg() = default;
    explicit cTestMsg(std::string text) : m_text(std::move(text)) {}

    static const nwMsgType* MsgType() {
        static const nwMsgType* s_pType = nwMsg::RegisterType(TYPE_ID, 0, "cTestMsg", &nwMsg::New<cTestMsg>);
        return s_pType;
    }
    const nwMsgType* GetType() const override { return MsgType(); }
    // A 16-bit length, then the text's bytes; nothing (refused) when m_bRefuse is set.
    void Write(cBitStreamWriter& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) override {
        if (m_bRefuse) {
            stream.SetUserFlag(false);
            return;
        }
        stream.TransferU(static_cast<uint32_t>(m_text.size()), 16);
        stream.WriteBytes(static_cast<int>(m_text.size()), m_text.data());
    }
    void Read(cBitStreamReader& stream, nwSocketHandle, const nwAddress&,
              nwConnectionHandle connection) override {
        int n = static_cast<int>(stream.ReadU(16));
        n = std::min(n, stream.GetBitsLeft() / 8);
        std::string text(static_cast<size_t>(n), '\0');
        stream.ReadBytes(n, text.data());
        Log().push_back({connection, text});
    }
    static std::vector<Received>& Log() {
        static std::vector<Received> s_log;
        return s_log;
    }

    std::string m_text;
    bool m_bRefuse = false;
};

// The same body as a connectionless type (61), which may travel out of band as the lobby's
// discovery messages do.
class cTestOobMsg : public cTestMsg {
public:
    static constexpr int TYPE_ID = 61;

    using cTestMsg::cTestMsg;
    static const nwMsgType* MsgType() {
        static const nwMsgType* s_pType = nwMsg::RegisterType(TYPE_ID, nwMsgType::MTF_CONNECTIONLESS,
                                                              "cTestOobMsg", &nwMsg::New<cTestOobMsg>);
        return s_pType;
    }
    const nwMsgType* GetType() const override { return MsgType(); }
};
