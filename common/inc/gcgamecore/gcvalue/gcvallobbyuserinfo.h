#pragma once
// The tests and flags of a lobby user by index.

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcValLobbyUserInfo : public gcExpressionT<gcValLobbyUserInfo, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValLobbyUserInfo";
    static constexpr const char* DISPLAY_NAME = "Lobby User Info";
    static constexpr int TYPE_ID = 458;
    static constexpr uint32_t VERSION = 1;

    explicit gcValLobbyUserInfo(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Mode 0 and an index of 0 or more only: the option's user test or flag bit; 0.0 otherwise or
    // without a lobby.
    float Execute() override;
#if !defined(KG_FINAL)
    // "UserInfo[", the index, "].???".
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nMode = 0;
    uint32_t m_nOption = 0;
    gcValueRef m_pIndex{this};

    struct Record;
};

struct gcValLobbyUserInfo::Record
    : cRecord<gcValLobbyUserInfo, gcValue, VERSION, VERSION, cField<&gcValLobbyUserInfo::m_nMode>,
              cField<&gcValLobbyUserInfo::m_nOption>, cField<&gcValLobbyUserInfo::m_pIndex>> {};
