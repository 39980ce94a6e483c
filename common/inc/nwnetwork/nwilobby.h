#pragma once
// The lobby interface: every operation a lobby service can offer, in the order of its slots, each
// with an empty default. Procedures do nothing and leave their outputs alone; FindAccount,
// FindFriend, FindMail, FindUser, GetNumFriends, GetNumMail, GetNotificationValue, LobbyInfo2,
// LobbyInfo14 and UserInfo9 answer 0; every other query answers false (0). The suffix of an
// ...Op name is the code of the script operation that calls it; that of an ...Info name the kind
// of the lobby value that reads it. Main thread only.

#include <cstdint>

#include "ccore/ctime.h"
#include "nwnetwork/nwconnectionhandle.h"
#include "nwnetwork/nwsockethandle.h"

class cListSubscriber;
struct nwGameInfo;
struct nwLobbyAccount;
struct nwLobbyFriend;
struct nwLobbyMail;
struct nwLobbyScoreboard;
struct nwLobbyScoreboardRow;
struct nwLobbyUser;

class nwILobby {
public:
    // The lists a subscriber can observe (the first argument of Subscribe).
    enum ListKind {
        LK_GAMES = 0,
        LK_USERS = 1,
        LK_ACCOUNTS = 2,
        LK_FRIENDS = 3,
        LK_MAIL = 5,
        LK_SCOREBOARDS = 6,
        LK_SCOREBOARD_ROWS = 7,
        NUM_LIST_KINDS = 8
    };
    enum SessionStatus { SS_NOT_IN_GAME = 0, SS_IN_GAME = 1 };
    enum ConnectionStatus { CS_DISCONNECTED = 0, CS_CONNECTING = 1, CS_CONNECTED = 2 };

    nwILobby() = default;
    virtual ~nwILobby();
    nwILobby(const nwILobby&) = delete;
    nwILobby& operator=(const nwILobby&) = delete;

    // -- Start, stop, identity and errors ------------------------------------------------------
    virtual bool Init() { return false; }
    virtual void Shutdown() {}
    virtual void Update(cTime) {}
    virtual void SetPlayerName(const char*) {}
    // The local player's lobby name into out (size characters, terminated).
    virtual void GetPlayerName(char*, int) {}
    virtual void Subscribe(int, cListSubscriber*) {}
    virtual void Unsubscribe(int, cListSubscriber*) {}
    virtual void SetLastError(int) {}
    virtual int GetLastError() { return 0; }

    // -- Connection and negotiation ------------------------------------------------------------
    virtual void Connect() {}
    virtual void Disconnect() {}
    // Whether the lobby took over connecting the connection.
    virtual bool NegotiateClient(nwConnectionHandle) { return false; }
    virtual bool NegotiateHost(nwSocketHandle) { return false; }
    virtual void CancelNegotiation(nwConnectionHandle) {}
    virtual int GetConnectionStatus() { return 0; }
    virtual int GetSessionStatus() { return 0; }
    virtual int GetLobbyStatusA() { return 0; }
    virtual int GetLobbyStatusB() { return 0; }
    virtual int GetLobbyStatusC() { return 0; }
    virtual int GetSelectedScoreboard() { return 0; }

    // -- Games ---------------------------------------------------------------------------------
    // Hosts a game for n connections.
    virtual void StartGame(int) {}
    // Marks the start of the hosted game; true when it was marked (Debug: true, nothing stored).
    virtual bool FlagStartOfGame(int) { return false; }
    virtual bool LobbyOp35(int) { return false; }
    // Joins the listed game at the index.
    virtual void JoinGame(int) {}
    virtual void JoinGameDone() {}
    virtual void EndGame() {}
    virtual bool IsHosting() { return false; }
    virtual bool LobbyInfo17() { return false; }
    virtual void LobbyOp9() {}
    virtual void LobbyOp10() {}

    // -- Accounts and lobby operations ---------------------------------------------------------
    // The index of the account with the id.
    virtual int FindAccount(uint32_t) { return 0; }
    virtual void GetAccount(int, nwLobbyAccount&) {}
    virtual void GetCurrentAccount(nwLobbyAccount&) {}
    virtual int LobbyInfo2() { return 0; }
    virtual void LobbyOp11(int, int) {}
    virtual void LobbyOp12(int) {}
    virtual void LobbyOp33(int) {}
    virtual void LobbyOp19() {}
    virtual void LobbyOp20(int) {}
    virtual bool LobbyInfo4() { return false; }
    virtual bool LobbyInfo5() { return false; }
    virtual bool LobbyInfo7() { return false; }
    virtual bool LobbyInfo12() { return false; }
    virtual bool LobbyInfo10() { return false; }
    virtual void LobbyOp24(int) {}
    virtual bool LobbyInfo11() { return false; }
    virtual void LobbyOp25() {}
    virtual void LobbyOp22() {}
    virtual bool GetNotificationFlag() { return false; }
    virtual int GetNotificationValue() { return 0; }
    virtual void LobbyOp23(int) {}
    virtual void LobbyOp21() {}

    // -- Friends and notifications -------------------------------------------------------------
    virtual void FriendOp12(int) {}
    virtual int FindFriend(uint32_t) { return 0; }
    virtual void GetFriend(int, nwLobbyFriend&) {}
    virtual int GetNumFriends() { return 0; }
    virtual void FriendOp0(int) {}
    virtual void FriendOp1(int) {}
    virtual void FriendOp2(int, bool) {}
    virtual void FriendOp3(int) {}
    virtual void FriendOp4(int) {}
    virtual void FriendOp13(int) {}
    virtual void FriendOp5(int) {}
    virtual void FriendOp6(int) {}
    virtual void FriendOp7(int) {}
    virtual void FriendOp8(int) {}
    virtual void FriendOp9(int) {}
    virtual bool FriendInfoQuery(int) { return false; }
    // Polled by the network game at every update.
    virtual bool HasNotification() { return false; }
    virtual void ReplyToNotification(int) {}
    virtual bool LobbyInfo8() { return false; }
    virtual bool LobbyInfo9() { return false; }

