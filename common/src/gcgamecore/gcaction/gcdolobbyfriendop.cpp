/*
 * Passes one friend operation to the lobby. Execute evaluates the index, bundles it with the lobby
 * and the stored flag, and lets the table pick the row for the operation code. Without a lobby it
 * returns 0 before evaluating anything.
 */
#include "gcgamecore/gcaction/gcdolobbyfriendop.h"

#include <iterator>

#include "gcgamecore/gcaction/gcoperationaction.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwnetwork.h"

cCLASS_STARTUP(gcDoLobbyFriendOp);

namespace lobbyFriendOp {
namespace {

// Index and flag are copies taken before the row runs, while the lobby is only referenced, so a
// bundle serves one Execute call.
struct Args {
    nwILobby& lobby;
    int32_t i;
    bool flag;
};

// clang-format off
constexpr gcOperationRow<Args> ROWS[] = {
    {0, [](Args& a) { a.lobby.FriendOp0(a.i); }},
    {1, [](Args& a) { a.lobby.FriendOp1(a.i); }},
    {2, [](Args& a) { a.lobby.FriendOp2(a.i, a.flag); }},
    {3, [](Args& a) { a.lobby.FriendOp3(a.i); }},
    {4, [](Args& a) { a.lobby.FriendOp4(a.i); }},
    {5, [](Args& a) { a.lobby.FriendOp5(a.i); }},
    {6, [](Args& a) { a.lobby.FriendOp6(a.i); }},
    {7, [](Args& a) { a.lobby.FriendOp7(a.i); }},
    {8, [](Args& a) { a.lobby.FriendOp8(a.i); }},
    {9, [](Args& a) { a.lobby.FriendOp9(a.i); }},
    {10, [](Args& a) { a.lobby.FriendOp10(a.i); }},
    {11, [](Args& a) { a.lobby.FriendOp11(); }},
    {12, [](Args& a) { a.lobby.FriendOp12(a.i); }},
    {13, [](Args& a) { a.lobby.FriendOp13(a.i); }},
};
// clang-format on
constexpr gcOperationTable<Args, std::size(ROWS)> OPERATIONS(ROWS);

}  // namespace
}  // namespace lobbyFriendOp

float gcDoLobbyFriendOp::Execute() {
    nwILobby* lobby = nwNetwork::GetLobby();
    if (!lobby) return 0.0f;
    // The index is evaluated for every code, even 11, whose row ignores it. Only row 2 reads the
    // flag.
    lobbyFriendOp::Args args{*lobby, gcOperation::Index(m_index), m_bFlag};
    return lobbyFriendOp::OPERATIONS.Run(m_nOperation, args, 0.0f);
}

#if !defined(KG_FINAL)
void gcDoLobbyFriendOp::Describe(cTextWriter& text) const {
    gcOperation::Line(text, "Friend.%s( ").Value(m_index);
}
#endif
