// The handlers of the game, map and player messages, in-process: this process is the server game
// (or the client game), its peer a bare socket whose messages the test writes and whose receipts a
// recorder keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cobjectid.h"
#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitymsgtext.h"
#include "gcgamecore/gcentity/gcentitynet.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcentity/gcmsgackentitystate.h"
#include "gcgamecore/gcentity/gcmsgassignentitycontrol.h"
#include "gcgamecore/gcentity/gcmsgentitydestroy.h"
#include "gcgamecore/gcentity/gcmsgentitysendmessage.h"
#include "gcgamecore/gcentity/gcmsgentityspawn.h"
#include "gcgamecore/gcentity/gcmsgupdateentitystate.h"
#include "gcgamecore/gcgame/gamefixture.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcconfiguration.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcmsgassignplayerid.h"
#include "gcgamecore/gcgame/gcmsgloadedstate.h"
#include "gcgamecore/gcgame/gcmsgloadmap.h"
#include "gcgamecore/gcgame/gcmsgloadregions.h"
#include "gcgamecore/gcgame/gcmsgplaycinematic.h"
#include "gcgamecore/gcgame/gcmsgplaymovie.h"
#include "gcgamecore/gcgame/gcmsgrequestloadedstate.h"
#include "gcgamecore/gcgame/gcmsgrequestplayerid.h"
#include "gcgamecore/gcgame/gcmsgskipcinematic.h"
#include "gcgamecore/gcgame/gcmsgupdategamestate.h"
#include "gcgamecore/gcgame/gcmsgupdatemapstate.h"
#include "gcgamecore/gcgame/gcmsgupdateplayerstate.h"
#include "gcgamecore/gcgame/gcmsgupdateregionstate.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcnet/gcmsgkit.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcnet/msgrecorder.h"
#include "gcgamecore/gcnetgame/gcmsgchecksynchronization.h"
#include "gcgamecore/gcnetgame/gcmsgconnected.h"
#include "gcgamecore/gcnetgame/gcmsgsynchronize.h"
#include "gcgamecore/gcnetgame/gcnetsession.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcenumerationentry.h"
#include "gcgamecore/gcscript/gcmessagehandler.h"
#include "gcgamecore/gcscript/gcvariable.h"
#include "gcgamecore/gcscript/scripttestnodes.h"
#include "nwnetwork/connectionfixture.h"

namespace {

// MAP is the map that SetUp creates and makes the loaded one. OTHER_MAP is never created here, so
// a message that names it stands for a peer whose map differs.
const cGUID MAP(0x4E47, 0x100);
const cGUID OTHER_MAP(0x4E47, 0x200);

// Both ends of the connection live in this one process, and the game's role is process-wide. A
// test picks a role with BeServer or BeClient, injects a message with FromPeer, which runs the
// real handler, and reads the reaction with PeerReceives, where a recorder keeps the peer's end
// from handling anything. Owner and connection id 0 mean the server, 1 the client at the other
// end.
class HandlerTest : public cConnectionFixture {
protected:
    void SetUp() override {
        cConnectionFixture::SetUp();
        gcMsgKit::ResetRefusals();
        // Kept so that TearDown can put the data root back; the root is global and would otherwise
        // still point into this test's scratch directory.
        m_sOldRoot = cFileSystem::GetDataRoot();
        cFileSystem::SetDataRoot(m_dir.Path().c_str());
        gcStreamedCinematic::ResetSlots();
        gcConfiguration::Create(cMemPool::GetGlobal());
        GameTest::Shrink(*gcConfig::Get());
        // Called from SetUp and not from a constructor, so a derived fixture's override is
        // reached. It runs after Shrink, so its values win, and before the game and map are made,
        // so they are created under them.
        Configure(*gcConfig::Get());
        m_pGame = static_cast<gcGame*>(cNewObject<gcGame>(&m_gamePool, nullptr));
        m_pMap = m_pGame->CreateMap(MAP, 0);
        ASSERT_NE(m_pMap, nullptr);
        // A map read from its file is networked: that makes it the loaded one.
        m_pMap->AddFlags(cObject::OF_NETWORKED);
        gcPlayer::ResetAll();
        Connect();
    }
    void TearDown() override {
        // The role goes first, so that the players, the map and the game are taken down as no
        // network game. The map is deleted before the game that created it, and the configuration
        // is unloaded after both.
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        gcPlayer::ResetAll();
        gcMap::DeleteCurrent();
        gcViewport::ResetAll();
        delete m_pGame;
        gcConfig::Unload();
        cFileSystem::SetDataRoot(m_sOldRoot.c_str());
        cConnectionFixture::TearDown();
    }
    void BeServer() {
        // The server has connection id 0 and no server connection of its own.
        gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_SERVER, 0, nwConnectionHandle());
    }
    void BeClient() {
        // The client has connection id 1, and its server connection is the client socket's end, so
        // what the game sends its server arrives at the bare server socket.
        gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, m_hConnection);
    }

    // Override this to change settings; no game or map exists yet when it is called.
    virtual void Configure(gcConfig&) {}
    // The bare peer sends the message; this process's end receives and handles it. On a server the
    // peer is the client socket, on a client the server socket.
    void FromPeer(nwMsg& message, bool peerIsClient = true) {
        // Sending and receiving are separate steps, so a test can queue many messages with
        // SendFromPeer and hand them over with one Deliver.
        SendFromPeer(message, peerIsClient);
        Deliver(peerIsClient);
    }
    void SendFromPeer(nwMsg& message, bool peerIsClient = true,
                      int channel = nwConnection::RELIABLE_CHANNEL) {
        nwConnection* from = peerIsClient ? ClientSide() : ServerSide();
        ASSERT_NE(from, nullptr);
        // The peer is a bare socket, not a game: it writes whatever it likes.
        const uint32_t flags = gcNetGame::GetFlags();
        // The role is saved, cleared for the length of the send and then restored. Without this
        // the message would be written under the role this process plays, as if the peer were that
        // server or client. It must be back before Deliver, since the handler runs under it.
        const int id = gcNetGame::GetLocalConnectionId();
        const nwConnectionHandle server = gcNetGame::GetServerConnection();
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        from->Send(channel, message, 0, nullptr);
        gcNetGame::SetRole(flags, id, server);
    }
    void Deliver(bool peerIsClient = true) {
        (peerIsClient ? ClientSide() : ServerSide())->Flush();
        // The order matters: the sender's flush puts the packets on the in-memory network, the
        // time step lets them arrive, and the receiver's update handles them. Only the receiving
        // socket is updated, so the peer does not react here.
        m_network.Advance(1);
        (peerIsClient ? Server() : Client())->Update(cTime(1));
    }
    // What this process sent the peer since, as the peer receives it.
    std::vector<int> PeerReceives(bool peerIsClient = true) {
        (peerIsClient ? Server() : Client())->FlushAll();
        // As in Deliver, the packets are flushed and time moves on before the receiving end is
        // updated, only with the ends swapped.
        m_network.Advance(1);
        // Made only now and gone at the return, because it replaces the creators of the registered
        // message types for the whole process. While it lives no real handler would run, so a
        // later Deliver must not happen under it.
        cMsgRecorder recorder;
        (peerIsClient ? Client() : Server())->Update(cTime(1));
        // Copied out because the recorder dies with this call. Each call replaces the previous
        // records, so a body has to be decoded before the next PeerReceives.
        m_records = recorder.Records();
        return recorder.Types();
    }
    // This process's end of the connection.
    nwConnection* Mine(bool peerIsClient = true) { return peerIsClient ? ServerSide() : ClientSide(); }

    cScratchDir m_dir;
    std::string m_sOldRoot;
    // Holds the game and the objects the tests make. As a member it outlives TearDown, so whatever
    // is deleted there still has its memory.
    cStaticMemPool m_gamePool{"Game", cHostBudget(0x300000), 0};
    gcGame* m_pGame = nullptr;
    gcMap* m_pMap = nullptr;
    std::vector<cMsgRecorder::Record> m_records;
};

