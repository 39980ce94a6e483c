#pragma once
// The local-network lobby: hosting and joining, discovery of the games of the local network by
// broadcast, the game list (at most 100, expired after 3,000 ticks of silence), the local game
// description, local scoreboards and their rows, the list subscriber rings and its own last
// error. Listing and being in a game exclude each other. Main thread only.

#include <cstdint>

#include "ccore/ctime.h"
#include "nwnetwork/nwgameinfo.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwlobbyscoreboardrow.h"
#include "nwnetwork/nwsockethandle.h"

class nwLobby : public nwILobby {
public:
    static constexpr int32_t DISCOVERY_INTERVAL = 600;
    static constexpr int32_t GAME_EXPIRY = 3000;
    static constexpr int MAX_GAMES = 100;
    static constexpr int MAX_SCOREBOARDS = 100;
    static constexpr int MAX_ROWS = 100;
    static constexpr int MAX_LOCALPLAYERS = 8;
    enum Flags { LF_DISCOVER_GAMES = 1, LF_HOSTING = 2, LF_FLAG_4 = 4 };

    nwLobby();
    ~nwLobby() override;

    // Clears the last error; true (false once after FailNextInitForTest).
    bool Init() override;
    // Test runs only: the next Init fails.
    static void FailNextInitForTest();
    // Disconnects and frees the scoreboards.
    void Shutdown() override;
    // While listing in the LAN or ad hoc mode: ages the games, then discovers.
    void Update(cTime dt) override;
    // Stores at most 19 characters.
    void SetPlayerName(const char* name) override;
    void GetPlayerName(char* out, int size) override;
    // Links the subscriber into the kind's ring; a games subscriber is told of every listed game.
    void Subscribe(int kind, cListSubscriber* subscriber) override;
    // Unlinks it; nothing for a null or unlinked one.
    void Unsubscribe(int kind, cListSubscriber* subscriber) override;
    // Logged and kept; a non-zero code goes on to the network module's error.
    void SetLastError(int code) override;
    int GetLastError() override { return m_nLastError; }

    void Connect() override;
    // Ends listing and the game and empties the game list.
    void Disconnect() override;
    // Never on the LAN: asserts, false.
    bool NegotiateClient(nwConnectionHandle connection) override;
    bool NegotiateHost(nwSocketHandle) override { return false; }
    void CancelNegotiation(nwConnectionHandle connection) override;
    int GetConnectionStatus() override { return m_connectionStatus; }
    int GetSessionStatus() override { return m_sessionStatus; }
    int GetLobbyStatusC() override { return 3; }
    int GetSelectedScoreboard() override { return static_cast<int>(m_nSelectedScoreboard); }

    // Hosts: the local game gets the version, n + 1 players at most and one player.
    void StartGame(int n) override;
    // Release and Final: stores the low byte when hosting. Debug: true, nothing stored.
    bool FlagStartOfGame(int value) override;
    bool LobbyOp35(int) override { return true; }
    // Copies the listed game at the index into the local game; nothing outside the list.
    void JoinGame(int index) override;
    // Leaves the game; hosting ends too.
    void EndGame() override;
    bool IsHosting() override { return (m_nFlags & LF_HOSTING) != 0; }
    bool LobbyInfo17() override { return true; }
    bool LobbyInfo12() override { return (m_nFlags & LF_FLAG_4) != 0; }

    // Empties the list and broadcasts for games from the next update on; refused in a game.
    void BeginGameListing(bool filter) override;
    // Stops listing; the listing socket goes when it is still the default one.
    void EndGameListing() override;
    int GetNumGames() override { return m_nGames; }
    int FindGame(uint32_t id) override;
    void GetGame(int index, nwGameInfo& out) override;
    void GetLocalGameInfo(nwGameInfo& out) override { out = m_localGameInfo; }
    void SetLocalGameInfo(const nwGameInfo& info) override;

