/*
 * Runs a LAN lobby: it broadcasts discovery requests, keeps a list of the games heard from, tracks
 * hosting and joining, and holds scoreboards plus a copy of the selected one's rows. While a
 * listing is on, Update ages the games and sends requests, and HandleGameInfo puts replies into
 * the same array. List changes reach subscribers through one ring per list kind. A listing belongs
 * outside a game, because it creates the default socket and destroys it when it ends. Disconnect
 * ends both the listing and the game and empties the game list.
 */
#include "nwnetwork/nwlobby.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <new>

#include "ccore/cassert.h"
#include "ccore/clistsubscriber.h"
#include "ccore/clog.h"
#include "ccore/cmempool.h"
#include "nwnetwork/nwconfig.h"
#include "nwnetwork/nwlobbyscoreboard.h"
#include "nwnetwork/nwmsgdiscovergame.h"
#include "nwnetwork/nwnetwork.h"
#include "nwnetwork/nwsocket.h"

namespace {

// The change that Notify reports. N_CLEARED concerns no single item, so its callers pass id 0.
enum Notice { N_ADDED, N_REMOVED, N_CLEARED };

// Shown by asserts whose code tests IsLanMode() instead of the spelled-out modes.
constexpr const char* LAN_MODE_TEXT =
    "nwNetwork::GetGameMode( ) == nwNetwork::GM_LAN || nwNetwork::GetGameMode( ) == nwNetwork::GM_ADHOC";
constexpr const char* NOT_INTERNET_TEXT = "nwNetwork::GetGameMode( ) != nwNetwork::GM_INTERNET";

// One flag shared by all lobby objects: whichever runs Init next consumes it.
bool s_bFailNextInit = false;

void AssertNotInternet() {
    if (nwNetwork::GetGameMode() == GM_INTERNET) cASSERTEXPR(false, NOT_INTERNET_TEXT, nullptr);
}

// Adds the id at the end of a column list unless present or full; removes it, moving later ids down.
void AddColumn(int32_t& count, uint32_t* ids, uint32_t id) {
    for (int i = 0; i < count; ++i)
        if (ids[i] == id) return;
    // Ids stay packed in slots 0 to count - 1. A full list drops the new id without a report.
    if (count < nwLobbyScoreboard::MAX_COLUMNS) ids[count++] = id;
}
void RemoveColumn(int32_t& count, uint32_t* ids, uint32_t id) {
    for (int i = 0; i < count; ++i) {
        if (ids[i] != id) continue;
        // The ranges overlap, hence memmove. With count 4 and i = 1, the 4 - 1 - 1 = 2 ids in
        // slots 2 and 3 move to 1 and 2, then slot 3 is zeroed.
        std::memmove(ids + i, ids + i + 1, sizeof(uint32_t) * static_cast<size_t>(count - i - 1));
        ids[--count] = 0;
        // Stopping at the first match is enough, since AddColumn refuses duplicates.
        return;
    }
}

}  // namespace

nwLobby::nwLobby() { std::snprintf(m_szPlayerName, sizeof(m_szPlayerName), "%s", "Player"); }

// The lobby owns its scoreboard blocks. Running this after Shutdown is harmless, because
// FreeScoreboards leaves a count of zero.
nwLobby::~nwLobby() { FreeScoreboards(); }

// -- Start, stop, identity and errors -------------------------------------------------------------

bool nwLobby::Init() {
    SetLastError(0);
    // Read before the reset, so a forced failure affects one call and the next Init succeeds.
    bool fail = s_bFailNextInit;
    s_bFailNextInit = false;
    return !fail;
}

void nwLobby::FailNextInitForTest() { s_bFailNextInit = true; }

void nwLobby::Shutdown() {
    Disconnect();
    FreeScoreboards();
}

