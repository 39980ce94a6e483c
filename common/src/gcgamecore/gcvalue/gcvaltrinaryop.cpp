/*
 * Computes a float from three operands according to an operation code: clamps, blends, steps,
 * heading and range tests, and a choice. Execute evaluates the first operand as x and passes it to
 * the function found in the table. Plain three-value functions are wrapped by All, which evaluates
 * the other two operands, while InRange and Choice evaluate only what they need. An unlisted code
 * answers 0 without evaluating an operand.
 */
#include "gcgamecore/gcvalue/gcvaltrinaryop.h"

#include <cmath>

#include "ccore/cassert.h"
#include "gcgamecore/gcvalue/gcvaluecodes.h"
#include "mmath/mscalar.h"

cCLASS_STARTUP(gcValTrinaryOp);

namespace {

// The readings of the codes that evaluate all three operands take their values; the range test
// and the choice take the operator and x.
struct gcTrinaryOps {
    static float Clamp01(float t) { return t <= 0.0f ? 0.0f : t >= 1.0f ? 1.0f : t; }
    static float Clamp(float x, float lo, float hi) {
        cASSERTEXPR(lo <= hi, "fValue2 <= fValue3", "Clamp( ) range invalid.");
        return lo >= x ? lo : x >= hi ? hi : x;
    }
    // x is not clamped, so 1.5 between 10 and 20 gives 25.
    static float Lerp(float x, float lo, float hi) { return lo + (hi - lo) * x; }
    // Here lo is the target heading and hi the largest difference allowed to either side, so they
    // are not a range.
    static float HeadingWithin(float x, float lo, float hi) {
        return std::fabs(mHeadingDelta(x, lo)) <= hi ? 1.0f : 0.0f;
    }
    static float Wrap(float x, float lo, float hi) {
        cASSERTEXPR(lo <= hi, "fValue2 <= fValue3", "Wrap( ) range invalid.");
        // Jumps to the opposite bound instead of carrying the excess over: in 0 to 10, 13 gives 0,
        // not 3. A value equal to a bound stays.
        return x < lo ? hi : x > hi ? lo : x;
    }
    static float Blend(float x, float lo, float hi) { return mBlend(Clamp01(x), lo, hi); }
    // An empty range steps at its bound, as the smooth step does, rather than dividing 0 by 0.
    static float BoxStep(float x, float lo, float hi) {
        cASSERTEXPR(lo <= hi, "fValue2 <= fValue3", "BoxStep( ) range invalid.");
        if (hi == lo) return x < lo ? 0.0f : 1.0f;
        const float t = (x - lo) / (hi - lo);
        return 0.0f >= t ? 0.0f : t >= 1.0f ? 1.0f : t;
    }
    static float AngleBlend(float x, float lo, float hi) {
        const float d = mHeadingDelta(lo, hi);
        // x is the weight of lo: at 1 the delta drops out and lo is left, and at 0.25 three
        // quarters of the delta is added.
        return mWrapHeading(lo + (1.0f - Clamp01(x)) * d);
    }
    static float SmoothStep(float x, float lo, float hi) {
        cASSERTEXPR(lo <= hi, "fValue2 <= fValue3", "SmoothStep( ) range invalid.");
        // With equal bounds one of these two tests returns, so the division below does not meet a
        // zero range.
        if (x < lo) return 0.0f;
        if (x >= hi) return 1.0f;
        const float u = (x - lo) / (hi - lo);
        // In 0 to 10, x of 2.5 gives u = 0.25 and a result of 0.0625 * 2.5 = 0.15625.
        return u * u * (3.0f - 2.0f * u);
    }
    static float SmoothLerp(float x, float lo, float hi) {
        cASSERTEXPR(lo <= hi, "fValue2 <= fValue3", "SmoothLerp( ) range invalid.");
        if (lo >= x) return lo;
        if (x >= hi) return hi;
        const float u = (x - lo) / (hi - lo);
        // x is a position inside the range and the result stays in it too: 12.5 in 10 to 20 gives
        // 10 + 10 * 0.15625 = 11.5625.
        return lo + (hi - lo) * u * u * (3.0f - 2.0f * u);
    }
    // lo > hi is an arc through 180.
    static float ClampHeading(float x, float lo, float hi) {
        if (lo <= hi) return x <= lo ? lo : x >= hi ? hi : x;
        // The sign of x decides which end it is held to. For lo 170 and hi -170, an x of -100
        // gives -170 and 100 gives 170, while 175 and -175 stay.
        if (x < 0.0f) return x <= -180.0f ? -180.0f : x < hi ? x : hi;
        return x <= lo ? lo : x >= 180.0f ? 180.0f : x;
    }

