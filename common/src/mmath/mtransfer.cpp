/*
 * Moves short float arrays through bit streams, both directions in index order. A count outside
 * the four accepted sizes, or a null array, leaves stream and array untouched.
 */
#include "mmath/mtransfer.h"

#include "ccore/cassert.h"
#include "ccore/cbitstream.h"

namespace {
bool IsMathCount(int n) { return n == 4 || n == 6 || n == 12 || n == 16; }
}  // namespace

bool TransferFloats(cBitStreamWriter& stream, const float* values, int n) {
    cASSERTMSG(IsMathCount(n), "TransferFloats takes 4, 6, 12 or 16 floats");
    if (!IsMathCount(n) || !values) return false;
    bool ok = true;
    // The transfer stands left of &&, so later floats still go out after one fails.
    for (int i = 0; i < n; ++i) ok = stream.TransferFloat(values[i], true) && ok;
    return ok;
}

void ReadFloats(cBitStreamReader& stream, float* values, int n) {
    cASSERTMSG(IsMathCount(n), "ReadFloats takes 4, 6, 12 or 16 floats");
    if (!IsMathCount(n) || !values) return;
    for (int i = 0; i < n; ++i) values[i] = stream.ReadFloat(true);
}
