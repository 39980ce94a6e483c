#include "mmath/mvector3.h"

#include "ccore/crandom.h"

namespace {

// theta from the +y axis, phi around it; both in degrees.
void SetCone(mVector3& v, float theta, float phi) {
    float st, ct, sp, cp;
    mSinCos(theta, st, ct);
    mSinCos(phi, sp, cp);
    v.Set(st * cp, ct, st * sp);
}

}  // namespace

void mVector3::SetRandomCone(float a) {
    float theta = cGameRandSigned() * a;  // drawn first
    SetCone(*this, theta, cGameRandFloat() * 360.0f);
}

void mVector3::SetRandomConeLocal(float a) {
    float theta = cRandSigned() * a;
    SetCone(*this, theta, cRandFloat() * 360.0f);
}
