#pragma once
// One operation on two operands: logic, comparisons, arithmetic, minimum and maximum, power,
// remainder, heading difference, the angle of a vector and exclusive or. The operation codes are
// stored in the data and keep their numbers; all arithmetic is in 32-bit floats.

#include <cstdint>

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcValBinaryOp : public gcExpressionT<gcValBinaryOp, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValBinaryOp";
    static constexpr const char* DISPLAY_NAME = "Binary Op";
    static constexpr int TYPE_ID = 111;
    static constexpr uint32_t VERSION = 2;

    enum eOperation : uint32_t {
        OP_AND,
        OP_OR,
        OP_LESS,
        OP_LESSEQUAL,
        OP_EQUAL,
        OP_GREATEREQUAL,
        OP_GREATER,
        OP_NOTEQUAL,
        OP_ADD,
        OP_SUBTRACT,
        OP_MULTIPLY,
        OP_DIVIDE,
        OP_MIN,
        OP_MAX,
        OP_POWER,
        OP_MOD,
        OP_HEADINGDELTA,
        OP_ATAN2,
        OP_XOR,
    };

    explicit gcValBinaryOp(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Operand 0 first, always; operand 1 for every code but and and or, which evaluate it only when
    // the first does not decide. An empty operand reads 0.0; a code outside the table gives 0.0
    // with operand 0 evaluated only.
    float Execute() override;
#if !defined(KG_FINAL)
    // "???( a, b )" for minimum, maximum, power, heading difference and angle; "( a ??? b )" else.
    int GetFlags() const override;
    // An empty operand reads 0.0 and shows as "0".
    const char* GetEmptyParamText() const override { return "0"; }
    void Describe(cTextWriter& text) const override { text.Append("???"); }
#endif

    uint32_t m_nOperation = OP_AND;
    gcValueRef m_pOperand0{this};
    gcValueRef m_pOperand1{this};

    struct Record;
    using Params = gcParams<&gcValBinaryOp::m_pOperand0, &gcValBinaryOp::m_pOperand1>;
};

struct gcValBinaryOp::Record
    : cRecord<gcValBinaryOp, gcValue, VERSION, 1, cField<&gcValBinaryOp::m_nOperation>,
              cField<&gcValBinaryOp::m_pOperand0>, cField<&gcValBinaryOp::m_pOperand1>> {};
