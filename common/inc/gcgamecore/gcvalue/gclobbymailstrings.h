#pragma once
// The two texts of a lobby mail by index.

#include "gcgamecore/gcscript/gcstringvaluet.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcLobbyMailStrings : public gcStringValueT<gcLobbyMailStrings, gcStringValue> {
public:
    static constexpr const char* TYPE_NAME = "gcLobbyMailStrings";
    static constexpr const char* DISPLAY_NAME = "Lobby Mail";
    static constexpr int TYPE_ID = 503;
    static constexpr uint32_t VERSION = 1;

    explicit gcLobbyMailStrings(cBase* owner = nullptr) : gcStringValueT(owner) {}

    // Option 0 the mail's first text, 1 its second; another option, or no lobby, leaves the buffer.
    void GetText(char16_t* out, int size) const override;
#if !defined(KG_FINAL)
    // "LobbyMail[", the index, "].???".
    void Describe(cTextWriter& text) const override;
#endif

    gcValueRef m_pIndex{this};
    uint32_t m_nOption = 0;

    struct Record;
};

struct gcLobbyMailStrings::Record
    : cRecord<gcLobbyMailStrings, gcStringValue, VERSION, VERSION, cField<&gcLobbyMailStrings::m_pIndex>,
              cField<&gcLobbyMailStrings::m_nOption>> {};
