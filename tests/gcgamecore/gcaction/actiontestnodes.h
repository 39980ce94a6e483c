#pragma once
// Script nodes of the action tests: an l-value that counts its reads and writes, a value that
// answers 1.0 a given number of times and 0.0 after that, and a string l-value that keeps its text.
// Until the script values exist these stand in for variables and conditions.

#include <string>

#include "ccore/crecord.h"
#include "common/testtypeids.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gclvalue.h"
#include "gcgamecore/gcscript/gcstringlvalue.h"
#include "gcgamecore/gcscript/gcvalue.h"

class tLValCounter : public gcExpressionT<tLValCounter, gcLValue> {
public:
    static constexpr const char* TYPE_NAME = "tLValCounter";
    static constexpr const char* DISPLAY_NAME = "Counter";
    static constexpr int TYPE_ID = TESTTYPE_ACTIONS_LVALUE;

    explicit tLValCounter(cBase* owner = nullptr) : gcExpressionT(owner) {}
    float Execute() override {
        ++m_nReads;
        return m_fValue;
    }
    void SetValue(float value) override {
        ++m_nWrites;
        m_fValue = value;
    }
    void Describe(cTextWriter& text) const override { text.Append("v"); }

    float m_fValue = 0.0f;
    int m_nReads = 0;
    int m_nWrites = 0;
    struct Record;
};
struct tLValCounter::Record : cRecord<tLValCounter, gcLValue, 1, 1, cField<&tLValCounter::m_fValue>> {};

// 1.0 for the first m_nLeft evaluations, then 0.0.
class tValCountdown : public gcExpressionT<tValCountdown, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "tValCountdown";
    static constexpr const char* DISPLAY_NAME = "Countdown";
    static constexpr int TYPE_ID = TESTTYPE_ACTIONS_COUNTDOWN;

    explicit tValCountdown(cBase* owner = nullptr) : gcExpressionT(owner) {}
    float Execute() override { return m_nLeft-- > 0 ? 1.0f : 0.0f; }

    int32_t m_nLeft = 1;
    struct Record;
};
struct tValCountdown::Record : cRecord<tValCountdown, gcValue, 1, 1, cField<&tValCountdown::m_nLeft>> {};

// Keeps the text it is given; its name is the text narrowed.
class tStringLVal : public gcStringLValue {
public:
    static cType* Type() {
        static cType* s_pType = cRegisterClass<tStringLVal, gcStringLValue>("tStringLVal", "String LVal",
                                                                            TESTTYPE_ACTIONS_STRINGLVALUE);
        return s_pType;
    }
    explicit tStringLVal(cBase* owner = nullptr) : gcStringLValue(owner) {}
    cType* GetType() const override { return Type(); }
    void CopyFrom(const cBase* source) override {
        if (const auto* other = DynamicCast<tStringLVal>(source)) m_text = other->m_text;
    }
    void GetText(char16_t* out, int size) const override {
        int i = 0;
        for (; i + 1 < size && i < static_cast<int>(m_text.size()); ++i) out[i] = m_text[i];
        if (size > 0) out[i] = 0;
    }
    void SetText(const char16_t* text) override {
        m_text = text;
        ++m_nSets;
    }
#if !defined(KG_FINAL)
    void GetName(char* out, int size) const override {
        int i = 0;
        for (; i + 1 < size && i < static_cast<int>(m_text.size()); ++i)
            out[i] = static_cast<char>(m_text[i]);
        if (size > 0) out[i] = 0;
    }
#endif

    std::u16string m_text;
    int m_nSets = 0;
};
