// The operation actions: the argument rules and editor lines they share, the lobby operations
// against a lobby that records its calls, the network operations and the web-address road, and
// the console and stats-tracking answers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ccore/clanguage.h"
#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"
#include "gcgamecore/gcaction/actionfamily.h"
#include "gcgamecore/gcaction/gcoperationaction.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"
#include "nwnetwork/nwgameinfo.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwlobbymail.h"
#include "nwnetwork/nwlobbyuser.h"
#include "nwnetwork/nwnetwork.h"
#include "win32/winshell.h"

namespace {

// The tests fill operation records by hand, run them with Execute() and compare the answer with
// what reached the other side: a lobby that writes down its calls, the static state of nwNetwork
// and gcNetGame, the recorded shell addresses or the log. Values pass through the shared
// gcOperation rules first, so those rules are tested on their own before the actions that use
// them. Lobby actions find their target through nwNetwork, so a test must install m_lobby with
// SetLobbyForTest before it runs one, and TearDown takes it out again.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Every call a lobby action makes, as text.
class tRecordingLobby : public nwILobby {
public:
    std::vector<std::string> m_calls;
    // With two games the valid indexes are 0 and 1, so a join of game 2 is the first one refused.
    int m_nGames = 2;
    nwGameInfo m_local{};
    // Counts the stores that changed something, not all stores.
    int m_nStored = 0;

    void Note(const std::string& call) { m_calls.push_back(call); }
    // Takes long long so that int, bool, uint32_t and int64_t arguments all print through one
    // helper; a bool comes out as 0 or 1.
    static std::string N(long long n) { return std::to_string(n); }