gcMsgLoadedState ClientState(bool reply, const cGUID& map, uint32_t instance) {
    gcMsgLoadedState state(false);
    // The fields are set by hand, so that a test can report a map or an instance which this
    // process does not have.
    state.m_bReplyRequested = reply;
    state.m_map = map;
    state.m_nInstanceId = instance;
    return state;
}

TEST_F(HandlerTest, ANewClientGetsItsIdTheGameTheMapAndTheVoiceFlagInThatOrder) {
    constexpr int VOICE_STATUS = 4;  // nwMsgVoiceUpdateStatus
    const struct {
        bool lockStep;
        std::vector<int> types;
    } rows[] = {
        {false,
         {gcMsgConnected::TYPE_ID, gcMsgUpdateGameState::TYPE_ID, gcMsgLoadMap::TYPE_ID, VOICE_STATUS}},
        // Lock-step replicates no state.
        {true, {gcMsgConnected::TYPE_ID, gcMsgLoadMap::TYPE_ID, VOICE_STATUS}},
    };
    // A game variable: the game state has something to carry.
    int count = 0;
    m_pGame->GetGroups(count)[6]->CreateObject(gcVariable::Type(), cGUID(0x7A, 1), &m_gamePool, false, false);
    // Both rows use the same connection. PeerReceives drains what the first row sent, so the
    // second row's list starts empty.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.lockStep);
        gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_SERVER |
                               (row.lockStep ? gcNetGame::NGF_IS_LOCKSTEP : 0u),
                           0, nwConnectionHandle());
        // The session's callback is called directly: the fixture's connection is already up by the
        // time the role is set.
        gcNetSession::OnClientConnected(ServerSide()->GetHandle());
        // An ASSERT, because the decoding below takes record 0 to be gcMsgConnected; with another
        // order it would read the fields of a different message.
        ASSERT_EQ(PeerReceives(), row.types);
        gcMsgConnected connected;
        cBitStreamReader reader(m_records[0].m_body.data(), static_cast<int>(m_records[0].m_body.size()));
        gcMsgFieldReader fields(reader);
        connected.Fields(fields);
        EXPECT_EQ(connected.m_nConnectionId, 1);
        // Nothing of the map's state goes to a client that has not reported the map.
        EXPECT_EQ(ServerSide()->GetSendMask() & gcNetGame::SM_HAS_LOADED_MAP, 0u);
    }
}