void nwLobby::Update(cTime dt) {
    if (!nwNetwork::IsLanMode() || !(m_nFlags & LF_DISCOVER_GAMES)) return;
    // Each call raises the age of every listed game, and an accepted reply sets it back to zero in
    // HandleGameInfo. A host therefore stays listed while its replies arrive before its age passes
    // GAME_EXPIRY.
    ExpireGames(dt);
    DiscoverGames(dt);
}

void nwLobby::SetPlayerName(const char* name) {
    // A null name is stored as an empty one, and a long name is cut to fit with its terminator.
    std::snprintf(m_szPlayerName, sizeof(m_szPlayerName), "%s", name ? name : "");
}

void nwLobby::GetPlayerName(char* out, int size) {
    // The size includes the terminator, so at most size - 1 characters are copied.
    if (out && size > 0) std::snprintf(out, static_cast<size_t>(size), "%s", m_szPlayerName);
}

void nwLobby::Subscribe(int kind, cListSubscriber* subscriber) {
    if (!subscriber || kind < 0 || kind >= NUM_LIST_KINDS) return;
    cASSERTEXPR(subscriber->pNext == NULL && subscriber->pPrev == NULL,
                "pSubscriber->pNext == NULL && pSubscriber->pPrev == NULL", nullptr);
    // A subscriber has a single pair of links, so it can sit in one ring at a time. Linking it
    // again would overwrite the links of the ring it is already in.
    if (subscriber->pNext || subscriber->pPrev) return;
    cListSubscriber::LinkToRing(m_pRings[kind], subscriber);
    if (kind != LK_GAMES) return;
    // A late subscriber to the games is told of those already listed, so it can build the same
    // list. Subscribers of other kinds hear of later changes only.
    for (int i = 0; i < m_nGames; ++i) subscriber->OnItemAdded(std::bit_cast<float>(m_games[i].m_nId));
}

void nwLobby::Unsubscribe(int kind, cListSubscriber* subscriber) {
    if (!subscriber || kind < 0 || kind >= NUM_LIST_KINDS) return;
    cListSubscriber::UnlinkFromRing(m_pRings[kind], subscriber);
}

void nwLobby::SetLastError(int code) {
    cLogInfo("nwLobby: SetLastError [%d]", code);
    m_nLastError = code;
    // Code 0 clears the lobby's own error and leaves the network's as it was.
    if (code != 0) nwNetwork::SetLastError(code);
}

cListSubscriber* nwLobby::GetRing(int kind) const {
    return kind >= 0 && kind < NUM_LIST_KINDS ? m_pRings[kind] : nullptr;
}

void nwLobby::Notify(int kind, int what, uint32_t id) {
    // The id's bits travel unchanged inside a float; the number is not converted. Id 1 arrives
    // with the bits 0x00000001, not as 1.0, so a receiver has to cast the bits back to get the id.
    float item = std::bit_cast<float>(id);
    if (what == N_ADDED) cListSubscriber::NotifyItemAdded(m_pRings[kind], item);
    if (what == N_REMOVED) cListSubscriber::NotifyItemRemoved(m_pRings[kind], item);
    if (what == N_CLEARED) cListSubscriber::NotifyListCleared(m_pRings[kind]);
}

// -- Connection and negotiation -------------------------------------------------------------------

void nwLobby::Connect() {
    cLogInfo("nwLobby:Connect( )");
    cASSERTEXPR(m_connectionStatus == CS_DISCONNECTED, "m_connectionStatus == CS_DISCONNECTED", nullptr);
    // If execution goes on past the assert, the old connection is torn down first, so the new one
    // starts with no game, no listing and an empty list.
    if (m_connectionStatus != CS_DISCONNECTED) Disconnect();
    SetLastError(0);
    // There is nothing to wait for on a LAN, so the lobby counts as connected before Connect
    // returns.
    OnConnected();
}

void nwLobby::Disconnect() {
    cLogInfo("nwLobby:Disconnect( )");
    OnDisconnect();
}

