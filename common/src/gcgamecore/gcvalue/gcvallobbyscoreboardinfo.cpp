/*
 * Reads a scoreboard's size, a field of one row or a cell of one row, or passes a query to the
 * lobby. The board is found by id or by name, copied from the lobby into a scratch record, and
 * then searched for the row and column.
 */
#include "gcgamecore/gcvalue/gcvallobbyscoreboardinfo.h"

#include "gcgamecore/gcvalue/gclobbyvalues.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwlobbyscoreboard.h"

cCLASS_STARTUP(gcValLobbyScoreboardInfo);

float gcValLobbyScoreboardInfo::Execute() {
    nwILobby* lobby = gcGetLobby();
    if (!lobby) return 0.0f;
    const int32_t id = gcLobbyNamedId(m_nByName != 0, m_pScoreboard, m_pName.Get());
    // Answered by the lobby directly from the id and the second index, with no board copied.
    if (m_nOption == OPTION_QUERY)
        return float(lobby->ScoreboardInfo5(uint32_t(id), gcValue::ToIndex(m_pSecond.GetFloat())));
    // OPTION_COLUMN has to stay the highest option, because the last return treats whatever is
    // left as a column read.
    if (id < 0 || m_nOption > OPTION_COLUMN) return 0.0f;
    // Borrowed by reference from a helper that the row-info value also uses, so its contents
    // should not be relied on after this evaluation.
    nwLobbyScoreboard& board = gcLobbyScratchScoreboard();
    lobby->GetScoreboardById(uint32_t(id), board);
    if (m_nOption == OPTION_COLUMNS) return float(board.m_nRowColumns);
    if (m_nOption == OPTION_ROWS) return float(board.m_nRows);
    const nwLobbyScoreboardRow* row = gcLobbyRow(board, gcValue::ToIndex(m_pRow.GetFloat()));
    if (!row) return 0.0f;
    // The word is read as signed: 0xFFFFFFFF comes out as -1.
    if (m_nOption == OPTION_FIELD1) return float(int32_t(row->m_words[gcLOBBY_ROW_FIELD1]));
    if (m_nOption == OPTION_FIELD2) return float(int32_t(row->m_words[gcLOBBY_ROW_FIELD2]));
    return float(
        gcLobbyColumnValue(board, *row, gcLobbyNamedId(m_nByName != 0, m_pColumn, m_pColumnName.Get())));
}

#if !defined(KG_FINAL)
void gcValLobbyScoreboardInfo::Describe(cTextWriter& text) const {
    text.Append("ScoreboardInfo[");
    gcDescribeLobbyNamed(text, m_nByName != 0, m_pScoreboard, m_pName.Get());
    text.Append("].???");
    if (m_nOption == OPTION_QUERY) {
        text.Append("[");
        m_pSecond.Describe(text);
        text.Append("]");
    }
    // Relies on the options that take a row being numbered without a gap from OPTION_FIELD1 to
    // OPTION_COLUMN.
    if (m_nOption >= OPTION_FIELD1 && m_nOption <= OPTION_COLUMN) {
        text.Append("[");
        m_pRow.Describe(text);
        text.Append("]");
    }
    if (m_nOption == OPTION_COLUMN)
        gcDescribeLobbyBracket(text, m_nByName != 0, m_pColumn, m_pColumnName.Get());
}
#endif
