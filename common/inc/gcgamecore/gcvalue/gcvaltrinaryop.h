#pragma once
// One operation on three operands x, lo and hi: clamps, interpolations, range tests, wraps, blends,
// steps, a choice and heading arcs. The operation codes are stored in the data and keep their
// numbers; all arithmetic is in 32-bit floats. The bound flags make the range test's bounds
// exclusive.

#include <cstdint>

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcValTrinaryOp : public gcExpressionT<gcValTrinaryOp, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValTrinaryOp";
    static constexpr const char* DISPLAY_NAME = "Trinary Op";
    static constexpr int TYPE_ID = 112;
    static constexpr uint32_t VERSION = 2;

    enum eOperation : uint32_t {
        OP_CLAMP,
        OP_LERP,
        OP_INRANGE,
        OP_HEADINGWITHIN,
        OP_WRAP,
        OP_BLEND,
        OP_BOXSTEP,
        OP_ANGLEBLEND,
        OP_CHOICE,
        OP_SMOOTHSTEP,
        OP_SMOOTHLERP,
        OP_CLAMPHEADING,
    };
    // m_nBoundFlags: the lower bound of the range test is exclusive; the upper one is.
    static constexpr int32_t BOUND_LOWER_EXCLUSIVE = 0x1;
    static constexpr int32_t BOUND_UPPER_EXCLUSIVE = 0x2;

    explicit gcValTrinaryOp(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The operation; an empty operand reads 0.0. The range test evaluates hi only after its lower
    // test passed and the choice only the operand it picks; the other codes evaluate all three in
    // order, and a code outside the table none (0.0). A reversed range asserts for clamp, wrap and
    // the steps, and the computation goes on.
    float Execute() override;
#if !defined(KG_FINAL)
    // "x ??? lo : hi" for the choice, "???( x, lo, hi )" else.
    int GetFlags() const override;
    const char* GetParamSeparator(int nIndex) const override;
    // An empty operand reads 0.0 and shows as "0".
    const char* GetEmptyParamText() const override { return "0"; }
    void Describe(cTextWriter& text) const override { text.Append("???"); }
#endif

    int32_t m_nBoundFlags = 0;
    uint32_t m_nOperation = OP_CLAMP;
    gcValueRef m_pOperand0{this};
    gcValueRef m_pOperand1{this};
    gcValueRef m_pOperand2{this};

    struct Record;
    using Params =
        gcParams<&gcValTrinaryOp::m_pOperand0, &gcValTrinaryOp::m_pOperand1, &gcValTrinaryOp::m_pOperand2>;
};

struct gcValTrinaryOp::Record
    : cRecord<gcValTrinaryOp, gcValue, VERSION, 1, cField<&gcValTrinaryOp::m_nBoundFlags>,
              cField<&gcValTrinaryOp::m_nOperation>, cField<&gcValTrinaryOp::m_pOperand0>,
              cField<&gcValTrinaryOp::m_pOperand1>, cField<&gcValTrinaryOp::m_pOperand2>> {};
