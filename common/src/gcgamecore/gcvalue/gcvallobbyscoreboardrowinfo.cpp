/*
 * Reads a field or a column from a row that the lobby supplies by index, without a scoreboard id.
 * A missing lobby, a negative row or an option past OPTION_COLUMN gives 0.
 */
#include "gcgamecore/gcvalue/gcvallobbyscoreboardrowinfo.h"

#include "gcgamecore/gcvalue/gclobbyvalues.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwlobbyscoreboard.h"

cCLASS_STARTUP(gcValLobbyScoreboardRowInfo);

float gcValLobbyScoreboardRowInfo::Execute() {
    nwILobby* lobby = gcGetLobby();
    const int32_t r = gcValue::ToIndex(m_pRow.GetFloat());
    if (!lobby || r < 0 || m_nOption > OPTION_COLUMN) return 0.0f;
    nwLobbyScoreboardRow row;
    lobby->GetScoreboardRow(r, row);
    if (m_nOption == OPTION_FIELD1) return float(int32_t(row.m_words[gcLOBBY_ROW_FIELD1]));
    if (m_nOption == OPTION_FIELD2) return float(int32_t(row.m_words[gcLOBBY_ROW_FIELD2]));
    // A row alone does not say which column is which, so the selected board is copied to look the
    // column up. The two fixed fields return earlier and skip that copy.
    nwLobbyScoreboard& board = gcLobbyScratchScoreboard();
    lobby->GetSelectedScoreboardCopy(board);
    return float(
        gcLobbyColumnValue(board, row, gcLobbyNamedId(m_nByName != 0, m_pColumn, m_pColumnName.Get())));
}

#if !defined(KG_FINAL)
void gcValLobbyScoreboardRowInfo::Describe(cTextWriter& text) const {
    text.Append("ScoreboardRowInfo.???[");
    m_pRow.Describe(text);
    text.Append("]");
    if (m_nOption == OPTION_COLUMN)
        gcDescribeLobbyBracket(text, m_nByName != 0, m_pColumn, m_pColumnName.Get());
}
#endif
