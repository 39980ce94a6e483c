/*
 * Tests whether the lobby's connection status equals the one the script asks for, giving 1 or 0,
 * and 0 when there is no lobby.
 */
#include "gcgamecore/gcvalue/gcvallobbyconnectionstatus.h"

#include "gcgamecore/gcvalue/gclobbyvalues.h"
#include "nwnetwork/nwilobby.h"

cCLASS_STARTUP(gcValLobbyConnectionStatus);

namespace {
// A lobby that negotiates reports a further connecting state.
constexpr int CONNECTING_FURTHER = 3;
}  // namespace

float gcValLobbyConnectionStatus::Execute() {
    nwILobby* lobby = gcGetLobby();
    if (!lobby) return 0.0f;
    const int status = lobby->GetConnectionStatus();
    // Asking for connecting accepts both connecting states, so a lobby reporting 3 still gives 1.
    if (m_nStatus == nwILobby::CS_CONNECTING)
        return status == nwILobby::CS_CONNECTING || status == CONNECTING_FURTHER ? 1.0f : 0.0f;
    // Widening both sides keeps a negative status from turning into a large unsigned number in the
    // comparison.
    return int64_t(status) == int64_t(m_nStatus) ? 1.0f : 0.0f;
}

#if !defined(KG_FINAL)
void gcValLobbyConnectionStatus::Describe(cTextWriter& text) const {
    text.Append(
        "LobbyConnection.Is???"
        "( )");
}
#endif