bool nwLobby::NegotiateClient(nwConnectionHandle) {
    cASSERTFALSE("nwLobby: LAN clients should never require NAT negotiation.");
    return false;
}

void nwLobby::CancelNegotiation(nwConnectionHandle) {
    cASSERTFALSE("nwLobby: LAN games should never require NAT negotiation.");
}

void nwLobby::OnConnected() { m_connectionStatus = CS_CONNECTED; }

void nwLobby::OnDisconnect() {
    // Both calls are made whatever the state: EndGameListing returns at once when no listing is
    // on, and EndGame merely resets state that may already be reset.
    EndGameListing();
    EndGame();
    m_connectionStatus = CS_DISCONNECTED;
    ClearGames();
}

// -- Hosting and joining --------------------------------------------------------------------------

void nwLobby::StartGame(int n) {
    cLogInfo("nwLobby:StartGame( )");
    SetLastError(0);
    cASSERTEXPR(!(m_nFlags & LF_DISCOVER_GAMES), "!( m_nFlags & LF_DISCOVER_GAMES )", nullptr);
    cASSERTEXPR(m_sessionStatus == SS_NOT_IN_GAME, "m_sessionStatus == SS_NOT_IN_GAME", nullptr);
    m_nFlags |= LF_HOSTING;
    // A name already in the record wins, including one left by an earlier game. The copy takes the
    // full size of m_szName, so the player name buffer must not be smaller.
    if (!m_localGameInfo.m_szName[0])
        std::memcpy(m_localGameInfo.m_szName, m_szPlayerName, sizeof(m_localGameInfo.m_szName));
    m_localGameInfo.m_nGameVersion = nwNetwork::GetGameVersion();
    // The host is not counted in n: StartGame(3) gives a maximum of 4, with 1 player present.
    m_localGameInfo.m_nMaxPlayers = n + 1;
    m_localGameInfo.m_nPlayers = 1;
#if !defined(KG_DEBUG)
    // Keeps a value flagged for an earlier game from carrying over into this one.
    m_localGameInfo.m_nStartOfGame = 0;
#endif
    m_nStartValue = 1;
    cLogInfo("nwLobby: Starting Game [%s] MaxPlayers [%d] Version [%d]", m_localGameInfo.m_szName,
             m_localGameInfo.m_nMaxPlayers, m_localGameInfo.m_nGameVersion);
    OnStartGame();
}

// Debug builds report success without storing the value or checking for a host.
bool nwLobby::FlagStartOfGame([[maybe_unused]] int value) {
#if defined(KG_DEBUG)
    return true;
#else
    cLogInfo("Flagging Start of Game");
    if (!(m_nFlags & LF_HOSTING)) return false;
    // Only the low byte is kept: 257 is stored as 1, and 256 as 0.
    m_localGameInfo.m_nStartOfGame = static_cast<uint8_t>(value & 0xFF);
    return true;
#endif
}

void nwLobby::OnStartGame() {
    cASSERTEXPR(nwNetwork::IsLanMode(), LAN_MODE_TEXT, nullptr);
    m_sessionStatus = SS_IN_GAME;
}

void nwLobby::JoinGame(int index) {
    cLogInfo("nwLobby:JoinGame");
    cASSERTEXPR(m_sessionStatus == SS_NOT_IN_GAME, "m_sessionStatus == SS_NOT_IN_GAME", nullptr);
    cASSERTEXPR(index >= 0 && index < m_nGames, "( nGame >= 0 ) && ( nGame < m_gameList.GetCount( ) )",
                nullptr);
    if (index < 0 || index >= m_nGames) return;
    SetLastError(0);
    m_sessionStatus = SS_IN_GAME;
    // This is a copy, so the joined game's details outlive its entry in the list.
    m_localGameInfo = m_games[index];
}

void nwLobby::EndGame() {
    cLogInfo("nwLobby:EndGame( )");
    m_sessionStatus = SS_NOT_IN_GAME;
    m_nFlags &= ~LF_HOSTING;
    // Called after the status and hosting flag are reset, so it runs with the lobby already out of
    // the game.
    OnEndGame();
}

