/*
 * Runs a client and a server socket over an in-memory network and checks how a connection numbers,
 * acknowledges, resends, orders and drops its blocks, and how it fails. Some tests let both ends
 * talk; others inject datagrams built by hand under the server's address, so that the sequence
 * numbers can be chosen freely. Delivered texts are read from the static cTestMsg::Log(), sent
 * sub-packets are parsed back out of the network's log, and failures are read from the status
 * calls. Time moves only when a test steps it, which is why the tests can name exact ticks.
 */
#include "nwnetwork/nwconnection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/logcapture.h"
#include "connectionfixture.h"
#include "nwnetwork/nwmsgconnectionaccepted.h"
#include "wirebuilder.h"

namespace {

class ConnectionTest : public cConnectionFixture {
protected:
    // The result of the send is not handed back: a test that expects a failure reads GetError()
    // and GetStatus() afterwards.
    void SendText(int channel, const std::string& text) {
        cTestMsg msg(text);
        ClientSide()->Send(channel, msg, 0, nullptr);
    }
    // Datagrams from the server to the client, as the server's address would send them.
    void Inject(const std::vector<uint8_t>& bytes) {
        m_network.Inject(m_serverAddress, m_clientAddress, bytes);
    }
    // The sub-packets of one kind the client sent, in order.
    std::vector<cSubPacket> ClientSent(int kind) {
        // One datagram can carry several sub-packets, so each is parsed out and filtered. For data
        // the kind is PK_DATA plus the channel number.
        std::vector<cSubPacket> out;
        for (const cMemNetwork::Datagram& d : SentTo(m_serverAddress))
            for (const cSubPacket& p : ParseConnectionDatagram(d.m_bytes))
                if (p.m_nKind == kind) out.push_back(p);
        return out;
    }
    std::vector<std::string> Received() {
        std::vector<std::string> out;
        for (const cTestMsg::Received& r : cTestMsg::Log()) out.push_back(r.m_text);
        return out;
    }
};

TEST_F(ConnectionTest, ConnectsAndCarriesMessagesOnEveryChannel) {
    Connect();
    for (int channel = 0; channel < 3; ++channel) SendText(channel, "channel " + std::to_string(channel));
    Step();
    Step();
    // Sent as 0, 1, 2, but the block of reliable channel 2 is delivered ahead of the unreliable
    // ones.
    EXPECT_EQ(Received(), (std::vector<std::string>{"channel 2", "channel 0", "channel 1"}));
    for (const cTestMsg::Received& r : cTestMsg::Log()) EXPECT_EQ(r.m_connection, ServerSide()->GetHandle());
}

TEST_F(ConnectionTest, SequencesStartAtOneAndWrapAfter1023) {
    Connect();
    m_network.Log().clear();
    for (int i = 0; i < 1030; ++i) {
        SendText(0, "u");
        SendText(2, "r");
        Step();
    }
    // Each channel counts for itself. The number has ten bits: the first block is 1, the 1,023rd
    // is 1023, the 1,024th is 0 and the last, the 1,030th, is 6.
    for (int channel : {0, 2}) {
        std::vector<cSubPacket> data = ClientSent(nwConnection::PK_DATA + channel);
        ASSERT_EQ(data.size(), 1030u) << channel;
        for (size_t i = 0; i < data.size(); ++i) ASSERT_EQ(data[i].m_nValue, (i + 1) & 0x3FF) << channel;
    }
    // Acknowledgements are held back for the interval, so the server needs that long to send its
    // last one; the step after it lets the client read it.
    Step(nwConnection::ACK_INTERVAL);
    Step();
    EXPECT_EQ(cTestMsg::Log().size(), 2060u);
    EXPECT_EQ(ClientSide()->GetUnackedCount(), 0);
}

TEST_F(ConnectionTest, AcknowledgementAcrossTheWrapRemovesTheRightBlocks) {
    Connect();
    // The server's own reliable block (the acceptance) takes number 1; the client's run to 1,020.
    for (int i = 0; i < 1020; ++i) {
        SendText(2, "r");
        Step();
    }
    Step(nwConnection::ACK_INTERVAL);
    Step();
    ASSERT_EQ(ClientSide()->GetUnackedCount(), 0);
    // 1021, 1022, 1023, 0, 1 and 2 stay unacknowledged while the server hears nothing.
    for (int i = 0; i < 6; ++i) {
        SendText(2, "r");
        Step(1, false);
    }
    ASSERT_EQ(ClientSide()->GetUnackedCount(), 6);
    cWireBuilder ack;
    // An acknowledgement covers its own number and those before it, counted around the wrap. 1022
    // removes 1021 and 1022; a plain "less or equal" would take 0, 1 and 2 as well.
    Inject(ack.Tag().U(nwConnection::PK_ACK, 4).U(1022, 10).Bytes());
    Step(1, false);
    EXPECT_EQ(ClientSide()->GetUnackedCount(), 4);  // 1023, 0, 1, 2
    cWireBuilder ack2;
    // Across the wrap, 1 removes 1023, 0 and 1.
    Inject(ack2.Tag().U(nwConnection::PK_ACK, 4).U(1, 10).Bytes());
    Step(1, false);
    EXPECT_EQ(ClientSide()->GetUnackedCount(), 1);  // 2
}

TEST_F(ConnectionTest, LargestBodyIsSentAndOneMoreFailsWithError8) {
    Connect();
    // The text's two-byte length is part of the body, so a body of 1,021 bytes leaves room for
    // 1,019 characters.
    SendText(2, std::string(nwConnection::MAX_MESSAGE_BODY - 2, 'a'));
    Step();
    Step();
    ASSERT_EQ(cTestMsg::Log().size(), 1u);
    EXPECT_EQ(cTestMsg::Log()[0].m_text.size(), 1019u);

    cLogCapture log;
    SendText(0, std::string(nwConnection::MAX_MESSAGE_BODY - 1, 'b'));
    // The oversized message ends the connection within the send itself, with no step between, even
    // though channel 0 is unreliable.
    EXPECT_EQ(ClientSide()->GetError(), nwConnection::NWCE_TOO_LARGE);
    EXPECT_EQ(ClientSide()->GetStatus(), nwConnection::CS_DISCONNECTED);
    EXPECT_TRUE(
        log.Contains("nwConnection: Unable to send message [cTestMsg]. Message exceeds buffer size."));
    EXPECT_TRUE(log.Contains("nwConnection[0]: Error = ??? (8)", LOG_WARNING));
}

TEST_F(ConnectionTest, UnreliableStaleBlocksAreDroppedAndSkipsCounted) {
    Connect();
    // The rows run in order on one connection, and each is judged against the last number
    // accepted. The refused 261 moves nothing, so 260 is still measured from 5: it is 255 ahead
    // and skips 6 to 259, which takes the count from 4 to 4 + 254 = 258.
    struct Case {
        int m_nSequence;
        bool m_bDelivered;
        int m_nLost;
    } cases[] = {
        {5, true, 4},       // skips 1..4
        {5, false, 4},      // duplicate
        {261, false, 4},    // 256 ahead: stale
        {260, true, 258},   // 255 ahead: new, skips 254
        {259, false, 258},  // behind the last received
    };
    int delivered = 0;
    for (const Case& c : cases) {
        cWireBuilder b;
        Inject(b.Tag().Data(0, c.m_nSequence, TestBlock("x")).Bytes());
        Step(1, false);
        delivered += c.m_bDelivered;
        EXPECT_EQ(static_cast<int>(cTestMsg::Log().size()), delivered) << c.m_nSequence;
        EXPECT_EQ(ClientSide()->GetLostCount(0), c.m_nLost) << c.m_nSequence;
    }
}

TEST_F(ConnectionTest, ReliableBlocksAreDeliveredOnceAndInOrder) {
    Connect();
    // The acceptance was the server's block 1.
    for (int seq : {4, 3, 3, 5, 2, 4, 2}) {
        // 4, 3 and 5 wait until 2 fills the gap, and then all four are delivered. The second 3,
        // and the 4 and 2 at the end, are repeats and vanish.
        cWireBuilder b;
        Inject(b.Tag().Data(2, seq, TestBlock("m" + std::to_string(seq))).Bytes());
        Step(1, false);
    }
    EXPECT_EQ(Received(), (std::vector<std::string>{"m2", "m3", "m4", "m5"}));
}

// The reliable channel's window is the unreliable one's: 255 ahead is buffered until the blocks
// before it arrive, 256 ahead is stale and never delivered.
TEST_F(ConnectionTest, ReliableBlocksAStaleWindowAheadAreDropped) {
    Connect();
    auto inject = [&](int seq, const std::string& text) {
        cWireBuilder b;
        Inject(b.Tag().Data(2, seq, TestBlock(text)).Bytes());
        Step(1, false);
    };
    // The acceptance was the server's block 1.
    inject(1 + 256, "stale");
    inject(1 + 255, "edge");
    EXPECT_TRUE(Received().empty());
    // Blocks 2 to 255 are 254 messages; the last of them releases block 256, the "edge" that was
    // waiting.
    for (int seq = 2; seq <= 255; ++seq) inject(seq, "m");
    std::vector<std::string> want(254, "m");
    want.push_back("edge");
    EXPECT_EQ(Received(), want);
    // Number 257 is used a second time. Had the stale block been kept, its text would come out
    // here, or this one would be dropped as a duplicate.
    inject(257, "new");
    want.push_back("new");
    EXPECT_EQ(Received(), want);
}

TEST_F(ConnectionTest, UnacknowledgedBlocksAreResentEvery240TicksWithoutLimit) {
    Connect();
    m_network.Log().clear();
    SendText(2, "again");
    int64_t start = m_network.Now();
    // With the server not taking part, nothing is acknowledged. The 1,441 single ticks cover the
    // first send at tick 1 and six resends, the last at 1 + 6 * 240 = 1441.
    for (int i = 0; i < 240 * 6 + 1; ++i) Step(1, false);
    std::vector<int64_t> sends;
    for (const cMemNetwork::Datagram& d : SentTo(m_serverAddress))
        for (const cSubPacket& p : ParseConnectionDatagram(d.m_bytes))
            if (p.m_nKind == nwConnection::PK_DATA + 2) sends.push_back(d.m_nDeliverAt - start);
    EXPECT_EQ(sends, (std::vector<int64_t>{1, 241, 481, 721, 961, 1201, 1441}));
}

TEST_F(ConnectionTest, AcknowledgementsAreAtLeast40TicksApart) {
    Connect();
    m_network.Log().clear();
    for (int i = 0; i < 400; ++i) {
        SendText(i % 3, "t");
        Step(i % 7 + 1);
    }
    std::vector<int64_t> at;
    for (const cMemNetwork::Datagram& d : SentTo(m_serverAddress))
        for (const cSubPacket& p : ParseConnectionDatagram(d.m_bytes))
            if (p.m_nKind == nwConnection::PK_ACK) at.push_back(d.m_nDeliverAt);
    // Keeps the loop below from passing on an empty list: the 400 steps add up to 1,597 ticks,
    // room for many more than 20 intervals.
    ASSERT_GT(at.size(), 20u);
    for (size_t i = 1; i < at.size(); ++i) {
        // With an interval of 40, the latest case is 39 ticks gone and then a step of 7, which
        // makes 46.
        EXPECT_GE(at[i] - at[i - 1], nwConnection::ACK_INTERVAL);
        // Written with the first datagram built once the interval has passed (steps are at most 7).
        EXPECT_LT(at[i] - at[i - 1], nwConnection::ACK_INTERVAL + 7);
    }
}

TEST_F(ConnectionTest, PingCarriesTheClockInTensModulo4096) {
    Connect();
    m_network.Log().clear();
    Step(45000 - ClientSide()->GetTime().GetTicks());
    ASSERT_EQ(ClientSide()->GetTime().GetTicks(), 45000);
    std::vector<cSubPacket> pings = ClientSent(nwConnection::PK_PING);
    ASSERT_EQ(pings.size(), 1u);
    // 45,000 / 10 = 4,500, and 4,500 - 4,096 = 404.
    EXPECT_EQ(pings[0].m_nValue, 404u);
}

TEST(ConnectionEstimates, QualityAndSaturation) {
    EXPECT_FLOAT_EQ(nwConnection::QualityOf(0.1f), 1.0f);
    EXPECT_FLOAT_EQ(nwConnection::QualityOf(0.25f), 1.0f);
    // 0.425 lies halfway between 0.25, where quality is still 1, and 0.6, where it reaches 0.
    // Values outside that range are held at 1 or 0.
    EXPECT_NEAR(nwConnection::QualityOf(0.425f), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(nwConnection::QualityOf(0.6f), 0.0f);
    EXPECT_FLOAT_EQ(nwConnection::QualityOf(2.0f), 0.0f);
    EXPECT_NEAR(nwConnection::SaturationOf(nwConnection::QualityOf(0.425f)), 3000.0f, 1e-3f);
}

TEST_F(ConnectionTest, RoundTripFollowsTheLink) {
    cMemNetwork::Faults faults;
    faults.m_nLatency = 30;  // 0.1 s there and back
    m_network.SetFaults(faults);
    Connect();
    for (int i = 0; i < 3000; ++i) Step(10);
    // 60 ticks there and back are 0.1 s, so the tolerance of 0.04 s is 24 ticks. It leaves room
    // for datagrams that wait for the next step of 10 to be read.
    EXPECT_NEAR(ClientSide()->GetRtt(), 0.1f, 0.04f);
    EXPECT_FLOAT_EQ(ClientSide()->GetQuality(), 1.0f);
    EXPECT_FALSE(ClientSide()->IsSaturated());
}

TEST_F(ConnectionTest, NoReliableBufferFailsTheFirstReliableBlockWithError9) {
    MakeSockets(0);
    cLogCapture log;
    m_hConnection = Client()->Connect(m_serverAddress, "", false, &OnStatus);
    ASSERT_FALSE(m_hConnection.IsEmpty());  // starting needs no buffers
    Step();
    // The acceptance is the server's first reliable block.
    ASSERT_NE(ServerSide(), nullptr);
    // The failed connection stays in place until the next update, so its error can still be read
    // here; that update removes it and makes the call.
    EXPECT_EQ(ServerSide()->GetError(), nwConnection::NWCE_BUFFER_FULL);
    Step();
    EXPECT_EQ(ServerSide(), nullptr);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].m_nError, nwConnection::NWCE_BUFFER_FULL);
    EXPECT_EQ(log.Count("nwConnection[0]: Error = ??? (9)"), 1);
    // The acceptance never reached the client, so it is still waiting.
    EXPECT_EQ(ClientSide()->GetStatus(), nwConnection::CS_CONNECTING);
}

