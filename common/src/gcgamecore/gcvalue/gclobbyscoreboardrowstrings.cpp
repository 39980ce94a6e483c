/*
 * Fetches a single scoreboard row from the lobby and writes the name packed in its words. The row
 * value is evaluated even without a lobby; a negative row returns with the buffer unwritten.
 */
#include "gcgamecore/gcvalue/gclobbyscoreboardrowstrings.h"

#include "gcgamecore/gcvalue/gclobbyvalues.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwlobbyscoreboardrow.h"

cCLASS_STARTUP(gcLobbyScoreboardRowStrings);

void gcLobbyScoreboardRowStrings::GetText(char16_t* out, int size) const {
    nwILobby* lobby = gcGetLobby();
    const int32_t r = gcValue::ToIndex(m_pRow.GetFloat());
    if (!lobby || m_nOption != 0 || r < 0) return;
    nwLobbyScoreboardRow row;
    lobby->GetScoreboardRow(r, row);
    gcLobbyRowName(out, size, row);
}

#if !defined(KG_FINAL)
void gcLobbyScoreboardRowStrings::Describe(cTextWriter& text) const {
    gcDescribeLobbyRecord(text, "LobbyScoreboardRow[", nullptr, m_pRow);
}
#endif
