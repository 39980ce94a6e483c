/*
 * Runs the LAN lobby over the fixture's in-memory network and checks its game list, local game,
 * subscribers and scoreboards. A game gets into the list in three steps: listing is begun, a reply
 * is sent from a made-up host address, and the next Update lets the lister read it. Until that
 * update the list is unchanged. Listing and being in a game exclude each other, so tests that go
 * from one to the other end the first. The plain TEST cases need no running network, or start and
 * stop it themselves.
 */
#include "nwnetwork/nwlobby.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "ccore/cbitstream.h"
#include "ccore/clistsubscriber.h"
#include "common/logcapture.h"
#include "lobbyfixture.h"
#include "nwnetwork/nwlobbyaccount.h"
#include "nwnetwork/nwlobbyfriend.h"
#include "nwnetwork/nwlobbymail.h"
#include "nwnetwork/nwlobbyscoreboard.h"
#include "nwnetwork/nwmsgdiscovergame.h"
#include "nwnetwork/nwmsgdiscovergamereply.h"
#include "support/testasserts.h"

namespace {

constexpr uint32_t HOST_1 = 0x0A620001u;  // 10.98.0.1

// Records what its ring tells it, items as the ids they carry.
class cRecordingSubscriber : public cListSubscriber {
public:
    int GetListIndex(float) const override { return -1; }
    float GetItem(int) const override { return 0.0f; }
    void CopyFrom(const cBase*) override {}
    void OnItemAdded(float item) override { m_events.push_back("+" + Hex(item)); }
    void OnItemRemoved(float item) override { m_events.push_back("-" + Hex(item)); }
    void OnListCleared() override { m_events.push_back("clear"); }
    // Prints the bits rather than the number. An id such as 0x7f9d67d8 is a NaN when taken as a
    // float and would not even compare equal to itself, whereas its text does.
    static std::string Hex(float item) {
        char text[16];
        std::snprintf(text, sizeof(text), "%08x", std::bit_cast<uint32_t>(item));
        return text;
    }
    std::vector<std::string> m_events;
};

class LanLobby : public cLobbyFixture {
protected:
    // Starts listing and delivers one reply from each host address.
    void ListHosts(const std::vector<nwGameInfo>& games, uint32_t firstHost = HOST_1) {
        // Listing has to begin first, as replies are ignored without it. Host i answers from
        // firstHost + i, so the games are listed in the order given.
        Lobby().BeginGameListing(false);
        for (size_t i = 0; i < games.size(); ++i)
            Reply(Address(firstHost + static_cast<uint32_t>(i)), games[i]);
        Update();
    }
};

TEST_F(LanLobby, HostingFillsTheLocalGameFromThePlayerName) {
    {
        cLogCapture log;
        Lobby().SetPlayerName("Kelgrin LAN test game");
        Lobby().StartGame(3);
        EXPECT_TRUE(log.Contains("nwLobby:StartGame( )"));
        // The 21 characters of the name are cut to 19, which with the terminator fill 20 bytes.
        // StartGame(3) gives a maximum of 4 players, one of them already present.
        EXPECT_TRUE(
            log.Contains("nwLobby: Starting Game [Kelgrin LAN test ga] MaxPlayers [4] Version [101]"));
    }
    EXPECT_TRUE(Lobby().IsHosting());
    EXPECT_EQ(Lobby().GetSessionStatus(), nwILobby::SS_IN_GAME);
    nwGameInfo info;
    Lobby().GetLocalGameInfo(info);
    EXPECT_STREQ(info.m_szName, "Kelgrin LAN test ga");
    EXPECT_EQ(info.m_nGameVersion, 101);
    EXPECT_EQ(info.m_nMaxPlayers, 4);
    EXPECT_EQ(info.m_nPlayers, 1);
    EXPECT_EQ(Lobby().GetStartValue(), 1);

    // The session is in a game now, so neither a second start nor a listing is accepted.
    EXPECT_ASSERTS(Lobby().StartGame(3), "m_sessionStatus == SS_NOT_IN_GAME");
    EXPECT_ASSERTS(Lobby().BeginGameListing(false), "m_sessionStatus == SS_NOT_IN_GAME");
}

TEST_F(LanLobby, ListingWhileListingEndsTheFirstListing) {
    Lobby().BeginGameListing(false);
    EXPECT_ASSERTS(Lobby().BeginGameListing(false), "!( m_nFlags & LF_DISCOVER_GAMES )");
    // After the assertion the lobby still has a listing socket as the default one.
    EXPECT_FALSE(nwNetwork::GetDefaultSocket().IsEmpty());
}

TEST_F(LanLobby, HostingWhileListingAsserts) {
    Lobby().BeginGameListing(false);
    EXPECT_ASSERTS(Lobby().StartGame(3), "!( m_nFlags & LF_DISCOVER_GAMES )");
}

TEST_F(LanLobby, DiscoveryGoesOutAtTheFirstUpdateThenEvery600Ticks) {
    nwSocket* host = MakeHost(Address(0x7F000001u), 3, true);
    ASSERT_NE(host, nullptr);
    // In one process the host answers with the lister's own local game.
    Lobby().SetLocalGameInfo(Game("local"));
    Lobby().BeginGameListing(false);
    const nwAddress hostAddress = Address(0x7F000001u);
    EXPECT_EQ(SentFrom(Lister(), hostAddress), 0);
    // The clock stands at 1, 599, 600 and 601 after the four updates. The first request leaves at
    // 1, so the second is due at 601 and not at 600.
    Update(1);
    EXPECT_EQ(SentFrom(Lister(), hostAddress), 1);
    Update(598);
    EXPECT_EQ(SentFrom(Lister(), hostAddress), 1);
    Update(1);
    EXPECT_EQ(SentFrom(Lister(), hostAddress), 1);
    Update(1);
    EXPECT_EQ(SentFrom(Lister(), hostAddress), 2);
    // The host answered the first request; the lister read it at a following update.
    ASSERT_EQ(Lobby().GetNumGames(), 1);
    nwGameInfo game;
    Lobby().GetGame(0, game);
    // The id follows from the host's address alone; the same value is checked directly in the next
    // test.
    EXPECT_EQ(game.m_nId, 0xcbccbec5u);
    EXPECT_TRUE(game.m_hostAddress == hostAddress);
}

TEST(DiscoverGameReply, GameIdsAreTheCrcOfTheSourceAddress) {
    // The address is the only input, so a host keeps its id whatever its reply says. That is how a
    // later reply finds the entry it replaces.
    EXPECT_EQ(nwMsgDiscoverGameReply::GameId(nwTransportUDP::MakeAddress(0x0A620001u, 9876)), 0x7f9d67d8u);
    EXPECT_EQ(nwMsgDiscoverGameReply::GameId(nwTransportUDP::MakeAddress(0x0A620002u, 9876)), 0x46105b1du);
    EXPECT_EQ(nwMsgDiscoverGameReply::GameId(nwTransportUDP::MakeAddress(0x7F000001u, 9876)), 0xcbccbec5u);
}

TEST(DiscoverGameReply, BodyIsTheGoldenBytes) {
    nwMsgDiscoverGameReply reply;
    std::snprintf(reply.m_info.m_szName, sizeof(reply.m_info.m_szName), "%s", "Kelgrin LAN test ga");
    reply.m_info.m_bOptionFlag = true;
    reply.m_info.m_nGameVersion = 101;
    reply.m_info.m_nSettingA = -1;
    reply.m_info.m_nMaxPlayers = 4;
    reply.m_info.m_nPlayers = 1;
    std::strcpy(reply.m_info.m_szPassword, "secret");
    uint8_t buffer[64] = {};
    cBitStreamWriter writer(buffer, sizeof(buffer));
    writer.SetUserFlag(true);
    reply.Write(writer, nwSocketHandle(), nwAddress(), nwConnectionHandle());
    ASSERT_TRUE(writer.GetUserFlag());
    // Fixes the layout on the wire. A field moved, widened or added changes these bytes, and a
    // lister built before the change would misread a newer host.
    const uint8_t golden[] = {0x26, 0x00, 0x96, 0xca, 0xd8, 0xce, 0xe4, 0xd2, 0xdc, 0x40, 0x98, 0x82,
                              0x9c, 0x40, 0xe8, 0xca, 0xe6, 0xe8, 0x40, 0xce, 0xc2, 0x2a, 0x03, 0x00,
                              0x00, 0xf0, 0xff, 0xff, 0xff, 0x8f, 0x00, 0x00, 0x00, 0xe0, 0x00};
    ASSERT_EQ(writer.GetNumBytes(), static_cast<int>(sizeof(golden)));
    EXPECT_EQ(std::memcmp(buffer, golden, sizeof(golden)), 0);
    // Starts as "x", so the empty result shows that Describe wrote to it.
    char text[32] = "x";
    reply.Describe(text, sizeof(text));
    EXPECT_STREQ(text, "");
}

TEST_F(LanLobby, ListingEdgeCases) {
    // The version must match even without the filter. With the filter on, a local setting A or map
    // of -1 accepts any value, and any other value must equal the host's: local 5 refuses 3, and
    // local map 2 takes 2 but not 1.
    struct Case {
        const char* m_sName;
        bool m_bFilter;
        int m_nLocalSettingA, m_nLocalMap;
        int m_nVersion, m_nSettingA, m_nMap;
        int m_nListed;
    } cases[] = {
        {"another version is never listed", false, 0, 0, 102, -1, 0, 0},
        {"no filter lists any setting", false, 7, 2, 101, 3, 5, 1},
        {"local setting A -1 does not filter it", true, -1, -1, 101, 3, 0, 1},
        {"setting A filters", true, 5, -1, 101, 3, 0, 0},
        {"map 2 lists map 2", true, -1, 2, 101, 3, 2, 1},
        {"map 2 drops map 1", true, -1, 2, 101, 3, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_sName);
        // Ends the listing of the row before, since beginning a second one would assert. On the
        // first row there is none, and the call does no harm.
        Lobby().EndGameListing();
        nwGameInfo local;
        local.m_nSettingA = c.m_nLocalSettingA;
        local.m_nMapIndex = c.m_nLocalMap;
        Lobby().SetLocalGameInfo(local);
        // A new listing starts from an empty list: the third row lists one game and the fourth
        // expects none.
        Lobby().BeginGameListing(c.m_bFilter);
        Reply(Address(HOST_1), Game("game", c.m_nVersion, c.m_nSettingA, c.m_nMap));
        Update();
        EXPECT_EQ(Lobby().GetNumGames(), c.m_nListed);
    }
}

TEST_F(LanLobby, ASilentHostExpiresAndAnAnsweringOneStays) {
    cRecordingSubscriber subscriber;
    Lobby().Subscribe(nwILobby::LK_GAMES, &subscriber);
    // The subscriber joined before there were games, so it hears of both additions and later of
    // the removal.
    ListHosts({Game("silent"), Game("answering")});
    ASSERT_EQ(Lobby().GetNumGames(), 2);
    const uint32_t silent = nwMsgDiscoverGameReply::GameId(Address(HOST_1));
    // A reply sent after an update is read in the next one. The answering game therefore reaches
    // 2,000 ticks before its first renewal and stays below the limit throughout.
    for (int i = 0; i < 3; ++i) {
        Update(1000);
        Reply(Address(HOST_1 + 1), Game("answering"));
    }
    Update(1);  // 3,001 ticks since the silent host's reply; the other answered every 1,000
    ASSERT_EQ(Lobby().GetNumGames(), 1);
    nwGameInfo game;
    Lobby().GetGame(0, game);
    EXPECT_STREQ(game.m_szName, "answering");
    EXPECT_EQ(subscriber.m_events.back(), "-" + cRecordingSubscriber::Hex(std::bit_cast<float>(silent)));
    // The ring links straight into the subscriber, which lives on the stack, so it must be taken
    // out before the test returns.
    Lobby().Unsubscribe(nwILobby::LK_GAMES, &subscriber);
}

TEST_F(LanLobby, AGameOfExactly3000TicksStays) {
    ListHosts({Game("edge")});
    Update(3000);
    // A game is dropped only when its age is above 3,000: at 3,000 it stays, at 3,001 it goes.
    EXPECT_EQ(Lobby().GetNumGames(), 1);
    Update(1);
    EXPECT_EQ(Lobby().GetNumGames(), 0);
}

TEST_F(LanLobby, The101stHostIsNotListed) {
    Lobby().BeginGameListing(false);
    // Each host has its own address and so its own id; none replaces another. The 101 ticks are
    // far too few for any game to expire, so only the list's limit can keep one out.
    for (uint32_t i = 0; i < 101; ++i) {
        Reply(Address(HOST_1 + i), Game("many"));
        Update();
    }
    EXPECT_EQ(Lobby().GetNumGames(), 100);
    // A game that is not listed gives -1, since 0 is a valid index.
    EXPECT_EQ(Lobby().FindGame(nwMsgDiscoverGameReply::GameId(Address(HOST_1 + 100))), -1);
}

TEST_F(LanLobby, AGamesSubscriberIsToldOfEveryListedGameAndOthersOfNothing) {
    ListHosts({Game("a"), Game("b")});
    cRecordingSubscriber games, scoreboards;
    Lobby().Subscribe(nwILobby::LK_GAMES, &games);
    Lobby().Subscribe(nwILobby::LK_SCOREBOARDS, &scoreboards);
    // Subscribing late replays the games already listed, in list order, as if each were added now.
    ASSERT_EQ(games.m_events.size(), 2u);
    EXPECT_EQ(games.m_events[0], "+7f9d67d8");
    EXPECT_EQ(games.m_events[1], "+46105b1d");
    EXPECT_TRUE(scoreboards.m_events.empty());
    // A subscriber carries its own links, so it can be in one ring at a time and only once.
    EXPECT_ASSERTS(Lobby().Subscribe(nwILobby::LK_GAMES, &games),
                   "pSubscriber->pNext == NULL && pSubscriber->pPrev == NULL");
    Lobby().Unsubscribe(nwILobby::LK_GAMES, &games);
    Lobby().Unsubscribe(nwILobby::LK_SCOREBOARDS, &scoreboards);
    // Leaving clears the links, so the subscriber could join again, and the last one out leaves
    // the ring empty.
    EXPECT_EQ(games.pNext, nullptr);
    EXPECT_EQ(Lobby().GetRing(nwILobby::LK_GAMES), nullptr);
}

// Counts OnLocalGameInfoChanged.
class cCountingLobby : public nwLobby {
public:
    void OnLocalGameInfoChanged() override { ++m_nChanged; }
    int m_nChanged = 0;
};

TEST(LocalGameInfo, AnUnchangedRecordIsNotStoredAgain) {
    cCountingLobby lobby;
    nwGameInfo info;
    lobby.SetLocalGameInfo(info);
    // The default record equals the one a new lobby holds, so storing it counts as no change.
    EXPECT_EQ(lobby.m_nChanged, 0);
    info.m_nMaxPlayers = 3;
    lobby.SetLocalGameInfo(info);
    lobby.SetLocalGameInfo(info);
    EXPECT_EQ(lobby.m_nChanged, 1);
}

TEST_F(LanLobby, AReplyFromAListedAddressOverwritesItsEntry) {
    ListHosts({Game("first")});
    Update(500);
    nwGameInfo second = Game("second");
    second.m_nPlayers = 3;
    // The same address means the same id, so the new name and player count go into the old entry
    // instead of a second one.
    Reply(Address(HOST_1), second);
    Update(1);
    ASSERT_EQ(Lobby().GetNumGames(), 1);
    nwGameInfo game;
    Lobby().GetGame(0, game);
    EXPECT_STREQ(game.m_szName, "second");
    EXPECT_EQ(game.m_nPlayers, 3);
    // Games age before the sockets read: the overwritten entry starts again from 0.
    EXPECT_EQ(game.m_age.GetTicks(), 0);
}

TEST_F(LanLobby, JoiningCopiesTheListedGame) {
    ListHosts({Game("g0"), Game("g1"), Game("g2")});
    // Ending the listing stops the search but keeps the games found, so they can still be joined
    // by index.
    Lobby().EndGameListing();
    nwGameInfo before;
    Lobby().GetLocalGameInfo(before);
    EXPECT_ASSERTS(Lobby().JoinGame(5), "( nGame >= 0 ) && ( nGame < m_gameList.GetCount( ) )");
    nwGameInfo after;
    Lobby().GetLocalGameInfo(after);
    // The list has indexes 0 to 2. Joining 5 asserts and then leaves the local game and the
    // session status as they were.
    EXPECT_TRUE(before == after);
    EXPECT_EQ(Lobby().GetSessionStatus(), nwILobby::SS_NOT_IN_GAME);
    Lobby().JoinGame(1);
    Lobby().GetLocalGameInfo(after);
    EXPECT_STREQ(after.m_szName, "g1");
    EXPECT_EQ(after.m_nViaNegotiation, 0);
    EXPECT_EQ(Lobby().GetSessionStatus(), nwILobby::SS_IN_GAME);
}

TEST_F(LanLobby, DisconnectEndsListingAndTheGameAndEmptiesTheList) {
    ListHosts({Game("g0"), Game("g1")});
    cRecordingSubscriber subscriber;
    Lobby().Subscribe(nwILobby::LK_GAMES, &subscriber);
    // Drops the two additions replayed on subscribing.
    subscriber.m_events.clear();
    Lobby().Disconnect();
    EXPECT_TRUE(nwNetwork::GetDefaultSocket().IsEmpty());
    EXPECT_EQ(Lobby().GetNumGames(), 0);
    EXPECT_EQ(Lobby().GetSessionStatus(), nwILobby::SS_NOT_IN_GAME);
    // Emptying the list is told as one event, not as a removal for each of the two games.
    EXPECT_EQ(subscriber.m_events, std::vector<std::string>{"clear"});
    Lobby().Unsubscribe(nwILobby::LK_GAMES, &subscriber);
}

TEST_F(LanLobby, ListingWhileHostingKeepsTheHostSocketAnswering) {
    nwSocketHandle server = nwNetwork::CreateSocket(3, 0xFFFF);
    nwSocket::FromHandle(server)->Listen("", nullptr, nullptr, nullptr);
    Lobby().StartGame(3);
    EXPECT_ASSERTS(Lobby().BeginGameListing(false), "m_sessionStatus == SS_NOT_IN_GAME");
    // The refused listing has not put a socket of its own in the place of the host's.
    EXPECT_TRUE(nwNetwork::GetDefaultSocket() == server);
    // A discovery request from another lister is still answered.
    nwSocket* other = MakeHost(Address(0x7F000009u));
    nwMsgDiscoverGame request;
    // The fixture gives sockets made by the network module the lister's address, so the host
    // socket is reached at Lister() and the asker needs an address of its own.
    other->SendMessageTo(request, Lister());
    Update();
    EXPECT_EQ(SentFrom(Lister(), Address(0x7F000009u)), 1);

    Lobby().EndGame();
    EXPECT_FALSE(Lobby().IsHosting());
    Lobby().BeginGameListing(false);
    // With the game ended, listing is allowed again and brings its own default socket.
    EXPECT_FALSE(nwNetwork::GetDefaultSocket() == server);
}

TEST_F(LanLobby, EndingListingLeavesAReplacedDefaultSocketAlone) {
    Lobby().BeginGameListing(false);
    // Creating a socket makes it the default one, in place of the listing socket. Ending the
    // listing may then clear only what it set itself, or the client would lose its socket.
    nwSocketHandle client = nwNetwork::CreateSocket(1, 0);
    Lobby().EndGameListing();
    EXPECT_TRUE(nwNetwork::GetDefaultSocket() == client);
}

TEST_F(LanLobby, AHostAnswersOneAddressOncePer30Ticks) {
    MakeHost(Address(0x7F000001u), 3, true);
    nwSocket* asker = MakeHost(Address(0x7F000009u));
    nwMsgDiscoverGame request;
    // All 50 requests arrive within one update and get a single answer.
    for (int i = 0; i < 50; ++i) asker->SendMessageTo(request, Address(0x7F000001u));
    Update();
    EXPECT_EQ(SentFrom(Address(0x7F000001u), Address(0x7F000009u)), 1);
    Update(30);
    asker->SendMessageTo(request, Address(0x7F000001u));
    Update();
    // SentFrom counts the whole log, so 2 means one more answer since the first.
    EXPECT_EQ(SentFrom(Address(0x7F000001u), Address(0x7F000009u)), 2);
}

TEST_F(LanLobby, APasswordIsNeverLogged) {
    cLogCapture log;
    nwSocketHandle server = nwNetwork::CreateSocket(3, 0xFFFF);
    // The password goes in by both ways, through the socket and through the local game, so that
    // each could show up in the log.
    nwSocket::FromHandle(server)->Listen("hush123", nullptr, nullptr, nullptr);
    nwGameInfo info;
    std::strcpy(info.m_szPassword, "hush123");
    Lobby().SetLocalGameInfo(info);
    Lobby().StartGame(3);
    nwSocket* asker = MakeHost(Address(0x7F000009u));
    nwMsgDiscoverGame request;
    asker->SendMessageTo(request, Lister());
    Update();
    Update();
    // The request really was answered; without this, the search below might pass because the reply
    // was never written.
    EXPECT_EQ(SentFrom(Lister(), Address(0x7F000009u)), 1);
    for (const cLogCapture::Line& line : log.Lines()) EXPECT_EQ(line.text.find("hush123"), std::string::npos);
}

TEST_F(LanLobby, RepliesAreTakenOnlyWhileListing) {
    Reply(Address(HOST_1), Game("unasked"));
    Update();
    EXPECT_EQ(Lobby().GetNumGames(), 0);
}

TEST_F(LanLobby, ANameClaiming65535CharactersIsReadAsTheBodyHoldsIt) {
    Lobby().BeginGameListing(false);
    // Out-of-band datagram: tag, kind, version check, then type 33 with a 40-byte body whose
    // name length claims 65,535.
    nwSocket* sender = MakeHost(Address(HOST_1));
    // Borrows the reply's message type, so that the lister reads this body as a reply.
    struct cBigName : public nwMsg {
        const nwMsgType* GetType() const override { return nwMsgDiscoverGameReply::MsgType(); }
        void Write(cBitStreamWriter& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) override {
            stream.TransferU(65535, 16, true);
            for (int i = 0; i < 39; ++i) stream.TransferU('A', 8);
        }
    } big;
    cLogCapture log;
    ASSERT_TRUE(sender->SendMessageTo(big, Lister()));
    Update();
    // Whether the game is listed is left open; if it is, its name must fit the 20 bytes with its
    // terminator.
    for (int i = 0; i < Lobby().GetNumGames(); ++i) {
        nwGameInfo game;
        Lobby().GetGame(i, game);
        EXPECT_LE(std::strlen(game.m_szName), 19u);
    }
    EXPECT_TRUE(log.Contains("nwMsgDiscoverGameReply: the body ends inside its fields"));
    // Bad data from a peer is logged and does not count as a programming error.
    EXPECT_TRUE(log.Assertions().empty());
}

TEST_F(LanLobby, SelectingAScoreboard) {
    cLogCapture log;
    Lobby().AddScoreboard(7);
    Lobby().SelectScoreboard(7);
    EXPECT_TRUE(log.Contains("Selecting Scoreboard 7"));
    EXPECT_EQ(Lobby().GetSelectedScoreboard(), 7);
    EXPECT_EQ(Lobby().GetNumScoreboardRows(), 0);
    Lobby().SelectScoreboard(9);
    // Selecting an id that was not added keeps the earlier choice.
    EXPECT_EQ(Lobby().GetSelectedScoreboard(), 7);
}

TEST_F(LanLobby, ScoreboardValuesAndColumns) {
    Lobby().AddScoreboard(7);
    Lobby().AddScoreboardValueColumn(7, 40);
    Lobby().AddScoreboardValueColumn(7, 41);
    // A column that is already there is not added twice, so 40 stays at index 0 and 41 at index 1.
    Lobby().AddScoreboardValueColumn(7, 40);
    // The value needs more than 32 bits, so a narrower copy on the way would change it.
    Lobby().SetScoreboardValue(7, 2, 41, 0x123456789LL);
    {
        cLogCapture log;
        Lobby().SetScoreboardValue(8, 2, 41, 1);
        Lobby().SetScoreboardValue(7, 2, 42, 1);
        EXPECT_TRUE(log.Contains("No scoreboard with given id"));
        EXPECT_TRUE(log.Contains("This scoreboard has no column with given id"));
    }
    // An unknown scoreboard or column is only logged, while a player index out of range asserts.
    EXPECT_ASSERTS(Lobby().SetScoreboardValue(7, 8, 41, 5), "nIndex >= 0 && nIndex < MAX_LOCALPLAYERS");
    // The record is over 83,000 bytes, a lot for a stack frame, so it is made on the heap.
    auto* board = new nwLobbyScoreboard();
    Lobby().GetScoreboardById(7, *board);
    EXPECT_EQ(board->m_nValueColumns, 2);
    EXPECT_EQ(board->m_values[2][1], 0x123456789LL);
    for (int p = 0; p < nwLobbyScoreboard::MAX_LOCALPLAYERS; ++p)
        if (p != 2) {
            EXPECT_EQ(board->m_values[p][1], 0);
        }
    Lobby().RemoveScoreboardValueColumn(7, 40);
    Lobby().GetScoreboardById(7, *board);
    EXPECT_EQ(board->m_nValueColumns, 1);
    // Removing the first column moves the next one down: 41 is now at index 0, so a column's index
    // must not be kept across a removal.
    EXPECT_EQ(board->m_valueColumns[0], 41u);
    delete board;
}

TEST_F(LanLobby, ScoreboardIdZeroIsAddedAnewUntil100) {
    cRecordingSubscriber subscriber;
    Lobby().Subscribe(nwILobby::LK_SCOREBOARDS, &subscriber);
    // Id 0 is not checked for duplicates, so each call adds an entry until the limit of 100. The
    // 101st adds nothing and tells the subscriber nothing.
    for (int i = 0; i < 101; ++i) Lobby().AddScoreboard(0);
    EXPECT_EQ(Lobby().GetNumScoreboards(), 100);
    EXPECT_EQ(subscriber.m_events.size(), 100u);
    Lobby().AddScoreboard(5);
    EXPECT_EQ(Lobby().FindScoreboard(5), -1);
    Lobby().Unsubscribe(nwILobby::LK_SCOREBOARDS, &subscriber);
}

TEST_F(LanLobby, SetGameModeZeroDisconnectsTheLobby) {
    cLogCapture log;
    // The fixture's TearDown sets the same mode once more, so doing it twice must work.
    nwNetwork::SetGameMode(GM_NONE);
    EXPECT_TRUE(log.Contains("nwLobby:Disconnect( )"));
}

TEST(LobbyStart, AFailingLobbyFailsTheNetwork) {
    // The forced failure is used up by one Init: the second one below succeeds. Shutdown is called
    // after the failed start too, and leaves no lobby behind.
    nwLobby::FailNextInitForTest();
    EXPECT_FALSE(nwNetwork::Init());
    nwNetwork::Shutdown();
    EXPECT_EQ(nwNetwork::GetLobby(), nullptr);
    EXPECT_TRUE(nwNetwork::Init());
    EXPECT_NE(nwNetwork::GetLobby(), nullptr);
    nwNetwork::Shutdown();
}

TEST_F(LanLobby, FlaggingTheStartOfGame) {
#if defined(KG_DEBUG)
    Lobby().StartGame(3);
    // In this build the call reports success but stores nothing.
    EXPECT_TRUE(Lobby().FlagStartOfGame(0x1FF));
    nwGameInfo info;
    Lobby().GetLocalGameInfo(info);
    EXPECT_EQ(info.m_nStartOfGame, 0);
#else
    cLogCapture log;
    // Refused before a game has started.
    EXPECT_FALSE(Lobby().FlagStartOfGame(0x1FF));
    Lobby().StartGame(3);
    EXPECT_TRUE(Lobby().FlagStartOfGame(0x1FF));
    EXPECT_TRUE(log.Contains("Flagging Start of Game"));
    nwGameInfo info;
    Lobby().GetLocalGameInfo(info);
    // Only the low eight bits are kept: 0x1FF becomes 0xFF.
    EXPECT_EQ(info.m_nStartOfGame, 0xFF);
    Lobby().EndGame();
    Lobby().StartGame(3);
    Lobby().GetLocalGameInfo(info);
    // Starting another game clears the flags of the one before.
    EXPECT_EQ(info.m_nStartOfGame, 0);
#endif
}

TEST_F(LanLobby, TheEmptyDefaultsOfTheLanLobby) {
    nwILobby& lobby = Lobby();
    EXPECT_EQ(lobby.GetNumFriends(), 0);
    EXPECT_EQ(lobby.FindMail(3), 0);
    EXPECT_EQ(lobby.LobbyInfo2(), 0);
    EXPECT_EQ(lobby.UserInfo9(1), 0);
    // Indexes below 4 are accepted here; 4 is the first one refused.
    EXPECT_TRUE(lobby.UserInfo1(3));
    EXPECT_FALSE(lobby.UserInfo1(4));
    EXPECT_EQ(lobby.GetLobbyStatusC(), 3);
    EXPECT_TRUE(lobby.LobbyInfo17());
    EXPECT_TRUE(lobby.LobbyOp35(0));
    EXPECT_EQ(lobby.ScoreboardInfo5(1, 2), -1);
    nwLobbyFriend pal;
    pal.m_nId = 42;
    lobby.GetFriend(0, pal);
    // As with the games, a default that has nothing to give leaves the caller's record alone.
    EXPECT_EQ(pal.m_nId, 42u);
    nwLobbyAccount account;
    account.m_nId = 9;
    lobby.GetCurrentAccount(account);
    EXPECT_EQ(account.m_nId, 9u);
}

TEST_F(LanLobby, NegotiationNeverHappensOnTheLan) {
    nwSocketHandle client = nwNetwork::CreateSocket(1, 0);
    nwConnectionHandle connection;
    // The third argument asks for negotiation. It asserts and returns an empty handle, while the
    // same call with false starts a connection to the same address.
    EXPECT_ASSERTS(connection = nwSocket::FromHandle(client)->Connect(Address(HOST_1), "", true, nullptr),
                   "nwLobby: LAN clients should never require NAT negotiation.");
    EXPECT_TRUE(connection.IsEmpty());
    EXPECT_FALSE(nwSocket::FromHandle(client)->Connect(Address(HOST_1), "", false, nullptr).IsEmpty());
}

}  // namespace
