/*
 * Holds the steps that values reading lobby data have in common: turning a number or a name into
 * an id, bounding rows and columns, widening fixed-size fields and building descriptions. A
 * scoreboard read takes the static board with its counts cleared, has the lobby fill it, then
 * finds a row with gcLobbyRow and reads its name or a column value. Row and column counts are
 * clamped to the board's maximums before they bound an index.
 */
#include "gcgamecore/gcvalue/gclobbyvalues.h"

#include <cstring>

#include "gcgamecore/gcscript/gcstringvalue.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"
#include "gcgamecore/gcvalue/gcvaluetext.h"
#include "nwnetwork/nwlobbyscoreboard.h"
#include "nwnetwork/nwnetwork.h"

nwILobby* gcGetLobby() { return nwNetwork::GetLobby(); }

int32_t gcLobbyNameNumber(const gcStringValue* name) {
    if (!name) return 0;
    // Zeroed because a GetText may return without writing, which then parses as 0.
    char16_t wide[gcLOBBY_ROW_NAME_SIZE] = {};
    name->GetText(wide, gcLOBBY_ROW_NAME_SIZE);
    char text[gcLOBBY_ROW_NAME_SIZE] = {};
    gcNarrowText(text, sizeof(text), wide);
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    // 19 digits at most: the sum stays inside 64 bits; the result is kept inside 32.
    int64_t n = 0;
    // Parsing stops at the first other character: " -42x" gives -42 and "abc" gives 0.
    for (; *p >= '0' && *p <= '9'; ++p) n = n * 10 + (*p - '0');
    if (negative) n = -n;
    // So 3000000000 comes back as 2147483647 instead of wrapping to a negative id.
    return n > INT32_MAX ? INT32_MAX : (n < INT32_MIN ? INT32_MIN : int32_t(n));
}

int32_t gcLobbyNamedId(bool byName, const gcValueRef& value, const gcStringValue* name) {
    return byName ? gcLobbyNameNumber(name) : gcValue::ToIndex(value.GetFloat());
}

nwLobbyScoreboard& gcLobbyScratchScoreboard() {
    static nwLobbyScoreboard s_board;
    // Only the counts: every read is bounded by them, so a lobby that fills nothing reads empty.
    s_board.m_nId = 0;
    s_board.m_nRowColumns = 0;
    s_board.m_nValueColumns = 0;
    s_board.m_nRows = 0;
    return s_board;
}

namespace {
int32_t Clamp(int32_t n, int32_t most) { return n < 0 ? 0 : (n > most ? most : n); }
}  // namespace

const nwLobbyScoreboardRow* gcLobbyRow(const nwLobbyScoreboard& board, int32_t r) {
    if (r < 0 || r >= Clamp(board.m_nRows, nwLobbyScoreboard::MAX_ROWS)) return nullptr;
    return &board.m_rows[r];
}

// Row words from gcLOBBY_ROW_VALUES on run parallel to m_rowColumns. An id that is not listed
// gives 0, the same as a stored 0.
int32_t gcLobbyColumnValue(const nwLobbyScoreboard& board, const nwLobbyScoreboardRow& row, int32_t id) {
    const int32_t columns = Clamp(board.m_nRowColumns, nwLobbyScoreboard::MAX_COLUMNS);
    for (int32_t k = 0; k < columns; ++k)
        if (board.m_rowColumns[k] == uint32_t(id)) return int32_t(row.m_words[gcLOBBY_ROW_VALUES + k]);
    return 0;
}

void gcLobbyRowName(char16_t* out, int size, const nwLobbyScoreboardRow& row) {
    char name[gcLOBBY_ROW_NAME_SIZE];
    std::memcpy(name, &row.m_words[gcLOBBY_ROW_NAME], sizeof(name));
    gcWidenField(out, size, name);
}

// The field need not be terminated, but capacity bytes of it, up to 256, must be readable: a
// capacity of 32 copies 32 bytes and puts the terminator at text[32].
void gcWidenField(char16_t* out, int size, const char* field, int capacity) {
    char text[257] = {};
    const int n = capacity < int(sizeof(text)) ? capacity : int(sizeof(text)) - 1;
    if (field && n > 0) std::memcpy(text, field, size_t(n));
    text[n > 0 ? n : 0] = 0;
    gcWidenText(out, size, text);
}

#if !defined(KG_FINAL)
void gcDescribeLobbyNamed(cTextWriter& text, bool byName, const gcValueRef& value,
                          const gcStringValue* name) {
    if (byName)
        gcDescribeString(text, name);
    else
        value.Describe(text);
}

void gcDescribeLobbyBracket(cTextWriter& text, bool byName, const gcValueRef& value,
                            const gcStringValue* name) {
    text.Append("[");
    gcDescribeLobbyNamed(text, byName, value, name);
    text.Append("]");
}

void gcDescribeLobbyRecord(cTextWriter& text, const char* prefix, const char* mode, const gcValueRef& index) {
    text.Append(prefix);
    if (mode)
        text.Append(mode);
    else
        index.Describe(text);
    text.Append("].???");
}

// A null result, as for mode 1, makes gcDescribeLobbyRecord show the index instead.
const char* gcLobbyGameModeName(uint32_t mode) {
    return mode == 0 ? "Current" : (mode == 2 ? "Hosted" : nullptr);
}
#endif
