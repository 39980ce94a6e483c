// The network session: the command-line options, starting and stopping, and the connection-error
// callback's event. Nothing here sends: the servers have no socket and the client's host does not
// resolve (no lookup leaves the machine).
#include "gcgamecore/gcnetgame/gcnetsession.h"

#include <gtest/gtest.h>

#include <string>

#include "ccore/ccalendartime.h"
#include "ccore/ccore.h"
#include "ccore/crandom.h"
#include "common/logcapture.h"
#include "gcgamecore/gcgame/gamefixture.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "nwnetwork/nwconfigbase.h"
#include "nwnetwork/nwnetwork.h"
#include "winsock/winsock.h"

namespace {

// Runs each test inside a game with the network layer up and host lookups made to fail. The role,
// connection limit, game mode, command line and probe hook are static, so they outlive a test;
// TearDown puts them back or the next test would start from the last one's options.
class NetSessionTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Game();
        ASSERT_TRUE(nwNetwork::Init());
        PlatWinsockSetHostFault(PWH_NO_ADDRESS);
    }
    void TearDown() override {
        gcNetGame::Stop();
        // Stop ends the game but IsLockStep still answers true afterwards, so the role is cleared
        // separately here to keep the flag out of the next test.
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        // The refusal test expects to find 3 untouched, so a test that parsed 0 or 2 has to give
        // it back.
        gcNetGame::SetMaxConnections(3);
        nwNetwork::SetGameMode(GM_LAN);
        nwNetwork::Shutdown();
        PlatWinsockSetHostFault(PWH_NONE);
        tDoProbe::s_pOnRun = nullptr;
        cCore::SetCommandLine(nullptr);
        GameTest::TearDown();
    }
    // ParseOptions also acts on what it reads: after a line with /server the network game is
    // already running when Parse returns. A test that parses again must call Stop first.
    void Parse(const char* line) {
        m_line = line;
        cCore::SetCommandLine(m_line.c_str());
        gcNetGame::ParseOptions();
    }

    // Holds the text for as long as the fixture lives, so the pointer given to SetCommandLine
    // stays valid after Parse returns.
    std::string m_line;
};

// The rows share one process and run in order. The bogus mode follows the ADHOC row and still
// expects GM_LAN, although the loop itself never sets the mode back. A mode of -1 marks a row
// whose mode is not checked.
TEST_F(NetSessionTest, TheCommandLineChoosesTheRoleModeAndConnections) {
    const struct {
        const char* line;
        bool server;
        int mode;
        int maxConnections;
    } rows[] = {
        {"/server /max_connections 0", true, GM_LAN, 0},
        {"/server /max_connections 0 /net_mode ADHOC", true, GM_ADHOC, 0},
        {"/server /max_connections 0 /net_mode bogus", true, GM_LAN, 0},
        {"/max_connections 2", false, -1, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        Parse(row.line);
        EXPECT_EQ(gcNetGame::IsNetGame(), row.server);
        // Holds for the last row too, where no network game runs: a game on its own counts as the
        // server. IsServer alone therefore does not tell a network host from a local game;
        // IsNetGame does.
        EXPECT_EQ(gcNetGame::IsServer(), true);
        EXPECT_FALSE(gcNetGame::IsClient());
        if (row.mode >= 0) {
            EXPECT_EQ(nwNetwork::GetGameMode(), row.mode);
        }
        EXPECT_EQ(gcNetGame::GetMaxConnections(), row.maxConnections);
        // A server of no connections has no socket: nothing can connect or be sent.
        EXPECT_TRUE(nwNetwork::GetDefaultSocket().IsEmpty());
        EXPECT_EQ(gcNetGame::GetNumConnections(), 0);
        // The next row must start with no game running and the limit at 3, or its result could
        // come from this row.
        gcNetGame::Stop();
        gcNetGame::SetMaxConnections(3);
    }
}

TEST_F(NetSessionTest, AConnectionCountOutsideZeroToThreeIsRefused) {
    for (const char* line : {"/max_connections 4", "/max_connections -1"}) {
        SCOPED_TRACE(line);
        cLogCapture log;
        Parse(line);
        // "/max_connections " is 17 characters long, so line + 17 is the bare number: "4" or "-1".
        EXPECT_TRUE(log.Contains("max_connections [" + std::string(line + 17) + "] refused"));
        // The old limit stays; the value is not clamped. The -1 row shows this, as clamping would
        // give 0, while 4 would clamp to 3 and look the same.
        EXPECT_EQ(gcNetGame::GetMaxConnections(), 3);
    }
}

TEST_F(NetSessionTest, AHostThatDoesNotResolveStartsNoGame) {
    cLogCapture log;
    // The host fault from SetUp makes this lookup fail, which must leave no role, no server handle
    // and no start line in the log.
    Parse("/connect no.such.host");
    EXPECT_FALSE(gcNetGame::IsNetGame());
    EXPECT_TRUE(gcNetGame::GetServerConnection().IsEmpty());
    EXPECT_FALSE(log.Contains("NetGame: Starting network client."));
    // The client waits for the server's map, which did not come.
    EXPECT_FALSE(Game().GetNextMapRequest().mapGUID.IsValid());
}

TEST_F(NetSessionTest, StopKeepsTheLockStepFlag) {
    nwConfigBase* config = nwConfigBase::Get();
    ASSERT_NE(config, nullptr);
    // Must be set before Parse, because /server starts the game during parsing and the start takes
    // the flag from here.
    config->m_bLockStep = true;
    cLogCapture log;
    Parse("/server /max_connections 0");
    EXPECT_TRUE(gcNetGame::IsLockStep());
    EXPECT_TRUE(log.Contains("NetGame: Starting network server."));
    gcNetGame::Stop();
    EXPECT_TRUE(log.Contains("NetGame: Stopping network game."));
    EXPECT_FALSE(gcNetGame::IsNetGame());
    EXPECT_TRUE(gcNetGame::IsLockStep());
    // The configuration object is shared, so this serves the next start below and also keeps lock
    // step out of later tests.
    config->m_bLockStep = false;
    // The next start takes the flag from the configuration again.
    EXPECT_TRUE(gcNetGame::StartServer());
    EXPECT_FALSE(gcNetGame::IsLockStep());
}

TEST_F(NetSessionTest, OnlyTheServerSeedsTheLockStepGeneratorAndChecksOnceSeeded) {
    cLogCapture log;
    // The role is set directly, without a connection, so only the flags decide what Synchronize
    // does.
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT | gcNetGame::NGF_IS_LOCKSTEP, 1,
                       nwConnectionHandle());
    // Marker values: a client that seeded the generator would replace 5 or reset 9.
    cGameRandSetState(5, 9);
    gcNetGame::Synchronize();
    gcNetGame::CheckSynchronization();
    uint32_t seed = 0, counter = 0;
    cGameRandGetState(seed, counter);
    EXPECT_EQ(seed, 5u);
    EXPECT_EQ(counter, 9u);
    EXPECT_FALSE(gcNetGame::IsSynchronized());

    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_SERVER | gcNetGame::NGF_IS_LOCKSTEP, 0,
                       nwConnectionHandle());
    // Before the seed nothing is checked.
    gcNetGame::CheckSynchronization();
    cCalendarTime now{};
    // The clock is read just before Synchronize seeds from it. The second may change between the
    // two calls, for example 100 here and 101 in the seed, which the tolerance of 2.0 allows.
    cCore::GetTime(&now);
    gcNetGame::Synchronize();
    cGameRandGetState(seed, counter);
    EXPECT_NEAR(static_cast<double>(seed), static_cast<double>(now.m_nSeconds), 2.0);
    // Seeding also restarts the counter, which still stood at 9.
    EXPECT_EQ(counter, 0u);
    EXPECT_TRUE(gcNetGame::IsSynchronized());
    // Without a socket there is no one to check with.
    gcNetGame::CheckSynchronization();
    // The log covers the test from its start, so this also rules out a check in the client role
    // and in the server role before the seed.
    EXPECT_FALSE(log.Contains("NetGame: Checking client-server synchronization."));
    // The one thing that changes before the next check is the socket, so the log line that follows
    // is due to it.
    ASSERT_FALSE(nwNetwork::CreateSocket(1, 0).IsEmpty());
    gcNetGame::CheckSynchronization();
    EXPECT_TRUE(log.Contains("NetGame: Checking client-server synchronization."));
    // The generator is global; a fixed state keeps the clock's seed from reaching later tests.
    cGameRandSetState(1, 0);
}

