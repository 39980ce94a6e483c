/*
 * Draws a new random number on each call, either between two operands or around the first by a
 * tolerance given in the second. Each mode has a fractional and a whole form, and the whole forms
 * share RandomWhole.
 */
#include "gcgamecore/gcvalue/gcvalrandomnumber.h"

#include <cmath>

#include "ccore/cassert.h"
#include "ccore/crandom.h"

cCLASS_STARTUP(gcValRandomNumber);

namespace {

// lo + trunc(r (hi - lo + 1)), never above hi, in 64 bits: the count overflows 32 for wide bounds.
int64_t RandomWhole(int64_t lo, int64_t hi) {
    // Both bounds can be drawn: 1 to 6 gives a span of 6, and a draw of 0.5 gives 1 + 3 = 4.
    const double span = double(hi - lo + 1);
    const int64_t drawn = lo + int64_t(std::trunc(double(cGameRandFloat()) * span));
    return drawn < hi ? drawn : hi;
}

}  // namespace

float gcValRandomNumber::Execute() {
    const float a = m_pFirst.GetFloat();
    const float b = m_pSecond.GetFloat();
    if (m_nMode == MODE_RANGE) return RandomRange(a, b);
    if (m_nMode == MODE_TOLERANCE) return RandomTolerance(a, b);
    cREPORT("Invalid random number mode.");
    return 0.0f;
}

float gcValRandomNumber::RandomRange(float a, float b) const {
    // Reversed operands work here, as the difference just turns negative.
    if (!m_bInteger) return a + cGameRandFloat() * (b - a);
    const int64_t lo = ToInt(a);
    const int64_t hi = ToInt(b);
    // Reversed bounds are reported but still drawn. For 10 and 3 each draw lands above 3, so
    // RandomWhole answers 3.
    if (hi < lo) cREPORT("RandIntRange requires low to be less than high");
    return float(RandomWhole(lo, hi));
}

float gcValRandomNumber::RandomTolerance(float a, float b) const {
    if (!m_bInteger) return a + b * cGameRandSigned();
    const int64_t c = ToInt(a);
    const int64_t t = ToInt(b);
    if (t < 0) cREPORT("Tolerance must be greater than 0");
    // A centre of 10 with tolerance 2 draws from 8 to 12.
    return float(RandomWhole(c - t, c + t));
}

#if !defined(KG_FINAL)
void gcValRandomNumber::Describe(cTextWriter& text) const {
    text.Append("RandomNumber ");
    if (m_nMode == MODE_RANGE) text.Append("Range( ");
    if (m_nMode == MODE_TOLERANCE) text.Append("Tol( ");
    m_pFirst.Describe(text);
    text.Append(", ");
    m_pSecond.Describe(text);
    text.Append(" )");
}
#endif