// The bytes of a state write of the players for this process's end of the connection.
std::vector<uint8_t> PlayerStateFor(nwConnectionHandle connection, bool full) {
    std::vector<uint8_t> out;
    for (int i = 0; i < gcPlayer::MAX_PLAYERS; ++i) {
        // Each player gets a fresh buffer, and only the bytes written are appended. The result is
        // the concatenation in player order, so two results can be compared as a whole.
        uint8_t buffer[512] = {};
        cBitStreamWriter stream(buffer, sizeof(buffer));
        gcReplication replication(gcReplication::RVOP_NET_WRITE);
        // A write that is not full depends on what this connection was sent before, so two calls
        // in a row need not give the same bytes. ResetReplicationForConnection brings back a
        // common starting point.
        replication.InitNetWrite(&stream, connection, full, true);
        replication.Replicate(gcPlayer::Get(i));
        out.insert(out.end(), buffer, buffer + stream.GetNumBytes());
    }
    return out;
}

// Two pairs of writes are compared, both from a reset connection: a1 and a2 with nothing between
// them, b1 and b2 with a hash between them. Equal first writes show that the reset gives the same
// start; equal second writes then show that the hash did not disturb the connection's state.
TEST_F(HandlerTest, TheStateHashFollowsThePlayersAndLeavesTheConnectionsAlone) {
    const nwConnectionHandle mine = Mine()->GetHandle();
    gcPlayer::Get(0)->SetName("Alpha");
    const gcNetSession::StateHash first = gcNetSession::HashState();
    EXPECT_EQ(gcNetSession::HashState().nPlayers, first.nPlayers);
    EXPECT_EQ(first.nCount, 0);
    // What a connection is sent next is the same with or without a hash taken in between.
    gcPlayer::ResetReplicationForConnection(mine.GetConnectionIndex());
    const std::vector<uint8_t> a1 = PlayerStateFor(mine, false), a2 = PlayerStateFor(mine, false);
    gcPlayer::ResetReplicationForConnection(mine.GetConnectionIndex());
    const std::vector<uint8_t> b1 = PlayerStateFor(mine, false);
    gcNetSession::HashState();
    const std::vector<uint8_t> b2 = PlayerStateFor(mine, false);
    // Without this the comparisons below could pass on two empty writes.
    EXPECT_FALSE(a1.empty());
    EXPECT_EQ(a1, b1);
    EXPECT_EQ(a2, b2);
    gcPlayer::Get(0)->SetName("Bravo");
    EXPECT_NE(gcNetSession::HashState().nPlayers, first.nPlayers);
    // The parts of the hash are separate: a renamed player changes the players' part and leaves
    // the entities' part as it was.
    EXPECT_EQ(gcNetSession::HashState().nEntities, first.nEntities);
}

TEST_F(HandlerTest, ALoadedStateOfAnOldInstanceIsAnsweredWithTheMapOnly) {
    BeServer();
    // Any value would do as a marker; 0x40 is RegionBit(5). It has to come through unchanged,
    // which shows that a report of an old instance does not touch the mask.
    ServerSide()->SetSendMask(0x40);
    // The map is right but the instance is not: the fixture's map has instance 0 and the report
    // says 5. The instance alone decides that the client is told to load the map again.
    gcMsgLoadedState old = ClientState(true, MAP, 5);
    FromPeer(old);
    EXPECT_EQ(PeerReceives(), std::vector<int>{gcMsgLoadMap::TYPE_ID});
    EXPECT_EQ(ServerSide()->GetSendMask(), 0x40u);
}

TEST_F(HandlerTest, AClientOnAnotherMapGetsNoStateBit) {
    BeServer();
    // Here the instance matches and the map does not. 0x4 is RegionBit(1), so both the map's bit
    // and a region's bit are set beforehand and have to be gone afterwards.
    ServerSide()->SetSendMask(gcNetGame::SM_HAS_LOADED_MAP | 0x4);
    cLogCapture log;
    gcMsgLoadedState other = ClientState(false, OTHER_MAP, 0);
    FromPeer(other);
    EXPECT_TRUE(log.Contains("gcMsgLoadedState::Client has different map loaded."));
    EXPECT_EQ(ServerSide()->GetSendMask(), 0u);
    EXPECT_TRUE(PeerReceives().empty());
}

TEST_F(HandlerTest, AClientOnTheSameMapGetsTheStateBitAndAStartedServerAnswers) {
    BeServer();
    gcMsgLoadedState same = ClientState(true, MAP, 0);
    FromPeer(same);
    EXPECT_EQ(ServerSide()->GetSendMask(), gcNetGame::SM_HAS_LOADED_MAP);
    EXPECT_TRUE(PeerReceives().empty());  // the map has not started: no answer yet
    // The same message is sent twice and only this flag changes in between. The state bit is given
    // in either case, but the answer waits for a started map.
    m_pMap->SetMapFlags(gcMap::MF_STARTED, true);
    FromPeer(same);
    ASSERT_EQ(PeerReceives(), std::vector<int>{gcMsgLoadedState::TYPE_ID});
    gcMsgLoadedState answer;
    cBitStreamReader reader(m_records[0].m_body.data(), static_cast<int>(m_records[0].m_body.size()));
    gcMsgFieldReader fields(reader);
    answer.Fields(fields);
    // The answer asks for no reply in turn, so the two ends do not keep answering each other.
    EXPECT_FALSE(answer.m_bReplyRequested);
    EXPECT_EQ(answer.m_map, MAP);
    EXPECT_TRUE(answer.m_bStarted);
}

