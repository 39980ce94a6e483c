/*
 * Checks how math types are laid out in two kinds of stream: a block file, whose stored floats are
 * inspected directly, and a bit stream over a local buffer. A value is written, its raw content
 * compared with the expected order, and then read into an object preset to different values, so
 * that a read which skips something shows up. The two streams do not share one layout: a matrix
 * puts its position at opposite ends.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ccore/cstaticmempool.h"
#include "ccore/cstreamops.h"
#include "common/logcapture.h"
#include "common/streamfixture.h"
#include "mmath/mbox.h"
#include "mmath/mmatrix4.h"
#include "mmath/mplane.h"
#include "mtestutil.h"

namespace {

class MathStreams : public ::testing::Test {
protected:
    // Runs after the test body, when its pooled arrays are gone but the pool still exists, so it
    // catches memory that was not returned.
    ~MathStreams() override { EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), 0u); }

    // The floats a value puts on a bit stream, read back one by one.
    template <class T>
    std::vector<float> StreamFloats(const T& value, int n) {
        // Zeroed, and large enough for 64 plain floats; n should be the number of floats the value
        // writes.
        uint8_t buffer[256] = {};
        {
            // The writer's scope ends before the reader opens the same buffer, so whatever it does
            // on destruction is done.
            cBitStreamWriter w(buffer, sizeof(buffer));
            w << value;
        }
        cBitStreamReader r(buffer, sizeof(buffer));
        std::vector<float> out(n);
        for (float& f : out) f = r.ReadFloat(true);
        return out;
    }
    static mMatrix4 Placed(float x, float y, float z) {
        mMatrix4 m;
        m.SetIdentity();
        // Set after SetIdentity, which would clear the position.
        m.m_pos.Set(x, y, z, 0.0f);
        return m;
    }

    cBlockFile m_file;
    cStaticMemPool m_pool{"MathStreamsTest", 0x10000, 0};
};

TEST_F(MathStreams, VectorStoresThreeFloatsAndKeepsItsFourthLane) {
    const mVector3 v = mLanes(1, 2, 3, 9);
    m_file.Write(1, [&](cWriteBlock& b) { b << v; });
    EXPECT_EQ(m_file.Floats(), (std::vector<float>{1, 2, 3}));
    // The 7 marks the fourth lane: reading must replace x, y and z and leave it alone.
    mVector3 read = mLanes(0, 0, 0, 7);
    m_file.Read(1, [&](cReadBlock& r) { r >> read; });
    EXPECT_TRUE(mNear4(read, mLanes(1, 2, 3, 7), 0));

    EXPECT_EQ(StreamFloats(mLanes(0.5f, 1, 0, 9), 3), (std::vector<float>{0.5f, 1, 0}));
    uint8_t buffer[64] = {};
    int bits = 0;
    {
        cBitStreamWriter w(buffer, sizeof(buffer));
        w << mLanes(0, 1, 0, 5);
        bits = w.GetOffset();
    }
    // 0, 1 and 0 take 6 bits together instead of 3 * 32 = 96, so such values have short codes. The
    // offset is therefore counted in bits.
    EXPECT_EQ(bits, 6);
    mVector3 back = mLanes(4, 4, 4, 7);
    cBitStreamReader r(buffer, sizeof(buffer));
    r >> back;
    EXPECT_TRUE(mNear4(back, mLanes(0, 1, 0, 7), 0));
}

TEST_F(MathStreams, MatrixStoresThePositionFirstAndSendsItLast) {
    const mMatrix4 m = Placed(10, 20, 30);
    m_file.Write(1, [&](cWriteBlock& b) { b << m; });
    EXPECT_EQ(m_file.Floats(), (std::vector<float>{10, 20, 30, 1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(StreamFloats(m, 12), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30}));

    mMatrix4 read = Placed(0, 0, 0);
    // Without this the rows would already equal those of m, and a read that skipped them would
    // pass.
    read.m_rows[1].Set(5, 5, 5);
    m_file.Read(1, [&](cReadBlock& r) { r >> read; });
    EXPECT_TRUE(read == m);
    uint8_t buffer[128] = {};
    {
        cBitStreamWriter w(buffer, sizeof(buffer));
        w << m;
    }
    // Only the position differs from m here, so this catches a position that is not received.
    mMatrix4 sent = Placed(1, 1, 1);
    cBitStreamReader r(buffer, sizeof(buffer));
    r >> sent;
    EXPECT_TRUE(sent == m);
}

TEST_F(MathStreams, PlaneRotationAndBoxLayouts) {
    const mPlane plane(mVector3(0, 0, 1), 4);
    mMatrix3 rotation;
    rotation.SetHeading(90);
    const mBox box(mVector3(-1, -2, -3), mVector3(4, 5, 6));
    m_file.Write(1, [&](cWriteBlock& b) { b << plane << rotation << box; });
    std::vector<float> want = {0, 0, 1, 4};
    // The expected rows come from the matrix itself, so rounding in SetHeading cannot make the
    // comparison fail.
    for (const mVector3& row : rotation.m_rows) want.insert(want.end(), {row.x, row.y, row.z});
    want.insert(want.end(), {-1, -2, -3, 4, 5, 6});
    EXPECT_EQ(m_file.Floats(), want);

    mPlane p;
    mMatrix3 m;
    // Gives the target known rows that differ from the rotation.
    m.SetIdentity();
    mBox b;
    m_file.Read(1, [&](cReadBlock& r) { r >> p >> m >> b; });
    EXPECT_EQ(p.GetD(), 4.0f);
    EXPECT_TRUE(p.GetNormal() == mVector3(0, 0, 1));
    // A tolerance of 0 demands exact values.
    EXPECT_TRUE(m.ApproxEqual(rotation, 0));
    EXPECT_TRUE(b.m_min == box.m_min && b.m_max == box.m_max);
}

TEST_F(MathStreams, VectorArraysCountTwelveBytesAnItem) {
    cPooled<cArray<mVector3>> a(m_pool), back(m_pool);
    a->SetSize(2, mLanes(1, 2, 3, 4));
    m_file.Write(1, [&](cWriteBlock& b) { b << *a; });
    // A 4-byte count, then three floats for each vector; the fourth lane takes no room.
    EXPECT_EQ(m_file.Content().size(), 4u + 2 * 12);
    m_file.Read(1, [&](cReadBlock& r) { r >> *back; });
    ASSERT_EQ(back->GetSize(), 2);
    EXPECT_TRUE(mNear4((*back)[1], mLanes(1, 2, 3, 0), 0));  // new items start from zero

    // Two vectors claimed, 20 bytes stored.
    m_file.Write(1, [](cWriteBlock& b) { b << uint32_t(2) << 1.0f << 2.0f << 3.0f << 4.0f << 5.0f; });
    cLogCapture log;
    // Two vectors need 24 bytes, so the count is refused. cStreamRead is called directly because
    // it returns the outcome.
    m_file.Read(1, [&](cReadBlock& r) { EXPECT_FALSE(cStreamRead(r, *back)); });
    EXPECT_TRUE(log.Contains("Corrupt array count [2]"));
    EXPECT_EQ(back->GetSize(), 2);
}

}  // namespace
