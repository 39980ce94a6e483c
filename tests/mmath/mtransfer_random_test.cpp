/*
 * Checks that float arrays survive a trip through the bit stream, and that random floats and cones
 * keep their ranges and repeat from a saved state. The transfer tests write with one object and
 * read the same buffer with another, using a log capture where assertions or overflow are
 * expected.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ccore/cbitstream.h"
#include "ccore/crandom.h"
#include "common/logcapture.h"
#include "mmath/mtransfer.h"
#include "mmath/mvector3.h"

namespace {

TEST(MathTransfer, RoundTripsEveryMathCount) {
    for (int n : {4, 6, 12, 16}) {
        std::vector<float> in(n), out(n, -9.0f);
        // Mixes the two short-coded values with others. Index 8 also comes out as 0.0 through the
        // last formula, which is why the expected size is computed from the values and not from
        // the indices.
        for (int i = 0; i < n; ++i) in[i] = i % 3 == 0 ? 0.0f : (i % 3 == 1 ? 1.0f : 0.25f * i - 2.0f);
        uint8_t buffer[128] = {};
        int bits;
        {
            cBitStreamWriter writer(buffer, sizeof(buffer));
            ASSERT_TRUE(TransferFloats(writer, in.data(), n));
            bits = writer.GetOffset();
        }
        // 0.0 and 1.0 spend two bits each, other values one flag bit and 32.
        int expected = 0;
        // For n = 4 the values are 0, 1, -1.5 and 0, giving 2 + 2 + 33 + 2 = 39 bits.
        for (float f : in) expected += (f == 0.0f || f == 1.0f) ? 2 : 33;
        EXPECT_EQ(bits, expected) << n;
        cBitStreamReader reader(buffer, sizeof(buffer));
        ReadFloats(reader, out.data(), n);
        EXPECT_EQ(in, out) << n;
    }
}

TEST(MathTransfer, OtherCountsAssertAndMoveNothing) {
    cLogCapture log;
    float values[5] = {1, 2, 3, 4, 5};
    uint8_t buffer[64] = {};
    cBitStreamWriter writer(buffer, sizeof(buffer));
    EXPECT_FALSE(TransferFloats(writer, values, 5));
    EXPECT_EQ(writer.GetOffset(), 0);
    cBitStreamReader reader(buffer, sizeof(buffer));
    ReadFloats(reader, values, 3);
    EXPECT_EQ(values[0], 1.0f);
    // One assertion comes from writing 5 floats and one from reading 3.
    EXPECT_EQ(log.Assertions().size(), 2u);
}

TEST(MathTransfer, ShortBufferReadsZerosPastTheEnd) {
    cLogCapture log;
    float in[4] = {0.5f, 0.75f, 2.0f, 3.0f}, out[4] = {9, 9, 9, 9};
    // Five bytes hold 40 bits: the first value takes 33, and the second would need 66 in all.
    uint8_t buffer[5] = {};
    {
        cBitStreamWriter writer(buffer, sizeof(buffer));
        EXPECT_FALSE(TransferFloats(writer, in, 4));
    }
    cBitStreamReader reader(buffer, sizeof(buffer));
    ReadFloats(reader, out, 4);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[3], 0.0f);
    EXPECT_TRUE(log.Contains("BitStream: Buffer overflow."));
}

TEST(MathRandom, FloatFormsStayInRangeAndConesInTheirAngle) {
    cGameRandSetState(1234, 0);
    for (int i = 0; i < 2000; ++i) {
        float f = cGameRandFloat(), s = cRandSigned();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        ASSERT_GT(s, -1.0f);
        ASSERT_LE(s, 1.0f);
        mVector3 v;
        v.SetRandomCone(30.0f);
        ASSERT_NEAR(v.Length(), 1.0f, 1e-5f);
        // The cone opens around +y, and its argument is the largest angle from that axis.
        ASSERT_GE(v.y, mCos(30.0f) - 1e-5f);
        v.SetRandomConeLocal(180.0f);
        ASSERT_NEAR(v.Length(), 1.0f, 1e-5f);
    }
}

TEST(MathRandom, GameConeIsReproducibleFromTheGeneratorState) {
    cGameRandSetState(77, 5);
    mVector3 a, b;
    a.SetRandomCone(90.0f);
    // Restoring seed and counter replays the same draws, so the vectors must match exactly.
    cGameRandSetState(77, 5);
    b.SetRandomCone(90.0f);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
    uint32_t seed, counter;
    cGameRandGetState(seed, counter);
    EXPECT_EQ(counter, 7u);  // two draws per cone
}

}  // namespace
