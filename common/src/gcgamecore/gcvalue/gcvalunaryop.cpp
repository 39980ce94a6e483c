/*
 * Applies one operation to one script value and returns a float. Execute evaluates the operand,
 * finds m_nOperation in a table and calls the function stored there. The functions keep no state
 * and take the operand unfiltered, so each has to cope with negative numbers, NaN and infinity by
 * itself.
 */
#include "gcgamecore/gcvalue/gcvalunaryop.h"

#include <cmath>

#include "gcgamecore/gcvalue/gcvaluecodes.h"
#include "mmath/mscalar.h"

cCLASS_STARTUP(gcValUnaryOp);

namespace {

struct gcUnaryOps {
    // NaN equals nothing, so Not gives 0 for it, as for any non-zero value.
    static float Not(float x) { return x == 0.0f ? 1.0f : 0.0f; }
    static float Abs(float x) { return std::fabs(x); }
    static float Floor(float x) { return std::floor(x); }
    static float Ceil(float x) { return std::ceil(x); }
    // Halves away from zero. Floats from 2^23 up are whole already, and NaN stays NaN: no integer
    // conversion is needed at all.
    static float Round(float x) {
        // The negated comparison also catches NaN. Below the limit, 2.5 becomes trunc(3.0) = 3 and
        // -2.5 becomes trunc(-3.0) = -3.
        if (!(std::fabs(x) < 8388608.0f)) return x;
        return std::trunc(x < 0.0f ? x - 0.5f : x + 0.5f);
    }
    static float Sqrt(float x) { return std::sqrt(x); }
    // Scripts give angles in degrees, while std::sin and std::cos take radians.
    static float Sin(float x) { return std::sin(x * mDEG_TO_RAD); }
    static float Cos(float x) { return std::cos(x * mDEG_TO_RAD); }
    static float Increment(float x) { return x + 1.0f; }
    static float Decrement(float x) { return x - 1.0f; }
    static float Negate(float x) { return -x; }
    // One step only, without a report.
    static float WrapAngle(float x) { return x > 180.0f ? x - 360.0f : x < -180.0f ? x + 360.0f : x; }
    // Hours, Minutes and Seconds split a count of seconds: 3725 gives 1, 2 and 5, the minutes
    // coming from fmod(62.08, 60). Since floor rounds down, -1 gives -1 in all three.
    static float Hours(float x) { return std::floor(x / 3600.0f); }
    static float Minutes(float x) { return std::floor(std::fmod(x / 60.0f, 60.0f)); }
    static float Seconds(float x) { return std::floor(std::fmod(x, 60.0f)); }
    // The parity of the whole part, taken in floats: a 32-bit conversion of any float is not
    // defined. NaN and the infinities are not even.
    static float IsEven(float x) { return std::fmod(std::trunc(x), 2.0f) == 0.0f ? 1.0f : 0.0f; }
    static float Asin(float x) { return mAsin(x); }
    static float Acos(float x) { return mAcos(x); }
    static float Square(float x) { return x * x; }
    static float Cube(float x) { return x * (x * x); }
    // Zero and NaN count as positive; there is no 0 result.
    static float Sign(float x) { return x < 0.0f ? -1.0f : 1.0f; }
    static float Atan(float x) { return mAtan(x); }
};

using gcUnaryCode = gcValueCode<float (*)(float)>;

constexpr gcUnaryCode UNARY_ENTRIES[] = {
    {gcValUnaryOp::OP_NOT, &gcUnaryOps::Not},
    {gcValUnaryOp::OP_ABS, &gcUnaryOps::Abs},
    {gcValUnaryOp::OP_FLOOR, &gcUnaryOps::Floor},
    {gcValUnaryOp::OP_CEIL, &gcUnaryOps::Ceil},
    {gcValUnaryOp::OP_ROUND, &gcUnaryOps::Round},
    {gcValUnaryOp::OP_SQRT, &gcUnaryOps::Sqrt},
    {gcValUnaryOp::OP_SIN, &gcUnaryOps::Sin},
    {gcValUnaryOp::OP_COS, &gcUnaryOps::Cos},
    {gcValUnaryOp::OP_INCREMENT, &gcUnaryOps::Increment},
    {gcValUnaryOp::OP_DECREMENT, &gcUnaryOps::Decrement},
    {gcValUnaryOp::OP_NEGATE, &gcUnaryOps::Negate},
    {gcValUnaryOp::OP_WRAPANGLE, &gcUnaryOps::WrapAngle},
    {gcValUnaryOp::OP_HOURS, &gcUnaryOps::Hours},
    {gcValUnaryOp::OP_MINUTES, &gcUnaryOps::Minutes},
    {gcValUnaryOp::OP_SECONDS, &gcUnaryOps::Seconds},
    {gcValUnaryOp::OP_ISEVEN, &gcUnaryOps::IsEven},
    {gcValUnaryOp::OP_ASIN, &gcUnaryOps::Asin},
    {gcValUnaryOp::OP_ACOS, &gcUnaryOps::Acos},
    {gcValUnaryOp::OP_SQUARE, &gcUnaryOps::Square},
    {gcValUnaryOp::OP_CUBE, &gcUnaryOps::Cube},
    {gcValUnaryOp::OP_SIGN, &gcUnaryOps::Sign},
    {gcValUnaryOp::OP_ATAN, &gcUnaryOps::Atan},
};
constexpr gcValueCodeTable UNARY_CODES(UNARY_ENTRIES);

}  // namespace

float gcValUnaryOp::Execute() {
    // The operand is evaluated before the lookup, so its script value runs even when the operation
    // is unknown and the result is 0.
    const float x = m_pOperand.GetFloat();
    const gcUnaryCode* entry = UNARY_CODES.Find(m_nOperation);
    return entry && entry->m_pRead ? entry->m_pRead(x) : 0.0f;
}

#if !defined(KG_FINAL)
// Not and Negate get DF_FUNCTION alone; a new operation gets DF_OPEN and DF_CLOSE as well unless
// it is named in this test.
int gcValUnaryOp::GetFlags() const {
    if (m_nOperation == OP_NOT || m_nOperation == OP_NEGATE) return DF_FUNCTION;
    return DF_FUNCTION | DF_OPEN | DF_CLOSE;
}
#endif
