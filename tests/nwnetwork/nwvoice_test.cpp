/*
 * Covers voice chat from the bytes of its messages, through the limit on simultaneous talkers, to
 * what a server relays and a client plays. The server tests feed message blocks from peers, run
 * Update and then inspect the datagrams sent to each slot and the recorded Plays(). Slot n belongs
 * to player n + 1, and player 0 is the server itself. The client tests connect two real sockets
 * inside one process. Channels, headsets, talkers and the voice flag are state of nwNetwork shared
 * by both ends, so tests set or reset what they depend on.
 */
#include "nwnetwork/nwvoice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/logcapture.h"
#include "support/testasserts.h"
#include "voicefixture.h"

namespace {

// Serialises one message without a connection. The user flag is raised beforehand because a
// failing Write lowers it; if it is still up, the whole body fitted. A partly used last byte is
// included in the result.
std::vector<uint8_t> Body(nwMsg& message) {
    uint8_t buffer[64] = {};
    cBitStreamWriter writer(buffer, sizeof(buffer));
    writer.SetUserFlag(true);
    message.Write(writer, nwSocketHandle(), nwAddress(), nwConnectionHandle());
    EXPECT_TRUE(writer.GetUserFlag());
    return std::vector<uint8_t>(buffer, buffer + writer.GetNumBytes());
}

TEST(VoiceMessages, BodiesAndDescriptions) {
    const uint8_t data[] = {1, 2, 3};
    nwMsgVoice voice(2, data, 3);
    nwMsgVoiceUpdateStatus channel = nwMsgVoiceUpdateStatus::Channel(3);
    nwMsgVoiceUpdateStatus flag = nwMsgVoiceUpdateStatus::VoiceFlag(true);
    nwMsgVoiceUpdateStatus headset = nwMsgVoiceUpdateStatus::Headset(1, true, false);
    nwMsgVoiceUpdateStatus talking = nwMsgVoiceUpdateStatus::Talking(1, 2, true);
    // In the first row the bits run from the lowest upwards: 0xc4 0x00 is a 0 for the long form,
    // index 2 in four bits, another 0, and size 3 in ten bits. That makes 16 bits, and the data
    // bytes follow.
    const struct {
        const char* m_sName;
        nwMsg* m_pMessage;
        std::vector<uint8_t> m_body;
    } cases[] = {
        {"voice index 2, 01 02 03", &voice, {0xc4, 0x00, 0x01, 0x02, 0x03}},
        {"kind 2, channel 3, from a client", &channel, {0x5e, 0x03}},
        {"kind 3, flag 1", &flag, {0xfe}},
        {"kind 1, player 1, A 1, B 0", &headset, {0x17}},
        {"kind 0, player 1 to 2, talking", &talking, {0x43, 0x02}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_sName);
        EXPECT_EQ(Body(*c.m_pMessage), c.m_body);
    }
    char text[64];
    voice.Describe(text, sizeof(text));
    EXPECT_STREQ(text, "Index=2");
    talking.Describe(text, sizeof(text));
    EXPECT_STREQ(text, "From=1 To=2 (true)");
    EXPECT_EQ(nwMsg::FindType(3), nwMsgVoice::MsgType());
    EXPECT_EQ(nwMsg::FindType(4), nwMsgVoiceUpdateStatus::MsgType());
}

TEST(VoiceMessages, WritingMoreThan512BytesAsserts) {
    nwMsgVoice voice;
    // One above the limit, set directly in the field because this message has no data of its own.
    voice.m_nSize = 513;
    uint8_t buffer[1400] = {};
    cBitStreamWriter writer(buffer, sizeof(buffer));
    writer.SetUserFlag(true);
    EXPECT_ASSERTS(voice.Write(writer, nwSocketHandle(), nwAddress(), nwConnectionHandle()),
                   "nSize <= MAX_DATASIZE");
    // Besides asserting, Write lowers the flag, so the caller learns of the failure from the
    // writer as well.
    EXPECT_FALSE(writer.GetUserFlag());
}

TEST(Talkers, TwoPerChannelEachHeldFor15Releases) {
    nwNetwork::ResetTalkers();
    // The limit applies per channel, so the players start together on channel 0.
    for (int p = 0; p < 4; ++p) nwNetwork::SetPlayerChannel(p, 0);
    EXPECT_TRUE(nwNetwork::AcquireTalker(1));
    EXPECT_TRUE(nwNetwork::AcquireTalker(2));
    EXPECT_FALSE(nwNetwork::AcquireTalker(3));
    EXPECT_TRUE(nwNetwork::AcquireTalker(1));  // a talker renews its own slot
    nwNetwork::SetPlayerChannel(3, 1);
    EXPECT_TRUE(nwNetwork::AcquireTalker(3));  // another channel has its own slots
    nwNetwork::SetPlayerChannel(3, 0);
    // After 14 releases both holds on channel 0 still stand; the fifteenth ends them.
    for (int i = 0; i < 14; ++i) nwNetwork::ReleaseTalkers();
    EXPECT_FALSE(nwNetwork::AcquireTalker(3));
    nwNetwork::ReleaseTalkers();
    EXPECT_TRUE(nwNetwork::AcquireTalker(3));
    // Player 3 has taken just one of the two places by now, so this refusal comes from the player
    // number and not from a full channel.
    EXPECT_FALSE(nwNetwork::AcquireTalker(7));
    nwNetwork::ResetTalkers();
}

TEST(Talkers, ALocalChannelOutsideTheRangeAssertsAndStoresZero) {
    // A nonzero channel is stored first, so that the zero below shows that the bad value replaced
    // it and was not simply ignored.
    nwNetwork::SetPlayerChannel(1, 2);
    EXPECT_ASSERTS(nwNetwork::SetPlayerChannel(1, 5), "nChannel >= 0 && nChannel < MAX_CHANNELS");
    EXPECT_EQ(nwNetwork::GetPlayerChannel(1), 0);
}

class VoiceServer : public cVoiceFixture {
protected:
    void SetUp() override {
        cVoiceFixture::SetUp();
        MakeServer();
        // Everyone starts with a headset, so a test that expects silence has to take one away or
        // change a channel.
        for (int p = 0; p < 4; ++p) nwNetwork::SetPlayerHeadset(p, true);
    }
    // The message names player 0 whichever slot sends it. The server must work out the talker from
    // the connection.
    void Voice(int slot, std::vector<uint8_t> data = {7, 8, 9}) {
        nwMsgVoice voice(0, data.data(), static_cast<int>(data.size()));
        FromPeer(slot, Block(voice));
    }
};

TEST_F(VoiceServer, RelaysOnChannel1ToHeadsetsOfTheSameChannelOnly) {
    // Player 3 sits in slot 2. Slot 1 stays on the talker's voice channel and serves as the
    // counterpart that does receive.
    nwNetwork::SetPlayerChannel(3, 1);
    Voice(0);
    Update();
    EXPECT_EQ(CountOf(0, nwMsgVoice::TYPE_ID), 0);  // never back to its source
    nwMsgVoice relayed;
    ASSERT_TRUE(Received(1, relayed));
    // The peer sent index 0; the server has put in the player of slot 0.
    EXPECT_EQ(relayed.m_nIndex, 1);
    EXPECT_EQ(relayed.m_nSize, 3);
    // This is the network channel of the connection, which has nothing to do with the voice
    // channels set for the players.
    EXPECT_EQ(SentTo(1).front().m_nChannel, 1);
    EXPECT_EQ(CountOf(2, nwMsgVoice::TYPE_ID), 0);  // player 3 sits on channel 1

    // Player 3 is back on the talker's channel, so the missing headset is now the only thing that
    // can hold the voice back.
    nwNetwork::SetPlayerChannel(3, 0);
    nwNetwork::SetPlayerHeadset(3, false);
    m_network.Log().clear();
    Voice(0);
    Update();
    EXPECT_EQ(CountOf(2, nwMsgVoice::TYPE_ID), 0);  // no headset
}

TEST_F(VoiceServer, TheThirdTalkerOfAChannelIsNotRelayed) {
    Voice(0);
    Voice(1);
    Update();
    // The first two voices fill the channel's places and are relayed; their datagrams must not
    // count below.
    m_network.Log().clear();
    Voice(2);
    Update();
    EXPECT_EQ(CountOf(0, nwMsgVoice::TYPE_ID), 0);
    EXPECT_EQ(CountOf(1, nwMsgVoice::TYPE_ID), 0);
}

TEST_F(VoiceServer, ATalkersSlotFreesAfter15NetworkUpdatesWithoutItsVoice) {
    // Players 1 and 2 take both places on channel 0. Player 3 then serves as a probe: it gets a
    // place only once a hold has run out.
    Voice(0);
    Voice(1);
    Update();  // the talkers' first hold is counted by this update already
    for (int i = 0; i < 13; ++i) Update();
    EXPECT_FALSE(nwNetwork::AcquireTalker(3));  // 14 updates
    Update();
    EXPECT_TRUE(nwNetwork::AcquireTalker(3));  // 15
}

TEST_F(VoiceServer, TheServerPlaysOnlyWithAHeadsetOnTheTalkersChannel) {
    const struct {
        bool m_bHeadset;
        int m_nChannel;
        size_t m_nPlays;
    } cases[] = {{true, 0, 1}, {false, 0, 0}, {true, 2, 0}};
    for (const auto& c : cases) {
        Plays().clear();
        // Each row starts without held places, so that the headset and channel of player 0 decide
        // the outcome. The log of plays is cleared for the same reason.
        nwNetwork::ResetTalkers();
        nwNetwork::SetPlayerHeadset(0, c.m_bHeadset);
        nwNetwork::SetPlayerChannel(0, c.m_nChannel);
        Voice(0);
        Update();
        ASSERT_EQ(Plays().size(), c.m_nPlays);
        if (c.m_nPlays) {
            EXPECT_EQ(Plays()[0].m_nPlayer, 1);
            EXPECT_EQ(Plays()[0].m_data, (std::vector<uint8_t>{7, 8, 9}));
        }
    }
}

TEST_F(VoiceServer, AClientsChannelSetsItsPlayersChannelClamped) {
    nwMsgVoiceUpdateStatus channel = nwMsgVoiceUpdateStatus::Channel(3);
    FromPeer(1, Block(channel));
    Update();
    EXPECT_EQ(nwNetwork::GetPlayerChannel(2), 3);
    // Coming from the wire, an out-of-range channel ends as 0, not as the nearest valid one, and
    // replaces the 3 stored before. A local call with the same value asserts.
    nwMsgVoiceUpdateStatus wild = nwMsgVoiceUpdateStatus::Channel(5);
    FromPeer(1, Block(wild));
    Update();  // a peer cannot make the server assert
    EXPECT_EQ(nwNetwork::GetPlayerChannel(2), 0);
}

TEST_F(VoiceServer, AConnectedClientIsSentTheCurrentVoiceFlag) {
    nwNetwork::SetVoiceFlag(false);
    Update();
    // Changing the flag already tells each connected client once. The log is then cleared so that
    // the message to a single slot can be seen alone.
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(CountOf(slot, nwMsgVoiceUpdateStatus::TYPE_ID), 1);
    m_network.Log().clear();
    nwNetwork::SendVoiceFlagTo(Slot(2));
    Update();
    nwMsgVoiceUpdateStatus status;
    ASSERT_TRUE(Received(2, status));
    EXPECT_EQ(status.m_nKind, nwMsgVoiceUpdateStatus::K_VOICE_FLAG);
    EXPECT_FALSE(status.m_bVoiceFlag);
    EXPECT_EQ(SentTo(2).front().m_nChannel, nwConnection::RELIABLE_CHANNEL);
    EXPECT_EQ(CountOf(1, nwMsgVoiceUpdateStatus::TYPE_ID), 0);
}

TEST_F(VoiceServer, AClientsHeadsetGoesToTheOthersAsItsPlayer) {
    // SetUp gave player 1 a headset, so it is removed to make the effect of the message visible.
    nwNetwork::SetPlayerHeadset(1, false);
    // The player is sent as -1. The server fills in the sender's number, and the relayed copies
    // below carry 1.
    nwMsgVoiceUpdateStatus headset = nwMsgVoiceUpdateStatus::Headset(-1, true, false);
    FromPeer(0, Block(headset));
    Update();
    EXPECT_TRUE(nwNetwork::GetPlayerHeadset(1));
    EXPECT_EQ(CountOf(0, nwMsgVoiceUpdateStatus::TYPE_ID), 0);
    for (int slot : {1, 2}) {
        nwMsgVoiceUpdateStatus relayed;
        ASSERT_TRUE(Received(slot, relayed));
        EXPECT_EQ(relayed.m_nKind, nwMsgVoiceUpdateStatus::K_HEADSET);
        EXPECT_EQ(relayed.m_nPlayer, 1);
        EXPECT_TRUE(relayed.m_bHeadsetA);
    }
}

TEST_F(VoiceServer, TalkingReachesOnlyTheTargetsSlot) {
    // A target t is reached through slot t - 1, so target 2 is slot 1. Target 0 is the server,
    // which has no slot, and 5 and -3 name no player here; those messages are dropped.
    const struct {
        int m_nTarget;
        int m_nSlot;  // the slot that receives it, -1 none
    } cases[] = {{2, 1}, {0, -1}, {5, -1}, {-3, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_nTarget);
        // The counts below are per row, so the log must not hold a relay from the row before.
        m_network.Log().clear();
        nwMsgVoiceUpdateStatus talking = nwMsgVoiceUpdateStatus::Talking(-1, c.m_nTarget, true);
        FromPeer(0, Block(talking));
        Update();
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(CountOf(slot, nwMsgVoiceUpdateStatus::TYPE_ID), slot == c.m_nSlot ? 1 : 0);
        nwMsgVoiceUpdateStatus relayed;
        if (c.m_nSlot >= 0 && Received(c.m_nSlot, relayed)) {
            EXPECT_EQ(relayed.m_nPlayer, 1);
            EXPECT_EQ(relayed.m_nTarget, c.m_nTarget);
            EXPECT_TRUE(relayed.m_bTalking);
        }
    }
}

TEST_F(VoiceServer, AClientCannotSwitchTheVoiceFlag) {
    nwMsgVoiceUpdateStatus off = nwMsgVoiceUpdateStatus::VoiceFlag(false);
    FromPeer(0, Block(off));
    Update();
    // The flag is neither stored nor passed on to another client, since only the server may decide
    // it.
    EXPECT_TRUE(nwNetwork::GetVoiceFlag());
    EXPECT_EQ(CountOf(1, nwMsgVoiceUpdateStatus::TYPE_ID), 0);
}

TEST_F(VoiceServer, AnOversizedVoiceKeeps512BytesAndTheNextMessageIsRead) {
    // The server's own player must share the talker's channel, otherwise nothing would be played
    // and the kept size could not be seen.
    nwNetwork::SetPlayerChannel(0, 0);
    // Size 1000 in a body that holds all of it, then a channel status in the same block.
    cWireBuilder voiceBody;
    // Written by hand because Write refuses such a size. The fields take 1 + 4 + 1 + 10 = 16 bits,
    // and ten bits can announce up to 1023 bytes, well above the 512 that are kept.
    voiceBody.U(0, 1).U(0, 4).U(0, 1).U(1000, 10);  // index 0, size 1000 (long forms)
    voiceBody.Align();
    std::vector<uint8_t> body = voiceBody.Bytes();
    for (int i = 0; i < 1000; ++i) body.push_back(static_cast<uint8_t>(i));
    nwMsgVoiceUpdateStatus channel = nwMsgVoiceUpdateStatus::Channel(2);
    std::vector<uint8_t> next = Block(channel);
    cWireBuilder block;
    std::vector<uint8_t> bytes = block.Msg(nwMsgVoice::TYPE_ID, body).Bytes();
    // Both messages lie in one block, so the second can be found only if reading goes past the
    // whole first body.
    bytes.insert(bytes.end(), next.begin(), next.end());
    cLogCapture log;
    FromPeer(0, bytes);
    Update();
    ASSERT_EQ(Plays().size(), 1u);
    EXPECT_EQ(Plays()[0].m_data.size(), 512u);
    // The last kept byte is the 512th one sent, 511 & 0xFF = 255, so the front of the data
    // survives.
    EXPECT_EQ(Plays()[0].m_data[511], 511 & 0xFF);
    // The remaining 1000 - 512 = 488 bytes were skipped and not taken for the next message.
    EXPECT_EQ(nwNetwork::GetPlayerChannel(1), 2);
    EXPECT_TRUE(log.Assertions().empty());
}

// A client (the default socket, not listening) connected to a server socket of its own.
class VoiceClient : public cVoiceFixture {
protected:
    void SetUp() override {
        cVoiceFixture::SetUp();
        // Set before CreateSocket, and not to 1, because the server's transport below is made with
        // host number 1.
        s_nNextHost = 2;
        m_hClient = nwNetwork::CreateSocket(1, 9876);
        auto* transport = cMemTransport::Make(m_network, 1);
        m_hHost = nwSocket::Create(transport, nwNetwork::GetGameVersion(), 3, 4096);
        nwSocket::FromHandle(m_hHost)->Listen("", nullptr, nullptr, nullptr);
        m_hConnection = nwSocket::FromHandle(m_hClient)->Connect(ServerAddress(), "", false, nullptr);
        // Waits until the server has a connection in slot 0, which FromHost relies on. The further
        // 20 steps let the client's end finish connecting.
        for (int i = 0; i < 20 && !Host()->GetConnectionAt(0); ++i) Step();
        for (int i = 0; i < 20; ++i) Step();
        ASSERT_EQ(nwConnection::FromHandle(m_hConnection)->GetStatus(), nwConnection::CS_CONNECTED);
    }
    void TearDown() override {
        // The host socket belongs to this class, so it is destroyed before the base fixture takes
        // down the rest.
        nwSocket::Destroy(m_hHost);
        cVoiceFixture::TearDown();
    }
    // Advances the network clock, lets nwNetwork::Update read what has arrived at both sockets,
    // and then flushes both. Messages queued during a step therefore leave at its end and can be
    // read in the next one.
    void Step() {
        m_network.Advance(1);
        nwNetwork::Update(cTime(1));
        nwSocket::FromHandle(m_hClient)->FlushAll();
        if (Host()) Host()->FlushAll();
    }
    nwSocket* Host() { return nwSocket::FromHandle(m_hHost); }
    // Two steps are needed: the first sends the queued message with its final flush, the second
    // lets the client read it. The connection in slot 0 must exist, which SetUp sees to.
    void FromHost(nwMsg& message) {
        Host()->GetConnectionAt(0)->Send(nwConnection::RELIABLE_CHANNEL, message, 0, nullptr);
        Step();
        Step();
    }