void nwLobby::OnEndGame() { AssertNotInternet(); }

// -- Listing --------------------------------------------------------------------------------------

void nwLobby::BeginGameListing(bool filter) {
    cASSERTEXPR(!(m_nFlags & LF_DISCOVER_GAMES), "!( m_nFlags & LF_DISCOVER_GAMES )", nullptr);
    // Listing recreates the default socket, which in a game is the game's own.
    cASSERTEXPR(m_sessionStatus == SS_NOT_IN_GAME, "m_sessionStatus == SS_NOT_IN_GAME", nullptr);
    if (m_sessionStatus != SS_NOT_IN_GAME) return;
    // An older listing is ended first so that its socket is released before OnListingStarted
    // creates another.
    if (m_nFlags & LF_DISCOVER_GAMES) EndGameListing();
    m_bFilter = filter;
    ClearGames();
    cLogInfo("nwLobby:BeginGameListing( )");
    // Update and HandleGameInfo both do nothing for the listing until this flag is set.
    m_nFlags |= LF_DISCOVER_GAMES;
    OnListingStarted();
}

void nwLobby::EndGameListing() {
    if (!(m_nFlags & LF_DISCOVER_GAMES)) return;
    m_nFlags &= ~LF_DISCOVER_GAMES;
    cLogInfo("nwLobby:EndGameListing( )");
    OnListingEnded();
}

void nwLobby::OnListingStarted() {
    AssertNotInternet();
    // Starting at a full interval makes the first Update send a request at once instead of
    // waiting.
    m_discoveryTimer = cTime(DISCOVERY_INTERVAL);
    m_hListingSocket = nwNetwork::CreateSocket(0, 0xFFFF);
}

void nwLobby::OnListingEnded() {
    AssertNotInternet();
    nwSocketHandle current = nwNetwork::GetDefaultSocket();
    // Destroys the default socket only if it is still the one this listing created. If another has
    // taken its place, that one belongs to someone else and must stay open.
    if (!current.IsEmpty() && current == m_hListingSocket) nwNetwork::DestroyDefaultSocket();
    m_hListingSocket = nwSocketHandle();
}

void nwLobby::DiscoverGames(cTime dt) {
    cASSERTEXPR(nwNetwork::IsLanMode(), LAN_MODE_TEXT, nullptr);
    m_discoveryTimer += dt.GetTicks();
    if (m_discoveryTimer.GetTicks() < DISCOVERY_INTERVAL) return;
    // Reset to zero, not reduced by one interval, so a dt of three intervals sends one request,
    // not three. As this precedes the socket check, a missing socket is tried again only after
    // another interval.
    m_discoveryTimer = cTime(0);
    nwSocketHandle hSocket = nwNetwork::GetDefaultSocket();
    nwSocket* socket = nwSocket::FromHandle(hSocket);
    cASSERTEXPR(socket != nullptr, "hSocket != NULL", nullptr);
    if (!socket) return;
    nwAddress broadcast;
    socket->GetBroadcastAddress(nwNetwork::GetGamePort(), broadcast);
    nwMsgDiscoverGame request;
    socket->SendMessageTo(request, broadcast);
}

// -- The game list --------------------------------------------------------------------------------

int nwLobby::FindGame(uint32_t id) {
    for (int i = 0; i < m_nGames; ++i)
        if (m_games[i].m_nId == id) return i;
    return -1;
}

void nwLobby::GetGame(int index, nwGameInfo& out) {
    // A bad index overwrites out with a default record, unlike GetScoreboard, which leaves out
    // untouched.
    out = index >= 0 && index < m_nGames ? m_games[index] : nwGameInfo();
}

