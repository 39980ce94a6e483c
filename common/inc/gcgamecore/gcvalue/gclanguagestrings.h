#pragma once
// The native name of a language.

#include "gcgamecore/gcscript/gcstringvaluet.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcLanguageStrings : public gcStringValueT<gcLanguageStrings, gcStringValue> {
public:
    static constexpr const char* TYPE_NAME = "gcLanguageStrings";
    static constexpr const char* DISPLAY_NAME = "Language Strings";
    static constexpr int TYPE_ID = 425;
    static constexpr uint32_t VERSION = 1;

    explicit gcLanguageStrings(cBase* owner = nullptr) : gcStringValueT(owner) {}

    // The language's native name; "???" for an index outside the languages.
    void GetText(char16_t* out, int size) const override;
#if !defined(KG_FINAL)
    // "LanguageName( index )".
    void Describe(cTextWriter& text) const override;
#endif

    gcValueRef m_pLanguage{this};

    struct Record;
};

struct gcLanguageStrings::Record
    : cRecord<gcLanguageStrings, gcStringValue, VERSION, 1, cField<&gcLanguageStrings::m_pLanguage>> {};
