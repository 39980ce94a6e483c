#pragma once
// The text of a string of a string table, named by a desired string.

#include "gcgamecore/gcscript/gcdesiredstring.h"
#include "gcgamecore/gcscript/gcstringvaluet.h"

class gcStringTableValue : public gcStringValueT<gcStringTableValue, gcStringValue> {
public:
    static constexpr const char* TYPE_NAME = "gcStringTableValue";
    static constexpr const char* DISPLAY_NAME = "StringTable Value";
    static constexpr int TYPE_ID = 379;
    static constexpr uint32_t VERSION = 3;

    explicit gcStringTableValue(cBase* owner = nullptr) : gcStringValueT(owner) {}

    // The resolved string's text (the selector reports a failure); the empty text without one.
    void GetText(char16_t* out, int size) const override;
#if !defined(KG_FINAL)
    // The selector's text.
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredString m_String{this};

    struct Record;

private:
    // Version 2 held a string reference and an offset block in place of the selector.
    void ReadStringV2(cReadBlock& block) { m_String.ReadCompat(block, VERSION); }
};

struct gcStringTableValue::Record
    : cRecord<gcStringTableValue, gcStringValue, VERSION, 2, cOnRead<&gcStringTableValue::ReadStringV2, 2, 2>,
              cField<&gcStringTableValue::m_String, 3>> {};
