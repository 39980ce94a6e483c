/*
 * Picks random directions around the +y axis and moves vectors through blocks and bit streams in
 * the order x, y, z. The two cone setters differ only in the generator they draw from.
 */
#include "mmath/mvector3.h"

#include "ccore/cbitstream.h"
#include "ccore/crandom.h"
#include "ccore/creadblock.h"
#include "ccore/cwriteblock.h"

namespace {

// theta from the +y axis, phi around it; both in degrees.
void SetCone(mVector3& v, float theta, float phi) {
    // theta 0 gives (0, 1, 0) whatever phi is; theta 90 with phi 0 gives (1, 0, 0).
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

void mVector3::Write(cWriteBlock& block) const { block.WriteFloatArray(3, &x); }

void mVector3::Read(cReadBlock& block) { block.ReadFloatArray(3, &x); }

bool mVector3::Transfer(cBitStreamWriter& stream) const {
    bool ok = stream.TransferFloat(x, true);
    ok = stream.TransferFloat(y, true) && ok;
    return stream.TransferFloat(z, true) && ok;
}

void mVector3::ReadBits(cBitStreamReader& stream) {
    x = stream.ReadFloat(true);
    y = stream.ReadFloat(true);
    z = stream.ReadFloat(true);
}
