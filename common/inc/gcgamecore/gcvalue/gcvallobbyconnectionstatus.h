#pragma once
// Whether the lobby's connection is in a status.

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValLobbyConnectionStatus : public gcExpressionT<gcValLobbyConnectionStatus, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValLobbyConnectionStatus";
    static constexpr const char* DISPLAY_NAME = "Lobby Connection Status";
    static constexpr int TYPE_ID = 386;
    static constexpr uint32_t VERSION = 1;

    explicit gcValLobbyConnectionStatus(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Status 1: 1.0 while connecting (lobby status 1 or 3); another: 1.0 when the lobby's status
    // equals it. 0.0 without a lobby.
    float Execute() override;
#if !defined(KG_FINAL)
    // "LobbyConnection.Is???( )".
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nStatus = 1;

    struct Record;
};

struct gcValLobbyConnectionStatus::Record : cRecord<gcValLobbyConnectionStatus, gcValue, VERSION, VERSION,
                                                    cField<&gcValLobbyConnectionStatus::m_nStatus>> {};
