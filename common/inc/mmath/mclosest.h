#pragma once
// Closest points on lines and segments. Triangles answer their own closest-point,
// barycentric and classification queries (mmath/mtriangle.h).

#include "mmath/mvector3.h"

// The point of segment a-b nearest p; true only when p projects strictly inside the
// segment (out = a at or before a, b at or beyond b).
bool ClosestPointOnSegment(const mVector3& a, const mVector3& b, const mVector3& p, mVector3& out);
// The point of the infinite line through a and b nearest p (a when a == b).
void ClosestPointOnLine(const mVector3& a, const mVector3& b, const mVector3& p, mVector3& out);
// The nearest points of lines p->q and r->s, out1 = p + (q - p) t1 and out2 = r + (s - r) t2,
// unclamped (0 and 1 are the given points). False, outputs untouched, when the lines are parallel.
bool ClosestPointsOfLines(const mVector3& p, const mVector3& q, const mVector3& r, const mVector3& s,
                          mVector3& out1, mVector3& out2, float& t1, float& t2);