void nwLobby::SetLocalGameInfo(const nwGameInfo& info) {
    // An equal record is not stored again and does not trigger OnLocalGameInfoChanged.
    if (info == m_localGameInfo) return;
    m_localGameInfo = info;
    OnLocalGameInfoChanged();
}

// The local game record doubles as the search criteria, where -1 accepts anything. With a local
// m_nSettingA of 2 and m_nMapIndex of -1, a game with setting 2 passes on any map, while one with
// setting 3 is filtered out.
bool nwLobby::Filtered(const nwGameInfo& game) const {
    if (!m_bFilter) return false;
    if (m_localGameInfo.m_nSettingA != -1 && m_localGameInfo.m_nSettingA != game.m_nSettingA) return true;
    return m_localGameInfo.m_nMapIndex != -1 && m_localGameInfo.m_nMapIndex != game.m_nMapIndex;
}

void nwLobby::HandleGameInfo(const nwGameInfo& game) {
    // Replies come unasked from any host: only a listing takes them.
    if (!(m_nFlags & LF_DISCOVER_GAMES)) return;
    // This comes before the lookup, so a listed game whose new reply no longer qualifies is not
    // refreshed and ages out through ExpireGames.
    if (game.m_nGameVersion != nwNetwork::GetGameVersion() || Filtered(game)) return;
    int index = FindGame(game.m_nId);
    if (index >= 0) {
        m_games[index] = game;
        // The copy brought the sender's age with it; here age means time since the last reply. A
        // refresh sends no notice, as the id is already known to subscribers.
        m_games[index].m_age = cTime(0);
        return;
    }
    // When the list is full, new games are ignored until an entry goes away.
    if (m_nGames >= MAX_GAMES) return;
    cASSERTEXPR(game.m_nGameVersion == nwNetwork::GetGameVersion(),
                "gameInfo.nGameVersion == nwNetwork::GetGameVersion( )", nullptr);
    m_games[m_nGames] = game;
    // The entry and the count are complete before the notice, so a subscriber can look the game up
    // from its callback.
    m_games[m_nGames++].m_age = cTime(0);
    Notify(LK_GAMES, N_ADDED, game.m_nId);
}

void nwLobby::ExpireGames(cTime dt) {
    for (int i = 0; i < m_nGames;) {
        m_games[i].m_age += dt.GetTicks();
        // An age equal to GAME_EXPIRY is still kept. After a removal i stays put, because the next
        // game has moved into that slot and would otherwise be skipped.
        if (m_games[i].m_age.GetTicks() > GAME_EXPIRY)
            RemoveGame(i);
        else
            ++i;
    }
}

void nwLobby::RemoveGame(int index) {
    cASSERTEXPR(index >= 0 && index < m_nGames, "nIndex >= 0 && nIndex < m_nGames", nullptr);
    if (index < 0 || index >= m_nGames) return;
    // Sent while the entry is still in place, so subscribers can read the game that is leaving.
    Notify(LK_GAMES, N_REMOVED, m_games[index].m_nId);
    for (int i = index; i + 1 < m_nGames; ++i) m_games[i] = m_games[i + 1];
    // With 5 games and index 1, games 2 to 4 have moved to slots 1 to 3, and slot 4 is reset here.
    m_games[--m_nGames] = nwGameInfo();
}

void nwLobby::ClearGames() {
    for (int i = 0; i < m_nGames; ++i) m_games[i] = nwGameInfo();
    m_nGames = 0;
    // Sent even if the list was already empty; by now the count is zero.
    Notify(LK_GAMES, N_CLEARED, 0);
}

// -- Scoreboards ----------------------------------------------------------------------------------

int nwLobby::FindScoreboard(uint32_t id) { return IndexOfBoard(id); }

// The pointer is to the lobby's own board and is good only until that board is removed or freed.
nwLobbyScoreboard* nwLobby::FindBoard(uint32_t id) const {
    int index = IndexOfBoard(id);
    return index < 0 ? nullptr : m_pScoreboards[index];
}

