// The lobby's string values and number values over a test lobby: what each asks, the bounds that
// keep them inside the records a lobby fills, and that none of its texts reaches the log.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ccore/cstrutil.h"
#include "common/logcapture.h"
#include "devicelobbyrows.h"
#include "valuefamily.h"
#include "valuelobby.h"

namespace {

// A string value that gives a fixed text.
class tLobbyText : public gcStringValueT<tLobbyText, gcStringValue> {
public:
    static constexpr const char* TYPE_NAME = "tLobbyText";
    static constexpr const char* DISPLAY_NAME = "Lobby Text";
    static constexpr int TYPE_ID = TESTTYPE_LOBBYNAMETEXT;

    explicit tLobbyText(cBase* owner = nullptr) : gcStringValueT(owner) {}
    // Passes the caller's size on as the limit of the copy, so the text is cut to the buffer it is
    // asked for.
    void GetText(char16_t* out, int size) const override { cStrCopyNW(out, m_pText, size); }

    // Borrowed, not copied: whatever is assigned here has to outlive the object. The tests assign
    // string literals, which last for the whole run.
    const char16_t* m_pText = u"";
    struct Record;
};
struct tLobbyText::Record : cRecord<tLobbyText, gcStringValue, 1, 1> {};

// What Text puts in the buffer before it asks a value. Getting this back means that GetText left
// the buffer alone, while an empty string means that it wrote an empty text. The tests keep these
// two outcomes apart.
const std::u16string KEEP = u"keep";

// The tests declare a tValueLobby, set its fields and run values against it. No value is handed
// the lobby: declaring one is enough for the values to reach it, and the first test gets its
// no-lobby case by declaring none.
class LobbyValuesTest : public ValueFamilyTest {
protected:
    void SetUp() override {
        ValueFamilyTest::SetUp();
        tLobbyText::Type();
    }
    // The text of the string value into a buffer that held "keep".
    std::u16string Text(const gcStringValue& value, int size = 64) {
        // Holds 300 characters although a value is told of 64 by default, so KEEP fits whatever
        // size a test passes.
        char16_t buffer[300] = {};
        cStrCopyNW(buffer, KEEP.c_str(), 300);
        value.GetText(buffer, size);
        return buffer;
    }
    // The owner is the value whose slot will take the name. The tests delete that value and leave
    // the name to it.
    tLobbyText* Named(const char16_t* text, cBase* owner) {
        auto* name = Make<tLobbyText>(owner);
        name->m_pText = text;
        return name;
    }
    template <class T>
    T* Indexed(uint32_t option, float index) {
        // Makes a value with its option and its index slot set. The index number is owned by the
        // value, so the caller deletes just the value.
        auto* value = Make<T>();
        value->m_nOption = option;
        value->m_pIndex.Set(Number(index, value));
        return value;
    }
    // A scoreboard of id 7 with row columns 3, 7, 9 and two rows.
    void FillBoard(tValueLobby& lobby) {
        // Both rows get figures that differ by row and by word, so a read from the wrong place
        // gives a number that the tests do not expect.
        nwLobbyScoreboard& board = *lobby.m_board;
        board.m_nId = 7;
        board.m_nRowColumns = 3;
        board.m_rowColumns[0] = 3;
        board.m_rowColumns[1] = 7;
        board.m_rowColumns[2] = 9;
        board.m_nRows = 2;
        for (int r = 0; r < 2; ++r) {
            nwLobbyScoreboardRow& row = board.m_rows[r];
            // Word 0 of a row is 100 or 101, which no test expects back. Words 1 and 2 are the two
            // fields that the info values read: 11 and 21 for row 1.
            row.m_words[0] = 100 + r;
            row.m_words[1] = 10 + r;
            row.m_words[2] = 20 + r;
            // Column figures start at word 8 and follow the order of m_rowColumns, so a column is
            // found by its position and not by its id. Id 9 stands at position 2, which for row 1
            // gives 1000 * 2 + 2 = 2002.
            for (int k = 0; k < 3; ++k) row.m_words[8 + k] = uint32_t(1000 * (r + 1) + k);
        }
        // Row 0 gets no name, so a test that reads "second row" has really read row 1.
        tValueLobby::SetRowName(board.m_rows[1], "second row");
    }
};

// Makes an object of each type in the table, without filling its slots, and runs it with no lobby
// declared. Strings have to leave the buffer as it was, numbers have to give 0, and assignments
// have to return quietly.
TEST_F(LobbyValuesTest, WithoutALobbyTextsStayAndNumbersAreZero) {
    cLogCapture log;
    for (const ValueFamilyRow& row : tDeviceLobbyRows::Rows()) {
        SCOPED_TRACE(row.m_sName);
        cBase* object = NewOf(row.m_pType());
        if (auto* string = DynamicCast<gcStringValue>(object)) {
            EXPECT_EQ(Text(*string), KEEP);
            // There is no lobby to look at afterwards, so the assignment is checked just by its
            // return and by the empty log at the end.
            if (auto* lvalue = DynamicCast<gcStringLValue>(object)) lvalue->SetText(u"anything");
        } else if (std::string(row.m_sName).find("Lobby") != std::string::npos) {
            // Number values whose name lacks "Lobby" are made and deleted but not executed; the
            // zero is asked of the lobby's own values alone. String values are tested whatever
            // their name.
            auto* value = static_cast<gcValue*>(object);
            EXPECT_EQ(value->Execute(), 0.0f);
            if (auto* lvalue = DynamicCast<gcLValue>(object)) lvalue->SetValue(1.0f);
        }
        delete object;
    }
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(LobbyValuesTest, GameStringsReadListedAndHostedGamesAndWriteOnlyTheHostedOne) {
    tValueLobby lobby;
    // Two listed games make 0 and 1 the valid indices, so the index 2 used further down is the
    // first one past the end.
    lobby.m_nGames = 2;
    std::strcpy(lobby.m_listedGame.m_szName, "listed");
    std::strcpy(lobby.m_localGame.m_szName, "mine");
    std::strcpy(lobby.m_localGame.m_szPassword, "secret");
    auto* game = Indexed<gcLobbyGameStrings>(gcLobbyGameStrings::OPTION_NAME, 1.0f);
    EXPECT_EQ(Text(*game), u"listed");
    // At the number of listed games: the empty record.
    game->m_pIndex.Set(Number(2.0f, game));
    // Past the end the value still writes, and what it writes is an empty text. KEEP would show up
    // here if it had returned early.
    EXPECT_EQ(Text(*game), u"");
    game->m_nMode = gcLobbyGameStrings::MODE_CURRENT;
    EXPECT_EQ(Text(*game), u"mine");
    // Assigned once in the current mode and once more in the listed mode. The count of 0 below
    // covers both attempts.
    game->SetText(u"changed");
    game->m_nMode = gcLobbyGameStrings::MODE_LISTED;
    game->SetText(u"changed");
    EXPECT_EQ(lobby.Calls("SetLocalGameInfo"), 0);

    game->m_nMode = gcLobbyGameStrings::MODE_HOSTED;
    // Thirty characters, of which the name keeps the first 19, a to s. The same text assigned as
    // the password further down keeps 7, a to g.
    game->SetText(u"abcdefghijklmnopqrstuvwxyz1234");
    EXPECT_EQ(lobby.Calls("SetLocalGameInfo"), 1);
    EXPECT_STREQ(lobby.m_storedGame.m_szName, "abcdefghijklmnopqrs");
    // The password was not assigned, yet it is in the stored record: a write sends the whole local
    // game with one field replaced.
    EXPECT_STREQ(lobby.m_storedGame.m_szPassword, "secret");
    game->m_nOption = gcLobbyGameStrings::OPTION_PASSWORD;
    EXPECT_EQ(Text(*game), u"secret");
    game->SetText(u"abcdefghijklmnopqrstuvwxyz1234");
    EXPECT_STREQ(lobby.m_storedGame.m_szPassword, "abcdefg");
    // The name is "mine" again and not the cut alphabet of the first write. Each write starts from
    // m_localGame, which the test lobby leaves unchanged when it stores a record.
    EXPECT_STREQ(lobby.m_storedGame.m_szName, "mine");
    delete game;
}

TEST_F(LobbyValuesTest, ScoreboardStringsNameTheBoardByValueOrByNameString) {
    tValueLobby lobby;
    FillBoard(lobby);
    auto* value = Make<gcLobbyScoreboardStrings>();
    value->m_pScoreboard.Set(Number(7.0f, value));
    value->m_pRow.Set(Number(1.0f, value));
    EXPECT_EQ(Text(*value), u"second row");
    // m_nLastId is the id that the lobby was last asked for. It separates a lookup of the right
    // board from a text that merely happens to match.
    EXPECT_EQ(lobby.m_nLastId, 7u);

    // By name without a name string: scoreboard 0, which no lobby has.
    value->m_nByName = 1;
    // The number slot still holds 7, so the empty text and the id 0 show that it is not read once
    // the board is given by name.
    EXPECT_EQ(Text(*value), u"");
    EXPECT_EQ(lobby.m_nLastId, 0u);
    // The digits are read up to the first other character, so "12a" asks for board 12, which this
    // lobby does not have.
    value->m_pName.Set(Named(u"12a", value));
    EXPECT_EQ(Text(*value), u"");
    EXPECT_EQ(lobby.m_nLastId, 12u);
    // Leading spaces are skipped, so this names board 7 again.
    value->m_pName.Set(Named(u"  7", value));
    EXPECT_EQ(Text(*value), u"second row");
    delete value;
}

TEST_F(LobbyValuesTest, RowsOutsideTheRecordReadNothing) {
    tValueLobby lobby;
    FillBoard(lobby);
    // The count comes from the lobby and may exceed the array. With this one, row 100 lies within
    // the claimed rows, so it has to be refused by the size of the array and not by the count.
    lobby.m_board->m_nRows = 0x7FFFFFFF;
    lobby.m_board->m_nRowColumns = 1000;
    auto* strings = Make<gcLobbyScoreboardStrings>();
    strings->m_pScoreboard.Set(Number(7.0f, strings));
    auto* info = Make<gcValLobbyScoreboardInfo>();
    info->m_pScoreboard.Set(Number(7.0f, info));
    info->m_pColumn.Set(Number(12345.0f, info));
    // 100 and 1e9 are both below the claimed 2147483647 rows, NaN has no integer value at all, and
    // -5 lies before the first row.
    for (float row : {100.0f, 1e9f, std::numeric_limits<float>::quiet_NaN(), -5.0f}) {
        SCOPED_TRACE(row);
        strings->m_pRow.Set(Number(row, strings));
        EXPECT_EQ(Text(*strings), u"");
        info->m_pRow.Set(Number(row, info));
        // Options 2 and 3 read a field of the row and option 4 a column of it. Options 0 and 1
        // give the board's counts, which do not depend on the row, so they are left out.
        for (uint32_t option : {2u, 3u, 4u}) {
            info->m_nOption = option;
            EXPECT_EQ(info->Execute(), 0.0f);
        }
    }
    // Counts above the record's are held to it: an unknown column searches 64 columns, not 1000.
    info->m_pRow.Set(Number(1.0f, info));
    // Row 1 is a valid row, so this zero comes from the search for column 12345 and not from the
    // row check.
    info->m_nOption = gcValLobbyScoreboardInfo::OPTION_COLUMN;
    EXPECT_EQ(info->Execute(), 0.0f);
    delete info;
    delete strings;
}

TEST_F(LobbyValuesTest, ScoreboardRowStringsAndAccountsLeaveTheBufferWhereTheyReadNothing) {
    tValueLobby lobby;
    FillBoard(lobby);
    auto* row = Make<gcLobbyScoreboardRowStrings>();
    // A negative row leaves the buffer untouched here, whereas the scoreboard strings write an
    // empty text for one. Callers that reuse a buffer see the difference.
    row->m_pRow.Set(Number(-1.0f, row));
    EXPECT_EQ(Text(*row), KEEP);
    // No call at all: the row is checked before the lobby is asked.
    EXPECT_EQ(lobby.Calls("GetScoreboardRow"), 0);
    row->m_pRow.Set(Number(1.0f, row));
    EXPECT_EQ(Text(*row), u"second row");

    std::strcpy(lobby.m_account.m_szName, "account");
    auto* account = Make<gcLobbyAccountStrings>();
    // Mode 2 is not a mode that reads an account. The single GetCurrentAccount call counted below
    // belongs to MODE_CURRENT, so this mode asked nothing.
    account->m_nMode = 2;
    EXPECT_EQ(Text(*account), KEEP);
    account->m_nMode = gcLobbyAccountStrings::MODE_CURRENT;
    EXPECT_EQ(Text(*account), u"account");
    EXPECT_EQ(lobby.Calls("GetCurrentAccount"), 1);
    delete account;
    delete row;
}

TEST_F(LobbyValuesTest, EightBitTextsWidenToTheSameCodePointsAndStopAtTheirArrays) {
    tValueLobby lobby;
    // A name that fills its 20 bytes with no terminator, then the flags word behind it.
    std::memset(lobby.m_friend.m_szName, 'n', sizeof(lobby.m_friend.m_szName));
    // Where char is signed this byte is negative, and widening it directly would give 0xFFE9. The
    // name has to read back as 0x00E9.
    lobby.m_friend.m_szName[0] = char(0xE9);
    // Four nonzero bytes: a read that ran past the unterminated name would carry on into them, and
    // the length would come out above 20.
    lobby.m_friend.m_nFlags = 0x41414141;
    std::strcpy(lobby.m_user.m_szName, "\xE9t\xE9");
    auto* friendName = Indexed<gcLobbyFriendStrings>(0, 0.0f);
    const std::u16string name = Text(*friendName);
    EXPECT_EQ(name.size(), 20u);
    EXPECT_EQ(name[0], char16_t(0xE9));
    auto* user = Indexed<gcLobbyUserStrings>(0, 3.0f);
    EXPECT_EQ(Text(*user), u"\u00E9t\u00E9");
    EXPECT_EQ(lobby.m_nLastIndex, 3);
    // A size of 2 counts the terminator, which leaves room for one character of the three.
    EXPECT_EQ(Text(*user, 2), u"\u00E9");
    delete user;
    delete friendName;
}

TEST_F(LobbyValuesTest, ConfigStringsNarrowWideCharactersToAQuestionMark) {
    tValueLobby lobby;
    auto* config = Make<gcLobbyConfigStrings>();
    // U+0141 does not fit in one byte and turns into a question mark. U+00E9 does fit and is
    // stored as the byte 0xE9, so reading the name back restores it but not the first one.
    config->SetText(u"ab\u0141\u00E9");
    EXPECT_STREQ(lobby.m_szPlayerName, "ab?\xE9");
    EXPECT_EQ(Text(*config), u"ab?\u00E9");
    config->m_nOption = 1;
    // Option 1 has no text: the assignment adds no SetPlayerName call to the one made above, and
    // the read leaves the buffer alone.
    config->SetText(u"other");
    EXPECT_EQ(lobby.Calls("SetPlayerName"), 1);
    EXPECT_EQ(Text(*config), KEEP);
    delete config;
}

TEST_F(LobbyValuesTest, ConnectionAndSessionStatus) {
    tValueLobby lobby;
    auto* connection = Make<gcValLobbyConnectionStatus>();
    // Each row gives the status asked for, the lobby's state and the result. Asking for 1 accepts
    // the states 1 and 3; asking for 2 accepts 2 but not 3.
    const struct {
        uint32_t field;
        int status;
        float expected;
    } cases[] = {{1, 1, 1.0f}, {1, 3, 1.0f}, {1, 2, 0.0f}, {1, 0, 0.0f},
                 {2, 2, 1.0f}, {2, 3, 0.0f}, {0, 0, 1.0f}};
    for (const auto& c : cases) {
        connection->m_nStatus = c.field;
        lobby.m_nConnection = c.status;
        EXPECT_EQ(connection->Execute(), c.expected) << c.field << " " << c.status;
    }
    auto* session = Make<gcValLobbySessionStatus>();
    lobby.m_nSession = nwILobby::SS_IN_GAME;
    // The status that a new value asks for does not match SS_IN_GAME; 1 does.
    EXPECT_EQ(session->Execute(), 0.0f);
    session->m_nStatus = 1;
    EXPECT_EQ(session->Execute(), 1.0f);
    delete session;
    delete connection;
}

TEST_F(LobbyValuesTest, StatusQueriesAskTheirOwnLobbyQuery) {
    tValueLobby lobby;
    // Four different figures, 4 to 7 in the order of the queries, so a query that read its
    // neighbour's figure would fail the comparison.
    lobby.m_nStatusA = 4;
    lobby.m_nStatusB = 5;
    lobby.m_nStatusC = 6;
    lobby.m_nSelected = 7;
    auto* status = Make<gcValLobbyStatus>();
    const char* queries[] = {"GetLobbyStatusA", "GetLobbyStatusB", "GetLobbyStatusC",
                             "GetSelectedScoreboard"};
    for (uint32_t q = 0; q < 4; ++q) {
        status->m_nQuery = q;
        status->m_nExpected = 4 + q;
        EXPECT_EQ(status->Execute(), 1.0f) << q;
        // Checked before the second Execute, which asks the lobby again and would raise the count
        // to 2.
        EXPECT_EQ(lobby.Calls(queries[q]), 1) << q;
        status->m_nExpected = 0;
        EXPECT_EQ(status->Execute(), 0.0f) << q;
    }
    // m_nExpected is still 0 from the last pass. An unknown query that was compared as if it had
    // answered 0 would therefore give 1; it has to give 0.
    status->m_nQuery = 4;
    EXPECT_EQ(status->Execute(), 0.0f);
    delete status;
}

TEST_F(LobbyValuesTest, LobbyInfoOptionsReadTheirQueries) {
    tValueLobby lobby;
    lobby.m_nGames = 3;
    lobby.m_bHosting = true;
    lobby.m_nInfo2 = 9;
    lobby.m_nLastError = 6;
    lobby.m_fInfo13 = 2.5f;
    lobby.m_nInfo14 = 14;
    lobby.m_bTest = true;
    auto* info = Make<gcValLobbyInfo>();
    // The position is the option number: option 0 gives the 3 games, 1 the hosting flag, 2 the 9,
    // 6 the last error, and 13 the 2.5 with its fraction kept. Insert nothing in the middle, or
    // the later options shift.
    const float expected[] = {3, 1, 9, 0, 1, 1, 6, 1, 1, 1, 1, 1, 1, 2.5f, 14, 1, 0, 1, 0, 0};
    for (uint32_t option = 0; option < std::size(expected); ++option) {
        info->m_nOption = option;
        EXPECT_EQ(info->Execute(), expected[option]) << option;
    }
    delete info;
}

TEST_F(LobbyValuesTest, GameInfoReadsTheCurrentGamesSettingByDefault) {
    tValueLobby lobby;
    // The local game has 3 players and map index 4, the listed one 8 players, so each result tells
    // which record and which field was read.
    lobby.m_localGame.m_nPlayers = 3;
    lobby.m_localGame.m_nMapIndex = 4;
    lobby.m_listedGame.m_nPlayers = 8;
    lobby.m_nGames = 1;
    auto* game = Make<gcValLobbyGameInfo>();
    game->m_pIndex.Set(Number(0.0f, game));
    EXPECT_EQ(game->Execute(), 3.0f);
    game->m_nMode = gcValLobbyGameInfo::MODE_LISTED;
    EXPECT_EQ(game->Execute(), 8.0f);
    game->m_nMode = gcValLobbyGameInfo::MODE_HOSTED;
    game->m_nOption = 6;
    EXPECT_EQ(game->Execute(), 4.0f);
    game->m_nOption = 0;
    EXPECT_EQ(game->Execute(), 0.0f);
    game->m_nMode = 3;
    game->m_nOption = 5;
    EXPECT_EQ(game->Execute(), 0.0f);
    delete game;
}

TEST_F(LobbyValuesTest, FriendMailAndUserFlags) {
    tValueLobby lobby;
    auto* friendInfo = Indexed<gcValLobbyFriendInfo>(0, 2.0f);
    EXPECT_EQ(friendInfo->Execute(), 1.0f);
    // 0x2000 is bit 13, which option 14 reads. Option 0 gave 1 while no flag was set and gives 0
    // now.
    lobby.m_friend.m_nFlags = 0x1 | 0x2000;
    EXPECT_EQ(friendInfo->Execute(), 0.0f);
    friendInfo->m_nOption = 14;
    EXPECT_EQ(friendInfo->Execute(), 1.0f);
    friendInfo->m_nOption = gcValLobbyFriendInfo::OPTION_COUNT;
    lobby.m_nFriends = 5;
    EXPECT_EQ(friendInfo->Execute(), 5.0f);
    // In mode 1 even the count option gives 0, although the lobby still has 5 friends.
    friendInfo->m_nMode = 1;
    EXPECT_EQ(friendInfo->Execute(), 0.0f);

    auto* mail = Indexed<gcValLobbyMailInfo>(7, 1.0f);
    lobby.m_mail.m_nFlags = 0x10000;
    EXPECT_EQ(mail->Execute(), 1.0f);
    mail->m_nOption = 0;
    EXPECT_EQ(mail->Execute(), 0.0f);
    mail->m_nOption = gcValLobbyMailInfo::OPTION_COUNT;
    lobby.m_nMail = 4;
    EXPECT_EQ(mail->Execute(), 4.0f);

    auto* user = Indexed<gcValLobbyUserInfo>(4, -1.0f);
    // Set before the run with index -1, so the zero there comes from the index check and not from
    // the lobby's answer. The call count confirms that the lobby was not asked.
    lobby.m_bUserTest = true;
    EXPECT_EQ(user->Execute(), 0.0f);
    EXPECT_EQ(lobby.Calls("UserInfo6"), 0);
    user->m_pIndex.Set(Number(2.0f, user));
    EXPECT_EQ(user->Execute(), 1.0f);
    EXPECT_EQ(lobby.Calls("UserInfo6"), 1);
    user->m_nOption = 3;
    lobby.m_nUserFlags = 0x400;
    EXPECT_EQ(user->Execute(), 1.0f);
    user->m_nOption = 2;
    EXPECT_EQ(user->Execute(), 0.0f);
    delete user;
    delete mail;
    delete friendInfo;
}

TEST_F(LobbyValuesTest, OptionsAreAssignedAsTruth) {
    tValueLobby lobby;
    auto* options = Make<gcValLobbyOptions>();
    // A half counts as true because it is not zero. Converting it to an integer first would give 0
    // and clear the option.
    options->SetValue(0.5f);
    EXPECT_TRUE(lobby.m_bOptionA);
    EXPECT_EQ(options->Execute(), 1.0f);
    options->m_nOption = 1;
    options->SetValue(1.0f);
    EXPECT_TRUE(lobby.m_bOptionB);
    options->SetValue(0.0f);
    EXPECT_FALSE(lobby.m_bOptionB);
    // Option 2 takes an assignment without effect and reads 0 afterwards.
    options->m_nOption = 2;
    options->SetValue(1.0f);
    EXPECT_EQ(options->Execute(), 0.0f);
    delete options;
}

TEST_F(LobbyValuesTest, ScoreboardInfoReadsCountsFieldsAndColumns) {
    tValueLobby lobby;
    FillBoard(lobby);
    lobby.m_nScoreboardQuery = 42;
    auto* info = Make<gcValLobbyScoreboardInfo>();
    info->m_pScoreboard.Set(Number(7.0f, info));
    info->m_pRow.Set(Number(1.0f, info));
    // The 9 is a column id, not a position; the board has just three columns.
    info->m_pColumn.Set(Number(9.0f, info));
    // In option order: 3 columns, 2 rows, words 1 and 2 of row 1, and the figure of column 9 in
    // that row.
    const float expected[] = {3.0f, 2.0f, 11.0f, 21.0f, 2002.0f};
    for (uint32_t option = 0; option < 5; ++option) {
        info->m_nOption = option;
        EXPECT_EQ(info->Execute(), expected[option]) << option;
    }
    info->m_nOption = gcValLobbyScoreboardInfo::OPTION_COLUMN;
    // 5 is not among the ids 3, 7 and 9, so the search ends without a column.
    info->m_pColumn.Set(Number(5.0f, info));
    EXPECT_EQ(info->Execute(), 0.0f);
    info->m_nByName = 1;
    info->m_pName.Set(Named(u"7", info));
    // By name, the column is taken from its name slot too. Id 7 stands at position 1 and gives
    // 2001; the 5 left in m_pColumn would have given 0.
    info->m_pColumnName.Set(Named(u"7", info));
    EXPECT_EQ(info->Execute(), 2001.0f);

    // Scoreboard -1: nothing asked, but option 5 still asks its query.
    info->m_pName.Set(Named(u"-1", info));
    // Taken after the earlier lookups, so an unchanged count shows that board -1 is refused before
    // the lobby is asked.
    const int copies = lobby.Calls("GetScoreboardById");
    EXPECT_EQ(info->Execute(), 0.0f);
    EXPECT_EQ(lobby.Calls("GetScoreboardById"), copies);
    info->m_nOption = gcValLobbyScoreboardInfo::OPTION_QUERY;
    info->m_pSecond.Set(Number(3.0f, info));
    EXPECT_EQ(info->Execute(), 42.0f);
    // The id -1 arrives as an unsigned number, with all 32 bits set. The second operand arrives as
    // the index.
    EXPECT_EQ(lobby.m_nLastId, 0xFFFFFFFFu);
    EXPECT_EQ(lobby.m_nLastIndex, 3);
    delete info;
}

TEST_F(LobbyValuesTest, ScoreboardRowInfoReadsTheSelectedRows) {
    tValueLobby lobby;
    FillBoard(lobby);
    auto* info = Make<gcValLobbyScoreboardRowInfo>();
    info->m_pRow.Set(Number(1.0f, info));
    // No board id is given: this value takes its rows from the lobby through GetScoreboardRow.
    EXPECT_EQ(info->Execute(), 11.0f);
    info->m_nOption = gcValLobbyScoreboardRowInfo::OPTION_FIELD2;
    EXPECT_EQ(info->Execute(), 21.0f);
    info->m_nOption = gcValLobbyScoreboardRowInfo::OPTION_COLUMN;
    info->m_pColumn.Set(Number(3.0f, info));
    EXPECT_EQ(info->Execute(), 2000.0f);
    info->m_pRow.Set(Number(-1.0f, info));
    const int rows = lobby.Calls("GetScoreboardRow");
    EXPECT_EQ(info->Execute(), 0.0f);
    EXPECT_EQ(lobby.Calls("GetScoreboardRow"), rows);
    delete info;
}

// Passwords, player names and scoreboard texts reach only the buffers asked for them.
TEST_F(LobbyValuesTest, NoLobbyTextReachesTheLogOrTheEditorTexts) {
    tValueLobby lobby;
    FillBoard(lobby);
    // The three planted texts all contain "hush", so one search finds whichever of them leaks.
    std::strcpy(lobby.m_localGame.m_szPassword, "pw-hush");
    std::strcpy(lobby.m_localGame.m_szName, "gamehush");
    std::strcpy(lobby.m_szPlayerName, "playerhush");
    cLogCapture log;
    std::string described;
    for (const ValueFamilyRow& row : tDeviceLobbyRows::Rows()) {
        if (std::string(row.m_sName).find("Lobby") == std::string::npos) continue;
        cBase* object = NewOf(row.m_pType());
        // Fills the object first, unlike the no-lobby test, so that Execute and Describe run with
        // the operands in place.
        row.m_pFill(*this, *object);
        char text[256];
        cTextWriter writer(text, sizeof(text));
        if (auto* string = DynamicCast<gcStringValue>(object)) {
            // The text is read and dropped. What counts is that reading it adds nothing to the log
            // or to the described texts.
            Text(*string);
            string->Describe(writer);
            if (auto* lvalue = DynamicCast<gcStringLValue>(object)) lvalue->SetText(u"pw-hush");
        } else {
            static_cast<gcValue*>(object)->Execute();
            static_cast<gcValue*>(object)->Describe(writer);
        }
        described += text;
        delete object;
    }
    for (const char* secret : {"hush", "second row"}) {
        EXPECT_EQ(log.Count(secret), 0) << secret;
        EXPECT_EQ(described.find(secret), std::string::npos) << secret;
    }
}

}  // namespace
