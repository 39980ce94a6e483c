#pragma once
// A switch case's range of values: it evaluates to the switch value when low <= value <= high, so
// that the case matches, and to a bound that differs from it otherwise.

#include <cstdint>

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcValCaseRange : public gcExpressionT<gcValCaseRange, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValCaseRange";
    static constexpr const char* DISPLAY_NAME = "Case Range";
    static constexpr int TYPE_ID = 208;
    static constexpr uint32_t VERSION = 1;
    // Declared 0: the record inherits gcValue's flags.
    static constexpr uint32_t TYPE_FLAGS = 0;
    static constexpr int MAX_CHILDREN = 2;

    explicit gcValCaseRange(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The low bound when it lies above the switch value, else the high bound when it lies below,
    // else the switch value. NaN, which matches nothing, when a bound is missing.
    float Execute() override;
#if !defined(KG_FINAL)
    // "( low - high )".
    int GetFlags() const override { return DF_OPEN | DF_CLOSE; }
    uint32_t GetColor() const override { return 0xff808000u; }
    // "-".
    void Describe(cTextWriter& text) const override;
#endif

    cBasePtr<gcValue> m_pLow{this};
    cBasePtr<gcValue> m_pHigh{this};

    using Params = gcParams<&gcValCaseRange::m_pLow,
                            &gcValCaseRange::m_pHigh>::Bound<"( nIndex >= 0 ) && ( nIndex < MAX_CHILDREN )">;
    struct Record;
};

struct gcValCaseRange::Record : cRecord<gcValCaseRange, gcValue, gcValCaseRange::VERSION, 1,
                                        cField<&gcValCaseRange::m_pLow>, cField<&gcValCaseRange::m_pHigh>> {};
