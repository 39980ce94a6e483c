#pragma once
// The name of a row of the lobby's selected scoreboard.

#include "gcgamecore/gcscript/gcstringvaluet.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcLobbyScoreboardRowStrings : public gcStringValueT<gcLobbyScoreboardRowStrings, gcStringValue> {
public:
    static constexpr const char* TYPE_NAME = "gcLobbyScoreboardRowStrings";
    static constexpr const char* DISPLAY_NAME = "Lobby Scoreboard Rows";
    static constexpr int TYPE_ID = 296;
    static constexpr uint32_t VERSION = 1;

    explicit gcLobbyScoreboardRowStrings(cBase* owner = nullptr) : gcStringValueT(owner) {}

    // Option 0: the name of row r of the selected scoreboard (empty past its rows); a row below 0,
    // another option or no lobby leaves the buffer.
    void GetText(char16_t* out, int size) const override;
#if !defined(KG_FINAL)
    // "LobbyScoreboardRow[", the row, "].???".
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nOption = 0;
    gcValueRef m_pRow{this};

    struct Record;
};

struct gcLobbyScoreboardRowStrings::Record
    : cRecord<gcLobbyScoreboardRowStrings, gcStringValue, VERSION, VERSION,
              cField<&gcLobbyScoreboardRowStrings::m_nOption>, cField<&gcLobbyScoreboardRowStrings::m_pRow>> {
};
