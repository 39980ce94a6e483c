#pragma once
// The user-list operations of a lobby (empty on the local-network lobby).

#include <cstdint>

#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDoLobbyUserOp : public gcExpressionT<gcDoLobbyUserOp, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoLobbyUserOp";
    static constexpr const char* DISPLAY_NAME = "Lobby User Operation";
    static constexpr int TYPE_ID = 459;
    static constexpr uint32_t VERSION = 2;

    explicit gcDoLobbyUserOp(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The user of the index fetched into a local id, then the user operation: 0.0.
    float Execute() override;
#if !defined(KG_FINAL)
    // "User.???( " and the user index's text (operation 0: ", ???"), " )".
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nOperation = 0;
    int32_t m_nNumber = 0;
    gcValueRef m_index{this};
    bool m_bFlag = false;

    struct Record;
};

struct gcDoLobbyUserOp::Record
    : cRecord<gcDoLobbyUserOp, gcAction, gcDoLobbyUserOp::VERSION, 2, cField<&gcDoLobbyUserOp::m_nOperation>,
              cField<&gcDoLobbyUserOp::m_nNumber>, cField<&gcDoLobbyUserOp::m_index>,
              cField<&gcDoLobbyUserOp::m_bFlag>> {};
