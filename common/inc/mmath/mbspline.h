#pragma once
// Uniform cubic B-spline over a strided row of mVector3 control points. Segment
// i (0 .. count) is shaped by points i - 2 .. i + 1, indices clamped to the row,
// so the curve starts near the first point and ends near the last.

#include "mmath/mvector3.h"

class mBSpline {
public:
    // First segment index.
    static int Begin() { return 0; }
    // One past the last segment index: count + 1.
    static int End(int numControlPoints) { return numControlPoints + 1; }

    // The four weights at t in [0, 1]; they sum to 1.
    static void GetWeights(float t, float w[4]);
    // The point of segment i from the given weights, stride in bytes: out's x, y, z are
    // cleared, then the weighted points are added over all four lanes. No points give zero.
    static void Evaluate(int i, const float w[4], const mVector3* points, int numControlPoints, int stride,
                         mVector3& out);
    // GetWeights(t), then the above.
    static void Evaluate(int i, float t, const mVector3* points, int numControlPoints, int stride,
                         mVector3& out) {
        float w[4];
        GetWeights(t, w);
        Evaluate(i, w, points, numControlPoints, stride, out);
    }
};
