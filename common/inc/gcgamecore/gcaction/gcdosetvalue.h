#pragma once
// Assignment to a numeric l-value, plain or with an arithmetic operator (32-bit float arithmetic,
// IEEE division).

#include <cstdint>

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gclvalue.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcDoSetValue : public gcExpressionT<gcDoSetValue, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoSetValue";
    static constexpr const char* DISPLAY_NAME = "Set Value";
    static constexpr int TYPE_ID = 120;
    static constexpr uint32_t VERSION = 2;

    // m_nOp: what is stored, with current the target's value before the action and v the value.
    enum eOp : int32_t {
        OP_SET = 0,       // v
        OP_ADD = 1,       // current + v
        OP_SUBTRACT = 2,  // current - v
        OP_MULTIPLY = 3,  // current * v
        OP_DIVIDE = 4,    // current / v
    };

    explicit gcDoSetValue(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Reads the target (not for OP_SET), then evaluates the value, stores the operator's result
    // (nothing for an unknown operator) and answers the value. Without a target or a value: 0.0,
    // nothing evaluated.
    float Execute() override;
#if !defined(KG_FINAL)
    // Infix: "target ??? value".
    int GetFlags() const override { return 0; }
    // "???": the operators have no text.
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nOp = OP_SET;
    cBasePtr<gcLValue> m_pLValue{this};
    cBasePtr<gcValue> m_pValue{this};

    using Params = gcParams<&gcDoSetValue::m_pLValue, &gcDoSetValue::m_pValue>::Bound<
        "( nIndex >= 0 ) && ( nIndex < 2 )">::Slot<"( pChild == NULL ) || pChild->IsA( gcLValue::Type( ) )">;
    struct Record;
};

struct gcDoSetValue::Record
    : cRecord<gcDoSetValue, gcAction, gcDoSetValue::VERSION, 2, cField<&gcDoSetValue::m_nOp>,
              cField<&gcDoSetValue::m_pLValue>, cField<&gcDoSetValue::m_pValue>> {};
