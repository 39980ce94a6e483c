#pragma once
// A literal number. Code that turns an older record's stored constant into a value builds one with
// the number.

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValNumber : public gcExpressionT<gcValNumber, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValNumber";
    static constexpr const char* DISPLAY_NAME = "Number";
    static constexpr int TYPE_ID = 114;
    static constexpr uint32_t VERSION = 1;

    explicit gcValNumber(cBase* owner = nullptr, float value = 0.0f)
        : gcExpressionT(owner), m_fValue(value) {}

    // The number.
    float Execute() override { return m_fValue; }
#if !defined(KG_FINAL)
    // The number printed "%.3f".
    void Describe(cTextWriter& text) const override;
#endif

    float m_fValue;

    struct Record;
};

struct gcValNumber::Record : cRecord<gcValNumber, gcValue, VERSION, 1, cField<&gcValNumber::m_fValue>> {};
