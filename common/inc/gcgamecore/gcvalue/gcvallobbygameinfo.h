#pragma once
// A setting of the current, a listed or the hosted game.

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcValLobbyGameInfo : public gcExpressionT<gcValLobbyGameInfo, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValLobbyGameInfo";
    static constexpr const char* DISPLAY_NAME = "Lobby Game Info";
    static constexpr int TYPE_ID = 390;
    static constexpr uint32_t VERSION = 2;
    enum eMode : uint32_t { MODE_CURRENT = 0, MODE_LISTED = 1, MODE_HOSTED = 2 };

    explicit gcValLobbyGameInfo(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Options 1-6 settings A-F, 7 and 8 flags G and H of the game (modes 0 and 2 the lobby's own,
    // 1 the listed one at the index); 0.0 otherwise or without a lobby.
    float Execute() override;
#if !defined(KG_FINAL)
    // "LobbyGameInfo[", "Current", "Hosted" or the index, "].???".
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nMode = 0;
    uint32_t m_nOption = 5;
    gcValueRef m_pIndex{this};

    struct Record;
};

struct gcValLobbyGameInfo::Record
    : cRecord<gcValLobbyGameInfo, gcValue, VERSION, VERSION, cField<&gcValLobbyGameInfo::m_nMode>,
              cField<&gcValLobbyGameInfo::m_nOption>, cField<&gcValLobbyGameInfo::m_pIndex>> {};
