/*
 * Gives 1 when the lobby's session status equals the expected one and 0 otherwise, including when
 * there is no lobby; 64-bit comparison keeps negative statuses distinct.
 */
#include "gcgamecore/gcvalue/gcvallobbysessionstatus.h"

#include "gcgamecore/gcvalue/gclobbyvalues.h"
#include "nwnetwork/nwilobby.h"

cCLASS_STARTUP(gcValLobbySessionStatus);

float gcValLobbySessionStatus::Execute() {
    nwILobby* lobby = gcGetLobby();
    return lobby && int64_t(lobby->GetSessionStatus()) == int64_t(m_nStatus) ? 1.0f : 0.0f;
}

#if !defined(KG_FINAL)
void gcValLobbySessionStatus::Describe(cTextWriter& text) const {
    text.Append(
        "LobbyHostGame.Is???"
        "( )");
}
#endif