int nwLobby::IndexOfBoard(uint32_t id) const {
    // Id 0 stands for no board. GetScoreboardId returns it for a bad index, so passing that result
    // back finds nothing.
    if (id == 0) return -1;
    for (int i = 0; i < m_nScoreboards; ++i)
        if (m_pScoreboards[i]->m_nId == id) return i;
    return -1;
}

uint32_t nwLobby::GetScoreboardId(int index) const {
    return index >= 0 && index < m_nScoreboards ? m_pScoreboards[index]->m_nId : 0;
}

void nwLobby::GetScoreboard(int index, nwLobbyScoreboard& out) {
    cASSERTEXPR(index >= 0 && index < m_nScoreboards, "i >= 0 && i < m_nScoreboards", nullptr);
    if (index >= 0 && index < m_nScoreboards) out = *m_pScoreboards[index];
}

void nwLobby::GetScoreboardById(uint32_t id, nwLobbyScoreboard& out) {
    // An unknown id leaves out as the caller had it.
    if (const nwLobbyScoreboard* board = FindBoard(id)) out = *board;
}

void nwLobby::GetSelectedScoreboardCopy(nwLobbyScoreboard& out) {
    GetScoreboardById(m_nSelectedScoreboard, out);
}

void nwLobby::AddScoreboard(uint32_t id) {
    // A repeated id or a full array is ignored without a notice.
    if (FindBoard(id) || m_nScoreboards >= MAX_SCOREBOARDS) return;
    void* memory = cMemNew(sizeof(nwLobbyScoreboard), alignof(nwLobbyScoreboard));
    if (!memory) {
        cLogWarning("nwLobby: Unable to allocate scoreboard [%u]", id);
        return;
    }
    // cMemNew supplies only the memory, so the board is constructed in it here.
    nwLobbyScoreboard* board = new (memory) nwLobbyScoreboard();
    board->m_nId = id;
    m_pScoreboards[m_nScoreboards++] = board;
    Notify(LK_SCOREBOARDS, N_ADDED, id);
}

void nwLobby::RemoveScoreboard(uint32_t id) {
    int index = FindScoreboard(id);
    if (index < 0) return;
    cASSERTEXPR(index >= 0 && index < m_nScoreboards, "nIndex >= 0 && nIndex < m_nScoreboards", nullptr);
    // Must come before the block is freed, so that a subscriber can still read the board in its
    // callback.
    Notify(LK_SCOREBOARDS, N_REMOVED, id);
    // No destructor is run, here or in FreeScoreboards, so nwLobbyScoreboard must not hold
    // anything that needs one.
    cMemFree(m_pScoreboards[index]);
    for (int i = index; i + 1 < m_nScoreboards; ++i) m_pScoreboards[i] = m_pScoreboards[i + 1];
    m_pScoreboards[--m_nScoreboards] = nullptr;
}

void nwLobby::FreeScoreboards() {
    for (int i = 0; i < m_nScoreboards; ++i) cMemFree(m_pScoreboards[i]);
    // Clearing the slots and the count lets this run twice, as it does when Shutdown is followed
    // by the destructor.
    for (nwLobbyScoreboard*& board : m_pScoreboards) board = nullptr;
    m_nScoreboards = 0;
}

void nwLobby::SetScoreboardValue(uint32_t id, int player, uint32_t column, int64_t value) {
    cASSERTEXPR(player >= 0 && player < MAX_LOCALPLAYERS, "nIndex >= 0 && nIndex < MAX_LOCALPLAYERS",
                nullptr);
    if (player < 0 || player >= MAX_LOCALPLAYERS) return;
    nwLobbyScoreboard* board = FindBoard(id);
    if (!board) {
        cLogWarning("No scoreboard with given id");
        return;
    }
    // The column id is searched for, and its position gives the cell. With value columns 7 and 9,
    // a value for column 9 goes to m_values[player][1].
    for (int i = 0; i < board->m_nValueColumns; ++i) {
        if (board->m_valueColumns[i] != column) continue;
        // Stores the eight bytes as they are, with no numeric conversion.
        std::memcpy(&board->m_values[player][i], &value, sizeof(value));
        return;
    }
    cLogWarning("This scoreboard has no column with given id");
}

