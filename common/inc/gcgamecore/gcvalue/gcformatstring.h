#pragma once
// A text made from a table string with placeholders: "{i:i}" the value of slot i as an integer,
// "{i:s}" the text of string slot i. Blanks around the index and the code are allowed, and what
// follows the code letter up to the closing brace is skipped.

#include "ccore/cbasearray.h"
#include "gcgamecore/gcscript/gcstringtable.h"
#include "gcgamecore/gcscript/gcstringvaluet.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcFormatString : public gcStringValueT<gcFormatString, gcStringValue> {
public:
    static constexpr const char* TYPE_NAME = "gcFormatString";
    static constexpr const char* DISPLAY_NAME = "Format String";
    static constexpr int TYPE_ID = 234;
    static constexpr uint32_t VERSION = 1;
    // Characters of the format text that are scanned, the terminator included.
    static constexpr int WORK_SIZE = 256;

    explicit gcFormatString(cBase* owner = nullptr) : gcStringValueT(owner) {}

    // The format text with its placeholders filled; the empty text when the format does not resolve.
    void GetText(char16_t* out, int size) const override;
#if !defined(KG_FINAL)
    // The format reference's text.
    void Describe(cTextWriter& text) const override;
#endif

    gcStringRef m_Format;
    cBaseArray<gcValue> m_Values{this};
    cBaseArray<gcStringValue> m_Strings{this};

    struct Record;
};

struct gcFormatString::Record
    : cRecord<gcFormatString, gcStringValue, VERSION, 1, cField<&gcFormatString::m_Format>,
              cField<&gcFormatString::m_Values>, cField<&gcFormatString::m_Strings>> {};
