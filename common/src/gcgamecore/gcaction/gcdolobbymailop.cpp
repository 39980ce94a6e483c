/*
 * Fetches one mail message from the lobby by index and runs the chosen mail operation on it. Codes
 * 1 and 2 share one lobby call and differ only in the flag they pass.
 */
#include "gcgamecore/gcaction/gcdolobbymailop.h"

#include <iterator>

#include "gcgamecore/gcaction/gcoperationaction.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwlobbymail.h"
#include "nwnetwork/nwnetwork.h"

cCLASS_STARTUP(gcDoLobbyMailOp);

namespace lobbyMailOp {
namespace {

struct Args {
    nwILobby& lobby;
    nwLobbyMail mail;
    int32_t number;
};

// clang-format off
constexpr gcOperationRow<Args> ROWS[] = {
    {0, [](Args& a) { a.lobby.MailOp0(a.mail); }},
    {1, [](Args& a) { a.lobby.MailOp1(a.mail, false); }},
    {2, [](Args& a) { a.lobby.MailOp1(a.mail, true); }},
    {3, [](Args& a) { a.lobby.MailOp3(a.mail, a.number); }},
};
// clang-format on
constexpr gcOperationTable<Args, std::size(ROWS)> OPERATIONS(ROWS);

}  // namespace
}  // namespace lobbyMailOp

float gcDoLobbyMailOp::Execute() {
    nwILobby* lobby = nwNetwork::GetLobby();
    if (!lobby) return 0.0f;
    lobbyMailOp::Args args{*lobby, nwLobbyMail{}, m_nNumber};
    // The message has to be fetched before Run, because the rows hand args.mail on to the lobby.
    lobby->GetMailMessage(gcOperation::Index(m_index), args.mail);
    return lobbyMailOp::OPERATIONS.Run(m_nOperation, args, 0.0f);
}

#if !defined(KG_FINAL)
void gcDoLobbyMailOp::Describe(cTextWriter& text) const {
    gcOperation::Line line(text, "LobbyMail.%s( ");
    line.Value(m_index);
    // Row 3 is the only one that takes the stored number, so only it shows a second argument.
    if (m_nOperation == 3) line.Text("?\?\?");
}
#endif