TEST_F(ConnectionTest, SilenceFailsWithError7WhileConnectedOrConnecting) {
    for (bool connected : {false, true}) {
        SCOPED_TRACE(connected);
        // The fixture is restarted by hand for each round, which also pairs the framework's own
        // SetUp and TearDown. The network is replaced before the sockets are made, so the second
        // round does not inherit its clock or log.
        TearDown();
        SetUp();
        m_network = cMemNetwork();
        MakeSockets();
        if (connected) {
            m_hConnection = Client()->Connect(m_serverAddress, "", false, &OnStatus);
            Step();
            Step();
            ASSERT_EQ(ClientSide()->GetStatus(), nwConnection::CS_CONNECTED);
        } else {
            nwSocket::Destroy(m_hServer);  // nobody answers
            m_hServer = nwSocketHandle();
            m_hConnection = Client()->Connect(m_serverAddress, "", false, &OnStatus);
        }
        nwConnectionHandle handle = m_hConnection;
        cLogCapture log;
        // The client last heard the server in the update that its clock reached 2 (read before the
        // clock moved on); a connecting client never did.
        int32_t silentFrom = connected ? 1 : 0;
        // Walks to exactly TIMEOUT ticks of silence, the last step cut short to land on it. The
        // connection is still there at that tick and fails one tick later.
        for (int32_t now; (now = ClientSide()->GetTime().GetTicks()) < silentFrom + nwConnection::TIMEOUT;)
            Step(std::min(1000, silentFrom + nwConnection::TIMEOUT - now), false);
        ASSERT_NE(ClientSide(), nullptr);
        EXPECT_TRUE(Calls().empty());
        Step(1, false);
        EXPECT_EQ(ClientSide(), nullptr);  // failed and removed
        ASSERT_EQ(Calls().size(), 1u);
        EXPECT_EQ(Calls()[0].m_connection, handle);
        EXPECT_EQ(Calls()[0].m_nError, nwConnection::NWCE_TIMEOUT);
        EXPECT_EQ(log.Count("nwConnection[0]: Error = ??? (7)"), 1);
    }
}