// Region n has bit n + 1, bit 0 being left to the loaded map: index 3 gives 1 << 4 = 0x10 and
// index 30 gives the top bit, 0x80000000. Index 31 would need a 33rd bit and gives 0, as a
// negative index does.
TEST_F(HandlerTest, RegionBitsStopAtIndexThirtyAndAClearKeepsTheHighOnes) {
    EXPECT_EQ(gcNetGame::RegionBit(0), 0x2u);
    EXPECT_EQ(gcNetGame::RegionBit(3), 0x10u);
    EXPECT_EQ(gcNetGame::RegionBit(30), 0x80000000u);
    EXPECT_EQ(gcNetGame::RegionBit(31), 0u);
    EXPECT_EQ(gcNetGame::RegionBit(-1), 0u);
    // The clear mask is the low 16 bits: region 15's bit outlives it.
    BeServer();
    // RegionBit(2) is 0x8 and lies within the low 16 bits, so it is cleared. RegionBit(15) is
    // 0x10000, the first bit above them, and stays; region 14 with 0x8000 is the last one that a
    // clear reaches.
    ServerSide()->SetSendMask(gcNetGame::SM_HAS_LOADED_MAP | gcNetGame::RegionBit(15) |
                              gcNetGame::RegionBit(2));
    gcMsgLoadedState other = ClientState(false, OTHER_MAP, 0);
    FromPeer(other);
    EXPECT_EQ(ServerSide()->GetSendMask(), gcNetGame::RegionBit(15));
}

TEST_F(HandlerTest, TheServersLoadMapEndsAClientMapOfAnotherInstance) {
    BeClient();
    // RegionBit(20) is 0x200000, above the low 16 bits, so it survives the clear while the loaded
    // map's bit does not.
    ClientSide()->SetSendMask(gcNetGame::SM_HAS_LOADED_MAP | gcNetGame::RegionBit(20));
    cLogCapture log;
    gcMsgLoadMap load(OTHER_MAP, cGUID(), nullptr, 0x77);
    FromPeer(load, false);
    EXPECT_TRUE(log.Contains(
        "MsgLoadMap: Exiting current map. Map IsRunning: [0]. [NewId: 00000077, CurrentId: 00000000]"));
    // The handler only asks the map to end and leaves the new map and its instance with the game
    // as the next request. The current map still exists after the message.
    EXPECT_TRUE(m_pMap->IsEndRequested());
    EXPECT_EQ(m_pGame->GetNextMapRequest().mapGUID, OTHER_MAP);
    EXPECT_EQ(m_pGame->GetNextMapRequest().nInstanceId, 0x77u);
    EXPECT_EQ(ClientSide()->GetSendMask(), gcNetGame::RegionBit(20));
}

TEST_F(HandlerTest, TheSameInstanceKeepsTheClientsMapRunning) {
    BeClient();
    // Map and instance both match what the client runs, instance 0 being the one SetUp creates.
    gcMsgLoadMap load(MAP, cGUID(), nullptr, 0);
    FromPeer(load, false);
    EXPECT_FALSE(m_pMap->IsEndRequested());
}

TEST_F(HandlerTest, ARequestForTheLoadedStateIsAnswered) {
    BeClient();
    gcMsgRequestLoadedState request;
    FromPeer(request, false);
    // A map of instance 0 is not reported.
    EXPECT_TRUE(PeerReceives(false).empty());
}

TEST_F(HandlerTest, ARegionMessageChangesNothingOnTheClient) {
    BeClient();
    const cGUID pair[2] = {cGUID(1, 1), cGUID(2, 2)};
    gcMsgLoadRegions load(pair, false);
    cLogCapture log;
    FromPeer(load, false);
    EXPECT_FALSE(m_pMap->IsLoadingRegions());
    EXPECT_EQ(m_pMap->GetLoadedRegion(0), nullptr);
    // The message is accepted, since it comes from the server. It is without effect, not refused.
    EXPECT_FALSE(log.Contains("refused"));
}

TEST_F(HandlerTest, AConnectionGetsAtMostFourPlayerRecords) {
    BeServer();
    cLogCapture log;
    // Controllers 0 to 3 ask twice. The first four requests fill the connection's share; the other
    // four repeat a controller and are still turned away, which makes 4 records and 4 log lines.
    for (int i = 0; i < 8; ++i) {
        gcMsgRequestPlayerId request(i % 4, "Guest", 0.0f, 0);
        FromPeer(request);
    }
    int records = 0;
    for (int i = 0; i < gcPlayer::MAX_PLAYERS; ++i)
        records +=
            gcPlayer::Get(i)->GetConnection() == ServerSide()->GetHandle() && !gcPlayer::Get(i)->IsLocal();
    EXPECT_EQ(records, 4);
    EXPECT_EQ(log.Count("already holds 4 players"), 4);
}

// The fields of a region's state message for a region the sender does not hold: a hostile peer
// sends them anyway.
struct RegionStateFields : nwMsg {
    // Returns the real message's type, so the receiver builds a gcMsgUpdateRegionState and runs
    // its handler on these bytes.
    const nwMsgType* GetType() const override { return gcMsgUpdateRegionState::MsgType(); }
    void Write(cBitStreamWriter& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) override {
        gcMsgUpdateRegionState message(cGUID(1, 1), true);
        gcMsgFieldWriter writer(stream);
        message.Fields(writer);
    }
};

