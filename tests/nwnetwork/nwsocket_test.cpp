/*
 * Runs a server and a client nwSocket against each other over cMemNetwork, an in-memory network
 * whose log shows which datagrams were sent. The tests work through the handles m_hServer,
 * m_hClient and m_hConnection, advance the fixture's two sockets with Step(), and read results
 * from the status calls in Calls(), the messages in cTestMsg::Log() and the network log. Where a
 * real peer would not produce the wanted bytes, a datagram is injected with a chosen source
 * address and one socket alone is updated. A socket created beyond the fixture's two is updated
 * and destroyed by its own test.
 */
#include "nwnetwork/nwsocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ccore/ccore.h"
#include "common/logcapture.h"
#include "connectionfixture.h"
#include "wirebuilder.h"

namespace {

class SocketTest : public cConnectionFixture {};

// Accept filter for Listen: returning false makes the server turn the request down with
// NWCE_FILTERED.
bool Refuse() { return false; }

// Each rejecting row spoils one condition of a request that would otherwise be accepted, so the
// reported reason can come from that condition alone. The last row spoils nothing and shows that
// the common values do connect.
TEST_F(SocketTest, ConnectRequestsAreRejectedWithTheirReason) {
    struct Case {
        const char* m_sName;
        int m_nClientVersion;
        const char* m_sPassword;
        bool m_bFilterRefuses;
        int m_nServerSlots;
        int m_nServerBuffer;
        int m_nError;
    } cases[] = {
        {"version, even with the right password", 102, "pw", false, 2, 1024, nwConnection::NWCE_VERSION},
        {"password", 101, "nope", false, 2, 1024, nwConnection::NWCE_PASSWORD},
        {"no free slot", 101, "pw", false, 0, 1024, nwConnection::NWCE_NO_SLOT},
        {"accept filter", 101, "pw", true, 2, 1024, nwConnection::NWCE_FILTERED},
        {"the accept cannot start", 101, "pw", false, 2, 1 << 28, nwConnection::NWCE_START},
        {"accepted", 101, "pw", false, 2, 1024, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_sName);
        // The network is replaced before the transports are made on it, so no datagram of an
        // earlier row can reach this row's sockets.
        m_network = cMemNetwork();
        auto* serverTransport = cMemTransport::Make(m_network, 1);
        auto* clientTransport = cMemTransport::Make(m_network, 2);
        m_serverAddress = serverTransport->GetAddress();
        m_hServer = nwSocket::Create(serverTransport, 101, c.m_nServerSlots, c.m_nServerBuffer);
        // The server has version 101 in each row, so only the first row, with 102 here, disagrees
        // with it. The client's own slot and buffer stay large enough throughout; the limits under
        // test belong to the server.
        m_hClient = nwSocket::Create(clientTransport, c.m_nClientVersion, 1, 1024);
        Server()->Listen("pw", c.m_bFilterRefuses ? &Refuse : nullptr, nullptr, &OnStatus);
        // The count of one expected below must cover this row alone.
        Calls().clear();
        m_hConnection = Client()->Connect(m_serverAddress, c.m_sPassword, false, &OnStatus);
        // Capturing starts before the first step because the server reads the request, and logs
        // its rejection, inside Step().
        cLogCapture log;
        for (int i = 0; i < 4; ++i) Step();
        // The accept's buffer cannot be had: the allocator says so.
        if (c.m_nError == nwConnection::NWCE_START) {
            EXPECT_TRUE(log.Asserted("pTag != NULL"));
        }
        if (c.m_nError) {
            char line[96];
            std::snprintf(line, sizeof(line),
                          "nwSocket::Rejecting connection attempt [127.0.0.2:9876].  reason=%i", c.m_nError);
            EXPECT_TRUE(log.Contains(line));
            // A rejection reaches the client as one status call carrying the server's reason, and
            // the client's connection is gone afterwards. The size is asserted first because the
            // next line indexes the list.
            ASSERT_EQ(Calls().size(), 1u);
            EXPECT_EQ(Calls()[0].m_nError, c.m_nError);
            EXPECT_EQ(ClientSide(), nullptr);
        } else {
            // Acceptance makes no status call in these steps, although OnStatus was passed to
            // Connect; success shows in the connection's status instead.
            EXPECT_TRUE(Calls().empty());
            ASSERT_NE(ClientSide(), nullptr);
            EXPECT_EQ(ClientSide()->GetStatus(), nwConnection::CS_CONNECTED);
        }
        // Gives each row the same fixture life cycle as a test of its own. SetUp follows TearDown
        // even after the last row, because gtest runs TearDown once more when the body returns.
        TearDown();
        SetUp();
    }
}

TEST_F(SocketTest, OutOfBandOnlyConnectionlessMessagesReachAnyAddress) {
    MakeSockets();
    cTestOobMsg refused("no");
    // With m_bRefuse set the send reports failure. Nothing of it reaches the server either: after
    // the step the log holds just "hello".
    refused.m_bRefuse = true;
    EXPECT_FALSE(Client()->SendMessageTo(refused, m_serverAddress));
    cTestOobMsg msg("hello");
    EXPECT_TRUE(Client()->SendMessageTo(msg, m_serverAddress));
    Step();
    ASSERT_EQ(cTestMsg::Log().size(), 1u);
    EXPECT_EQ(cTestMsg::Log()[0].m_text, "hello");
    // The receiver is given an empty connection handle, which is how it can tell that the message
    // came outside a connection.
    EXPECT_TRUE(cTestMsg::Log()[0].m_connection.IsEmpty());
    // A game message has no business without a connection: dropped with the rest of its datagram.
    cTestMsg game("load a map");
    // The send itself succeeds, so the refusal happens at the receiver; the unchanged log size
    // after the step is what proves it.
    EXPECT_TRUE(Client()->SendMessageTo(game, m_serverAddress));
    Step();
    EXPECT_EQ(cTestMsg::Log().size(), 1u);
    // Another program's version check word: dropped.
    nwSocket::Destroy(m_hClient);
    // The new socket goes back into m_hClient so that Client() resolves to it. It differs in its
    // version, 7, and sends the same message that was delivered above.
    m_hClient = nwSocket::Create(cMemTransport::Make(m_network, 2), 7, 1, 1024);
    EXPECT_TRUE(Client()->SendMessageTo(msg, m_serverAddress));
    Step();
    EXPECT_EQ(cTestMsg::Log().size(), 1u);
}

// The reason is the peer's 32 bits: kept as the code, never used to look anything up.
TEST_F(SocketTest, ARejectKeepsAnyReasonAsTheClientsError) {
    MakeSockets();
    // The server is not updated in this test, so the injected datagram is the only answer the
    // pending connection gets.
    m_hConnection = Client()->Connect(m_serverAddress, "", false, &OnStatus);
    // The source must be the server's address, since the client is waiting for an answer from
    // there. After the tag come the 4-bit packet kind, a zero bit that selects the long form of
    // the number, and the full 32-bit reason.
    m_network.Inject(m_serverAddress, m_clientAddress,
                     cWireBuilder().Tag().U(nwConnection::PK_REJECT, 4).U(0, 1).U(0xFFFFFFF0u, 32).Bytes());
    Client()->Update(cTime(1));
    ASSERT_EQ(Calls().size(), 1u);
    // 0xFFFFFFF0 becomes -16 as an int. The cast states that the bits are kept as they are, with
    // no clamping to the known reasons.
    EXPECT_EQ(Calls()[0].m_nError, static_cast<int>(0xFFFFFFF0u));
}

TEST_F(SocketTest, StaleHandlesResolveToNothingAndAFourthSocketFails) {
    Connect();
    nwConnectionHandle h = m_hConnection;
    // Flips bit 18 alone. The result differs from a live handle in that single bit and still must
    // not resolve to the live object.
    EXPECT_EQ(nwConnection::FromHandle(nwConnectionHandle(h.GetValue() ^ 0x00040000u)), nullptr);
    EXPECT_EQ(nwSocket::FromHandle(nwSocketHandle(m_hClient.GetValue() ^ 0x00040000u)), nullptr);
    cLogCapture log;
    // No transport of type 7 can be made, so creation ends with an empty handle before a socket
    // exists.
    EXPECT_TRUE(nwSocket::Create(7, 0, 101, 1, 1024).IsEmpty());
    EXPECT_TRUE(log.Contains("nwSocket: Unable to create transport [7] for socket.", 1));
    // Connect() left the server and client in place, so this socket takes the last of three places
    // and the next creation has to fail.
    nwSocketHandle third = nwSocket::Create(cMemTransport::Make(m_network, 3), 101, 1, 1024);
    EXPECT_FALSE(third.IsEmpty());
    EXPECT_TRUE(nwSocket::Create(cMemTransport::Make(m_network, 4), 101, 1, 1024).IsEmpty());
    EXPECT_TRUE(log.Contains("nwSocket: No available sockets found.", 1));
    // The fixture does not hold this handle, so the test frees the place itself.
    nwSocket::Destroy(third);
}

// A server of three slots answers a fourth machine with reason 4 and logs the rejection; requests
// from a machine that already has a connection, and to a socket that does not listen, get no answer.
TEST_F(SocketTest, AFullServerRejectsAndRepeatedRequestsGetNoAnswer) {
    // The sockets are made by hand because the server needs exactly three slots.
    m_pServerTransport = cMemTransport::Make(m_network, 1);
    m_pClientTransport = cMemTransport::Make(m_network, 2);
    m_serverAddress = m_pServerTransport->GetAddress();
    m_hServer = nwSocket::Create(m_pServerTransport, 101, 3, 1024);
    m_hClient = nwSocket::Create(m_pClientTransport, 101, 1, 1024);
    // Counts the datagrams addressed to one machine, which tells an answered request from a
    // silently dropped one.
    auto answersTo = [&](const nwAddress& to) { return SentTo(to).size(); };
    nwAddress first = m_pClientTransport->GetAddress();
    // Not listening yet: dropped.
    Client()->SendConnectRequest(m_serverAddress, "");
    Server()->Update(cTime(0));
    EXPECT_EQ(answersTo(first), 0u);
    Server()->Listen("", nullptr, nullptr, nullptr);
    cLogCapture log;
    nwAddress machines[4];
    for (int i = 0; i < 4; ++i) {
        machines[i] = nwTransportUDP::MakeAddress(0x7F000010u + static_cast<uint32_t>(i), 9876);
        m_pClientTransport->SetAddress(machines[i]);
        Client()->SendConnectRequest(m_serverAddress, "");
        Server()->Update(cTime(0));
    }
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Server()->GetConnection(i).IsEmpty());
    ASSERT_EQ(answersTo(machines[3]), 1u);
    // Reads the rejection back field by field: the 8-bit tag, the 4-bit packet kind, then the
    // reason in the variable-length form.
    std::vector<uint8_t> bytes = SentTo(machines[3])[0].m_bytes;
    cBitStreamReader reject(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(reject.ReadU(8), 0xE8u);
    EXPECT_EQ(reject.ReadU(4), static_cast<uint32_t>(nwConnection::PK_REJECT));
    EXPECT_EQ(reject.ReadU(32, true), 4u);
    EXPECT_TRUE(log.Contains("nwSocket::Rejecting connection attempt [127.0.0.19:9876].  reason=4"));
    // The first machine asks again: its connection stands and nothing is answered.
    size_t before = answersTo(machines[0]);
    m_pClientTransport->SetAddress(machines[0]);
    Client()->SendConnectRequest(m_serverAddress, "");
    Server()->Update(cTime(0));
    EXPECT_EQ(answersTo(machines[0]), before);
    // One rejection in total: although the server is full, the repeated request is recognised by
    // its address and not rejected for want of a slot.
    EXPECT_EQ(log.Count("Rejecting"), 1);
}

TEST_F(SocketTest, StaleHandlesOfAnEarlierOccupantResolveToNothing) {
    Connect();
    nwConnectionHandle connection = m_hConnection;
    nwSocketHandle client = m_hClient;
    EXPECT_EQ(nwConnection::FromHandle(nwConnectionHandle(connection.GetValue() ^ 0x00040000u)), nullptr);
    // The same table entry and slot, taken again.
    nwSocket::Destroy(m_hClient);
    m_hClient = nwSocket::Create(cMemTransport::Make(m_network, 2), 101, 1, 1024);
    // Both index checks make sure that the old handles point at places which are occupied again.
    // Without them a null result could simply mean an empty place.
    ASSERT_EQ(m_hClient.GetSocketIndex(), client.GetSocketIndex());
    m_hConnection = Client()->Connect(m_serverAddress, "", false, &OnStatus);
    ASSERT_EQ(m_hConnection.GetConnectionIndex(), connection.GetConnectionIndex());
    // With the indexes equal, the salt is all that separates old from new. If the new salt happens
    // to match, the old handle is the new one and nothing can be tested.
    if (m_hClient == client || m_hConnection == connection) GTEST_SKIP() << "the salts came out equal";
    EXPECT_EQ(nwSocket::FromHandle(client), nullptr);
    EXPECT_EQ(nwConnection::FromHandle(connection), nullptr);
    // The new handle does resolve, so the null results above come from the salt and not from a
    // vacant slot.
    EXPECT_NE(nwConnection::FromHandle(m_hConnection), nullptr);
    EXPECT_EQ(nwSocket::FromHandle(nwSocketHandle()), nullptr);
}

TEST_F(SocketTest, ADropRateOfOneHundredLosesEverySendThatStillSucceeds) {
    static const char s_commandLine[] = "kelgrin /net_droprate=100";
    // The option must be in place while the sockets are made. It is emptied again right after, yet
    // the transport still reports 100 at the end, so the rate is kept from creation.
    cCore::SetCommandLine(s_commandLine);
    MakeSockets();
    cCore::SetCommandLine("");
    m_network.Log().clear();
    cTestOobMsg msg("lost");
    // Covers three ways of sending: a message, a connect request and a rejection. Each reports
    // success while the network log stays empty, so a simulated loss looks to the caller like a
    // loss on the wire.
    EXPECT_TRUE(Client()->SendMessageTo(msg, m_serverAddress));
    EXPECT_TRUE(Client()->SendConnectRequest(m_serverAddress, ""));
    EXPECT_TRUE(Client()->RejectConnection(m_serverAddress, 2));
    EXPECT_TRUE(m_network.Log().empty());
    EXPECT_EQ(m_pClientTransport->GetDropRate(), 100);
}

TEST_F(SocketTest, TheRestOfADatagramAfterADisconnectIsDiscarded) {
    Connect();
    // A control case: the same kind of data is delivered when no disconnect precedes it.
    m_network.Inject(m_clientAddress, m_serverAddress,
                     cWireBuilder().Tag().Data(0, 1, TestBlock("before")).Bytes());
    Server()->Update(cTime(1));
    ASSERT_EQ(cTestMsg::Log().size(), 1u);
    // The data carries number 2, the successor of the 1 sent before, so its absence from the log
    // is due to the disconnect in front of it.
    m_network.Inject(
        m_clientAddress, m_serverAddress,
        cWireBuilder().Tag().U(nwConnection::PK_DISCONNECT, 4).Data(0, 2, TestBlock("after")).Bytes());
    Server()->Update(cTime(1));
    EXPECT_EQ(cTestMsg::Log().size(), 1u);
    // Removed by the same update.
    EXPECT_EQ(ServerSide(), nullptr);
}

TEST_F(SocketTest, BroadcastSkipsExactlyTheExceptedConnection) {
    Connect();
    auto* otherTransport = cMemTransport::Make(m_network, 3);
    nwSocketHandle other = nwSocket::Create(otherTransport, 101, 1, 4096);
    ASSERT_FALSE(other.IsEmpty());
    nwConnectionHandle second = nwSocket::FromHandle(other)->Connect(m_serverAddress, "", false, nullptr);
    // Step() drives the fixture's sockets but not this one, so it is updated and flushed here. The
    // handle is resolved on each round because the connection may vanish if the attempt fails.
    for (int i = 0; i < 20 && !(nwConnection::FromHandle(second) &&
                                nwConnection::FromHandle(second)->GetStatus() == nwConnection::CS_CONNECTED);
         ++i) {
        Step();
        nwSocket::FromHandle(other)->Update(cTime(1));
        nwSocket::FromHandle(other)->FlushAll();
    }
    ASSERT_EQ(nwConnection::FromHandle(second)->GetStatus(), nwConnection::CS_CONNECTED);
    // Flushes the server so that the broadcast leaves, then gives both clients a few rounds to
    // read it. The second client again needs its own update.
    auto deliver = [&] {
        Server()->FlushAll();
        for (int i = 0; i < 3; ++i) {
            Step();
            nwSocket::FromHandle(other)->Update(cTime(1));
        }
    };
    struct Case {
        // The excepted handle is the server's end of a connection, while the receivers are the
        // clients' ends, because the message log records the handle at which a message arrived.
        nwConnectionHandle m_except;
        std::vector<nwConnectionHandle> m_receivers;
    };
    nwConnectionHandle toFirst = Server()->FindConnection(m_clientAddress);
    nwConnectionHandle toSecond = Server()->FindConnection(otherTransport->GetAddress());
    // Excepting the first client leaves the second, excepting the second leaves the first, and an
    // empty handle excepts nobody.
    for (const Case& c : {Case{toFirst, {second}}, Case{toSecond, {m_hConnection}},
                          Case{nwConnectionHandle(), {m_hConnection, second}}}) {
        cTestMsg::Log().clear();
        cTestMsg msg("all");
        Server()->Broadcast(2, msg, 0, c.m_except);
        deliver();
        // The exact count together with the search for each receiver rules out both a duplicate
        // and a delivery to the excepted client. The order of arrival does not matter.
        ASSERT_EQ(cTestMsg::Log().size(), c.m_receivers.size());
        for (size_t i = 0; i < c.m_receivers.size(); ++i)
            EXPECT_TRUE(
                std::any_of(cTestMsg::Log().begin(), cTestMsg::Log().end(),
                            [&](const cTestMsg::Received& r) { return r.m_connection == c.m_receivers[i]; }));
    }
    nwSocket::Destroy(other);
}

}  // namespace