    nwSocketHandle m_hClient, m_hHost;
    nwConnectionHandle m_hConnection;
};

TEST_F(VoiceClient, PlaysOnlyThePlayersTheServerNumbers) {
    const uint8_t data[] = {5, 6};
    // A client takes the player number as the server sent it. 0 and 3 are played, in the order
    // sent, while 5 and -1 lie outside the players and are dropped.
    for (int index : {0, 3, 5, -1}) {
        nwMsgVoice voice(index, data, 2);
        FromHost(voice);
    }
    ASSERT_EQ(Plays().size(), 2u);
    EXPECT_EQ(Plays()[0].m_nPlayer, 0);
    EXPECT_EQ(Plays()[1].m_nPlayer, 3);
}

TEST_F(VoiceClient, StoresTheServersVoiceFlag) {
    // The counterpart of the server's case: from the server the flag is accepted and stored.
    nwMsgVoiceUpdateStatus off = nwMsgVoiceUpdateStatus::VoiceFlag(false);
    FromHost(off);
    EXPECT_FALSE(nwNetwork::GetVoiceFlag());
}

TEST_F(VoiceClient, ALocalChannelIsToldToTheServer) {
    m_network.Log().clear();
    nwNetwork::SetLocalChannel(2);
    Step();
    Step();
    EXPECT_EQ(nwNetwork::GetLocalChannel(), 2);
    // The server socket here shares this process's voice state: the client is its player 1.
    EXPECT_EQ(nwNetwork::GetPlayerChannel(1), 2);
    bool sent = false;
    // Since both ends share the voice state, the stored channel alone does not prove that anything
    // was sent. The log is searched for a data sub-packet to the server of kind PK_DATA + 2; voice
    // goes out as PK_DATA + 1.
    for (const cMemNetwork::Datagram& d : m_network.Log())
        for (const cSubPacket& p : ParseConnectionDatagram(d.m_bytes))
            sent = sent || (d.m_to == ServerAddress() && p.m_nKind == nwConnection::PK_DATA + 2);
    EXPECT_TRUE(sent);
}

TEST_F(VoiceClient, AClientRoutesItsVoiceToTheServer) {
    const uint8_t data[] = {1};
    nwMsgVoice voice(0, data, 1);
    m_network.Log().clear();
    // The empty source connection marks the voice as this machine's own and not as one received
    // from a peer.
    nwNetwork::RouteVoice(voice, m_hClient, nwConnectionHandle());
    Step();
    bool sent = false;
    for (const cMemNetwork::Datagram& d : m_network.Log())
        for (const cSubPacket& p : ParseConnectionDatagram(d.m_bytes))
            sent = sent || (d.m_to == ServerAddress() && p.m_nKind == nwConnection::PK_DATA + 1);
    EXPECT_TRUE(sent);
}

}  // namespace
