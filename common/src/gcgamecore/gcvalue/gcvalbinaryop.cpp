/*
 * Computes a two-operand operation on float values, with truth given as 1 or 0. Execute reads
 * operand 0, finds the operation code in a constant table and passes the number on with operand 1
 * still unevaluated. The table's function then decides whether operand 1 is read at all. A code
 * without a table entry gives 0.
 */
#include "gcgamecore/gcvalue/gcvalbinaryop.h"

#include <cmath>

#include "ccore/cassert.h"
#include "gcgamecore/gcvalue/gcvaluecodes.h"
#include "mmath/mscalar.h"

cCLASS_STARTUP(gcValBinaryOp);

namespace {

// Each reading takes operand 0's value and operand 1 itself, which only and and or may leave
// unevaluated.
struct gcBinaryOps {
    static float Truth(bool b) { return b ? 1.0f : 0.0f; }
    // Non-zero counts as true and the result is always 0 or 1: And(2, 0.5) gives 1.
    static float And(float a, const gcValueRef& b) { return a == 0.0f ? 0.0f : Truth(b.GetFloat() != 0.0f); }
    static float Or(float a, const gcValueRef& b) { return a != 0.0f ? 1.0f : Truth(b.GetFloat() != 0.0f); }
    static float Less(float a, float b) { return Truth(a < b); }
    static float LessEqual(float a, float b) { return Truth(a <= b); }
    static float Equal(float a, float b) { return Truth(a == b); }
    static float GreaterEqual(float a, float b) { return Truth(a >= b); }
    static float Greater(float a, float b) { return Truth(a > b); }
    static float NotEqual(float a, float b) { return Truth(a != b); }
    static float Add(float a, float b) { return a + b; }
    static float Subtract(float a, float b) { return a - b; }
    static float Multiply(float a, float b) { return a * b; }
    static float Divide(float a, float b) {
        // Tested first because 5 / 0 in floats would be infinity and spread through later
        // arithmetic; the result is 0 after the report.
        if (b == 0.0f) {
            cREPORT("Divison by zero!");
            return 0.0f;
        }
        return a / b;
    }
    // When either operand is NaN the comparison is false and b is returned, here and in Max.
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    // A negative base with a fractional exponent gives NaN, as std::pow defines.
    static float Power(float a, float b) { return std::pow(a, b); }
    static float Mod(float a, float b) {
        if (b == 0.0f) {
            cREPORT("Divison by zero!");
            return 0.0f;
        }
        // The result takes the sign of a: Mod(-7, 3) is -1, not 2.
        return std::fmod(a, b);
    }
    static float HeadingDelta(float a, float b) { return mHeadingDelta(a, b); }
    static float Atan2(float a, float b) { return mAtan2(a, b); }
    // Compares truth and not bits: Xor(2, 5) is 0, since both are non-zero.
    static float Xor(float a, float b) { return Truth((a != 0.0f) != (b != 0.0f)); }

    // A reading of both values.
    template <float (*F)(float, float)>
    static float Both(float a, const gcValueRef& b) {
        // Operand 1 is evaluated here, after Execute has read operand 0, so the order is fixed
        // from left to right.
        return F(a, b.GetFloat());
    }
};

using gcBinaryCode = gcValueCode<float (*)(float, const gcValueRef&)>;

// And and Or stand in the table directly so that they can skip operand 1; the others go through
// Both, which always reads it. A new operation needs a row here, or Execute returns 0 for it.
constexpr gcBinaryCode BINARY_ENTRIES[] = {
    {gcValBinaryOp::OP_AND, &gcBinaryOps::And},
    {gcValBinaryOp::OP_OR, &gcBinaryOps::Or},
    {gcValBinaryOp::OP_LESS, &gcBinaryOps::Both<&gcBinaryOps::Less>},
    {gcValBinaryOp::OP_LESSEQUAL, &gcBinaryOps::Both<&gcBinaryOps::LessEqual>},
    {gcValBinaryOp::OP_EQUAL, &gcBinaryOps::Both<&gcBinaryOps::Equal>},
    {gcValBinaryOp::OP_GREATEREQUAL, &gcBinaryOps::Both<&gcBinaryOps::GreaterEqual>},
    {gcValBinaryOp::OP_GREATER, &gcBinaryOps::Both<&gcBinaryOps::Greater>},
    {gcValBinaryOp::OP_NOTEQUAL, &gcBinaryOps::Both<&gcBinaryOps::NotEqual>},
    {gcValBinaryOp::OP_ADD, &gcBinaryOps::Both<&gcBinaryOps::Add>},
    {gcValBinaryOp::OP_SUBTRACT, &gcBinaryOps::Both<&gcBinaryOps::Subtract>},
    {gcValBinaryOp::OP_MULTIPLY, &gcBinaryOps::Both<&gcBinaryOps::Multiply>},
    {gcValBinaryOp::OP_DIVIDE, &gcBinaryOps::Both<&gcBinaryOps::Divide>},
    {gcValBinaryOp::OP_MIN, &gcBinaryOps::Both<&gcBinaryOps::Min>},
    {gcValBinaryOp::OP_MAX, &gcBinaryOps::Both<&gcBinaryOps::Max>},
    {gcValBinaryOp::OP_POWER, &gcBinaryOps::Both<&gcBinaryOps::Power>},
    {gcValBinaryOp::OP_MOD, &gcBinaryOps::Both<&gcBinaryOps::Mod>},
    {gcValBinaryOp::OP_HEADINGDELTA, &gcBinaryOps::Both<&gcBinaryOps::HeadingDelta>},
    {gcValBinaryOp::OP_ATAN2, &gcBinaryOps::Both<&gcBinaryOps::Atan2>},
    {gcValBinaryOp::OP_XOR, &gcBinaryOps::Both<&gcBinaryOps::Xor>},
};
constexpr gcValueCodeTable BINARY_CODES(BINARY_ENTRIES);

}  // namespace

float gcValBinaryOp::Execute() {
    // Operand 0 is evaluated even when the operation code turns out to be unknown.
    const float a = m_pOperand0.GetFloat();
    const gcBinaryCode* entry = BINARY_CODES.Find(m_nOperation);
    return entry && entry->m_pRead ? entry->m_pRead(a, m_pOperand1) : 0.0f;
}

#if !defined(KG_FINAL)
int gcValBinaryOp::GetFlags() const {
    switch (m_nOperation) {
        case OP_MIN:
        case OP_MAX:
        case OP_POWER:
        case OP_HEADINGDELTA:
        case OP_ATAN2:
            // These five are flagged as functions on top of the open and close flags that every
            // operation gets; Mod is not among them.
            return DF_FUNCTION | DF_OPEN | DF_CLOSE;
        default:
            return DF_OPEN | DF_CLOSE;
    }
}
#endif
