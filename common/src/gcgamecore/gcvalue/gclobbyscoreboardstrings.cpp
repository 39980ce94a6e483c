/*
 * Finds a scoreboard by a number, or by the number spelled out in a name string, and writes the
 * name held in one of its rows.
 */
#include "gcgamecore/gcvalue/gclobbyscoreboardstrings.h"

#include "gcgamecore/gcvalue/gclobbyvalues.h"
#include "gcgamecore/gcvalue/gcvaluetext.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwlobbyscoreboard.h"

cCLASS_STARTUP(gcLobbyScoreboardStrings);

void gcLobbyScoreboardStrings::GetText(char16_t* out, int size) const {
    nwILobby* lobby = gcGetLobby();
    if (!lobby || m_nOption != 0) return;
    // The board is one static object shared by all callers, so the row pointer taken from it below
    // holds only until the next fetch.
    nwLobbyScoreboard& board = gcLobbyScratchScoreboard();
    lobby->GetScoreboardById(uint32_t(gcLobbyNamedId(m_nByName != 0, m_pScoreboard, m_pName.Get())), board);
    const nwLobbyScoreboardRow* row = gcLobbyRow(board, gcValue::ToIndex(m_pRow.GetFloat()));
    if (row)
        gcLobbyRowName(out, size, *row);
    else
        gcWidenText(out, size, "");
}

#if !defined(KG_FINAL)
void gcLobbyScoreboardStrings::Describe(cTextWriter& text) const {
    text.Append("LobbyScoreboard[");
    gcDescribeLobbyNamed(text, m_nByName != 0, m_pScoreboard, m_pName.Get());
    text.Append("][");
    m_pRow.Describe(text);
    text.Append("].???");
}
#endif
