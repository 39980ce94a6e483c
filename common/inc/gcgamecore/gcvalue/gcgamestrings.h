/*
 * Serves one of two build texts as a script string value, chosen by an option number that is
 * stored in the value's record.
 */
#pragma once
// The program's build texts.

#include "gcgamecore/gcscript/gcstringvaluet.h"

class gcGameStrings : public gcStringValueT<gcGameStrings, gcStringValue> {
public:
    static constexpr const char* TYPE_NAME = "gcGameStrings";
    static constexpr const char* DISPLAY_NAME = "Game";
    static constexpr int TYPE_ID = 460;
    static constexpr uint32_t VERSION = 1;
    enum eOption : uint32_t { OPTION_BUILD_DATE = 0, OPTION_BUILD_INFO = 1 };

    explicit gcGameStrings(cBase* owner = nullptr) : gcStringValueT(owner) {}

    // The build date or the build information; another option leaves the buffer.
    void GetText(char16_t* out, int size) const override;
#if !defined(KG_FINAL)
    // "Game.???".
    void Describe(cTextWriter& text) const override;
#endif

    // A plain 32-bit number, not an eOption, so it can hold a value that names neither text.
    uint32_t m_nOption = OPTION_BUILD_DATE;

    struct Record;
};

// A member added to the class needs its own cField here to become part of the record.
struct gcGameStrings::Record
    : cRecord<gcGameStrings, gcStringValue, VERSION, 1, cField<&gcGameStrings::m_nOption>> {};
