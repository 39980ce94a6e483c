#pragma once
// The flags of a lobby mail by index, and the number of mails.

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcValLobbyMailInfo : public gcExpressionT<gcValLobbyMailInfo, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValLobbyMailInfo";
    static constexpr const char* DISPLAY_NAME = "Lobby Mail Info";
    static constexpr int TYPE_ID = 500;
    static constexpr uint32_t VERSION = 1;
    static constexpr uint32_t OPTION_COUNT = 9;

    explicit gcValLobbyMailInfo(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Option 9 the number of mails; 0-8 a bit of the mail's flags; 0.0 otherwise or without a lobby.
    float Execute() override;
#if !defined(KG_FINAL)
    // "LobbyMailInfo[", the index, "].???".
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nOption = 0;
    gcValueRef m_pIndex{this};

    struct Record;
};

struct gcValLobbyMailInfo::Record
    : cRecord<gcValLobbyMailInfo, gcValue, VERSION, VERSION, cField<&gcValLobbyMailInfo::m_nOption>,
              cField<&gcValLobbyMailInfo::m_pIndex>> {};