    static float InRange(const gcValTrinaryOp& op, float x) {
        const float lo = op.m_pOperand1.GetFloat();
        const bool lower = (op.m_nBoundFlags & gcValTrinaryOp::BOUND_LOWER_EXCLUSIVE) ? x > lo : x >= lo;
        // Leaves before the upper operand is evaluated, so that operand does not run when the
        // lower test fails.
        if (!lower) return 0.0f;
        const float hi = op.m_pOperand2.GetFloat();
        const bool upper = (op.m_nBoundFlags & gcValTrinaryOp::BOUND_UPPER_EXCLUSIVE) ? x < hi : x <= hi;
        return upper ? 1.0f : 0.0f;
    }
    static float Choice(const gcValTrinaryOp& op, float x) {
        // Only the chosen operand is evaluated. Any x other than 0 picks the first, negative ones
        // included.
        return x != 0.0f ? op.m_pOperand1.GetFloat() : op.m_pOperand2.GetFloat();
    }

    // A reading of all three values, lo before hi.
    template <float (*F)(float, float, float)>
    static float All(const gcValTrinaryOp& op, float x) {
        // Named locals fix the order of evaluation. Written as call arguments, C++ would leave the
        // order of the two operands open.
        const float lo = op.m_pOperand1.GetFloat();
        const float hi = op.m_pOperand2.GetFloat();
        return F(x, lo, hi);
    }
};

using gcTrinaryCode = gcValueCode<float (*)(const gcValTrinaryOp&, float)>;

constexpr gcTrinaryCode TRINARY_ENTRIES[] = {
    {gcValTrinaryOp::OP_CLAMP, &gcTrinaryOps::All<&gcTrinaryOps::Clamp>},
    {gcValTrinaryOp::OP_LERP, &gcTrinaryOps::All<&gcTrinaryOps::Lerp>},
    {gcValTrinaryOp::OP_INRANGE, &gcTrinaryOps::InRange},
    {gcValTrinaryOp::OP_HEADINGWITHIN, &gcTrinaryOps::All<&gcTrinaryOps::HeadingWithin>},
    {gcValTrinaryOp::OP_WRAP, &gcTrinaryOps::All<&gcTrinaryOps::Wrap>},
    {gcValTrinaryOp::OP_BLEND, &gcTrinaryOps::All<&gcTrinaryOps::Blend>},
    {gcValTrinaryOp::OP_BOXSTEP, &gcTrinaryOps::All<&gcTrinaryOps::BoxStep>},
    {gcValTrinaryOp::OP_ANGLEBLEND, &gcTrinaryOps::All<&gcTrinaryOps::AngleBlend>},
    {gcValTrinaryOp::OP_CHOICE, &gcTrinaryOps::Choice},
    {gcValTrinaryOp::OP_SMOOTHSTEP, &gcTrinaryOps::All<&gcTrinaryOps::SmoothStep>},
    {gcValTrinaryOp::OP_SMOOTHLERP, &gcTrinaryOps::All<&gcTrinaryOps::SmoothLerp>},
    {gcValTrinaryOp::OP_CLAMPHEADING, &gcTrinaryOps::All<&gcTrinaryOps::ClampHeading>},
};
constexpr gcValueCodeTable TRINARY_CODES(TRINARY_ENTRIES);

}  // namespace

float gcValTrinaryOp::Execute() {
    const gcTrinaryCode* entry = TRINARY_CODES.Find(m_nOperation);
    if (!entry || !entry->m_pRead) return 0.0f;
    return entry->m_pRead(*this, m_pOperand0.GetFloat());
}

#if !defined(KG_FINAL)
int gcValTrinaryOp::GetFlags() const {
    return m_nOperation == OP_CHOICE ? 0 : DF_FUNCTION | DF_OPEN | DF_CLOSE;
}

const char* gcValTrinaryOp::GetParamSeparator(int nIndex) const {
    // A choice has " : " at index 2 and nothing elsewhere. Other operations keep the base class's
    // separators.
    if (m_nOperation == OP_CHOICE) return nIndex == 2 ? " : " : "";
    return gcExpressionT::GetParamSeparator(nIndex);
}
#endif