    void Connect() override { Note("Connect"); }
    void Disconnect() override { Note("Disconnect"); }
    void BeginGameListing(bool filter) override { Note("BeginGameListing " + N(filter)); }
    void EndGameListing() override { Note("EndGameListing"); }
    // Leaves no note, like the two local game info methods, so the expected call lists hold only
    // operations and not queries.
    int GetNumGames() override { return m_nGames; }
    void JoinGame(int game) override { Note("JoinGame " + N(game)); }
    void JoinGameDone() override { Note("JoinGameDone"); }
    void EndGame() override { Note("EndGame"); }
    void GetLocalGameInfo(nwGameInfo& info) override { info = m_local; }
    void SetLocalGameInfo(const nwGameInfo& info) override {
        // The comparison must come before the assignment, or the two would always be equal.
        if (info != m_local) ++m_nStored;
        m_local = info;
    }
    bool LobbyOp35(int a) override {
        Note("LobbyOp35 " + N(a));
        // The action turns this true into its answer of 1.0, unlike the void calls, after which it
        // answers 0.0.
        return true;
    }
    bool FlagStartOfGame(int a) override {
        Note("FlagStartOfGame " + N(a));
        return true;
    }
    void LobbyOp9() override { Note("LobbyOp9"); }
    void LobbyOp10() override { Note("LobbyOp10"); }
    void LobbyOp11(int a, int b) override { Note("LobbyOp11 " + N(a) + " " + N(b)); }
    void LobbyOp12(int a) override { Note("LobbyOp12 " + N(a)); }
    void LobbyOp17(bool on) override { Note("LobbyOp17 " + N(on)); }
    void LobbyOp19() override { Note("LobbyOp19"); }
    void LobbyOp20(int a) override { Note("LobbyOp20 " + N(a)); }
    void LobbyOp21() override { Note("LobbyOp21"); }
    void LobbyOp22() override { Note("LobbyOp22"); }
    void LobbyOp23(int a) override { Note("LobbyOp23 " + N(a)); }
    void LobbyOp24(int a) override { Note("LobbyOp24 " + N(a)); }
    void LobbyOp25() override { Note("LobbyOp25"); }
    void LobbyOp26() override { Note("LobbyOp26"); }
    void LobbyOp31() override { Note("LobbyOp31"); }
    void LobbyOp33(int a) override { Note("LobbyOp33 " + N(a)); }
    void FriendOp2(int i, bool f) override { Note("FriendOp2 " + N(i) + " " + N(f)); }
    void FriendOp9(int i) override { Note("FriendOp9 " + N(i)); }
    void FriendOp11() override { Note("FriendOp11"); }
    void GetMailMessage(int i, nwLobbyMail& mail) override {
        Note("GetMailMessage " + N(i));
        // The id is derived from the index, so message 1 becomes 71. A later "MailOp1 71" then
        // proves that the fetched message was passed on and not just the index.
        mail.m_nId = 70 + i;
    }
    void MailOp1(const nwLobbyMail& mail, bool on) override {
        Note("MailOp1 " + N(mail.m_nId) + " " + N(on));
    }
    void MailOp3(const nwLobbyMail& mail, int n) override { Note("MailOp3 " + N(mail.m_nId) + " " + N(n)); }
    void GetLobbyUser(int i, nwLobbyUser& user) override {
        Note("GetLobbyUser " + N(i));
        // Works like the mail ids: user 3 gets id 93, which UserOp0 must receive in place of the
        // index.
        user.m_nId = 90 + i;
    }
    void UserOp0(uint32_t user, int n) override { Note("UserOp0 " + N(user) + " " + N(n)); }
    void UserOp1(uint32_t user, bool f) override { Note("UserOp1 " + N(user) + " " + N(f)); }
    // The cast back to a signed number lets an id given as "-7" show as -7; without it the note
    // would read 4294967289.
    void AddScoreboard(uint32_t s) override { Note("AddScoreboard " + N(static_cast<int32_t>(s))); }
    void SetScoreboardValue(uint32_t s, int player, uint32_t c, int64_t value) override {
        Note("SetScoreboardValue " + N(s) + " " + N(player) + " " + N(c) + " " + N(value));
    }
    void ScoreboardOp5(int x, int zero) override { Note("ScoreboardOp5 " + N(x) + " " + N(zero)); }
    void ScoreboardOp14(uint32_t s, int x, int y) override {
        Note("ScoreboardOp14 " + N(s) + " " + N(x) + " " + N(y));
    }
    void AddScoreboardRowColumn(uint32_t s, uint32_t c) override {
        Note("AddScoreboardRowColumn " + N(s) + " " + N(c));
    }
};

// Make() creates the records in m_pool and m_made deletes them at the end. A new record keeps its
// default operation code, and several tests run that default without setting one.
class OperationActionTest : public ::testing::Test {
protected:
    // Both settings are static and outlive the test: the lobby pointer would otherwise point at a
    // destroyed member, and the limit of 2 set by the network test would remain.
    void TearDown() override {
        nwNetwork::SetLobbyForTest(nullptr);
        gcNetGame::SetMaxConnections(3);
    }
    // The reference stays valid until the fixture is destroyed, so a test may change and run one
    // record many times.
    template <class X>
    X& Make() {
        auto* action = static_cast<X*>(cNewObject<X>(&m_pool, nullptr));
        m_made.push_back(action);
        return *action;
    }
    gcValNumber* Number(cBase& owner, float value) {
        auto* node = static_cast<gcValNumber*>(cNewObject<gcValNumber>(&m_pool, &owner));
        node->m_fValue = value;
        return node;
    }
    static std::string Line(const gcExpression& action) {
        char line[256];
        cTextWriter text(line, sizeof(line));
        action.Describe(text);
        return line;
    }
    // The body of the destructor runs before the members are destroyed, so the records are deleted
    // while m_pool still exists.
    ~OperationActionTest() override {
        for (cBase* action : m_made) delete action;
    }

