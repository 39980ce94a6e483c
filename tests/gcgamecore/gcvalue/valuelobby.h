/*
 * Test code fills in the public fields, runs the values under test, and then reads back the call
 * counts and recorded arguments. A query first passes through Count, which keys a map by the
 * operation's name, and then returns a field or copies one into the caller's object. Queries that
 * take an index or an id also leave it in m_nLastIndex or m_nLastId, which hold just the latest
 * one. The name and option setters write the fields that their getters return, while
 * SetLocalGameInfo stores its argument apart from the game that GetLocalGameInfo answers with.
 */
#pragma once
// A lobby of the tests' own: every query the lobby values ask answers what the test set and counts
// its calls, so that the values are tested apart from the local-network lobby. Installed as the
// network's lobby for its lifetime.

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "nwnetwork/nwgameinfo.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwlobbyaccount.h"
#include "nwnetwork/nwlobbyfriend.h"
#include "nwnetwork/nwlobbymail.h"
#include "nwnetwork/nwlobbyscoreboard.h"
#include "nwnetwork/nwlobbyuser.h"
#include "nwnetwork/nwnetwork.h"

// The unique_ptr member rules out copying, and the declared destructor suppresses the implicit
// move, so the address registered in the constructor stays the object's own.
class tValueLobby : public nwILobby {
public:
    // The board is created in the initialiser, before the object is registered, because the
    // scoreboard queries dereference m_board without a null check.
    tValueLobby() : m_board(std::make_unique<nwLobbyScoreboard>()) { nwNetwork::SetLobbyForTest(this); }
    // Passes null instead of restoring an earlier lobby, so with two nested instances the outer
    // one is not put back when the inner one dies.
    ~tValueLobby() override { nwNetwork::SetLobbyForTest(nullptr); }

    // The calls of the named operation so far.
    int Calls(const std::string& name) const {
        // Uses find because operator[] would insert an entry and cannot be called in a const
        // method. An operation that was never called answers 0, and so does a name spelled
        // differently from the one given to Count.
        auto found = m_calls.find(name);
        return found == m_calls.end() ? 0 : found->second;
    }
    // A row of the scoreboard: id, the two fields, the name (copied as 20 bytes, unterminated when
    // it fills them) and the values of the row columns.
    static void SetRowName(nwLobbyScoreboardRow& row, const char* name) {
        // Zeroed first so that a short name is padded: "Ann" gives three letters and 17 zero
        // bytes.
        char bytes[20] = {};
        std::memcpy(bytes, name, std::min<size_t>(std::strlen(name), sizeof(bytes)));
        std::memcpy(&row.m_words[3], bytes, sizeof(bytes));
    }

    // -- What the queries answer --
    int m_nConnection = 0, m_nSession = 0, m_nStatusA = 0, m_nStatusB = 0, m_nStatusC = 0, m_nSelected = 0;
    // m_nGames is both the answer of GetNumGames and the upper bound in GetGame. m_nFriends and
    // m_nMail only feed their counts; GetFriend and GetMailMessage fill the result for any index.
    int m_nGames = 0, m_nInfo2 = 0, m_nLastError = 0, m_nFriends = 0, m_nMail = 0, m_nScoreboardQuery = 0;
    // m_bTest is the one answer shared by the bool LobbyInfo queries, so a test that must know
    // which of them was asked has to look at Calls.
    bool m_bHosting = false, m_bTest = false, m_bFriendTest = false, m_bUserTest = false;
    bool m_bOptionA = false, m_bOptionB = false;
    float m_fInfo13 = 0.0f;
    uint32_t m_nInfo14 = 0;
    uint16_t m_nUserFlags = 0;
    nwLobbyAccount m_account;
    nwLobbyFriend m_friend;
    nwLobbyMail m_mail;
    nwLobbyUser m_user;
    nwGameInfo m_localGame;
    nwGameInfo m_listedGame;
    char m_szPlayerName[256] = {};
    // The one scoreboard (found by its id) and the selected one's rows.
    std::unique_ptr<nwLobbyScoreboard> m_board;
    // What the calls were asked with.
    int m_nLastIndex = -99;
    // Starts at all ones, as m_nLastIndex starts at -99, so that a query asked with 0 can be told
    // from no query at all.
    uint32_t m_nLastId = 0xFFFFFFFF;
    // Kept apart from m_localGame so that a test can compare what was written with what had been
    // read.
    nwGameInfo m_storedGame;

