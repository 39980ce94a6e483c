/*
 * Checks the plain records of the lobby: that a game record starts at zero and compares field by
 * field, that the lobby interface's default methods leave their arguments alone, and that the
 * scoreboard keeps its size and alignment.
 */
#include "nwnetwork/nwgameinfo.h"

#include <gtest/gtest.h>

#include <cstring>

#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwlobbyscoreboard.h"

namespace {

// The rows of the equality test rely on these values: version 102 differs from 101 and 5 players
// from 4. A sample value equal to its row's would make that row fail.
nwGameInfo Sample() {
    nwGameInfo info;
    info.m_nId = 0x7f9d67d8u;
    std::strcpy(info.m_szName, "Kelgrin");
    info.m_hostAddress.transportType = NWTT_UDP;
    info.m_hostAddress.address[4] = 10;
    info.m_nGameVersion = 101;
    info.m_nMaxPlayers = 4;
    return info;
}

TEST(GameInfo, MadeAllZero) {
    nwGameInfo info;
    EXPECT_EQ(info.m_nId, 0u);
    EXPECT_EQ(info.m_szName[0], 0);
    EXPECT_TRUE(info.m_hostAddress.IsEmpty());
    EXPECT_EQ(info.m_age.GetTicks(), 0);
    EXPECT_EQ(info.m_nStartOfGame, 0);
}

// Each row changes one field; the copy is then unequal.
TEST(GameInfo, EqualOnlyWhenEveryFieldIs) {
    using Change = void (*)(nwGameInfo&);
    const Change changes[] = {
        [](nwGameInfo& g) { g.m_nId = 1; },
        [](nwGameInfo& g) { g.m_szName[1] = 'x'; },
        [](nwGameInfo& g) { g.m_szPassword[0] = 'p'; },
        [](nwGameInfo& g) { g.m_nViaNegotiation = 1; },
        [](nwGameInfo& g) { g.m_bOptionFlag = true; },
        [](nwGameInfo& g) { g.m_hostAddress.address[15] = 1; },
        [](nwGameInfo& g) { g.m_age = cTime(1); },
        [](nwGameInfo& g) { g.m_nGameVersion = 102; },
        [](nwGameInfo& g) { g.m_nSettingA = -1; },
        [](nwGameInfo& g) { g.m_nMaxPlayers = 5; },
        [](nwGameInfo& g) { g.m_nPlayers = 2; },
        [](nwGameInfo& g) { g.m_nMapIndex = 2; },
        [](nwGameInfo& g) { g.m_bOptionFlag2 = true; },
        [](nwGameInfo& g) { g.m_bOptionFlag3 = true; },
        [](nwGameInfo& g) { g.m_nStartOfGame = 1; },
    };
    for (size_t i = 0; i < sizeof(changes) / sizeof(changes[0]); ++i) {
        // A fresh pair for each row, so that changes do not add up and exactly one field differs.
        nwGameInfo a = Sample(), b = Sample();
        EXPECT_TRUE(a == b);
        changes[i](b);
        EXPECT_FALSE(a == b) << "field " << i;
        EXPECT_TRUE(a != b);
    }
}

TEST(GameInfo, TextsCompareUpToTheirTerminators) {
    nwGameInfo a = Sample(), b = Sample();
    // "Kelgrin" ends at index 7 and the password at index 0, so both changes lie in bytes that no
    // text reaches.
    b.m_szName[10] = 'z';  // past the terminator
    b.m_szPassword[5] = 'q';
    EXPECT_TRUE(a == b);
}

TEST(LobbyInterface, EmptyDefaultsAnswerNothing) {
    nwILobby lobby;
    EXPECT_FALSE(lobby.Init());
    EXPECT_EQ(lobby.GetNumGames(), 0);
    EXPECT_EQ(lobby.FindGame(5), 0);
    EXPECT_FALSE(lobby.FlagStartOfGame(1));
    EXPECT_FALSE(lobby.IsHosting());
    nwGameInfo info = Sample();
    lobby.GetLocalGameInfo(info);
    lobby.GetGame(0, info);
    // The defaults do not fill the record, so a caller must set it up before the call.
    EXPECT_TRUE(info == Sample());
    char name[20] = "kept";
    lobby.GetPlayerName(name, sizeof(name));
    EXPECT_STREQ(name, "kept");
}

TEST(LobbyScoreboard, KeepsItsWholeLayout) {
    EXPECT_GE(sizeof(nwLobbyScoreboard), 83000u);
    // The values are 64-bit and must start on a boundary that fits them.
    EXPECT_EQ(offsetof(nwLobbyScoreboard, m_values) % alignof(int64_t), 0u);
}

}  // namespace
