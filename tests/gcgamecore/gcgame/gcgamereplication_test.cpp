/*
 * Replicates one small game through bit streams and checks what comes out on the other side. Tests
 * set known values, write them with gcReplication or a state message, overwrite them, read the
 * stream back and compare. A second fixture connects one or two clients and asks the game which
 * connections an update should serve. The replication counter is static state shared by the whole
 * process: both the choice of connections and the skipping of unchanged groups are tested against
 * it, so tests move it on between updates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ccore/cbitstream.h"
#include "ccore/cfilesystem.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "common/scratchdir.h"
#include "gamefixture.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcconfiguration.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmsgupdategamestate.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcscript/gcexternalvariable.h"
#include "gcgamecore/gcscript/gcvariable.h"
#include "nwnetwork/connectionfixture.h"
#include "nwnetwork/nwconfig.h"

namespace {

// Both numbers index the array that GetGroups returns. AddNumber uses them without a range check,
// so they must follow the game's own group order.
constexpr int GROUP_VARIABLES = 6;
constexpr int GROUP_EXTERNAL_VARIABLES = 14;

// A game with three variables and two external variables, beside a connected server and client.
class GameReplicationTest : public cConnectionFixture {
protected:
    void SetUp() override {
        cConnectionFixture::SetUp();
        m_sOldRoot = cFileSystem::GetDataRoot();
        cFileSystem::SetDataRoot(m_dir.Path().c_str());
        // The configuration has to exist before the next line, which dereferences gcConfig::Get().
        gcConfiguration::Create(cMemPool::GetGlobal());
        GameTest::Shrink(*gcConfig::Get());
        m_pGame = static_cast<gcGame*>(cNewObject<gcGame>(&m_gamePool, nullptr));
        for (int i = 0; i < 3; ++i) m_variables.push_back(AddNumber<gcVariable>(GROUP_VARIABLES, i));
        // Ids start at 10 here, so the second GUID halves are 11 and 12 and cannot meet the 1 to 3
        // of the variables.
        for (int i = 0; i < 2; ++i)
            m_externals.push_back(AddNumber<gcExternalVariable>(GROUP_EXTERNAL_VARIABLES, 10 + i));
        // The counter is static and keeps its value from one test to the next; setting it gives
        // each test the same start.
        gcReplication::SetCounter(7);
    }
    void TearDown() override {
        // The game goes first, while its pool, the configuration and the network are still there.
        // The time scale is static and changed by tests, so it is put back before the
        // configuration is unloaded. The base fixture, set up first, is torn down last.
        delete m_pGame;
        gcConfig::SetTimeScale(1.0f);
        gcConfig::Unload();
        cFileSystem::SetDataRoot(m_sOldRoot.c_str());
        cConnectionFixture::TearDown();
    }
    template <class T>
    T* AddNumber(int slot, uint32_t id) {
        int count = 0;
        // GetGroups also reports its count through the argument; it is not used. The id + 1 below
        // keeps the second GUID half from being zero for id 0.
        cGroup* group = m_pGame->GetGroups(count)[slot];
        return static_cast<T*>(
            group->CreateObject(T::Type(), cGUID(0x7A, id + 1), &m_gamePool, false, false));
    }
    // Expects five numbers: the three variables first, then the two external variables. The
    // indexing is unchecked, so a shorter vector would be read past its end.
    void SetValues(std::vector<float> values) {
        for (size_t i = 0; i < 3; ++i) m_variables[i]->SetValue(values[i]);
        for (size_t i = 0; i < 2; ++i) m_externals[i]->SetValue(values[3 + i]);
    }
    // Keeps the order of SetValues, so the result compares directly with the vector passed there,
    // and back() is the second external variable.
    std::vector<float> Values() const {
        std::vector<float> out;
        for (const gcVariable* v : m_variables) out.push_back(v->GetValue());
        for (const gcExternalVariable* v : m_externals) out.push_back(v->GetValue());
        return out;
    }

    cScratchDir m_dir;
    std::string m_sOldRoot;
    cStaticMemPool m_gamePool{"Game", cHostBudget(0x300000), 0};
    gcGame* m_pGame = nullptr;
    std::vector<gcVariable*> m_variables;
    std::vector<gcExternalVariable*> m_externals;
};

TEST_F(GameReplicationTest, SaveGamesCarryTheTimeScaleAndEveryValue) {
    const std::vector<float> saved = {0.0f, 1.0f, 2.5f, -3.0f, 0.125f};
    SetValues(saved);
    gcConfig::SetTimeScale(0.5f);
    uint8_t bytes[256] = {};
    cBitStreamWriter out(bytes, sizeof(bytes));
    gcReplication write(gcReplication::RVOP_MEMCARD_WRITE);
    write.SetOutStream(&out);
    m_pGame->Replicate(write);
    // Flushing comes before the buffer is read, so that bits the writer still holds are in it.
    out.Flush();

    // Every value is replaced by one that is not in the saved set, so a match afterwards can only
    // have come from the stream.
    SetValues({9.0f, 9.0f, 9.0f, 9.0f, 9.0f});
    gcConfig::SetTimeScale(1.0f);
    cBitStreamReader in(bytes, out.GetNumBytes());
    gcReplication read(gcReplication::RVOP_MEMCARD_READ);
    read.SetInStream(&in);
    m_pGame->Replicate(read);
    EXPECT_EQ(Values(), saved);
    EXPECT_EQ(gcConfig::GetTimeScale(), 0.5f);
    // At a scale of 0.5 the scaled step has half the ticks, so doubling it must give the plain
    // frame step exactly.
    EXPECT_EQ(gcConfig::GetScaledFrameStep().GetTicks() * 2, cTime::GetFrameStep().GetTicks());

    // A stream that ends early fills only what it holds.
    SetValues({9.0f, 9.0f, 9.0f, 9.0f, 9.0f});
    // Two bytes end before the last external variable is reached, so that one must still hold the
    // 9 set above. Only it is checked, as earlier values may have been filled.
    cBitStreamReader cut(bytes, 2);
    gcReplication partial(gcReplication::RVOP_MEMCARD_READ);
    partial.SetInStream(&cut);
    m_pGame->Replicate(partial);
    EXPECT_EQ(Values().back(), 9.0f);
}

TEST_F(GameReplicationTest, TheStateMessageBringsTheVariablesBackButNotTheTimeScale) {
    Connect();
    const std::vector<float> sent = {0.5f, 1.0f, 0.0f, 4.0f, 5.0f};
    SetValues(sent);
    gcConfig::SetTimeScale(0.25f);
    uint8_t bytes[256] = {};
    cBitStreamWriter out(bytes, sizeof(bytes));
    gcMsgUpdateGameState message(true);
    message.Write(out, m_hServer, m_clientAddress, ServerSide()->GetHandle());
    out.Flush();
    EXPECT_EQ(bytes[0] & 1, 1);  // the full flag comes first

    // Sender and receiver share one game here, so the values must be overwritten between the write
    // and the read for the test to prove anything.
    SetValues({7.0f, 7.0f, 7.0f, 7.0f, 7.0f});
    gcConfig::SetTimeScale(1.0f);
    const nwMsgType* type = nwMsg::FindType(gcMsgUpdateGameState::TYPE_ID);
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->GetName(), "gcMsgUpdateGameState");
    EXPECT_FALSE(type->IsQuiet());
    gcMsgUpdateGameState received;
    // A default message is not full. It becomes full only by reading the flag that the sender set
    // with its constructor argument.
    EXPECT_FALSE(received.IsFull());
    cBitStreamReader in(bytes, out.GetNumBytes());
    received.Read(in, m_hClient, m_serverAddress, m_hConnection);
    EXPECT_TRUE(received.IsFull());
    EXPECT_EQ(Values(), sent);
    // The sender's scale was 0.25; the receiver keeps its own 1.0, unlike a save game, which
    // restores the scale.
    EXPECT_EQ(gcConfig::GetTimeScale(), 1.0f);

    // A peer's message that claims more than the stream holds changes nothing it lacks.
    SetValues({7.0f, 7.0f, 7.0f, 7.0f, 7.0f});
    cBitStreamReader cut(bytes, 1);
    gcMsgUpdateGameState hostile;
    hostile.Read(cut, m_hClient, m_serverAddress, m_hConnection);
    EXPECT_EQ(Values().back(), 7.0f);
}

// A server with n clients (at most the two sockets the network module leaves) connected to it.
class ConnectionChoiceTest : public GameReplicationTest {
protected:
    void TearDown() override {
        // The extra socket is not known to the base fixture, so it is destroyed here, before the
        // base takes down the network it runs on.
        if (!m_hExtra.IsEmpty()) nwSocket::Destroy(m_hExtra);
        GameReplicationTest::TearDown();
    }
    void ConnectClients(int n) {
        MakeSockets(4096, NWCFG_MAX_CONNECTIONS);
        Client()->Connect(m_serverAddress, "", false, &OnStatus);
        if (n > 1) {
            m_hExtra = nwSocket::Create(cMemTransport::Make(m_network, 10), 101, 1, 4096);
            ASSERT_FALSE(m_hExtra.IsEmpty());
            nwSocket::FromHandle(m_hExtra)->Connect(m_serverAddress, "", false, &OnStatus);
        }
        // Connecting takes several steps. The limit of 200 turns a connection that does not come
        // up into a failed assertion instead of an endless loop. Step does not drive the extra
        // socket, so it is updated and flushed by hand.
        for (int step = 0; step < 200 && Live() < n; ++step) {
            Step();
            if (n > 1) {
                nwSocket::FromHandle(m_hExtra)->Update(cTime(1));
                nwSocket::FromHandle(m_hExtra)->FlushAll();
            }
        }
        ASSERT_EQ(Live(), n);
    }
    int Live() const {
        int live = 0;
        for (int slot = 0; slot < Server()->GetMaxConnections(); ++slot) {
            const nwConnection* c = Server()->GetConnectionAt(slot);
            // A null slot or one still connecting adds 0; the comparison adds 1 for a connected
            // one.
            live += c && c->GetStatus() == nwConnection::CS_CONNECTED;
        }
        return live;
    }
    // One update's choice: the counter moves on first, as the network update does.
    std::vector<uint32_t> Choose(bool full, int capacity = 3) {
        // The cast keeps the counter in 16 bits, so 65535 is followed by 0.
        gcReplication::SetCounter(static_cast<uint16_t>(gcReplication::GetCounter() + 1));
        // Room for three handles, so capacity must not be more than 3.
        nwConnectionHandle out[3];
        const int n = m_pGame->ChooseReplicationConnections(Server(), full, out, capacity);
        std::vector<uint32_t> chosen;
        for (int i = 0; i < n; ++i) chosen.push_back(out[i].GetValue());
        return chosen;
    }

    nwSocketHandle m_hExtra;
};

TEST_F(ConnectionChoiceTest, OneClientGetsStateEverySecondUpdateUnlessFull) {
    ConnectClients(1);
    std::vector<size_t> counts;
    for (int i = 0; i < 4; ++i) counts.push_back(Choose(false).size());
    // Which update of a pair serves the client depends on the counter's parity, so only the sum is
    // fixed; the next two checks show that the pattern repeats with period two.
    EXPECT_EQ(counts[0] + counts[1], 1u);
    EXPECT_EQ(counts[0], counts[2]);
    EXPECT_EQ(counts[1], counts[3]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Choose(true).size(), 1u);
}

TEST_F(ConnectionChoiceTest, TwoClientsAreServedInTurnAndAFullUpdateKeepsToTheList) {
    ConnectClients(2);
    const std::vector<uint32_t> a = Choose(false), b = Choose(false);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    // Neighbouring counter values must pick different connections, or one client would starve.
    EXPECT_NE(a[0], b[0]);
    EXPECT_EQ(Choose(true).size(), 2u);
    // A list shorter than the live connections is never overrun.
    EXPECT_EQ(Choose(true, 1).size(), 1u);
    nwConnectionHandle out[3];
    // Without a server, or without room in the list, the choice is empty.
    EXPECT_EQ(m_pGame->ChooseReplicationConnections(nullptr, true, out, 3), 0);
    EXPECT_EQ(m_pGame->ChooseReplicationConnections(Server(), true, out, 0), 0);
}

// The bits of one state write for the connection at the counter's present value.
int WriteBits(gcGame& game, nwConnectionHandle connection) {
    uint8_t bytes[256] = {};
    cBitStreamWriter out(bytes, sizeof(bytes));
    gcReplication write(gcReplication::RVOP_NET_WRITE);
    write.InitNetWrite(&out, connection, false, true);
    game.Replicate(write);
    // Only the length matters, so the bits are counted without a flush and the buffer is dropped.
    return out.GetOffset();
}

TEST_F(ConnectionChoiceTest, AResetConnectionGetsEveryGroupAgainWhileAnotherSkipsUnchangedOnes) {
    ConnectClients(2);
    SetValues({0.5f, 1.5f, 2.5f, 3.5f, 4.5f});
    std::vector<nwConnectionHandle> live;
    for (int slot = 0; slot < Server()->GetMaxConnections(); ++slot)
        if (!Server()->GetConnection(slot).IsEmpty()) live.push_back(Server()->GetConnection(slot));
    ASSERT_EQ(live.size(), 2u);
    const int first = WriteBits(*m_pGame, live[0]);
    EXPECT_EQ(WriteBits(*m_pGame, live[1]), first);
    // A new counter value makes the next writes a new update. The values are unchanged, so the
    // connection that was not reset has less to send.
    gcReplication::SetCounter(static_cast<uint16_t>(gcReplication::GetCounter() + 1));
    m_pGame->ResetConnectionReplication(live[0].GetConnectionIndex());
    EXPECT_EQ(WriteBits(*m_pGame, live[0]), first);
    EXPECT_LT(WriteBits(*m_pGame, live[1]), first);
}

}  // namespace