TEST_F(HandlerTest, AClientsServerOnlyMessagesAreRefusedAndTheMapRuns) {
    BeServer();
    m_pMap->SetMapFlags(gcMap::MF_STARTED, true);
    // A known random state. The seed is compared at the end, so a message that reseeded the
    // generator in spite of the refusal would show.
    cGameRandSetState(11, 4);
    gcMsgPlayMovie movie("intro", true);
    gcMsgUpdatePlayerState player(0, true);
    gcMsgAssignPlayerId assign(0, 0, nullptr, "Guest");
    gcMsgLoadMap load(OTHER_MAP, cGUID(), nullptr, 0x77);
    gcMsgUpdateGameState game(true);
    gcMsgUpdateMapState map(1, MAP);
    RegionStateFields region;
    // Carries id 2, which differs from the server's own id 0. If it were handled, the local
    // connection id checked below would change.
    gcMsgConnected connected(2);
    gcMsgAssignEntityControl control(nullptr, 1);
    const cGUID pair[2] = {cGUID(1, 1), cGUID(2, 2)};
    gcMsgLoadRegions regions(pair, false);
    gcMsgPlayCinematic cinematic;
    cinematic.m_cinematic = cGUID(5, 5);
    cinematic.m_bStreamed = true;
    gcMsgRequestLoadedState request;
    gcMsgSynchronize sync;
    gcMsgCheckSynchronization check;
    gcMsgSkipCinematic skip;
    // Fifteen messages, and both counts below depend on it: one log line and one counted refusal
    // for each. A message added here has to raise both numbers.
    nwMsg* const messages[] = {&movie,   &player,  &assign,    &load,    &game, &map,   &region, &connected,
                               &control, &regions, &cinematic, &request, &sync, &check, &skip};
    cLogCapture log;
    for (nwMsg* message : messages) FromPeer(*message);
    EXPECT_EQ(log.Count("refused: only the server sends it."), 15);
    EXPECT_FALSE(m_pMap->IsEndRequested());
    EXPECT_FALSE(log.Contains("MsgLoadMap: Exiting current map"));
    EXPECT_FALSE(log.Contains("READING SKIP CINEMATIC"));
    EXPECT_FALSE(log.Contains("PlayMovie: Playing"));
    EXPECT_EQ(gcStreamedCinematic::GetCurrent(), nullptr);
    EXPECT_EQ(gcNetGame::GetLocalConnectionId(), 0);
    uint32_t seed = 0, counter = 0;
    cGameRandGetState(seed, counter);
    EXPECT_EQ(seed, 11u);
    EXPECT_TRUE(log.Assertions().empty());
    // Refusals are counted by connection index, which starts at 0, while the log and the entity
    // owners use the connection id, which is 1 for this same client. SetUp resets the count.
    EXPECT_EQ(gcNetGame::GetRefusals(0), 15);
}

TEST_F(HandlerTest, ACinematicWithoutALoadedMapIsReportedWithItsGuid) {
    BeClient();
    // Undoes the flag that SetUp gave the map, so it no longer counts as the loaded one and the
    // cinematic has nothing to play in.
    m_pMap->RemoveFlags(cObject::OF_NETWORKED);
    gcMsgPlayCinematic cinematic;
    cinematic.m_cinematic = cGUID(16, 32);
    cinematic.m_bStreamed = true;
    cLogCapture log;
    FromPeer(cinematic, false);
    EXPECT_TRUE(log.Contains("gcMsgPlayCinematic: Unable to play requested cinematic [16, 32]"));
    gcMsgSkipCinematic skip;
    FromPeer(skip, false);
    EXPECT_TRUE(log.Contains("   *** READING SKIP CINEMATIC"));
}

TEST_F(HandlerTest, TheAssignedPlayerTakesItsNameAndController) {
    BeClient();
    // The controller is 2 and the player index is 3. They differ on purpose, so that a mix-up of
    // the two would fail the checks.
    gcMsgAssignPlayerId assign(2, 3, nullptr, "Visitor");
    FromPeer(assign, false);
    EXPECT_STREQ(gcPlayer::Get(3)->GetPlayerName(), "Visitor");
    EXPECT_EQ(gcPlayer::Get(3)->GetControllerId(), 2);
}

// -- Entities ---------------------------------------------------------------------------------------

// A message's fields without the entity's replication that would follow them (an entity here has
// no state groups to send): what a hostile peer can send in any case.
template <class M>
struct FieldsOnly : nwMsg {
    // The message is copied and not referenced, so a temporary can be passed in, as the state test
    // does.
    explicit FieldsOnly(const M& message) : m_message(message) {}
    const nwMsgType* GetType() const override { return M::MsgType(); }
    void Write(cBitStreamWriter& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) override {
        gcMsgFieldWriter writer(stream);
        m_message.Fields(writer);
    }
    M m_message;
};

