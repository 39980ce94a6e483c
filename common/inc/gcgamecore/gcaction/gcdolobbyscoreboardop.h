#pragma once
// The scoreboard operations of the lobby: scoreboards and their columns by id, the local players'
// values, and the operations a lobby of an online service would add.

#include <cstdint>

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcstringvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDoLobbyScoreboardOp : public gcExpressionT<gcDoLobbyScoreboardOp, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoLobbyScoreboardOp";
    static constexpr const char* DISPLAY_NAME = "Lobby Scoreboard Operation";
    static constexpr int TYPE_ID = 291;
    static constexpr uint32_t VERSION = 2;

    explicit gcDoLobbyScoreboardOp(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The ids the operation takes (from the values, or with ids as text the saturated number at
    // the start of each text), then the lobby's scoreboard operation: 0.0.
    float Execute() override;
#if !defined(KG_FINAL)
    // "Scoreboard.???( ", X, the scoreboard id, the second id and Y as the operation takes them,
    // " )".
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nOperation = 0;
    int32_t m_nIdsAsText = 0;
    gcValueRef m_scoreboard{this};
    gcValueRef m_second{this};
    cBasePtr<gcStringValue> m_pScoreboardText{this};
    cBasePtr<gcStringValue> m_pSecondText{this};
    // From version 2.
    gcValueRef m_valueX{this};
    gcValueRef m_valueY{this};

    struct Record;
};

struct gcDoLobbyScoreboardOp::Record
    : cRecord<gcDoLobbyScoreboardOp, gcAction, gcDoLobbyScoreboardOp::VERSION, 1,
              cField<&gcDoLobbyScoreboardOp::m_nOperation>, cField<&gcDoLobbyScoreboardOp::m_nIdsAsText>,
              cField<&gcDoLobbyScoreboardOp::m_scoreboard>, cField<&gcDoLobbyScoreboardOp::m_second>,
              cField<&gcDoLobbyScoreboardOp::m_pScoreboardText>,
              cField<&gcDoLobbyScoreboardOp::m_pSecondText>, cField<&gcDoLobbyScoreboardOp::m_valueX, 2>,
              cField<&gcDoLobbyScoreboardOp::m_valueY, 2>> {};