    // -- Game listing and the local game ---------------------------------------------------------
    // Starts listing the games of the local network; with the filter, by setting A and map index.
    virtual void BeginGameListing(bool) {}
    virtual void EndGameListing() {}
    virtual int GetNumGames() { return 0; }
    // The index of the listed game with the id, -1 when none.
    virtual int FindGame(uint32_t) { return 0; }
    // A copy of the listed game at the index into out (all zero outside the list).
    virtual void GetGame(int, nwGameInfo&) {}
    // A copy of the game this machine hosts or joined.
    virtual void GetLocalGameInfo(nwGameInfo&) {}
    // Stores a changed local game; nothing when it is equal.
    virtual void SetLocalGameInfo(const nwGameInfo&) {}

    // -- Scoreboards -----------------------------------------------------------------------------
    virtual int GetNumScoreboards() { return 0; }
    // The index of the scoreboard with the id, -1 when none.
    virtual int FindScoreboard(uint32_t) { return 0; }
    // Whole copies of a scoreboard; out is left alone when there is no such scoreboard.
    virtual void GetScoreboard(int, nwLobbyScoreboard&) {}
    virtual void GetScoreboardById(uint32_t, nwLobbyScoreboard&) {}
    virtual void GetSelectedScoreboardCopy(nwLobbyScoreboard&) {}
    virtual void AddScoreboard(uint32_t) {}
    virtual void RemoveScoreboard(uint32_t) {}
    virtual void ScoreboardOp5(int, int) {}
    virtual void ScoreboardOp12() {}
    // Scoreboard id, local player, value column id, value.
    virtual void SetScoreboardValue(uint32_t, int, uint32_t, int64_t) {}
    virtual void ScoreboardOp13(uint32_t, int, int) {}
    virtual void ScoreboardOp14(uint32_t, int, int) {}
    virtual void ScoreboardOp6(int) {}
    virtual void ScoreboardOp7(int) {}
    virtual void ScoreboardOp8(int, int) {}
    // Scoreboard id, column id.
    virtual void AddScoreboardRowColumn(uint32_t, uint32_t) {}
    virtual void RemoveScoreboardRowColumn(uint32_t, uint32_t) {}
    virtual void AddScoreboardValueColumn(uint32_t, uint32_t) {}
    virtual void RemoveScoreboardValueColumn(uint32_t, uint32_t) {}
    virtual int ScoreboardInfo5(uint32_t, int) { return 0; }
    virtual void SelectScoreboard(uint32_t) {}
    // The index of the row with the id, -1 when none.
    virtual int FindScoreboardRow(uint32_t) { return 0; }
    virtual void GetScoreboardRow(int, nwLobbyScoreboardRow&) {}
    virtual int GetStartValue() { return 0; }
    virtual void LobbyOp17(bool) {}

    // -- Users -----------------------------------------------------------------------------------
    virtual void GetLobbyUser(int, nwLobbyUser&) {}
    virtual int FindUser(uint32_t) { return 0; }
    // Per-user tests and the user's 16-bit flags (UserInfo9), by user index.
    virtual bool UserInfo0(int) { return false; }
    virtual bool UserInfo1(int) { return false; }
    virtual bool UserInfo6(int) { return false; }
    virtual bool UserInfo2(int) { return false; }
    virtual bool UserInfo5(int) { return false; }
    virtual bool UserInfo7(int) { return false; }
    virtual bool UserInfo8(int) { return false; }
    virtual uint16_t UserInfo9(int) { return 0; }
    virtual void UserOp0(uint32_t, int) {}
    virtual void UserOp1(uint32_t, bool) {}
    virtual void UserOp2(uint32_t) {}
    virtual void UserOp3(uint32_t) {}
    // Player number, talking.
    virtual void SetPlayerTalking(int, bool) {}
    // Player number, headset flags A and B.
    virtual void SetPlayerVoiceState(int, bool, bool) {}
    virtual void LobbyOp26() {}
    virtual void LobbyOp27() {}
    virtual void LobbyOp28() {}
    virtual void LobbyOp29() {}
    virtual void LobbyOp30() {}
    virtual void LobbyOp31() {}
    virtual float LobbyInfo13() { return 0.0f; }
    virtual uint32_t LobbyInfo14() { return 0; }

    // -- Mail and options ------------------------------------------------------------------------
    virtual void FriendOp10(int) {}
    virtual void FriendOp11() {}
    virtual int GetNumMail() { return 0; }
    virtual void GetMailMessage(int, nwLobbyMail&) {}
    virtual int FindMail(uint32_t) { return 0; }
    virtual void MailOp0(const nwLobbyMail&) {}
    virtual void MailOp1(const nwLobbyMail&, bool) {}
    virtual void MailOp3(const nwLobbyMail&, int) {}
    virtual bool GetOptionA() { return false; }
    virtual bool GetOptionB() { return false; }
    virtual void SetOptionA(bool) {}
    virtual void SetOptionB(bool) {}
    virtual bool LobbyInfo15() { return false; }
    // A game heard of on the network.
    virtual void HandleGameInfo(const nwGameInfo&) {}
};
