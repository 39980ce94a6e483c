#pragma once
// The name and text of a lobby friend by index.

#include "gcgamecore/gcscript/gcstringvaluet.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcLobbyFriendStrings : public gcStringValueT<gcLobbyFriendStrings, gcStringValue> {
public:
    static constexpr const char* TYPE_NAME = "gcLobbyFriendStrings";
    static constexpr const char* DISPLAY_NAME = "Lobby Friends";
    static constexpr int TYPE_ID = 452;
    static constexpr uint32_t VERSION = 1;

    explicit gcLobbyFriendStrings(cBase* owner = nullptr) : gcStringValueT(owner) {}

    // Option 0 the friend's name, 1 its text; another option, or no lobby, leaves the buffer.
    void GetText(char16_t* out, int size) const override;
#if !defined(KG_FINAL)
    // "LobbyFriend[", the index, "].???".
    void Describe(cTextWriter& text) const override;
#endif

    gcValueRef m_pIndex{this};
    uint32_t m_nOption = 0;

    struct Record;
};

struct gcLobbyFriendStrings::Record
    : cRecord<gcLobbyFriendStrings, gcStringValue, VERSION, VERSION, cField<&gcLobbyFriendStrings::m_pIndex>,
              cField<&gcLobbyFriendStrings::m_nOption>> {};
