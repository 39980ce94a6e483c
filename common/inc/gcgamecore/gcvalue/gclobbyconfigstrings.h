#pragma once
// The local player's lobby name, read and assigned.

#include "gcgamecore/gcscript/gcstringvaluet.h"

class gcLobbyConfigStrings : public gcStringValueT<gcLobbyConfigStrings, gcStringLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcLobbyConfigStrings";
    static constexpr const char* DISPLAY_NAME = "Lobby Config";
    static constexpr int TYPE_ID = 370;
    static constexpr uint32_t VERSION = 1;

    explicit gcLobbyConfigStrings(cBase* owner = nullptr) : gcStringValueT(owner) {}

    // Option 0: the local player's lobby name; another option, or no lobby, leaves the buffer.
    void GetText(char16_t* out, int size) const override;
    // Option 0 stores the text as the local player's lobby name (characters above 0xFF as "?");
    // nothing without a lobby or for another option.
    void SetText(const char16_t* text) override;
#if !defined(KG_FINAL)
    // "Lobby[ ??? ]".
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nOption = 0;

    struct Record;
};

struct gcLobbyConfigStrings::Record : cRecord<gcLobbyConfigStrings, gcStringLValue, VERSION, VERSION,
                                              cField<&gcLobbyConfigStrings::m_nOption>> {};
