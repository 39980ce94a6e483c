#include "nwnetwork/nwsocket.h"

#include <gtest/gtest.h>

#include "connectionfixture.h"

namespace {

class SocketTest : public cConnectionFixture {};

bool Refuse() { return false; }

TEST_F(SocketTest, ConnectRequestsAreRejectedWithTheirReason) {
    struct Case {
        const char* m_sName;
        int m_nClientVersion;
        const char* m_sPassword;
        bool m_bFilterRefuses;
        int m_nServerSlots;
        int m_nError;
    } cases[] = {
        {"version, even with the right password", 102, "pw", false, 2, nwConnection::NWCE_VERSION},
        {"password", 101, "nope", false, 2, nwConnection::NWCE_PASSWORD},
        {"no free slot", 101, "pw", false, 0, nwConnection::NWCE_NO_SLOT},
        {"accept filter", 101, "pw", true, 2, nwConnection::NWCE_FILTERED},
        {"accepted", 101, "pw", false, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_sName);
        m_network = cMemNetwork();
        auto* serverTransport = cMemTransport::Make(m_network, 1);
        auto* clientTransport = cMemTransport::Make(m_network, 2);
        m_serverAddress = serverTransport->GetAddress();
        m_hServer = nwSocket::Create(serverTransport, 101, c.m_nServerSlots, 1024);
        m_hClient = nwSocket::Create(clientTransport, c.m_nClientVersion, 1, 1024);
        Server()->Listen("pw", c.m_bFilterRefuses ? &Refuse : nullptr, nullptr, &OnStatus);
        Calls().clear();
        m_hConnection = Client()->Connect(m_serverAddress, c.m_sPassword, false, &OnStatus);
        for (int i = 0; i < 4; ++i) Step();
        if (c.m_nError) {
            ASSERT_EQ(Calls().size(), 1u);
            EXPECT_EQ(Calls()[0].m_nError, c.m_nError);
            EXPECT_EQ(ClientSide(), nullptr);
        } else {
            EXPECT_TRUE(Calls().empty());
            ASSERT_NE(ClientSide(), nullptr);
            EXPECT_EQ(ClientSide()->GetStatus(), nwConnection::CS_CONNECTED);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(SocketTest, OutOfBandMessagesReachAnyAddressUnlessRefused) {
    MakeSockets();
    cTestMsg refused("no");
    refused.m_bRefuse = true;
    EXPECT_FALSE(Client()->SendMessageTo(refused, m_serverAddress));
    cTestMsg msg("hello");
    EXPECT_TRUE(Client()->SendMessageTo(msg, m_serverAddress));
    Step();
    ASSERT_EQ(cTestMsg::Log().size(), 1u);
    EXPECT_EQ(cTestMsg::Log()[0].m_text, "hello");
    EXPECT_TRUE(cTestMsg::Log()[0].m_connection.IsEmpty());
    // Another program's version check word: dropped.
    nwSocket::Destroy(m_hClient);
    m_hClient = nwSocket::Create(cMemTransport::Make(m_network, 2), 7, 1, 1024);
    EXPECT_TRUE(Client()->SendMessageTo(msg, m_serverAddress));
    Step();
    EXPECT_EQ(cTestMsg::Log().size(), 1u);
}

TEST_F(SocketTest, StaleHandlesResolveToNothingAndAFourthSocketFails) {
    Connect();
    nwConnectionHandle h = m_hConnection;
    EXPECT_EQ(nwConnection::FromHandle(nwConnectionHandle(h.GetValue() ^ 0x00040000u)), nullptr);
    EXPECT_EQ(nwSocket::FromHandle(nwSocketHandle(m_hClient.GetValue() ^ 0x00040000u)), nullptr);
    nwSocketHandle third = nwSocket::Create(cMemTransport::Make(m_network, 3), 101, 1, 1024);
    EXPECT_FALSE(third.IsEmpty());
    EXPECT_TRUE(nwSocket::Create(cMemTransport::Make(m_network, 4), 101, 1, 1024).IsEmpty());
    nwSocket::Destroy(third);
}

}  // namespace
