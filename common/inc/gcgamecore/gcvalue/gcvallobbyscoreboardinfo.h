#pragma once
// Counts, row fields and column values of a lobby scoreboard named by id or by name string.

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcstringvalue.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcValLobbyScoreboardInfo : public gcExpressionT<gcValLobbyScoreboardInfo, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValLobbyScoreboardInfo";
    static constexpr const char* DISPLAY_NAME = "Lobby Scoreboard Info";
    static constexpr int TYPE_ID = 292;
    static constexpr uint32_t VERSION = 1;
    enum eOption : uint32_t {
        OPTION_COLUMNS = 0,
        OPTION_ROWS = 1,
        OPTION_FIELD1 = 2,
        OPTION_FIELD2 = 3,
        OPTION_COLUMN = 4,
        OPTION_QUERY = 5,
    };

    explicit gcValLobbyScoreboardInfo(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Option 5 the lobby's scoreboard query; otherwise the scoreboard (below 0: 0.0, nothing asked) is
    // copied into the scratch record and 0-4 read its counts, row r's fields or its value in a
    // column; 0.0 for a row outside the record, another option or without a lobby.
    float Execute() override;
#if !defined(KG_FINAL)
    // "ScoreboardInfo[", the scoreboard, "].???", then the second value, row and column in brackets
    // where the option uses them.
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nOption = 0;
    uint32_t m_nByName = 0;
    gcValueRef m_pScoreboard{this};
    gcValueRef m_pRow{this};
    gcValueRef m_pSecond{this};
    gcValueRef m_pColumn{this};
    cBasePtr<gcStringValue> m_pName{this};
    cBasePtr<gcStringValue> m_pColumnName{this};

    struct Record;
};

struct gcValLobbyScoreboardInfo::Record
    : cRecord<gcValLobbyScoreboardInfo, gcValue, VERSION, VERSION,
              cField<&gcValLobbyScoreboardInfo::m_nOption>, cField<&gcValLobbyScoreboardInfo::m_nByName>,
              cField<&gcValLobbyScoreboardInfo::m_pScoreboard>, cField<&gcValLobbyScoreboardInfo::m_pRow>,
              cField<&gcValLobbyScoreboardInfo::m_pSecond>, cField<&gcValLobbyScoreboardInfo::m_pColumn>,
              cField<&gcValLobbyScoreboardInfo::m_pName>, cField<&gcValLobbyScoreboardInfo::m_pColumnName>> {
};