// A started map (entity messages need a ready one) and a template to spawn from.
class EntityHandlerTest : public HandlerTest {
protected:
    // HandlerTest::SetUp calls this before the game and the map exist, which is why the size is
    // set here and not in SetUp below.
    void Configure(gcConfig& config) override { config.m_nDynamicInstancesSize = 0x180000; }
    void SetUp() override {
        HandlerTest::SetUp();
        m_pMap->SetMapFlags(gcMap::MF_STARTED, true);
        m_pTemplate = static_cast<gcEntityTemplate*>(cNewObject<gcEntityTemplate>(&m_gamePool, nullptr));
        m_pTemplate->SetName("Crate");
        m_pTemplate->SetGUID(cGUID(0x5BA, 1));
        m_pTemplate->AddFlags(cObject::OF_NETWORKED);
        // Spawn messages name the template by its object id, so it has to be registered for the
        // handler to find it.
        ASSERT_TRUE(cManager::Add(m_pTemplate));
        m_pTemplate->m_nSpawnBlockSize = 0x1000;
    }
    void TearDown() override {
        // Dropped before the entities are destroyed, so that their end is not handled as that of a
        // server or client with a peer to tell.
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        for (gcEntity* entity = gcEntity::GetFirstInWorld(); entity;) {
            // Read before Destroy, because the entity may leave the list when it is destroyed.
            gcEntity* next = entity->GetNextInWorld();
            if (entity->IsDynamic()) entity->Destroy(cTime());
            entity = next;
        }
        gcEntity::CompactActiveList();
        // The entities spawned from the template are gone by now, and the pool it lives in is
        // still there.
        delete m_pTemplate;
        HandlerTest::TearDown();
    }
    // The id is the first half of the GUID and the second half is 0. The entity messages carry
    // just that 32-bit id, so a test can name the entity by the same number.
    gcEntity* Spawn(uint32_t id, int owner) { return m_pTemplate->Spawn(cGUID(id, 0), -1, owner); }
    gcMsgEntitySpawn SpawnOf(uint32_t id) const {
        gcMsgEntitySpawn spawn;
        spawn.m_nTemplate = cObjectId(m_pTemplate).GetValue();
        spawn.m_nEntity = id;
        return spawn;
    }

    gcEntityTemplate* m_pTemplate = nullptr;
};

TEST_F(EntityHandlerTest, AnUnknownSpawnIsMadeWithTheIdAndTheSendersControl) {
    // Control goes to the sender: a spawn from the client makes an entity of owner 1 on the
    // server, one from the server makes an entity of owner 0 on the client.
    const struct {
        bool server;
        int owner;
    } rows[] = {{true, 1}, {false, 0}};
    uint32_t id = 0x7700;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.server);
        row.server ? BeServer() : BeClient();
        gcMsgEntitySpawn spawn = SpawnOf(++id);
        FromPeer(spawn, row.server);
        gcEntity* entity = gcEntityNet::FindLive(id);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->GetGUID(), cGUID(id, 0));
        EXPECT_EQ(entity->GetTemplate().Get(), m_pTemplate);
        EXPECT_EQ(entity->GetControlOwner(), row.owner);
        // A known entity is found, not spawned again.
        FromPeer(spawn, row.server);
        // A duplicate would follow this entity in the world's list. Without a next entity the
        // expression compares a null GUID with a null GUID. The first row's entity is still in the
        // world during the second row.
        EXPECT_EQ(entity->GetNextInWorld() ? entity->GetNextInWorld()->GetGUID() : cGUID(), cGUID());
    }
}

TEST_F(EntityHandlerTest, AClientKeepsAtMostTheCapOfSpawnsAndIdsOfOtherObjectsAreRefused) {
    BeServer();
    cLogCapture log;
    constexpr int SENT = 1000;
    for (int i = 0; i < SENT; ++i) {
        gcMsgEntitySpawn spawn = SpawnOf(0x10000 + i);
        SendFromPeer(spawn, true, 0);
        // Hands the messages over in batches of 50. As 1000 is a multiple of 50, the last batch is
        // delivered at i = 999 and nothing stays queued when the spawns are counted.
        if (i % 50 == 49) Deliver();
    }
    // The cap is 256, well below the 1000 spawns sent, and the refused ones leave no entity
    // counted for connection index 0.
    EXPECT_EQ(gcEntityNet::CountSpawnsOf(0), gcEntityNet::MAX_SPAWNS_PER_CONNECTION);
    EXPECT_TRUE(log.Contains("the connection has 256 spawned entities"));
    // The template's own id names no entity.
    gcMsgEntitySpawn onTemplate = SpawnOf(cObjectId(m_pTemplate).GetValue());
    FromPeer(onTemplate);
    EXPECT_TRUE(log.Contains("it names an object that is not an entity"));
    EXPECT_FALSE(log.Contains("[Assert Failed!]"));
}

TEST_F(EntityHandlerTest, StateAndDestroyAreTakenOnlyFromTheController) {
    BeServer();
    gcEntity* other = Spawn(0x8801, 2);    // the other client's
    gcEntity* servers = Spawn(0x8802, 0);  // the server's own
    ASSERT_TRUE(other && servers);
    cLogCapture log;
    FieldsOnly<gcMsgUpdateEntityState> state(gcMsgUpdateEntityState(other, true));
    FromPeer(state);
    EXPECT_TRUE(
        log.Contains("NetMsg: [gcMsgUpdateEntityState] from connection 1 refused: the connection "
                     "does not control entity [" +
                     std::string(other->GetName()) + "]."));
    // Neither entity belongs to the sender, which is connection 1: one has owner 2 and the other
    // owner 0.
    for (gcEntity* entity : {other, servers}) {
        gcMsgEntityDestroy destroy(cObjectId(entity).GetValue());
        FromPeer(destroy);
        EXPECT_FALSE(entity->IsDestroyed());
    }
    // One state message and two destroys make three refusals.
    EXPECT_EQ(gcNetGame::GetRefusals(0), 3);
    // Nothing was passed on.
    EXPECT_TRUE(PeerReceives().empty());
}

