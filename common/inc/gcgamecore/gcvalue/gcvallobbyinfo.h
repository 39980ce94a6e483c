#pragma once
// One of the lobby's counts, tests and measures.

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValLobbyInfo : public gcExpressionT<gcValLobbyInfo, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValLobbyInfo";
    static constexpr const char* DISPLAY_NAME = "Lobby Info";
    static constexpr int TYPE_ID = 389;
    static constexpr uint32_t VERSION = 1;

    explicit gcValLobbyInfo(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The option's lobby query (truth as 1.0 or 0.0); 0.0 for options 3, 16, 18 and others, and
    // without a lobby.
    float Execute() override;
#if !defined(KG_FINAL)
    // "LobbyInfo[???]".
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nOption = 0;

    struct Record;
};

struct gcValLobbyInfo::Record
    : cRecord<gcValLobbyInfo, gcValue, VERSION, VERSION, cField<&gcValLobbyInfo::m_nOption>> {};
