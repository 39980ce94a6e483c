#include "mmath/mfilter.h"

#include "ccore/cassert.h"
#include "ccore/cnumeric.h"
#include "mmath/mscalar.h"

namespace {

constexpr float mAT_REST = 0.00001f;

float ClampSymmetric(float x, float limit) { return Clamp(x, -limit, limit); }

}  // namespace

float mAccelFilter(float smoothing, float maxAccel, float maxDecel, float dyMax, float y, float& dy,
                   float target) {
    if (mApproxEqual(y, target, mAT_REST) && mApproxZero(dy, mAT_REST)) {
        dy = 0.0f;
        return target;
    }
    cASSERT(maxAccel > 0.0f);
    // The change of velocity that would land on the target now; braking has its own limit.
    const float m = target - y - dy;
    const float limit = dy * m < 0.0f ? maxDecel : maxAccel;
    const float r = dy + ClampSymmetric(m, limit);
    // Follow the smoothing only while it is gentler than the accelerated velocity and agrees with it.
    float s = mBlend(smoothing, y, target) - y;
    if (mAbs(s) > mAbs(r) || r * s <= 0.0f) s = r;
    cASSERT(dyMax > 0.0f);
    const float speed = Min(mAbs(s), dyMax);
    dy = mSign(s) * speed;
    return y + dy;
}
