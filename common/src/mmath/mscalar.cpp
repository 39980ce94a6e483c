/*
 * Inverse trigonometry with slack for rounding, and arithmetic on headings in degrees kept within
 * -180 to 180; out-of-range input is reported through cREPORT.
 */
#include "mmath/mscalar.h"

#include "ccore/cassert.h"
#include "ccore/cnumeric.h"

namespace {

// Beyond this the argument is a caller's error, not rounding.
constexpr float mINVERSE_TRIG_SLACK = 1.001f;

float ClampUnit(float x) { return Clamp(x, -1.0f, 1.0f); }

bool OutsideUnit(float x) { return x < -mINVERSE_TRIG_SLACK || x > mINVERSE_TRIG_SLACK; }

bool OutsideHeading(float a) { return a < -180.0f || a > 180.0f; }

}  // namespace

float mAsin(float x) {
    if (OutsideUnit(x)) cREPORT("Value out of range for asin");
    return std::asin(ClampUnit(x)) * mRAD_TO_DEG;
}

float mAcos(float x) { return mAcosRad(x) * mRAD_TO_DEG; }

float mAcosRad(float x) {
    if (OutsideUnit(x)) cREPORT("Value out of range for acos");
    return std::acos(ClampUnit(x));
}

// Shifts by one turn at most: 270 becomes -90, but 600 only comes down to 240 and is reported.
float mWrapHeading(float a) {
    if (a > 180.0f)
        a -= 360.0f;
    else if (a < -180.0f)
        a += 360.0f;
    if (OutsideHeading(a)) cREPORT("Heading out of range");
    return a;
}

float mHeadingDelta(float a, float b) {
    if (OutsideHeading(a)) cREPORT("Heading out of range");
    const float d = b - a;
    if (std::fabs(d) <= 180.0f) return d;
    // Goes the short way round: from 170 to -170, d is -340 and becomes 20.
    return d >= 0.0f ? d - 360.0f : d + 360.0f;
}