TEST_F(ConnectionTest, APeerThatDisconnectsOrASendThatFailsGivesError6) {
    Connect();
    ClientSide()->Disconnect();
    EXPECT_EQ(ClientSide()->GetStatus(), nwConnection::CS_DISCONNECTED);
    EXPECT_EQ(ClientSide()->GetError(), 0);
    Step();
    EXPECT_EQ(ClientSide(), nullptr);  // removed without a report
    EXPECT_EQ(ServerSide(), nullptr);
    // Only the server's side reports: its peer left, while the client ended the connection itself
    // and has no error.
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].m_nError, nwConnection::NWCE_DISCONNECTED);

    TearDown();
    SetUp();
    m_network = cMemNetwork();
    Connect();
    m_pClientTransport->SetFailSends(true);
    SendText(0, "x");
    Step();  // the send fails at the flush; the next update reports it
    EXPECT_EQ(ClientSide()->GetError(), nwConnection::NWCE_DISCONNECTED);
    Step();
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(ClientSide(), nullptr);
    EXPECT_EQ(Calls()[0].m_nError, nwConnection::NWCE_DISCONNECTED);
}

TEST_F(ConnectionTest, AcceptanceForAStaleHandleIsIgnored) {
    MakeSockets();
    m_hConnection = Client()->Connect(m_serverAddress, "", false, &OnStatus);
    // Flips one high bit of the live handle and keeps its low 16 bits, so a lookup by the low bits
    // alone would take it for the real one.
    nwConnectionHandle stale(m_hConnection.GetValue() ^ 0x00020000u);
    nwMsgConnectionAccepted accepted;
    cBitStreamReader empty(nullptr, 0);
    for (nwConnectionHandle h : {stale, nwConnectionHandle()}) {
        accepted.Read(empty, m_hClient, m_serverAddress, h);
        EXPECT_EQ(ClientSide()->GetStatus(), nwConnection::CS_CONNECTING);
    }
    // The same empty body with the live handle does connect, so the refusals above came from the
    // handle.
    accepted.Read(empty, m_hClient, m_serverAddress, m_hConnection);
    EXPECT_EQ(ClientSide()->GetStatus(), nwConnection::CS_CONNECTED);
}