TEST_F(EntityHandlerTest, AClientsOwnEntityEndsAndAnAvatarDoesNot) {
    BeServer();
    gcEntity* own = Spawn(0x8901, 1);
    gcEntity* avatar = Spawn(0x8902, 1);
    ASSERT_TRUE(own && avatar);
    // A player index makes the entity an avatar. Both entities have owner 1, so this is the only
    // difference that matters between them.
    avatar->SetPlayerIndex(0);
    gcMsgEntityDestroy avatarGone(cObjectId(avatar).GetValue());
    FromPeer(avatarGone);
    EXPECT_FALSE(avatar->IsDestroyed());
    gcMsgEntityDestroy ownGone(cObjectId(own).GetValue());
    FromPeer(ownGone);
    EXPECT_TRUE(own->IsDestroyed());
    // The avatar's destroy is ignored without being counted as a refusal: the sender does control
    // the entity.
    EXPECT_EQ(gcNetGame::GetRefusals(0), 0);
}

TEST_F(EntityHandlerTest, AnAcknowledgementOfAnUnknownEntityIsAnsweredWithItsDestroy) {
    BeServer();
    ServerSide()->SetSendMask(gcNetGame::SM_HAS_LOADED_MAP);
    gcMsgAckEntityState unknown;
    // No entity with this id was spawned, so the server has to answer from the id alone.
    unknown.m_nEntity = 0x8A01;
    FieldsOnly<gcMsgAckEntityState> ack(unknown);
    FromPeer(ack);
    ASSERT_EQ(PeerReceives(), std::vector<int>{gcMsgEntityDestroy::TYPE_ID});
    gcMsgEntityDestroy answer;
    cBitStreamReader reader(m_records[0].m_body.data(), static_cast<int>(m_records[0].m_body.size()));
    gcMsgFieldReader fields(reader);
    answer.Fields(fields);
    // The answer names the id from the acknowledgement, which tells the client which entity to
    // drop.
    EXPECT_EQ(answer.m_nEntity, 0x8A01u);
}

// What the entity's handler of a script message saw, run by run.
struct tSeenMessage {
    float params[gcScriptFrame::MAX_PARAMS];
    gcEnumerationEntryRef entry;
    cBase* initiator;
    cBase* participant2;
    bool hasLocation;
    mVector3 location;
    std::u16string text;
};
// A global list, because the probe's hook takes a plain function, which cannot capture the
// fixture.
std::vector<tSeenMessage>& SeenMessages() {
    static std::vector<tSeenMessage> s_seen;
    return s_seen;
}
void SeeMessage() {
    const gcScriptFrame& frame = *gcScriptContext::GetFrame();
    const gcEventParams& params = *gcScriptContext::GetEventParams();
    // The initializers follow the order of tSeenMessage's members, so a change there has to be
    // made here too. The parameters start at zero and are copied in below; a missing text becomes
    // an empty string, and the location is only meaningful when hasLocation is set.
    tSeenMessage seen{{},
                      frame.EnumEntries[0],
                      params.pParticipants[gcEventParams::INITIATOR],
                      params.pParticipants[2],
                      params.pTransform != nullptr,
                      mVector3(0.0f, 0.0f, 0.0f),
                      params.pString ? params.pString : u""};
    std::copy(std::begin(frame.fParams), std::end(frame.fParams), seen.params);
    if (params.pTransform) seen.location = params.pTransform->m_pos;
    SeenMessages().push_back(seen);
}

