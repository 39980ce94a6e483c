#pragma once
// Whether the lobby's game status is a status.

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValLobbySessionStatus : public gcExpressionT<gcValLobbySessionStatus, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValLobbySessionStatus";
    static constexpr const char* DISPLAY_NAME = "Lobby Host Game Status";
    static constexpr int TYPE_ID = 414;
    static constexpr uint32_t VERSION = 1;

    explicit gcValLobbySessionStatus(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // 1.0 when the lobby's session status equals the field; 0.0 otherwise or without a lobby.
    float Execute() override;
#if !defined(KG_FINAL)
    // "LobbyHostGame.Is???( )".
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nStatus = 0;

    struct Record;
};

struct gcValLobbySessionStatus::Record : cRecord<gcValLobbySessionStatus, gcValue, VERSION, VERSION,
                                                 cField<&gcValLobbySessionStatus::m_nStatus>> {};
