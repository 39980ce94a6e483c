#pragma once
// The name and password of the current, a listed or the hosted game; the hosted one assigned.

#include "gcgamecore/gcscript/gcstringvaluet.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcLobbyGameStrings : public gcStringValueT<gcLobbyGameStrings, gcStringLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcLobbyGameStrings";
    static constexpr const char* DISPLAY_NAME = "Lobby Games";
    static constexpr int TYPE_ID = 388;
    static constexpr uint32_t VERSION = 3;
    enum eMode : uint32_t { MODE_CURRENT = 0, MODE_LISTED = 1, MODE_HOSTED = 2 };
    enum eOption : uint32_t { OPTION_NAME = 0, OPTION_PASSWORD = 1 };

    explicit gcLobbyGameStrings(cBase* owner = nullptr) : gcStringValueT(owner) {}

    // Option 0 the game's name, 1 its password (modes 0 and 2 the lobby's own game, 1 the listed game
    // at the index, empty outside the list); another mode or option, or no lobby, leaves the buffer.
    void GetText(char16_t* out, int size) const override;
    // Mode 2 only: option 0 replaces the hosted game's name (19 characters), 1 its password (7),
    // and the record goes back to the lobby; nothing otherwise.
    void SetText(const char16_t* text) override;
#if !defined(KG_FINAL)
    // "LobbyGame[", "Current", "Hosted" or the index, "].???".
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nMode = MODE_LISTED;
    gcValueRef m_pIndex{this};
    uint32_t m_nOption = 0;

    struct Record;
};

struct gcLobbyGameStrings::Record
    : cRecord<gcLobbyGameStrings, gcStringLValue, VERSION, VERSION, cField<&gcLobbyGameStrings::m_nMode>,
              cField<&gcLobbyGameStrings::m_pIndex>, cField<&gcLobbyGameStrings::m_nOption>> {};
