#pragma once
// Compares the texts of two string values.

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcstringvalue.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValStringCompare : public gcExpressionT<gcValStringCompare, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValStringCompare";
    static constexpr const char* DISPLAY_NAME = "String Compare";
    static constexpr int TYPE_ID = 492;
    static constexpr uint32_t VERSION = 2;
    // Characters of each compared text, the terminator included.
    static constexpr int TEXT_SIZE = 256;

    explicit gcValStringCompare(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // With test equality 1.0 for equal texts, else 0.0; without it the comparison itself. An
    // absent string compares as the empty text.
    float Execute() override;
#if !defined(KG_FINAL)
    // "a == b" when testing equality, else "StringCompare( a, b )"; "<none>" for an absent one.
    void Describe(cTextWriter& text) const override;
#endif

    cBasePtr<gcStringValue> m_pFirst{this};
    cBasePtr<gcStringValue> m_pSecond{this};
    bool m_bIgnoreCase = true;
    bool m_bTestEquality = true;

    struct Record;
};

struct gcValStringCompare::Record
    : cRecord<gcValStringCompare, gcValue, VERSION, 1, cField<&gcValStringCompare::m_pFirst>,
              cField<&gcValStringCompare::m_pSecond>, cField<&gcValStringCompare::m_bIgnoreCase>,
              cField<&gcValStringCompare::m_bTestEquality, 2>> {};
