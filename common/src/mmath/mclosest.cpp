/*
 * Finds nearest points on segments and endless lines by projecting onto their directions.
 */
#include "mmath/mclosest.h"

#include "mmath/mlimits.h"

// True means the nearest point lies strictly between the ends; at or past an end, out is that end
// and the result is false.
bool ClosestPointOnSegment(const mVector3& a, const mVector3& b, const mVector3& p, mVector3& out) {
    mVector3 unit, offset;
    unit.Sub(b, a);
    const float length = unit.Normalize();
    offset.Sub(p, a);
    const float s = offset.Dot(unit);
    if (s <= 0.0f) {
        out = a;
        return false;
    }
    if (s >= length) {
        out = b;
        return false;
    }
    out.SetAddScaled(a, unit, s);
    return true;
}

void ClosestPointOnLine(const mVector3& a, const mVector3& b, const mVector3& p, mVector3& out) {
    mVector3 unit, offset;
    unit.Sub(b, a);
    unit.Normalize();
    offset.Sub(p, a);
    out.SetAddScaled(a, unit, offset.Dot(unit));
}

bool ClosestPointsOfLines(const mVector3& p, const mVector3& q, const mVector3& r, const mVector3& s,
                          mVector3& out1, mVector3& out2, float& t1, float& t2) {
    mVector3 d1, d2, w;
    d1.Sub(q, p);
    d2.Sub(s, r);
    w.Sub(p, r);
    const float a = w.Dot(d2), b = d2.Dot(d1), c = w.Dot(d1), d = d2.Dot(d2), e = d1.Dot(d1);
    const float den = e * d - b * b;
    // den is zero for parallel lines or a zero direction; the outputs then stay unwritten.
    if (mAbs(den) <= mEPSILON) return false;
    // t1 and t2 are unclamped fractions of q - p and s - r.
    t1 = (b * a - d * c) / den;
    t2 = (a + b * t1) / d;
    out1.SetAddScaled(p, d1, t1);
    out2.SetAddScaled(r, d2, t2);
    return true;
}
