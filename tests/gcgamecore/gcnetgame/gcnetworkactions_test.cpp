// The lobby and network actions over the network session and the local-network lobby: hosting
// starts the network game and the network action stops it; a join of a game the list does not
// hold starts nothing. The servers have no socket, so nothing is sent.
#include <gtest/gtest.h>

#include "ccore/cnewobject.h"
#include "common/logcapture.h"
#include "gcgamecore/gcaction/gcdolobbyop.h"
#include "gcgamecore/gcaction/gcdonetworkop.h"
#include "gcgamecore/gcgame/gamefixture.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwnetwork.h"
#include "winsock/winsock.h"

namespace {

class NetworkActionTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Game();
        ASSERT_TRUE(nwNetwork::Init());
        PlatWinsockSetHostFault(PWH_NO_ADDRESS);
        nwNetwork::SetGameMode(GM_LAN);
        gcNetGame::SetMaxConnections(0);
    }
    void TearDown() override {
        for (cBase* action : m_made) delete action;
        gcNetGame::Stop();
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        gcNetGame::SetMaxConnections(3);
        nwNetwork::Shutdown();
        PlatWinsockSetHostFault(PWH_NONE);
        GameTest::TearDown();
    }
    template <class X>
    X& Make(int32_t operation) {
        auto* action = static_cast<X*>(cNewObject<X>(&m_gamePool, nullptr));
        m_made.push_back(action);
        action->m_nOperation = operation;
        return *action;
    }

    std::vector<cBase*> m_made;
};

TEST_F(NetworkActionTest, HostingStartsTheGameAndTheNetworkActionStopsIt) {
    ASSERT_NE(nwNetwork::GetLobby(), nullptr);
    EXPECT_EQ(Make<gcDoLobbyOp>(4).Execute(), 1.0f);
    EXPECT_TRUE(gcNetGame::IsNetGame());
    EXPECT_TRUE(gcNetGame::IsServer());
    EXPECT_EQ(Make<gcDoNetworkOp>(0).Execute(), 0.0f);
    EXPECT_FALSE(gcNetGame::IsNetGame());
}

TEST_F(NetworkActionTest, AJoinOutsideTheListStartsNothing) {
    ASSERT_EQ(nwNetwork::GetLobby()->GetNumGames(), 0);
    gcDoLobbyOp& join = Make<gcDoLobbyOp>(5);
    auto* index = static_cast<gcValNumber*>(cNewObject<gcValNumber>(&m_gamePool, &join));
    join.m_valueA.Set(index);
    cLogCapture log;
    EXPECT_EQ(join.Execute(), 0.0f);
    EXPECT_TRUE(log.Contains("Lobby.JoinGame: Selects invalid game [0]"));
    EXPECT_TRUE(log.Assertions().empty());
    EXPECT_FALSE(gcNetGame::IsNetGame());
}

TEST_F(NetworkActionTest, TheLocalLobbyAnswersOperation35) {
    gcDoLobbyOp& op = Make<gcDoLobbyOp>(35);
    EXPECT_EQ(op.Execute(), 1.0f);
}

}  // namespace
