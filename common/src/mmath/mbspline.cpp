#include "mmath/mbspline.h"

#include "ccore/cassert.h"
#include "ccore/cnumeric.h"

namespace {

constexpr float mSIXTH = 0.16666667f;

int ClampIndex(int i, int last) { return Clamp(i, 0, last); }

const mVector3& PointAt(const mVector3* points, int stride, int index) {
    return *reinterpret_cast<const mVector3*>(reinterpret_cast<const char*>(points) + index * stride);
}

}  // namespace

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
    for (int k = -2; k <= 1; ++k) {
        const int index = ClampIndex(i + k, numControlPoints - 1);
        out.AddScaled(PointAt(points, stride, index), w[k + 2]);
    }
}
