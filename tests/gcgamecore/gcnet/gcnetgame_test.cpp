// The session calls go to the hooks the network session installs; without them (or for a null
// entry) they do nothing, as a game with no network session needs.
#include <gtest/gtest.h>

#include "gcgamecore/gcnet/gcnetgame.h"

namespace {

int s_nParses = 0;
int s_nStops = 0;
cTime s_lastStep;

class NetGameSessionTest : public ::testing::Test {
protected:
    void SetUp() override { s_nParses = s_nStops = 0; }
    void TearDown() override { gcNetGame::SetSessionHooks(nullptr); }
};

TEST_F(NetGameSessionTest, WithoutHooksTheSessionCallsDoNothing) {
    gcNetGame::ParseOptions();
    gcNetGame::Update(cTime::FromSeconds(0.1f));
    gcNetGame::Stop();
    const gcNetGame::SessionHooks empty;
    gcNetGame::SetSessionHooks(&empty);
    gcNetGame::ParseOptions();
    gcNetGame::Update(cTime::FromSeconds(0.1f));
    gcNetGame::Stop();
    EXPECT_EQ(s_nParses + s_nStops, 0);
    EXPECT_FALSE(gcNetGame::IsNetGame());
}

TEST_F(NetGameSessionTest, TheInstalledHooksAnswerTheSessionCalls) {
    gcNetGame::SessionHooks hooks;
    hooks.ParseOptions = [] { ++s_nParses; };
    hooks.Update = [](cTime dt) { s_lastStep = dt; };
    hooks.Stop = [] { ++s_nStops; };
    gcNetGame::SetSessionHooks(&hooks);
    gcNetGame::ParseOptions();
    gcNetGame::Update(cTime(7));
    gcNetGame::Stop();
    gcNetGame::Stop();
    EXPECT_EQ(s_nParses, 1);
    EXPECT_EQ(s_lastStep.GetTicks(), 7);
    EXPECT_EQ(s_nStops, 2);
    gcNetGame::SetSessionHooks(nullptr);
    gcNetGame::Stop();
    EXPECT_EQ(s_nStops, 2);
}

}  // namespace
