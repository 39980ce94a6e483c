#pragma once
// The name of the lobby's current account or of an account by index.

#include "gcgamecore/gcscript/gcstringvaluet.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcLobbyAccountStrings : public gcStringValueT<gcLobbyAccountStrings, gcStringValue> {
public:
    static constexpr const char* TYPE_NAME = "gcLobbyAccountStrings";
    static constexpr const char* DISPLAY_NAME = "Lobby Accounts";
    static constexpr int TYPE_ID = 255;
    static constexpr uint32_t VERSION = 2;
    enum eMode : uint32_t { MODE_CURRENT = 0, MODE_INDEX = 1 };

    explicit gcLobbyAccountStrings(cBase* owner = nullptr) : gcStringValueT(owner) {}

    // Option 0: the account's name (mode 0 the current account, 1 the one at the index); another
    // mode or option, or no lobby, leaves the buffer.
    void GetText(char16_t* out, int size) const override;
#if !defined(KG_FINAL)
    // "LobbyAccount[", "Current" or the index, "].???".
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nMode = MODE_CURRENT;
    gcValueRef m_pIndex{this};
    uint32_t m_nOption = 0;

    struct Record;
};

struct gcLobbyAccountStrings::Record
    : cRecord<gcLobbyAccountStrings, gcStringValue, VERSION, VERSION, cField<&gcLobbyAccountStrings::m_nMode>,
              cField<&gcLobbyAccountStrings::m_pIndex>, cField<&gcLobbyAccountStrings::m_nOption>> {};
