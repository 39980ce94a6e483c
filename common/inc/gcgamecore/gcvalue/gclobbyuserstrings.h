#pragma once
// The name of a lobby user by index.

#include "gcgamecore/gcscript/gcstringvaluet.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcLobbyUserStrings : public gcStringValueT<gcLobbyUserStrings, gcStringValue> {
public:
    static constexpr const char* TYPE_NAME = "gcLobbyUserStrings";
    static constexpr const char* DISPLAY_NAME = "Lobby Users";
    static constexpr int TYPE_ID = 396;
    static constexpr uint32_t VERSION = 1;

    explicit gcLobbyUserStrings(cBase* owner = nullptr) : gcStringValueT(owner) {}

    // Option 0: the user's name; another option, or no lobby, leaves the buffer.
    void GetText(char16_t* out, int size) const override;
#if !defined(KG_FINAL)
    // "LobbyUser[", the index, "].???".
    void Describe(cTextWriter& text) const override;
#endif

    gcValueRef m_pIndex{this};
    uint32_t m_nOption = 0;

    struct Record;
};

struct gcLobbyUserStrings::Record
    : cRecord<gcLobbyUserStrings, gcStringValue, VERSION, VERSION, cField<&gcLobbyUserStrings::m_pIndex>,
              cField<&gcLobbyUserStrings::m_nOption>> {};
