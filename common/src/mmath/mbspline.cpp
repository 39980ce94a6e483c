/*
 * Evaluates a uniform cubic B-spline: GetWeights blends for a parameter t, and Evaluate applies
 * the weights to four neighbouring control points.
 */
#include "mmath/mbspline.h"

#include "ccore/cassert.h"
#include "ccore/cnumeric.h"

namespace {

constexpr float mSIXTH = 0.16666667f;

int ClampIndex(int i, int last) { return Clamp(i, 0, last); }

// The stride is in bytes, so the points may sit inside larger records.
const mVector3& PointAt(const mVector3* points, int stride, int index) {
    return *reinterpret_cast<const mVector3*>(reinterpret_cast<const char*>(points) + index * stride);
}

}  // namespace

// For t in [0, 1] the weights are non-negative and sum to 1; t = 0 gives 1/6, 4/6, 1/6 and 0.
void mBSpline::GetWeights(float t, float w[4]) {
    const float s = 1.0f - t;
    const float t2 = t * t, t3 = t2 * t;
    w[0] = s * s * s * mSIXTH;
    w[1] = (3.0f * t3 - 6.0f * t2 + 4.0f) * mSIXTH;
    w[2] = (-3.0f * t3 + 3.0f * t2 + 3.0f * t + 1.0f) * mSIXTH;
    w[3] = t3 * mSIXTH;
}

void mBSpline::Evaluate(int i, const float w[4], const mVector3* points, int numControlPoints, int stride,
                        mVector3& out) {
    // clang-format off
    cASSERT(i >= Begin( ) && i < End( numControlPoints ));
    cASSERT(numControlPoints > 0);
    // clang-format on
    out.Set(0.0f, 0.0f, 0.0f);
    if (numControlPoints <= 0 || !points) return;
    // Lane by lane in the order of the points, as the vector adds would, in registers.
    const int last = numControlPoints - 1;
    float x = out.x, y = out.y, z = out.z, lane = out.w;
    for (int k = 0; k < 4; ++k) {
        // Indices past an end repeat the end point: i = 1 reads points 0, 0, 1 and 2.
        const mVector3& p = PointAt(points, stride, ClampIndex(i - 2 + k, last));
        x += p.x * w[k];
        y += p.y * w[k];
        z += p.z * w[k];
        lane += p.w * w[k];
    }
    out.Set(x, y, z, lane);
}
