/*
 * Runs one lobby operation picked by an operation code. Execute bundles the action with the lobby,
 * and the table finds the row for the code. Simple rows just forward to the lobby, while starting
 * a server, joining a game, flagging a game's start and operation 35 turn success or failure into
 * 1 or 0. The action's values are evaluated inside the rows, so an operation that does not need
 * them leaves them alone.
 */
#include "gcgamecore/gcaction/gcdolobbyop.h"

#include <iterator>

#include "ccore/cassert.h"
#include "gcgamecore/gcaction/gcoperationaction.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "nwnetwork/nwgameinfo.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwnetwork.h"

cCLASS_STARTUP(gcDoLobbyOp);

namespace lobbyOp {
namespace {

struct Args {
    gcDoLobbyOp& action;
    nwILobby& lobby;

    // Evaluates the value anew on each call, so a row that needs the number twice should keep it
    // in a local variable.
    int32_t A() const { return gcOperation::Int(action.m_valueA); }
    int32_t B() const { return gcOperation::Int(action.m_valueB); }
};

// The listed game A joined as a client; 1.0 when the client started. The index often comes from a
// list row that has expired since it was shown, so it is checked before the lobby sees it.
float Join(Args& args) {
    const int32_t game = gcOperation::Index(args.action.m_valueA);
    // With 3 games listed, 0 to 2 can be joined, while 3 and -1 are reported.
    if (game < 0 || game >= args.lobby.GetNumGames()) {
        gcOperation::Report("Lobby.JoinGame: Selects invalid game [%i]", game);
        return 0.0f;
    }
    char password[nwGameInfo::PASSWORD_SIZE] = {};
    // The password is converted before JoinGame, so a rejected one returns with no join begun that
    // would still need JoinGameDone.
    if (!gcOperation::Text(args.action.m_pPassword.Get(), password, sizeof(password))) {
        cREPORT("Lobby.JoinGame: password is not printable ASCII");
        return 0.0f;
    }
    args.lobby.JoinGame(game);
    nwGameInfo info{};
    // JoinGame has to come first, since the host address and the negotiation setting are read from
    // the local game info afterwards.
    args.lobby.GetLocalGameInfo(info);
    const bool started = gcNetGame::StartClient(info.m_nViaNegotiation != 0, info.m_hostAddress, password);
    // Called whether or not the client started, so that every JoinGame is matched; the outcome is
    // kept in a variable until then.
    args.lobby.JoinGameDone();
    return started ? 1.0f : 0.0f;
}

// A debug build leaves the lobby alone and returns 0, which is why the parameter may go unused. In
// other builds only a value A of exactly 1 passes true; 0 and 2 both pass false.
float StartOfGame([[maybe_unused]] Args& args) {
#if defined(KG_DEBUG)
    return 0.0f;
#else
    return args.lobby.FlagStartOfGame(args.A() == 1) ? 1.0f : 0.0f;
#endif
}

// clang-format off
constexpr gcOperationRow<Args> ROWS[] = {
    {0, [](Args& a) { a.lobby.Connect(); }},
    {1, [](Args& a) { a.lobby.Disconnect(); }},
    {2, [](Args& a) { a.lobby.BeginGameListing(false); }},
    {3, [](Args& a) { a.lobby.EndGameListing(); }},
    {4, nullptr, 0.0f, [](Args&) { return gcNetGame::StartServer() ? 1.0f : 0.0f; }},
    {5, nullptr, 0.0f, &Join},
    {6, [](Args& a) { a.lobby.EndGame(); }},
    {7}, {8},
    {9, [](Args& a) { a.lobby.LobbyOp9(); }},
    {10, [](Args& a) { a.lobby.LobbyOp10(); }},
    {11, [](Args& a) { a.lobby.LobbyOp11(a.A(), a.B()); }},
    {12, [](Args& a) { a.lobby.LobbyOp12(a.A()); }},
    {13}, {14}, {15}, {16},
    {17, [](Args& a) { a.lobby.LobbyOp17(true); }},
    {18, [](Args& a) { a.lobby.LobbyOp17(false); }},
    {19, [](Args& a) { a.lobby.LobbyOp19(); }},
    {20, [](Args& a) { a.lobby.LobbyOp20(a.A()); }},
    {21, [](Args& a) { a.lobby.LobbyOp21(); }},
    {22, [](Args& a) { a.lobby.LobbyOp22(); }},
    {23, [](Args& a) { a.lobby.LobbyOp23(a.A()); }},
    {24, [](Args& a) { a.lobby.LobbyOp24(a.A()); }},
    {25, [](Args& a) { a.lobby.LobbyOp25(); }},
    {26, [](Args& a) { a.lobby.LobbyOp26(); }},
    {27, [](Args& a) { a.lobby.LobbyOp27(); }},
    {28, [](Args& a) { a.lobby.LobbyOp28(); }},
    {29, [](Args& a) { a.lobby.LobbyOp29(); }},
    {30, [](Args& a) { a.lobby.LobbyOp30(); }},
    {31, [](Args& a) { a.lobby.LobbyOp31(); }},
    {32, [](Args& a) { a.lobby.BeginGameListing(true); }},
    {33, [](Args& a) { a.lobby.LobbyOp33(a.A()); }},
    {34},
    {35, nullptr, 0.0f, [](Args& a) { return a.lobby.LobbyOp35(a.A()) ? 1.0f : 0.0f; }},
    {36, nullptr, 0.0f, &StartOfGame},
};
// clang-format on
constexpr gcOperationTable<Args, std::size(ROWS)> OPERATIONS(ROWS);

}  // namespace
}  // namespace lobbyOp

float gcDoLobbyOp::Execute() {
    nwILobby* lobby = nwNetwork::GetLobby();
    if (!lobby) return 0.0f;
    lobbyOp::Args args{*this, *lobby};
    return lobbyOp::OPERATIONS.Run(m_nOperation, args, 0.0f);
}

#if !defined(KG_FINAL)
void gcDoLobbyOp::Describe(cTextWriter& text) const {
    gcOperation::Line line(text, "Lobby.%s( ");
    // Each code listed here has a row that reads value A. The list is kept by hand, apart from the
    // table.
    if (gcOperation::IsOneOf(m_nOperation, {5, 11, 12, 20, 23, 24, 33, 35})) line.Value(m_valueA);
    // Row 11 is the only one that reads value B.
    if (m_nOperation == 11) line.Value(m_valueB);
}
#endif