    int GetNumScoreboards() override { return m_nScoreboards; }
    int FindScoreboard(uint32_t id) override;
    void GetScoreboard(int index, nwLobbyScoreboard& out) override;
    void GetScoreboardById(uint32_t id, nwLobbyScoreboard& out) override;
    void GetSelectedScoreboardCopy(nwLobbyScoreboard& out) override;
    // A zeroed scoreboard of the id unless one is found or 100 exist (id 0 is never found).
    void AddScoreboard(uint32_t id) override;
    void RemoveScoreboard(uint32_t id) override;
    // Stores the value in the player's slot of the value column; warns for an unknown board or column.
    void SetScoreboardValue(uint32_t id, int player, uint32_t column, int64_t value) override;
    void AddScoreboardRowColumn(uint32_t id, uint32_t column) override;
    void RemoveScoreboardRowColumn(uint32_t id, uint32_t column) override;
    void AddScoreboardValueColumn(uint32_t id, uint32_t column) override;
    void RemoveScoreboardValueColumn(uint32_t id, uint32_t column) override;
    int ScoreboardInfo5(uint32_t, int) override { return -1; }
    // Refills the row list from the scoreboard's rows; nothing for an unknown id.
    void SelectScoreboard(uint32_t id) override;
    int FindScoreboardRow(uint32_t id) override;
    void GetScoreboardRow(int index, nwLobbyScoreboardRow& out) override;
    int GetStartValue() override { return m_nStartValue; }
    // True for a user number below 4.
    bool UserInfo1(int number) override { return number < 4; }
    float LobbyInfo13() override { return 0.0f; }
    // Lists a game heard of while listing: the version must match, the filter pass and a new one fit.
    void HandleGameInfo(const nwGameInfo& game) override;

    // The id of the scoreboard at the position, 0 outside the list.
    uint32_t GetScoreboardId(int index) const;
    int GetNumScoreboardRows() const { return m_nScoreboardRows; }
    // The id of the row at the position, 0 outside the list.
    uint32_t GetScoreboardRowId(int index) const;
    // The ring of a list kind (null when empty or for a kind outside 0..7).
    cListSubscriber* GetRing(int kind) const;

    // The lobby's own steps, in its order of operations.
    virtual void OnConnected();
    virtual void OnDisconnect();
    virtual void OnStartGame();
    virtual void OnEndGame();
    virtual void OnListingStarted();
    virtual void OnListingEnded();
    virtual void OnLocalGameInfoChanged() {}
    // Broadcasts a discovery request once per interval.
    virtual void DiscoverGames(cTime dt);

private:
    void ExpireGames(cTime dt);
    void RemoveGame(int index);
    void ClearGames();
    void ClearRows();
    void AddRow(const nwLobbyScoreboardRow& row);
    bool Filtered(const nwGameInfo& game) const;
    nwLobbyScoreboard* FindBoard(uint32_t id) const;
    // The scoreboard's index, or -1 (id 0 names none).
    int IndexOfBoard(uint32_t id) const;
    void FreeScoreboards();
    void Notify(int kind, int what, uint32_t id);

    char m_szPlayerName[20];
    int m_sessionStatus = SS_NOT_IN_GAME;
    int m_connectionStatus = CS_DISCONNECTED;
    int m_nFlags = 0;
    bool m_bFilter = false;
    int m_nGames = 0;
    nwGameInfo m_games[MAX_GAMES];
    nwGameInfo m_localGameInfo;
    int m_nStartValue = 0;
    // Allocated when added: a scoreboard is about 83 KB.
    nwLobbyScoreboard* m_pScoreboards[MAX_SCOREBOARDS] = {};
    int m_nScoreboards = 0;
    uint32_t m_nSelectedScoreboard = 0;
    int m_nScoreboardRows = 0;
    nwLobbyScoreboardRow m_rows[MAX_ROWS];
    cListSubscriber* m_pRings[NUM_LIST_KINDS] = {};
    cTime m_discoveryTimer;
    int m_nLastError = 0;
    // The default socket that listing made; another default socket is not listing's to destroy.
    nwSocketHandle m_hListingSocket;
};