    cStaticMemPool m_pool{"OperationActions", 0x20000, 0};
    std::vector<cBase*> m_made;
    tRecordingLobby m_lobby;
};

// -- The shared rules -------------------------------------------------------------------------

TEST_F(OperationActionTest, NumbersIndexesAndFlagsFromValues) {
    // Serves only as the owner of the values; it is never run.
    auto& owner = Make<gcDoNetworkOp>();
    // Int cuts toward zero, turns NaN into 0 and clamps, so 1e10 gives INT32_MAX. Index cuts the
    // same way but gives INT32_MIN for NaN and for both overflows, so a bad index is negative and
    // fails a range check instead of picking entry 0. Flag compares with zero and does not cut
    // first: 0.5 is true although its integer is 0, NaN is true, and -0.0 is false.
    const struct {
        bool present;
        float value;
        int32_t asInt, asIndex;
        bool asFlag;
    } cases[] = {
        {false, 0.0f, 0, 0, false},
        {true, 2.9f, 2, 2, true},
        {true, -2.9f, -2, -2, true},
        {true, kNaN, 0, INT32_MIN, true},
        {true, 1e10f, INT32_MAX, INT32_MIN, true},
        {true, -1e10f, INT32_MIN, INT32_MIN, true},
        {true, 0.0f, 0, 0, false},
        {true, -0.0f, 0, 0, false},
        {true, 0.5f, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        gcValueRef value(&owner);
        // The first case leaves the value empty, which must read as 0 and false.
        if (c.present) value.Set(Number(owner, c.value));
        EXPECT_EQ(gcOperation::Int(value), c.asInt);
        EXPECT_EQ(gcOperation::Index(value), c.asIndex);
        EXPECT_EQ(gcOperation::Flag(value), c.asFlag);
    }
}

TEST_F(OperationActionTest, TextsAreCutAndNarrowedToPrintableAscii) {
    auto& owner = Make<gcDoNetworkOp>();
    // The size counts the terminator, so 8 keeps seven characters. A cut alone still returns true;
    // only a replaced character returns false. Each unit outside printable ASCII becomes one
    // question mark, tabs included. The third text has units whose low bytes, 0x22 and 0x68, are
    // printable, so plain narrowing to a byte would let them through as a quote and an h.
    const struct {
        const char16_t* text;
        int size;
        const char* out;
        bool clean;
    } cases[] = {{u"abcdefghij", 8, "abcdefg", true},
                 {u"a\u00e9 b", 16, "a? b", false},
                 {u"\u0122\u0168", 16, "??", false},
                 {u"tab\there", 16, "tab?here", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        tStringConst* text = tText(owner, c.text);
        char out[16];
        EXPECT_EQ(gcOperation::Text(text, out, c.size), c.clean);
        EXPECT_STREQ(out, c.out);
        // The text is not listed in m_made, so the loop deletes it itself.
        delete text;
    }
    // Filled beforehand, so the check shows that a null text empties the buffer rather than
    // leaving it alone.
    char out[4] = "xyz";
    EXPECT_TRUE(gcOperation::Text(nullptr, out, sizeof(out)));
    EXPECT_STREQ(out, "");
}

TEST_F(OperationActionTest, LeadingNumbersSaturate) {
    // Leading blanks and one sign are accepted, and reading ends at the first character that is
    // not a digit: "  42x" gives 42, while "--5" gives 0 because the second sign ends it at once.
    // Values beyond the range clamp, and the last two cases are the exact limits, which must come
    // through unchanged.
    const struct {
        const char* text;
        int32_t number;
    } cases[] = {{"  42x", 42},
                 {"-7", -7},
                 {"+3", 3},
                 {"x", 0},
                 {"", 0},
                 {"99999999999", INT32_MAX},
                 {"-99999999999", INT32_MIN},
                 {"--5", 0},
                 {"2147483647", INT32_MAX},
                 {"-2147483648", INT32_MIN}};
    for (const auto& c : cases) EXPECT_EQ(gcOperation::LeadingNumber(c.text), c.number) << c.text;
}

TEST_F(OperationActionTest, ACodeWithoutARowCallsNothing) {
    nwNetwork::SetLobbyForTest(&m_lobby);
    for (int32_t code : {7, 8, 13, 14, 15, 16, 34, 37, 1000, -1}) {
        auto& op = Make<gcDoLobbyOp>();
        op.m_nOperation = code;
        // An argument is present, so the silence of the lobby cannot be blamed on a missing value.
        op.m_valueA.Set(Number(op, 1.0f));
        EXPECT_EQ(op.Execute(), 0.0f) << code;
    }
    auto& friendOp = Make<gcDoLobbyFriendOp>();
    friendOp.m_nOperation = 14;
    EXPECT_EQ(friendOp.Execute(), 0.0f);
    EXPECT_TRUE(m_lobby.m_calls.empty());
    auto& save = Make<gcDoSaveGameOp>();
    save.m_nOperation = 99;
    // An unknown save operation answers 1.0, whereas the unknown lobby and friend operations above
    // answer 0.0.
    EXPECT_EQ(save.Execute(), 1.0f);
}

TEST_F(OperationActionTest, Lines) {
    // Both values stay set throughout, so the code alone decides what is shown: 5 prints the
    // first, 11 prints both and 0 prints neither.
    auto& lobby = Make<gcDoLobbyOp>();
    lobby.m_nOperation = 5;
    lobby.m_valueA.Set(Number(lobby, 2.0f));
    lobby.m_valueB.Set(Number(lobby, 3.0f));
    EXPECT_EQ(Line(lobby), "Lobby.?\?\?( 2.000 )");
    lobby.m_nOperation = 11;
    EXPECT_EQ(Line(lobby), "Lobby.?\?\?( 2.000, 3.000 )");
    lobby.m_nOperation = 0;
    EXPECT_EQ(Line(lobby), "Lobby.?\?\?( )");

    auto& load = Make<gcDoObjectLoad>();
    load.m_group.Set(Number(load, 1.0f));
    load.m_row.Set(Number(load, 2.0f));
    load.m_column.Set(Number(load, 3.0f));
    EXPECT_EQ(Line(load), "Object?\?\?( 1.000, <none>[2.000, 3.000] )");
    load.m_nOperation = 1;
    EXPECT_EQ(Line(load), "Object?\?\?( 1.000 )");
    load.m_nOperation = 2;
    EXPECT_EQ(Line(load), "Object?\?\?( )");

    auto& save = Make<gcDoSaveGameOp>();
    save.m_nOperation = 4;
    save.m_valueB.Set(Number(save, 1.0f));
    save.m_valueD.Set(Number(save, 2.0f));
    EXPECT_EQ(Line(save), "SaveGameOp( ?\?\?, 1.000, 2.000 )");
    // The two values are still set, but this operation prints neither of them.
    save.m_nOperation = 15;
    EXPECT_EQ(Line(save), "SaveGameOp( ?\?\?, 0 )");

    auto& board = Make<gcDoLobbyScoreboardOp>();
    // The values are set in another order than they are printed, so the line checks the order X,
    // scoreboard, second, Y.
    board.m_nOperation = 4;
    board.m_valueX.Set(Number(board, 1.0f));
    board.m_scoreboard.Set(Number(board, 5.0f));
    board.m_second.Set(Number(board, 6.0f));
    board.m_valueY.Set(Number(board, 2.0f));
    EXPECT_EQ(Line(board), "Scoreboard.?\?\?( 1.000, 5.000, 6.000, 2.000 )");
    board.m_nOperation = 0;
    EXPECT_EQ(Line(board), "Scoreboard.?\?\?( 5.000 )");
    board.m_nIdsAsText = 1;
    EXPECT_EQ(Line(board), "Scoreboard.?\?\?( <none> )");

    auto& network = Make<gcDoNetworkOp>();
    network.m_nOperation = 6;
    network.m_value.Set(Number(network, 3.0f));
    EXPECT_EQ(Line(network), "Network.?\?\?( 3.000 )");
    // This operation shows the text instead of the value, so the 3 set above disappears.
    network.m_nOperation = 14;
    EXPECT_EQ(Line(network), "Network.?\?\?( <none> )");
    network.m_pText.Set(tText(network, u"https://x.org"));
    EXPECT_EQ(Line(network), "Network.?\?\?( https://x.org )");
    // Value and text are both set by now, and this operation shows neither.
    network.m_nOperation = 4;
    EXPECT_EQ(Line(network), "Network.?\?\?( )");

    auto& game = Make<gcDoLobbyConfigureGame>();
    game.m_value.Set(Number(game, 4.0f));
    EXPECT_EQ(Line(game), "LobbyGame.Set?\?\?( 4.000 )");
    auto& user = Make<gcDoLobbyUserOp>();
    user.m_index.Set(Number(user, 1.0f));
    EXPECT_EQ(Line(user), "User.?\?\?( 1.000, ?\?\? )");
    user.m_nOperation = 1;
    EXPECT_EQ(Line(user), "User.?\?\?( 1.000 )");
    auto& mail = Make<gcDoLobbyMailOp>();
    mail.m_index.Set(Number(mail, 1.0f));
    EXPECT_EQ(Line(mail), "LobbyMail.?\?\?( 1.000 )");
    mail.m_nOperation = 3;
    EXPECT_EQ(Line(mail), "LobbyMail.?\?\?( 1.000, ?\?\? )");
    auto& stats = Make<gcDoStatsTrackingOp>();
    stats.m_nOperation = 7;
    stats.m_value0.Set(Number(stats, 1.0f));
    EXPECT_EQ(Line(stats), "StatsTracking.?\?\?( 1.000 )");
    auto& console = Make<gcDoConsoleOp>();
    console.m_nOperation = 14;
    console.m_value0.Set(Number(console, 1.5f));
    EXPECT_EQ(Line(console), "Console.?\?\?( 1.500 )");
    // The first value is still set, but operation 36 prints references, and none is set here.
    console.m_nOperation = 36;
    EXPECT_EQ(Line(console), "Console.?\?\?( )");
}

// -- Lobby --------------------------------------------------------------------------------------

TEST_F(OperationActionTest, WithoutALobbyEveryLobbyActionAnswersZero) {
    nwNetwork::SetLobbyForTest(nullptr);
    // Fatal, because with some lobby still installed the zero answers below would prove nothing.
    ASSERT_EQ(nwNetwork::GetLobby(), nullptr);
    auto& op = Make<gcDoLobbyOp>();
    // With a lobby this operation answers 1.0, so the 0.0 here can only come from its absence.
    op.m_nOperation = 35;
    EXPECT_EQ(op.Execute(), 0.0f);
    EXPECT_EQ(Make<gcDoLobbyConfigureGame>().Execute(), 0.0f);
    EXPECT_EQ(Make<gcDoLobbyFriendOp>().Execute(), 0.0f);
    EXPECT_EQ(Make<gcDoLobbyMailOp>().Execute(), 0.0f);
    EXPECT_EQ(Make<gcDoLobbyScoreboardOp>().Execute(), 0.0f);
    EXPECT_EQ(Make<gcDoLobbyUserOp>().Execute(), 0.0f);
}

TEST_F(OperationActionTest, LobbyOperationsCallTheLobbyWithTheirArguments) {
    nwNetwork::SetLobbyForTest(&m_lobby);
    // The arguments are 4.5 and -3.5 and reach the lobby as 4 and -3, cut toward zero. Codes 2 and
    // 32 share one call and differ in its filter flag, and so do 17 and 18 with their on flag.
    // Only code 35 has a call with a result, so it alone answers 1.0.
    const struct {
        int32_t code;
        const char* call;
        float answer;
    } cases[] = {
        {0, "Connect", 0.0f},        {1, "Disconnect", 0.0f},      {2, "BeginGameListing 0", 0.0f},
        {3, "EndGameListing", 0.0f}, {6, "EndGame", 0.0f},         {9, "LobbyOp9", 0.0f},
        {10, "LobbyOp10", 0.0f},     {11, "LobbyOp11 4 -3", 0.0f}, {12, "LobbyOp12 4", 0.0f},
        {17, "LobbyOp17 1", 0.0f},   {18, "LobbyOp17 0", 0.0f},    {19, "LobbyOp19", 0.0f},
        {20, "LobbyOp20 4", 0.0f},   {21, "LobbyOp21", 0.0f},      {22, "LobbyOp22", 0.0f},
        {23, "LobbyOp23 4", 0.0f},   {24, "LobbyOp24 4", 0.0f},    {25, "LobbyOp25", 0.0f},
        {26, "LobbyOp26", 0.0f},     {31, "LobbyOp31", 0.0f},      {32, "BeginGameListing 1", 0.0f},
        {33, "LobbyOp33 4", 0.0f},   {35, "LobbyOp35 4", 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Cleared for each case, because the check below compares the whole list and so also
        // catches an extra call.
        m_lobby.m_calls.clear();
        auto& op = Make<gcDoLobbyOp>();
        op.m_nOperation = c.code;
        op.m_valueA.Set(Number(op, 4.5f));
        op.m_valueB.Set(Number(op, -3.5f));
        EXPECT_EQ(op.Execute(), c.answer);
        EXPECT_EQ(m_lobby.m_calls, std::vector<std::string>{c.call});
    }
    m_lobby.m_calls.clear();
    auto& start = Make<gcDoLobbyOp>();
    // The answer depends on the build: with KG_DEBUG the operation answers 0.0 and does not call
    // the lobby, otherwise it answers 1.0.
    start.m_nOperation = 36;
#if defined(KG_DEBUG)
    EXPECT_EQ(start.Execute(), 0.0f);
    EXPECT_TRUE(m_lobby.m_calls.empty());
#else
    EXPECT_EQ(start.Execute(), 1.0f);
#endif
}

TEST_F(OperationActionTest, AJoinChecksTheGameAndThePassword) {
    nwNetwork::SetLobbyForTest(&m_lobby);
    auto& join = Make<gcDoLobbyOp>();
    join.m_nOperation = 5;
    cLogCapture log;
    // Game 2 is one past the last, -1 is below the first, and NaN is no index at all. Each is
    // refused before the lobby hears of it.
    for (float game : {2.0f, -1.0f, kNaN}) {
        join.m_valueA.Set(Number(join, game));
        EXPECT_EQ(join.Execute(), 0.0f);
    }
    EXPECT_TRUE(log.Contains("Lobby.JoinGame: Selects invalid game [2]"));
    EXPECT_TRUE(log.Contains("Lobby.JoinGame: Selects invalid game [-1]"));
    EXPECT_TRUE(m_lobby.m_calls.empty());
    join.m_valueA.Set(Number(join, 1.0f));
    // The game index is valid now, so the password is the only reason left to refuse. It is
    // checked before JoinGame, which is why the call list is still empty afterwards.
    join.m_pPassword.Set(tText(join, u"p\u0122ss"));
    EXPECT_EQ(join.Execute(), 0.0f);
    EXPECT_TRUE(log.Contains("Lobby.JoinGame: password is not printable ASCII"));
    EXPECT_TRUE(m_lobby.m_calls.empty());
    // Without a network session no client starts; the lobby hears of the join's end all the same.
    join.m_pPassword.Set(tText(join, u"longpassword"));
    EXPECT_EQ(join.Execute(), 0.0f);
    EXPECT_EQ(m_lobby.m_calls, (std::vector<std::string>{"JoinGame 1", "JoinGameDone"}));

    // A session starts the client at the joined game's host with the password's first 7 characters.
    static std::string s_password;
    static nwAddress s_host;
    // The hooks are handed over by pointer, so the object must outlive the join; being static, it
    // does.
    static const gcNetGame::SessionHooks hooks = [] {
        gcNetGame::SessionHooks h;
        h.StartClient = [](bool, const nwAddress& host, const char* password) {
            s_password = password;
            s_host = host;
            return true;
        };
        return h;
    }();
    // The client's host comes from the lobby's local game info. This byte marks the address so
    // that it can be recognised in s_host.
    m_lobby.m_local.m_hostAddress.address[0] = 0x7F;
    m_lobby.m_calls.clear();
    // The hooks are static state as well, so they are taken out again right after the one join
    // that needs them.
    gcNetGame::SetSessionHooks(&hooks);
    EXPECT_EQ(join.Execute(), 1.0f);
    gcNetGame::SetSessionHooks(nullptr);
    // The password "longpassword" is still set from the step before and arrives cut to seven
    // characters.
    EXPECT_EQ(s_password, "longpas");
    EXPECT_EQ(s_host.address[0], 0x7F);
    EXPECT_EQ(m_lobby.m_calls, (std::vector<std::string>{"JoinGame 1", "JoinGameDone"}));
}

TEST_F(OperationActionTest, ConfigureGameSetsOneMember) {
    nwNetwork::SetLobbyForTest(&m_lobby);
    auto& set = Make<gcDoLobbyConfigureGame>();
    // A single value serves numbers and flags: 3.7 is cut to 3 for the numbers and counts as true
    // for the flags.
    set.m_value.Set(Number(set, 3.7f));
    for (int32_t code : {0, 1, 3, 4, 5, 6}) {
        set.m_nOperation = code;
        EXPECT_EQ(set.Execute(), 1.0f);
    }
    EXPECT_EQ(m_lobby.m_local.m_nMaxPlayers, 3);
    EXPECT_EQ(m_lobby.m_local.m_nSettingA, 3);
    EXPECT_EQ(m_lobby.m_local.m_nMapIndex, 3);
    EXPECT_TRUE(m_lobby.m_local.m_bOptionFlag);
    EXPECT_TRUE(m_lobby.m_local.m_bOptionFlag2);
    EXPECT_TRUE(m_lobby.m_local.m_bOptionFlag3);
    // One change for each of the six codes. The lobby counts only stores that differ, so each code
    // must have altered a member.
    EXPECT_EQ(m_lobby.m_nStored, 6);
    // Left out of the loop above because it answers 1.0 without changing the game info, so the
    // count stays at 6.
    set.m_nOperation = 2;
    EXPECT_EQ(set.Execute(), 1.0f);
    EXPECT_EQ(m_lobby.m_nStored, 6);
}

TEST_F(OperationActionTest, FriendMailUserAndScoreboardCalls) {
    nwNetwork::SetLobbyForTest(&m_lobby);
    // The first run uses the default operation, which is the one that takes the flag besides the
    // index.
    auto& friendOp = Make<gcDoLobbyFriendOp>();
    friendOp.m_index.Set(Number(friendOp, 2.0f));
    friendOp.m_bFlag = true;
    friendOp.Execute();
    friendOp.m_nOperation = 9;
    friendOp.Execute();
    friendOp.m_nOperation = 11;
    friendOp.Execute();
    auto& mail = Make<gcDoLobbyMailOp>();
    mail.m_index.Set(Number(mail, 1.0f));
    // Mail operations fetch the message by index first and then pass the message itself on, so
    // each one leaves two notes.
    mail.m_nOperation = 2;
    EXPECT_EQ(mail.Execute(), 0.0f);
    // The 4 in the expected note is a number the record holds by default; the test never sets it.
    mail.m_nOperation = 3;
    mail.Execute();
    auto& user = Make<gcDoLobbyUserOp>();
    user.m_index.Set(Number(user, 3.0f));
    // This number goes to the lobby as the second argument, behind the id of the fetched user.
    user.m_nNumber = 6;
    EXPECT_EQ(user.Execute(), 0.0f);
    // The list was not cleared between the actions, so it also proves that the calls came in this
    // order.
    EXPECT_EQ(m_lobby.m_calls,
              (std::vector<std::string>{"FriendOp2 2 1", "FriendOp9 2", "FriendOp11", "GetMailMessage 1",
                                        "MailOp1 71 1", "GetMailMessage 1", "MailOp3 71 4", "GetLobbyUser 3",
                                        "UserOp0 93 6"}));

    m_lobby.m_calls.clear();
    auto& board = Make<gcDoLobbyScoreboardOp>();
    // From here the ids are read as text by the rule for leading numbers. The first run has no
    // text and gives 0, "x" gives 0 as well, and the last text clamps to 2147483647.
    board.m_nIdsAsText = 1;
    EXPECT_EQ(board.Execute(), 0.0f);
    for (const char16_t* text : {u"  42x", u"-7", u"+3", u"x", u"99999999999"}) {
        board.m_pScoreboardText.Set(tText(board, text));
        board.Execute();
    }
    // This operation takes only the X value and passes 0 as the second argument; the scoreboard
    // text plays no part.
    board.m_nOperation = 5;
    board.m_valueX.Set(Number(board, 8.0f));
    board.Execute();
    // The scoreboard text is still the last one from the loop, so the clamped id appears again,
    // now beside the column 12.
    board.m_nOperation = 2;
    board.m_pSecondText.Set(tText(board, u"12"));
    board.Execute();
    EXPECT_EQ(m_lobby.m_calls,
              (std::vector<std::string>{"AddScoreboard 0", "AddScoreboard 42", "AddScoreboard -7",
                                        "AddScoreboard 3", "AddScoreboard 0", "AddScoreboard 2147483647",
                                        "ScoreboardOp5 8 0", "AddScoreboardRowColumn 2147483647 12"}));
}

// X and Y are left unset and read as 0, so the call gets player 0 and value 0 around the column id
// 6.
TEST_F(OperationActionTest, AnOldScoreboardRecordSetsPlayerZerosValueToZero) {
    nwNetwork::SetLobbyForTest(&m_lobby);
    auto& board = Make<gcDoLobbyScoreboardOp>();
    board.m_nOperation = 4;
    board.m_scoreboard.Set(Number(board, 5.0f));
    board.m_second.Set(Number(board, 6.0f));
    EXPECT_EQ(board.Execute(), 0.0f);
    EXPECT_EQ(m_lobby.m_calls, std::vector<std::string>{"SetScoreboardValue 5 0 6 0"});
}

// -- Network, console, stats ----------------------------------------------------------------------

TEST_F(OperationActionTest, NetworkModesErrorsAndConnections) {
    auto& op = Make<gcDoNetworkOp>();
    // Each pair is an operation and the mode it must set. The first pair is repeated at the end to
    // show that the mode can go back to GM_NONE, and it leaves that mode behind.
    const int32_t modes[][2] = {{8, GM_NONE}, {9, GM_ADHOC}, {10, GM_LAN}, {11, GM_INTERNET}, {8, GM_NONE}};
    for (const auto& mode : modes) {
        op.m_nOperation = mode[0];
        EXPECT_EQ(op.Execute(), 0.0f);
        EXPECT_EQ(nwNetwork::GetGameMode(), mode[1]);
    }
    nwNetwork::SetLastError(4);
    // Clears the error set just before, and the answer is 0.0 like that of the other network
    // operations.
    op.m_nOperation = 3;
    EXPECT_EQ(op.Execute(), 0.0f);
    EXPECT_EQ(nwNetwork::GetLastError(), 0);

    op.m_nOperation = 6;
    // An accepted limit comes first, so the check after the refused ones can tell "unchanged" from
    // some default.
    op.m_value.Set(Number(op, 2.0f));
    EXPECT_EQ(op.Execute(), 0.0f);
    EXPECT_EQ(gcNetGame::GetMaxConnections(), 2);
    cLogCapture log;
    for (float count : {7.0f, -1.0f}) {
        op.m_value.Set(Number(op, count));
        EXPECT_EQ(op.Execute(), 0.0f);
    }
    EXPECT_TRUE(log.Contains("NetworkOp: Invalid max connections [7]"));
    EXPECT_TRUE(log.Contains("NetworkOp: Invalid max connections [-1]"));
    EXPECT_EQ(gcNetGame::GetMaxConnections(), 2);
    // A refused count is reported in the log, not raised as an assertion.
    EXPECT_TRUE(log.Assertions().empty());
    // These codes are checked for their answer only. The ones tested above are left out, and so is
    // 14, which has its own test.
    for (int32_t code : {0, 1, 2, 4, 5, 7, 12, 13, 15}) {
        op.m_nOperation = code;
        EXPECT_EQ(op.Execute(), 0.0f) << code;
    }
}

TEST_F(OperationActionTest, WebAddressesGoOnlyThroughTheSafeOpener) {
    // Recording is process-wide, so the former setting is kept and put back at the end.
    const bool wasRecording = PlatShellSetRecording(true);
    PlatShellClearRecorded();
    auto& op = Make<gcDoNetworkOp>();
    op.m_nOperation = 14;
    op.m_pText.Set(tText(op, u"https://example.org/a?b=1"));
    EXPECT_EQ(op.Execute(), 0.0f);
    EXPECT_EQ(PlatShellRecorded(), std::vector<std::string>{"https://example.org/a?b=1"});
    PlatShellClearRecorded();
    cLogCapture log;
    // An operation without a text is refused too and counts as the first of the eight refusals
    // below.
    op.m_pText.Set(nullptr);
    op.Execute();
    // The seven texts fail in different ways: schemes other than http and https, a blank, a quote,
    // a drive path, an address with no host and a character outside ASCII.
    for (const char16_t* text : {u"file:///etc/passwd", u"javascript:alert(1)", u"https://a b",
                                 u"https://x.org/\"", u"C:\\x", u"http://", u"https://\u00e9.org"}) {
        op.m_pText.Set(tText(op, text));
        EXPECT_EQ(op.Execute(), 0.0f);
    }
    EXPECT_TRUE(PlatShellRecorded().empty());
    // One refusal for the missing text and seven for the list, so each attempt is logged exactly
    // once.
    EXPECT_EQ(log.Count("OpenUrl refused"), 8);
    PlatShellSetRecording(wasRecording);
}

TEST_F(OperationActionTest, ConsoleAndStatsAnswers) {
    auto& console = Make<gcDoConsoleOp>();
    for (int32_t code : {39, 40, 41, 51, 52, 53}) {
        console.m_nOperation = code;
        EXPECT_EQ(console.Execute(), 1.0f) << code;
    }
    // 99 is no known language and NaN is no number, so both must leave the current language alone
    // and answer 0.0.
    for (float language : {99.0f, kNaN}) {
        console.m_nOperation = 17;
        console.m_value0.Set(Number(console, language));
        // Read anew in each pass, so the comparison does not depend on which language was set at
        // the start.
        const int before = cLanguage::Get(0);
        EXPECT_EQ(console.Execute(), 0.0f);
        EXPECT_EQ(cLanguage::Get(0), before);
    }
    auto& stats = Make<gcDoStatsTrackingOp>();
    for (int32_t code = 0; code <= 11; ++code) {
        stats.m_nOperation = code;
        EXPECT_EQ(stats.Execute(), 0.0f);
    }
    // No stats service is present, so the zeros above are the answers given without one.
    EXPECT_EQ(nwNetwork::GetStatsService(), nullptr);
}

}  // namespace
