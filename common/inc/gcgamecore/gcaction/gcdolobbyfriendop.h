#pragma once
// The friend-list operations of a lobby (empty on the local-network lobby).

#include <cstdint>

#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDoLobbyFriendOp : public gcExpressionT<gcDoLobbyFriendOp, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoLobbyFriendOp";
    static constexpr const char* DISPLAY_NAME = "Lobby Friend Operation";
    static constexpr int TYPE_ID = 454;
    static constexpr uint32_t VERSION = 2;

    explicit gcDoLobbyFriendOp(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The friend index evaluated once, then the lobby's friend operation of the code: 0.0.
    float Execute() override;
#if !defined(KG_FINAL)
    // "Friend.???( " and the friend index's text, " )".
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nOperation = 2;
    gcValueRef m_index{this};
    bool m_bFlag = false;

    struct Record;
};

struct gcDoLobbyFriendOp::Record
    : cRecord<gcDoLobbyFriendOp, gcAction, gcDoLobbyFriendOp::VERSION, 2,
              cField<&gcDoLobbyFriendOp::m_nOperation>, cField<&gcDoLobbyFriendOp::m_index>,
              cField<&gcDoLobbyFriendOp::m_bFlag>> {};
