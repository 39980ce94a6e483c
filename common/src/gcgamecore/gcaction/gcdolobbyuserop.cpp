/*
 * Applies one of four lobby calls to the user found at a script-given index. Execute looks the
 * user up first, then hands the user's id, the number and the flag to the row for the operation
 * code, and each row takes what it needs.
 */
#include "gcgamecore/gcaction/gcdolobbyuserop.h"

#include <iterator>

#include "gcgamecore/gcaction/gcoperationaction.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwlobbyuser.h"
#include "nwnetwork/nwnetwork.h"

cCLASS_STARTUP(gcDoLobbyUserOp);

namespace lobbyUserOp {
namespace {

struct Args {
    nwILobby& lobby;
    uint32_t user;
    int32_t number;
    bool flag;
};

// clang-format off
constexpr gcOperationRow<Args> ROWS[] = {
    {0, [](Args& a) { a.lobby.UserOp0(a.user, a.number); }},
    {1, [](Args& a) { a.lobby.UserOp1(a.user, a.flag); }},
    {2, [](Args& a) { a.lobby.UserOp2(a.user); }},
    {3, [](Args& a) { a.lobby.UserOp3(a.user); }},
};
// clang-format on
constexpr gcOperationTable<Args, std::size(ROWS)> OPERATIONS(ROWS);

}  // namespace
}  // namespace lobbyUserOp

float gcDoLobbyUserOp::Execute() {
    nwILobby* lobby = nwNetwork::GetLobby();
    if (!lobby) return 0.0f;
    nwLobbyUser user{};
    lobby->GetLobbyUser(gcOperation::Index(m_index), user);
    // Only the id is kept from the lookup, and by value, so the rows do not depend on the local
    // user record.
    lobbyUserOp::Args args{*lobby, user.m_nId, m_nNumber, m_bFlag};
    return lobbyUserOp::OPERATIONS.Run(m_nOperation, args, 0.0f);
}

#if !defined(KG_FINAL)
void gcDoLobbyUserOp::Describe(cTextWriter& text) const {
    gcOperation::Line line(text, "User.%s( ");
    line.Value(m_index);
    // Code 0 is the one row that passes the number on.
    if (m_nOperation == 0) line.Text("?\?\?");
}
#endif
