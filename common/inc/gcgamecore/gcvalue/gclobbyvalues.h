#pragma once
// What the lobby's string and number values share: the lobby, the number a name string spells, the
// scratch scoreboard, and the bounded reads of the records a lobby fills. Records come from other
// machines through discovery: every count and text in them is kept inside its record.

#include <cstdint>

#include "ccore/ctextwriter.h"

class gcStringValue;
class gcValueRef;
class nwILobby;
struct nwLobbyScoreboard;
struct nwLobbyScoreboardRow;

// Row words: 0 the id, 1 and 2 the row's two fields, 3-7 its 20-character name, 8-71 the values of
// the row columns, in the order of the scoreboard's row-column list.
constexpr int gcLOBBY_ROW_FIELD1 = 1;
constexpr int gcLOBBY_ROW_FIELD2 = 2;
constexpr int gcLOBBY_ROW_NAME = 3;
constexpr int gcLOBBY_ROW_NAME_SIZE = 20;
constexpr int gcLOBBY_ROW_VALUES = 8;

// The lobby, or null.
nwILobby* gcGetLobby();
// The decimal number of the string value's text (asked with room for 19 characters): blanks
// skipped, an optional sign, the digits up to the first other character; 0 without digits or
// without a string value.
int32_t gcLobbyNameNumber(const gcStringValue* name);
// The id of a scoreboard or column named by value (by-name flag clear) or by name string.
int32_t gcLobbyNamedId(bool byName, const gcValueRef& value, const gcStringValue* name);
// The library's one scratch scoreboard, emptied of its counts for the lobby to fill (main thread
// only): about 83 KB, never on the stack.
nwLobbyScoreboard& gcLobbyScratchScoreboard();
// Row r of the scoreboard, null for r outside its clamped row count.
const nwLobbyScoreboardRow* gcLobbyRow(const nwLobbyScoreboard& board, int32_t r);
// The row's value in the first row column whose id is id (the count clamped to 64); 0 for none.
int32_t gcLobbyColumnValue(const nwLobbyScoreboard& board, const nwLobbyScoreboardRow& row, int32_t id);
// The row's name into out (at most 20 characters, terminated whether or not the row is).
void gcLobbyRowName(char16_t* out, int size, const nwLobbyScoreboardRow& row);
// An 8-bit text of a fixed array of capacity characters, widened into out, terminated.
void gcWidenField(char16_t* out, int size, const char* field, int capacity);
template <int N>
void gcWidenField(char16_t* out, int size, const char (&field)[N]) {
    gcWidenField(out, size, field, N);
}
#if !defined(KG_FINAL)
// The named id's text: the value's (by-name flag clear), "<none>" or the name string's.
void gcDescribeLobbyNamed(cTextWriter& text, bool byName, const gcValueRef& value, const gcStringValue* name);
// "[", the named id's text, "]".
void gcDescribeLobbyBracket(cTextWriter& text, bool byName, const gcValueRef& value,
                            const gcStringValue* name);
// The prefix (ending in "["), the mode's name or, when it has none, the index's text, then "].???".
void gcDescribeLobbyRecord(cTextWriter& text, const char* prefix, const char* mode, const gcValueRef& index);
// "Current" for game mode 0, "Hosted" for 2, null for the others.
const char* gcLobbyGameModeName(uint32_t mode);
#endif
