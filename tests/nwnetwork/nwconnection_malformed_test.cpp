// Hostile datagrams from a connected peer's address: each is read only within its own bytes (the
// sanitizers see every read), the rest of it is discarded, and the connection carries on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connectionfixture.h"
#include "wirebuilder.h"

namespace {

class MalformedTest : public cConnectionFixture {};

struct Case {
    const char* m_sName;
    std::vector<uint8_t> m_bytes;
    std::vector<std::string> m_delivered;
};

// Every case uses channel 0 sequence numbers above those before it, so each block is new; the
// good blocks between them go on channel 1.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    auto add = [&](const char* name, const cWireBuilder& b, std::vector<std::string> delivered = {}) {
        cases.push_back({name, b.Bytes(), std::move(delivered)});
    };
    cWireBuilder pastDatagram;
    add("data size past the datagram", pastDatagram.Tag().Data(0, 1, TestBlock("lost"), 900));
    cWireBuilder unknownType;
    cWireBuilder block;
    // 63: no test registers it (61 is the out-of-band test type, which other tests register).
    block.Msg(63, TestBody("unregistered")).Msg(60, TestBody("after"));
    add("unregistered type id", unknownType.Tag().Data(0, 2, block.Bytes()));
    cWireBuilder typeZero;
    cWireBuilder block0;
    block0.Msg(0, {}).Msg(60, TestBody("after"));
    add("type id 0", typeZero.Tag().Data(0, 3, block0.Bytes()));
    cWireBuilder msgPastBlock;
    cWireBuilder blockShort;
    blockShort.Msg(60, TestBody("cut"), 200);
    add("message size past its block", msgPastBlock.Tag().Data(0, 4, blockShort.Bytes()));
    cWireBuilder sizeZero;
    add("block of size 0, then a good block", sizeZero.Tag().Data(0, 5, {}).Data(2, 2, TestBlock("next")),
        {"next"});
    cWireBuilder truncated;
    add("truncated data header", truncated.Tag().U(7, 4).U(6, 6));
    cWireBuilder truncatedMsg;
    add("block cut inside a message header", truncatedMsg.Tag().Data(0, 7, {0x3C}));
    cWireBuilder unassigned;
    add("unassigned kind", unassigned.Tag().U(12, 4).Data(0, 8, TestBlock("never")));
    cWireBuilder oversized;
    cWireBuilder bigBlock;
    bigBlock.Msg(60, TestBody(std::string(600, 'x')), 1023);
    add("claimed sizes at their maximum", oversized.Tag().Data(0, 9, bigBlock.Bytes(), 1023));
    cWireBuilder tagOnly;
    add("tag alone", tagOnly.Tag());
    cWireBuilder bodyShort;
    cWireBuilder shortBody;
    shortBody.Msg(60, {50, 0, 'a'});  // claims 50 characters, holds one
    add("body shorter than its fields", bodyShort.Tag().Data(0, 10, shortBody.Bytes()), {"a"});
    // A peer chooses the size: bytes its message leaves unread are reported, never asserted, and
    // the next message is read from its own start.
    cWireBuilder bodyLong;
    cWireBuilder longBody;
    longBody.Msg(60, {1, 0, 'a', 'b', 'c'}).Msg(60, TestBody("after"));
    add("body longer than its fields", bodyLong.Tag().Data(0, 11, longBody.Bytes()), {"a", "after"});
    return cases;
}

TEST_F(MalformedTest, HostileDatagramsAreReadWithinTheirBytesAndTheConnectionCarriesOn) {
    Connect();
    int sequence = 0;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.m_sName);
        cTestMsg::Log().clear();
        m_network.Inject(m_serverAddress, m_clientAddress, c.m_bytes);
        Step(1, false);
        std::vector<std::string> got;
        for (const cTestMsg::Received& r : cTestMsg::Log()) got.push_back(r.m_text);
        EXPECT_EQ(got, c.m_delivered);
        ASSERT_EQ(ClientSide()->GetStatus(), nwConnection::CS_CONNECTED);
        // A good block afterwards still arrives.
        cTestMsg::Log().clear();
        cWireBuilder good;
        m_network.Inject(m_serverAddress, m_clientAddress,
                         good.Tag().Data(1, ++sequence, TestBlock("good")).Bytes());
        Step(1, false);
        ASSERT_EQ(cTestMsg::Log().size(), 1u);
        EXPECT_EQ(cTestMsg::Log()[0].m_text, "good");
    }
}

}  // namespace
