#pragma once
// The name of a row of a lobby scoreboard named by id or by name string.

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcstringvaluet.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcLobbyScoreboardStrings : public gcStringValueT<gcLobbyScoreboardStrings, gcStringValue> {
public:
    static constexpr const char* TYPE_NAME = "gcLobbyScoreboardStrings";
    static constexpr const char* DISPLAY_NAME = "Lobby Scoreboards";
    static constexpr int TYPE_ID = 293;
    static constexpr uint32_t VERSION = 1;

    explicit gcLobbyScoreboardStrings(cBase* owner = nullptr) : gcStringValueT(owner) {}

    // Option 0: the name of row r of the scoreboard (copied whole into the scratch record); empty for
    // a row outside it. Another option, or no lobby, leaves the buffer.
    void GetText(char16_t* out, int size) const override;
#if !defined(KG_FINAL)
    // "LobbyScoreboard[", the scoreboard's text, "][", the row, "].???".
    void Describe(cTextWriter& text) const override;
#endif

    gcValueRef m_pScoreboard{this};
    gcValueRef m_pRow{this};
    uint32_t m_nOption = 0;
    cBasePtr<gcStringValue> m_pName{this};
    uint32_t m_nByName = 0;

    struct Record;
};

struct gcLobbyScoreboardStrings::Record
    : cRecord<gcLobbyScoreboardStrings, gcStringValue, VERSION, VERSION,
              cField<&gcLobbyScoreboardStrings::m_pScoreboard>, cField<&gcLobbyScoreboardStrings::m_pRow>,
              cField<&gcLobbyScoreboardStrings::m_nOption>, cField<&gcLobbyScoreboardStrings::m_pName>,
              cField<&gcLobbyScoreboardStrings::m_nByName>> {};
