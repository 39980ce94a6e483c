#pragma once
// One of the lobby's four status queries against an expected answer.

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValLobbyStatus : public gcExpressionT<gcValLobbyStatus, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValLobbyStatus";
    static constexpr const char* DISPLAY_NAME = "Lobby Status";
    static constexpr int TYPE_ID = 496;
    static constexpr uint32_t VERSION = 1;

    explicit gcValLobbyStatus(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Queries 0-3: 1.0 when the lobby's answer equals the expected one; 0.0 otherwise or without a
    // lobby.
    float Execute() override;
#if !defined(KG_FINAL)
    // "LobbyStatus[???][", then "???]" for queries 0-3.
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nQuery = 0;
    uint32_t m_nExpected = 0;

    struct Record;
};

struct gcValLobbyStatus::Record
    : cRecord<gcValLobbyStatus, gcValue, VERSION, VERSION, cField<&gcValLobbyStatus::m_nQuery>,
              cField<&gcValLobbyStatus::m_nExpected>> {};
