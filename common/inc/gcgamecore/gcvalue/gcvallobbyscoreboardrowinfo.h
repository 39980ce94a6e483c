#pragma once
// The fields and column values of a row of the lobby's selected scoreboard.

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcstringvalue.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcValLobbyScoreboardRowInfo : public gcExpressionT<gcValLobbyScoreboardRowInfo, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValLobbyScoreboardRowInfo";
    static constexpr const char* DISPLAY_NAME = "Lobby ScoreboardRow Info";
    static constexpr int TYPE_ID = 295;
    static constexpr uint32_t VERSION = 1;
    enum eOption : uint32_t { OPTION_FIELD1 = 0, OPTION_FIELD2 = 1, OPTION_COLUMN = 2 };

    explicit gcValLobbyScoreboardRowInfo(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Row r of the selected scoreboard (below 0: 0.0, nothing asked): 0 and 1 its fields, 2 its
    // value in a column of the selected scoreboard; 0.0 otherwise or without a lobby.
    float Execute() override;
#if !defined(KG_FINAL)
    // "ScoreboardRowInfo.???[", the row, "]", and for option 2 "[", the column, "]".
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nOption = 0;
    uint32_t m_nByName = 0;
    gcValueRef m_pRow{this};
    gcValueRef m_pColumn{this};
    cBasePtr<gcStringValue> m_pColumnName{this};

    struct Record;
};

struct gcValLobbyScoreboardRowInfo::Record
    : cRecord<gcValLobbyScoreboardRowInfo, gcValue, VERSION, VERSION,
              cField<&gcValLobbyScoreboardRowInfo::m_nOption>,
              cField<&gcValLobbyScoreboardRowInfo::m_nByName>, cField<&gcValLobbyScoreboardRowInfo::m_pRow>,
              cField<&gcValLobbyScoreboardRowInfo::m_pColumn>,
              cField<&gcValLobbyScoreboardRowInfo::m_pColumnName>> {};