    // -- nwILobby --
    void SetPlayerName(const char* name) override {
        Count("SetPlayerName");
        // strncpy adds no terminator when the name has 19 characters or more, hence the explicit
        // zero after it. A name of 25 letters keeps its first 19.
        std::strncpy(m_szPlayerName, name, 19);
        m_szPlayerName[19] = 0;
    }
    void GetPlayerName(char* out, int size) override {
        Count("GetPlayerName");
        std::strncpy(out, m_szPlayerName, size_t(size));
    }
    // The comma operator counts the call first and then yields the field as the return value; the
    // other one-line queries work the same way.
    int GetLastError() override { return Count("GetLastError"), m_nLastError; }
    int GetConnectionStatus() override { return Count("GetConnectionStatus"), m_nConnection; }
    int GetSessionStatus() override { return Count("GetSessionStatus"), m_nSession; }
    int GetLobbyStatusA() override { return Count("GetLobbyStatusA"), m_nStatusA; }
    int GetLobbyStatusB() override { return Count("GetLobbyStatusB"), m_nStatusB; }
    int GetLobbyStatusC() override { return Count("GetLobbyStatusC"), m_nStatusC; }
    int GetSelectedScoreboard() override { return Count("GetSelectedScoreboard"), m_nSelected; }
    bool IsHosting() override { return Count("IsHosting"), m_bHosting; }
    bool LobbyInfo17() override { return Count("LobbyInfo17"), m_bTest; }
    void GetAccount(int index, nwLobbyAccount& out) override {
        Count("GetAccount");
        // The same account is copied out whatever the index, so this record is the only sign of
        // which one was asked for.
        m_nLastIndex = index;
        out = m_account;
    }
    void GetCurrentAccount(nwLobbyAccount& out) override {
        Count("GetCurrentAccount");
        out = m_account;
    }
    int LobbyInfo2() override { return Count("LobbyInfo2"), m_nInfo2; }
    bool LobbyInfo4() override { return Count("LobbyInfo4"), m_bTest; }
    bool LobbyInfo5() override { return Count("LobbyInfo5"), m_bTest; }
    bool LobbyInfo7() override { return Count("LobbyInfo7"), m_bTest; }
    bool LobbyInfo12() override { return Count("LobbyInfo12"), m_bTest; }
    bool LobbyInfo10() override { return Count("LobbyInfo10"), m_bTest; }
    bool LobbyInfo11() override { return Count("LobbyInfo11"), m_bTest; }
    void GetFriend(int index, nwLobbyFriend& out) override {
        Count("GetFriend");
        m_nLastIndex = index;
        out = m_friend;
    }
    int GetNumFriends() override { return Count("GetNumFriends"), m_nFriends; }
    bool FriendInfoQuery(int index) override {
        // Assignment binds tighter than the comma, so the index is stored and the last operand,
        // m_bFriendTest, is returned.
        return Count("FriendInfoQuery"), m_nLastIndex = index, m_bFriendTest;
    }
    bool LobbyInfo8() override { return Count("LobbyInfo8"), m_bTest; }
    bool LobbyInfo9() override { return Count("LobbyInfo9"), m_bTest; }
    int GetNumGames() override { return Count("GetNumGames"), m_nGames; }
    void GetGame(int index, nwGameInfo& out) override {
        Count("GetGame");
        m_nLastIndex = index;
        // With m_nGames at 2, indices 0 and 1 give m_listedGame, while -1 and 2 give a default
        // game. The result is overwritten either way.
        out = index >= 0 && index < m_nGames ? m_listedGame : nwGameInfo();
    }
    void GetLocalGameInfo(nwGameInfo& out) override {
        Count("GetLocalGameInfo");
        out = m_localGame;
    }
    void SetLocalGameInfo(const nwGameInfo& game) override {
        Count("SetLocalGameInfo");
        m_storedGame = game;
    }
    void GetScoreboardById(uint32_t id, nwLobbyScoreboard& out) override {
        Count("GetScoreboardById");
        m_nLastId = id;
        // An id that does not match leaves out untouched. Zero never matches, even while the
        // board's own id is 0.
        if (id != 0 && id == m_board->m_nId) std::memcpy(&out, m_board.get(), sizeof(out));
    }
    void GetSelectedScoreboardCopy(nwLobbyScoreboard& out) override {
        Count("GetSelectedScoreboardCopy");
        std::memcpy(&out, m_board.get(), sizeof(out));
    }
    int ScoreboardInfo5(uint32_t id, int second) override {
        Count("ScoreboardInfo5");
        m_nLastId = id;
        // The second argument shares the index slot, so both arguments of one call can be checked.
        m_nLastIndex = second;
        return m_nScoreboardQuery;
    }
    // The selected scoreboard's row, as a lobby that answers past its rows with an empty one.
    void GetScoreboardRow(int index, nwLobbyScoreboardRow& out) override {
        Count("GetScoreboardRow");
        m_nLastIndex = index;
        // An index outside the rows leaves out as the caller passed it, so it reads as empty only
        // if the caller cleared it beforehand.
        if (index >= 0 && index < nwLobbyScoreboard::MAX_ROWS) out = m_board->m_rows[index];
    }
    void GetLobbyUser(int index, nwLobbyUser& out) override {
        Count("GetLobbyUser");
        m_nLastIndex = index;
        out = m_user;
    }
    bool UserInfo0(int i) override { return User("UserInfo0", i); }
    bool UserInfo1(int i) override { return User("UserInfo1", i); }
    bool UserInfo6(int i) override { return User("UserInfo6", i); }
    bool UserInfo2(int i) override { return User("UserInfo2", i); }
    bool UserInfo5(int i) override { return User("UserInfo5", i); }
    bool UserInfo7(int i) override { return User("UserInfo7", i); }
    bool UserInfo8(int i) override { return User("UserInfo8", i); }
    // Calls User for its counting and index recording, and drops its bool in favour of the flags.
    uint16_t UserInfo9(int i) override { return User("UserInfo9", i), m_nUserFlags; }
    float LobbyInfo13() override { return Count("LobbyInfo13"), m_fInfo13; }
    uint32_t LobbyInfo14() override { return Count("LobbyInfo14"), m_nInfo14; }
    int GetNumMail() override { return Count("GetNumMail"), m_nMail; }
    void GetMailMessage(int index, nwLobbyMail& out) override {
        Count("GetMailMessage");
        m_nLastIndex = index;
        out = m_mail;
    }
    bool GetOptionA() override { return Count("GetOptionA"), m_bOptionA; }
    bool GetOptionB() override { return Count("GetOptionB"), m_bOptionB; }
    void SetOptionA(bool b) override { Count("SetOptionA"), m_bOptionA = b; }
    void SetOptionB(bool b) override { Count("SetOptionB"), m_bOptionB = b; }
    bool LobbyInfo15() override { return Count("LobbyInfo15"), m_bTest; }

private:
    // operator[] creates a missing entry as 0, so the first call counts as 1.
    void Count(const char* name) { ++m_calls[name]; }
    bool User(const char* name, int index) {
        Count(name);
        m_nLastIndex = index;
        return m_bUserTest;
    }
    std::map<std::string, int> m_calls;
};