void nwLobby::AddScoreboardRowColumn(uint32_t id, uint32_t column) {
    if (nwLobbyScoreboard* board = FindBoard(id))
        AddColumn(board->m_nRowColumns, board->m_rowColumns, column);
}

void nwLobby::RemoveScoreboardRowColumn(uint32_t id, uint32_t column) {
    if (nwLobbyScoreboard* board = FindBoard(id))
        RemoveColumn(board->m_nRowColumns, board->m_rowColumns, column);
}

void nwLobby::AddScoreboardValueColumn(uint32_t id, uint32_t column) {
    if (nwLobbyScoreboard* board = FindBoard(id))
        AddColumn(board->m_nValueColumns, board->m_valueColumns, column);
}

void nwLobby::RemoveScoreboardValueColumn(uint32_t id, uint32_t column) {
    if (nwLobbyScoreboard* board = FindBoard(id))
        RemoveColumn(board->m_nValueColumns, board->m_valueColumns, column);
}

void nwLobby::SelectScoreboard(uint32_t id) {
    cLogInfo("Selecting Scoreboard %d", static_cast<int>(id));
    const nwLobbyScoreboard* board = FindBoard(id);
    // An unknown id keeps the previous selection and its rows.
    if (!board) return;
    ClearRows();
    // The count is limited to what m_rows can hold before it is used as an index: -3 gives 0 rows,
    // and anything above MAX_ROWS gives MAX_ROWS.
    int rows = board->m_nRows < 0 ? 0 : (board->m_nRows > MAX_ROWS ? MAX_ROWS : board->m_nRows);
    // The rows are copied, so later changes to the board do not show here until it is selected
    // again.
    for (int i = 0; i < rows; ++i) AddRow(board->m_rows[i]);
    m_nSelectedScoreboard = id;
}

void nwLobby::ClearRows() {
    for (int i = 0; i < m_nScoreboardRows; ++i) m_rows[i] = nwLobbyScoreboardRow();
    m_nScoreboardRows = 0;
    Notify(LK_SCOREBOARD_ROWS, N_CLEARED, 0);
}

void nwLobby::AddRow(const nwLobbyScoreboardRow& row) {
    // Rows are keyed by id. Adding ids 5, 8 and 5 leaves two rows, the first holding the newest
    // data for 5, and sends three N_ADDED notices. Id 0 is never found, so such rows are appended
    // each time.
    int index = FindScoreboardRow(row.GetId());
    if (index < 0) {
        if (m_nScoreboardRows >= MAX_ROWS) return;
        index = m_nScoreboardRows++;
    }
    m_rows[index] = row;
    Notify(LK_SCOREBOARD_ROWS, N_ADDED, row.GetId());
}

int nwLobby::FindScoreboardRow(uint32_t id) {
    if (id == 0) return -1;
    for (int i = 0; i < m_nScoreboardRows; ++i)
        if (m_rows[i].GetId() == id) return i;
    return -1;
}

uint32_t nwLobby::GetScoreboardRowId(int index) const {
    // A bad index gives 0, which FindScoreboardRow in turn answers with -1.
    return index >= 0 && index < m_nScoreboardRows ? m_rows[index].GetId() : 0;
}

void nwLobby::GetScoreboardRow(int index, nwLobbyScoreboardRow& out) {
    cASSERTEXPR(index >= 0 && index < m_nScoreboardRows, "i >= 0 && i < m_nScoreboardRows", nullptr);
    // Outside the range, out keeps what the caller put in it.
    if (index >= 0 && index < m_nScoreboardRows) out = m_rows[index];
}