TEST_F(ConnectionTest, SurvivesALossyDuplicatingReorderingLink) {
    cMemNetwork::Faults faults;
    faults.m_nLoss = 20;
    faults.m_nDuplicate = 10;
    faults.m_nReorder = 20;
    faults.m_nJitter = 30;
    faults.m_nLatency = 5;
    m_network.SetFaults(faults);
    // Lost blocks stay in the reliable buffer until they are acknowledged, so it has to hold a
    // backlog.
    MakeSockets(16384);
    m_hConnection = Client()->Connect(m_serverAddress, "", false, &OnStatus);
    for (int i = 0; i < 4000 && ClientSide()->GetStatus() != nwConnection::CS_CONNECTED; ++i) Step();
    ASSERT_EQ(ClientSide()->GetStatus(), nwConnection::CS_CONNECTED);
    std::vector<std::string> sent;
    for (int i = 0; i < 300; ++i) {
        sent.push_back("r" + std::to_string(i));
        SendText(2, sent.back());
        Step(3);
    }
    // 6,000 more ticks, enough for 25 resend rounds of 240.
    for (int i = 0; i < 2000; ++i) Step(3);
    EXPECT_EQ(Received(), sent);
    EXPECT_EQ(ClientSide()->GetUnackedCount(), 0);
}

}  // namespace
