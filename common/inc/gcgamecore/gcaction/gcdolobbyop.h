#pragma once
// The general lobby operations of the front end: connect, list games, host, join, leave, and the
// operations a lobby of an online service would offer (empty on the local-network lobby, called
// all the same).

#include <cstdint>

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcstringvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDoLobbyOp : public gcExpressionT<gcDoLobbyOp, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoLobbyOp";
    static constexpr const char* DISPLAY_NAME = "Lobby Operation";
    static constexpr int TYPE_ID = 385;
    static constexpr uint32_t VERSION = 5;

    explicit gcDoLobbyOp(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Without a lobby 0.0 and nothing called. Hosting (4) and joining (5) answer 1.0 when the
    // network game started; 35 and, outside Debug, 36 answer the lobby's result; others 0.0. A
    // join of a game outside the list, or with a password that is not printable ASCII, is
    // reported and starts nothing.
    float Execute() override;
#if !defined(KG_FINAL)
    // "Lobby.???( ", value A for the operations that take it (and B for 11), " )".
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nOperation = 1;
    gcValueRef m_valueA{this};
    gcValueRef m_valueB{this};
    // The join's password: its first 7 characters.
    cBasePtr<gcStringValue> m_pPassword{this};

    struct Record;
};

struct gcDoLobbyOp::Record : cRecord<gcDoLobbyOp, gcAction, gcDoLobbyOp::VERSION, 5,
                                     cField<&gcDoLobbyOp::m_nOperation>, cField<&gcDoLobbyOp::m_valueA>,
                                     cField<&gcDoLobbyOp::m_valueB>, cField<&gcDoLobbyOp::m_pPassword>> {};