TEST_F(NetSessionTest, AConnectionIsTakenWhileAPlayerRecordIsFree) {
    gcPlayer::UnbindAll();
    EXPECT_TRUE(gcNetSession::OnAcceptConnection());
    // Fills the player records while the controllers repeat, so player 4 gets controller 0 again.
    // Acceptance depends on free records, not on free controllers.
    for (int i = 0; i < gcPlayer::MAX_PLAYERS; ++i) gcPlayer::AssignController(i, i % 4);
    EXPECT_FALSE(gcNetSession::OnAcceptConnection());
    // Frees a record in the middle, so the search may not stop at the first or last one.
    gcPlayer::Unbind(5);
    EXPECT_TRUE(gcNetSession::OnAcceptConnection());
    gcPlayer::UnbindAll();
}

// What the probe on "OnConnectionError" saw.
float s_fPlayer = 0.0f;
gcEnumerationEntryRef s_entry;

TEST_F(NetSessionTest, AConnectionErrorRaisesTheEventWithItsEntry) {
    gcEnumeration* errors = AddEnumeration(cGUID(0xE, 2), 4, "Errors");
    Game().m_hConnectionErrors = errors;
    Probe(Game().GetEvent(gcGame::EVENT_CONNECTIONERROR), 'E');
    // The frame is read while the event runs, and its values are copied to namespace scope because
    // the lambda captures nothing.
    tDoProbe::s_pOnRun = [] {
        const gcScriptFrame* frame = gcScriptContext::GetFrame();
        s_fPlayer = frame->fParams[0];
        s_entry = frame->EnumEntries[0];
    };
    // The error on the server connection ends the client's game first.
    const nwConnectionHandle server(0x10001);
    // The handle given as the server connection is the one the error reports below; that match is
    // what ends the game.
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_CLIENT, 1, server);
    gcNetSession::OnConnectionError(server, 3);
    EXPECT_FALSE(gcNetGame::IsNetGame());
    EXPECT_EQ(ProbeRuns(), std::vector<std::string>{"E"});
    // No player belongs to a connection error, so the event carries -1.
    EXPECT_EQ(s_fPlayer, -1.0f);
    EXPECT_TRUE(s_entry.HasItem());
    EXPECT_TRUE(s_entry == errors->GetEntry(3));
    // A code the enumeration does not hold raises the event with no entry and no report.
    cLogCapture log;
    gcNetSession::OnConnectionError(nwConnectionHandle(), 40);
    EXPECT_EQ(ProbeRuns().size(), 2u);
    // s_entry still held entry 3 from the first run, so an empty one proves that the second event
    // passed its own value.
    EXPECT_FALSE(s_entry.HasItem());
    EXPECT_FALSE(log.Contains("[Assert Failed!]"));
}

}  // namespace
