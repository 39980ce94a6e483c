#pragma once
// The mail operations of a lobby (empty on the local-network lobby).

#include <cstdint>

#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDoLobbyMailOp : public gcExpressionT<gcDoLobbyMailOp, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoLobbyMailOp";
    static constexpr const char* DISPLAY_NAME = "Lobby Mail Operation";
    static constexpr int TYPE_ID = 499;
    static constexpr uint32_t VERSION = 1;

    explicit gcDoLobbyMailOp(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The message of the index fetched into a local record, then the mail operation: 0.0.
    float Execute() override;
#if !defined(KG_FINAL)
    // "LobbyMail.???( " and the message index's text (operation 3: ", ???"), " )".
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nOperation = 0;
    int32_t m_nNumber = 4;
    gcValueRef m_index{this};

    struct Record;
};

struct gcDoLobbyMailOp::Record
    : cRecord<gcDoLobbyMailOp, gcAction, gcDoLobbyMailOp::VERSION, 1, cField<&gcDoLobbyMailOp::m_nOperation>,
              cField<&gcDoLobbyMailOp::m_nNumber>, cField<&gcDoLobbyMailOp::m_index>> {};
