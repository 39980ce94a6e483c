#pragma once
// A text of a profile: its name, a string setting, a stored profile's name, the pending name or
// one of the two display names.

#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"
#include "gcgamecore/gcscript/gcstringvaluet.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcProfile;

class gcProfileString : public gcStringValueT<gcProfileString, gcStringLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcProfileString";
    static constexpr const char* DISPLAY_NAME = "Profile String";
    static constexpr int TYPE_ID = 494;
    static constexpr uint32_t VERSION = 1;
    enum eOption : uint32_t {
        OPTION_NAME = 0,
        OPTION_SETTING = 1,
        OPTION_STORED_NAME = 2,
        OPTION_PENDING_NAME = 3,
        OPTION_DISPLAY_NAME1 = 4,
        OPTION_DISPLAY_NAME2 = 5,
    };
    // Characters a profile name keeps.
    static constexpr int NAME_LENGTH = 8;

    explicit gcProfileString(cBase* owner = nullptr) : gcStringValueT(owner) {}

    // The option's text; without a profile the empty text and "Action/Evaluation: Selects invalid
    // profile".
    void GetText(char16_t* out, int size) const override;
    // Stores into the option's field; names longer than 8 characters are cut, with a report.
    void SetText(const char16_t* text) override;
#if !defined(KG_FINAL)
    // "Profile[index].???", then ".String[entry]" for option 1.
    void Describe(cTextWriter& text) const override;
#endif

    gcValueRef m_pProfile{this};
    uint32_t m_nOption = OPTION_NAME;
    gcDesiredEnumerationEntry m_Entry{this};

    struct Record;

private:
    // The profile of options 0, 1, 3, 4 and 5: the current one with no index value or in a network
    // game, else the one at the index; null otherwise.
    gcProfile* FindProfile() const;
};

struct gcProfileString::Record
    : cRecord<gcProfileString, gcStringLValue, VERSION, 1, cField<&gcProfileString::m_pProfile>,
              cField<&gcProfileString::m_nOption>, cField<&gcProfileString::m_Entry>> {};