// A networked enumeration of script messages, and entities whose handler of entry 1 records what
// it is given.
class EntityMessageTest : public EntityHandlerTest {
protected:
    void SetUp() override {
        EntityHandlerTest::SetUp();
        m_pMessages = static_cast<gcEnumeration*>(cNewObject<gcEnumeration>(&m_gamePool, nullptr));
        m_pMessages->SetName("Messages");
        m_pMessages->SetGUID(cGUID(0x5BA, 2));
        m_pMessages->AddFlags(cObject::OF_NETWORKED);
        ASSERT_TRUE(cManager::Add(m_pMessages));
        for (int i = 0; i < 3; ++i) {
            auto* entry =
                static_cast<gcEnumerationEntry*>(cNewObject<gcEnumerationEntry>(&m_gamePool, m_pMessages));
            gcEnumerationEntryRef ref;
            m_pMessages->AddEntry(entry, ref);
        }
        SeenMessages().clear();
        // The hook is static and shared by every probe, so TearDown clears it before anything else
        // is taken down.
        tDoProbe::s_pOnRun = SeeMessage;
    }
    void TearDown() override {
        tDoProbe::s_pOnRun = nullptr;
        SeenMessages().clear();
        EntityHandlerTest::TearDown();
        // Last, because the handlers of the entities refer to its entries and the base TearDown
        // destroys those entities. The pool is a member and still alive here.
        delete m_pMessages;
    }
    // Builds the chain that a message runs through: the entity holds a handler for entry 1, the
    // handler holds a script, and the script holds one probe node that calls SeeMessage. Returns
    // null when the spawn fails.
    gcEntity* Listening(uint32_t id, int owner) {
        gcEntity* entity = Spawn(id, owner);
        if (!entity) return nullptr;
        auto* handler = static_cast<gcMessageHandler*>(cNewObject<gcMessageHandler>(&m_gamePool, entity));
        handler->m_Message = m_pMessages->GetEntry(1);
        auto* script = static_cast<gcEvent*>(cNewObject<gcEvent>(&m_gamePool, handler));
        script->GetList().Append(static_cast<tDoProbe*>(cNewObject<tDoProbe>(&m_gamePool, nullptr)));
        handler->m_pScript.Set(script);
        entity->GetMessageHandlers().Add(handler);
        return entity;
    }
    // Message entry 1 for the entity with parameters, entry 2 as the frame's first entry, the
    // template as participant 2, a place and a text.
    gcMsgEntitySendMessage MessageTo(const gcEntity* entity) const {
        gcMsgEntitySendMessage message;
        message.m_hEntity.Set(entity);
        message.m_nLevel = 1;
        // An entry travels as two values, the handle of its enumeration and the item within it, so
        // the receiver can look it up on its own side.
        auto reference = [](const gcEnumerationEntryRef& entry) {
            return gcMsgEntitySendMessage::Reference{entry.GetOwnerHandle(), entry.GetItemPair().GetValue()};
        };
        message.m_message = reference(m_pMessages->GetEntry(1));
        message.m_aEntries[0] = reference(m_pMessages->GetEntry(2));
        const float params[] = {1.5f, -2.0f, 0.0f, 4.0f};
        std::copy(std::begin(params), std::end(params), message.m_afParams);
        message.m_ahParticipants[2].Set(m_pTemplate);
        message.m_bHasLocation = true;
        message.m_location.m_pos.Set(1.0f, 2.0f, 3.0f);
        const std::u16string text = u"Open the gate";
        std::copy(text.begin(), text.end(), message.m_szText);
        return message;
    }

    gcEnumeration* m_pMessages = nullptr;
};

TEST_F(EntityMessageTest, TheControllingMachinesEntityTakesTheMessage) {
    // The script runs where the entity's owner equals the local connection id: 0 on the server, 1
    // on this client. The other rows must neither run it here nor send anything to the peer.
    const struct {
        bool server;
        int owner;
        bool runs;
    } rows[] = {
        {true, 0, true},    // the server's own entity
        {true, 1, false},   // the sending client's: passed back to nobody, not run here
        {true, 2, false},   // another client's
        {false, 1, true},   // the client's own, from the server
        {false, 0, false},  // the server's, on the client
    };
    uint32_t id = 0x8B00;
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.server << " " << row.owner);
        row.server ? BeServer() : BeClient();
        gcEntity* entity = Listening(++id, row.owner);
        ASSERT_NE(entity, nullptr);
        // The list is shared by all rows, so what an earlier row recorded has to go first.
        SeenMessages().clear();
        cLogCapture log;
        gcMsgEntitySendMessage message = MessageTo(entity);
        FromPeer(message, row.server);
        EXPECT_TRUE(PeerReceives(row.server).empty());
        EXPECT_FALSE(log.Contains("[Assert Failed!]"));
        if (!row.runs) {
            EXPECT_TRUE(SeenMessages().empty());
            continue;
        }
        ASSERT_EQ(SeenMessages().size(), 1u);
        const tSeenMessage& seen = SeenMessages()[0];
        EXPECT_EQ(std::vector<float>(seen.params, seen.params + 4),
                  (std::vector<float>{1.5f, -2.0f, 0.0f, 4.0f}));
        EXPECT_EQ(seen.entry, m_pMessages->GetEntry(2));
        // MessageTo sets no initiator, so the receiving side fills in the entity the message is
        // for.
        EXPECT_EQ(seen.initiator, entity);
        EXPECT_EQ(seen.participant2, m_pTemplate);
        EXPECT_TRUE(seen.hasLocation);
        EXPECT_NEAR(seen.location.y, 2.0f, 1e-3f);
        EXPECT_EQ(seen.text, u"Open the gate");
    }
}

TEST_F(EntityMessageTest, AMessageForAnotherEntryOrNoEntityRunsNothing) {
    BeServer();
    gcEntity* entity = Listening(0x8C01, 0);
    ASSERT_NE(entity, nullptr);
    gcMsgEntitySendMessage other = MessageTo(entity);
    // Only the item changes, from entry 1 to entry 0. The entity and the enumeration are still
    // found, but no handler listens for that entry.
    other.m_message.m_nItem = m_pMessages->GetEntry(0).GetItemPair().GetValue();
    FromPeer(other);
    EXPECT_TRUE(SeenMessages().empty());
    cLogCapture log;
    // The message carries a null entity. It is logged and dropped, although the enumeration entry
    // it names exists.
    gcMsgEntitySendMessage lost = MessageTo(nullptr);
    FromPeer(lost);
    EXPECT_TRUE(SeenMessages().empty());
    EXPECT_TRUE(log.Contains("Net EntitySendMessage failed for message ["));
    EXPECT_TRUE(log.Contains("]. Entity not found."));
}

}  // namespace
