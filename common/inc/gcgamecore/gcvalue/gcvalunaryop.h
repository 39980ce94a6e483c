#pragma once
// One operation on one operand: not, absolute value, rounding, roots, trigonometry in degrees,
// angle wrap, hours, minutes and seconds, parity, powers, sign. The operation codes are stored in
// the data and keep their numbers; all arithmetic is in 32-bit floats.

#include <cstdint>

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcValUnaryOp : public gcExpressionT<gcValUnaryOp, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValUnaryOp";
    static constexpr const char* DISPLAY_NAME = "Unary Op";
    static constexpr int TYPE_ID = 110;
    static constexpr uint32_t VERSION = 2;

    enum eOperation : uint32_t {
        OP_NOT,
        OP_ABS,
        OP_FLOOR,
        OP_CEIL,
        OP_ROUND,
        OP_SQRT,
        OP_SIN,
        OP_COS,
        OP_INCREMENT,
        OP_DECREMENT,
        OP_NEGATE,
        OP_WRAPANGLE,
        OP_HOURS,
        OP_MINUTES,
        OP_SECONDS,
        OP_ISEVEN,
        OP_ASIN,
        OP_ACOS,
        OP_SQUARE,
        OP_CUBE,
        OP_SIGN,
        OP_ATAN,
    };

    explicit gcValUnaryOp(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The operation on the operand's value (0.0 when empty, evaluated for every code); 0.0 for a
    // code outside the table.
    float Execute() override;
#if !defined(KG_FINAL)
    // Function style: "???x" for not and negate, "???( x )" for the others.
    int GetFlags() const override;
    // An empty operand reads 0.0 and shows as "0".
    const char* GetEmptyParamText() const override { return "0"; }
    void Describe(cTextWriter& text) const override { text.Append("???"); }
#endif

    uint32_t m_nOperation = OP_NOT;
    gcValueRef m_pOperand{this};

    struct Record;
    using Params = gcParams<&gcValUnaryOp::m_pOperand>;
};

struct gcValUnaryOp::Record : cRecord<gcValUnaryOp, gcValue, VERSION, 1, cField<&gcValUnaryOp::m_nOperation>,
                                      cField<&gcValUnaryOp::m_pOperand>> {};
