// Light grids: the record as laid by hand (masking, versions), the nearest-sample query's rules
// (the room's box, the 32-unit reach, ties, splits, colours), a random tree against a brute-force
// search, and malformed trees that point outside their arrays or back up the tree.
#include "eengine/eworld/elightgrid.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ccore/cmemallocator.h"
#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"
#include "common/recordfile.h"
#include "mmath/mbox.h"
#include "mmath/mcolor.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector3.h"
#include "support/lightgridbuilder.h"

namespace {

eLightGridSample Sample(float x, float y, float z, uint16_t color = 0) {
    eLightGridSample s;
    s.m_nX = static_cast<int16_t>(x * 7.0f);
    s.m_nY = static_cast<int16_t>(y * 7.0f);
    s.m_nZ = static_cast<int16_t>(z * 7.0f);
    s.m_nColor = color;
    return s;
}

void Store(eLightGrid& grid, const std::vector<eLightGridNode>& nodes,
           const std::vector<eLightGridSample>& samples) {
    ASSERT_TRUE(cLightGridBuilder::Store(grid, nodes, samples));
}

// A grid inside a pool, as its arrays must be.
class cPooledGrid {
public:
    explicit cPooledGrid(cMemPool& pool) : m_pool(pool) {
        m_pGrid = new (pool.GetAllocator()->Alloc(sizeof(eLightGrid), 16, "test", __LINE__)) eLightGrid();
    }
    ~cPooledGrid() {
        m_pGrid->~eLightGrid();
        m_pool.GetAllocator()->Free(m_pGrid);
    }
    cPooledGrid(const cPooledGrid&) = delete;
    cPooledGrid& operator=(const cPooledGrid&) = delete;
    eLightGrid& operator*() { return *m_pGrid; }

private:
    cMemPool& m_pool;
    eLightGrid* m_pGrid;
};

cMemPool& TestPool() {
    static cStaticMemPool* s_pPool = new cStaticMemPool("LightGridTest", 0x400000, 0);
    return *s_pPool;
}

const mBox BIG(mVector3(-1000.0f, -1000.0f, -1000.0f), mVector3(1000.0f, 1000.0f, 1000.0f));

// The index of the sample whose colour came back (colours are the sample indices here).
int Query(const eLightGrid& grid, const mVector3& p, const mMatrix4& m = mMatrix4::Identity(),
          const mBox& box = BIG) {
    mColor c(0x12345678u);
    if (!grid.GetLight(m, box, p, c)) {
        EXPECT_EQ(c.GetPacked(), 0x12345678u) << "a failed query leaves the colour alone";
        return -1;
    }
    return static_cast<int>(((c.GetPacked() >> 16) & 0xFF) >> 3 | (((c.GetPacked() >> 8) & 0xFF) >> 2) << 5);
}

TEST(eLightGridQuery, BoxReachTiesSplitsAndColours) {
    cPooledGrid pooled(TestPool());
    eLightGrid& grid = *pooled;
    EXPECT_EQ(Query(grid, mVector3(0, 0, 0)), -1);  // empty
    // One leaf: sample 0 at 32 units exactly, sample 1 and 2 at the same distance.
    Store(grid, {eLightGridNode::Leaf(3, 0)},
          {Sample(32, 0, 0, 0), Sample(0, 10, 0, 1), Sample(0, -10, 0, 2)});
    EXPECT_EQ(Query(grid, mVector3(0, 0, 0)), 1) << "of two at one distance the first met wins";
    Store(grid, {eLightGridNode::Leaf(1, 0)}, {Sample(32, 0, 0, 0)});
    EXPECT_EQ(Query(grid, mVector3(0, 0, 0)), -1) << "exactly 32 units is out of reach";
    EXPECT_EQ(Query(grid, mVector3(1, 0, 0)), 0);
    const mBox room(mVector3(0, 0, 0), mVector3(10, 10, 10));
    EXPECT_EQ(Query(grid, mVector3(10, 10, 10), mMatrix4::Identity(), room), 0) << "the box is inclusive";
    EXPECT_EQ(Query(grid, mVector3(10.01f, 5, 5), mMatrix4::Identity(), room), -1) << "outside the room";

    // Split on x at 0: below at node 1, above at node 2, one sample each at the same distance from
    // a point on the plane; the upper child is searched first and keeps the tie.
    Store(grid, {eLightGridNode::Internal(0, 1, 0), eLightGridNode::Leaf(1, 0), eLightGridNode::Leaf(1, 1)},
          {Sample(-2, 0, 0, 0), Sample(2, 0, 0, 1)});
    EXPECT_EQ(Query(grid, mVector3(0, 0, 0)), 1);
    EXPECT_EQ(Query(grid, mVector3(-0.5f, 0, 0)), 0);

    Store(grid, {eLightGridNode::Leaf(1, 0)}, {Sample(0, 0, 0, 0xFFFF)});
    mColor c;
    ASSERT_TRUE(grid.GetLight(mMatrix4::Identity(), BIG, mVector3(0, 0, 0), c));
    EXPECT_EQ(c.GetPacked(), mColor(255, 248, 252, 248).GetPacked());

    // The point is taken into the room's frame: a room moved by (100, 0, 0) and turned a quarter.
    mMatrix4 placed = mMatrix4::Identity();
    placed.SetAxisAngle(mVector3(0, 0, 1), 1.5707964f);
    placed.m_pos.Set(100, 0, 0);
    Store(grid, {eLightGridNode::Leaf(2, 0)}, {Sample(5, 0, 0, 0), Sample(0, 5, 0, 1)});
    mVector3 world;
    world.Transform(mVector3(5, 0, 0), placed);
    EXPECT_EQ(Query(grid, world, placed), 0);
}

TEST(eLightGridQuery, RandomTreeMatchesABruteForceSearch) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> u(-60.0f, 60.0f);
    std::vector<eLightGridSample> samples;
    for (int i = 0; i < 2000; ++i) samples.push_back(Sample(u(random), u(random), 0.25f * u(random)));
    std::vector<eLightGridNode> nodes = cLightGridBuilder::Build(samples);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i].m_nColor = static_cast<uint16_t>(i);  // index as colour
    cPooledGrid pooled(TestPool());
    eLightGrid& grid = *pooled;
    Store(grid, nodes, samples);
    int found = 0;
    std::uniform_real_distribution<float> q(-90.0f, 90.0f);
    for (int n = 0; n < 10000; ++n) {
        const mVector3 p(q(random), q(random), 0.3f * q(random));
        int best = -1;
        float bestSq = 1024.0f;
        for (size_t i = 0; i < samples.size(); ++i) {
            const float dx = p.x - samples[i].m_nX / 7.0f, dy = p.y - samples[i].m_nY / 7.0f,
                        dz = p.z - samples[i].m_nZ / 7.0f;
            const float d = dx * dx + dy * dy + dz * dz;
            if (d < bestSq) {
                bestSq = d;
                best = static_cast<int>(i);
            }
        }
        mColor c;
        const bool hit = grid.GetLight(mMatrix4::Identity(), BIG, p, c);
        ASSERT_EQ(hit, best >= 0) << n;
        if (!hit) continue;
        ++found;
        const uint32_t packed = c.GetPacked();
        const int index =
            static_cast<int>((((packed >> 16) & 0xFF) >> 3) | ((((packed >> 8) & 0xFF) >> 2) << 5) |
                             (((packed & 0xFF) >> 3) << 11));
        ASSERT_EQ(index, best) << n;
    }
    EXPECT_GT(found, 5000);
}

TEST(eLightGridQuery, MalformedTreesStayInsideTheirArrays) {
    cPooledGrid pooled(TestPool());
    eLightGrid& grid = *pooled;
    // A child past the node array, a leaf running past the samples, a child pointing at the root.
    Store(grid, {eLightGridNode::Internal(0, 1, 0), eLightGridNode::Leaf(63, 1)},
          {Sample(1, 0, 0, 0), Sample(2, 0, 0, 1)});
    EXPECT_EQ(Query(grid, mVector3(3, 0, 0)), 1);
    EXPECT_EQ(Query(grid, mVector3(-3, 0, 0)), 1);
    Store(grid, {eLightGridNode::Internal(1, 0, 0), eLightGridNode::Leaf(1, 0)}, {Sample(1, 0, 0, 0)});
    EXPECT_EQ(Query(grid, mVector3(0, 0, 0)), -1) << "a tree that loops answers false";
    Store(grid, {eLightGridNode::Leaf(5, 0xFFFFFF)}, {Sample(1, 0, 0, 0)});
    EXPECT_EQ(Query(grid, mVector3(0, 0, 0)), -1);
}

class eLightGridRecord : public cRecordFileTest {};

TEST_F(eLightGridRecord, HandLaidRecordsMaskTheirFieldsAndRoundTrip) {
    WriteFile("grid", [](cFile& file) {
        cWriteBlock block(file, 2);
        eLightGrid().cBase::Write(file);
        block.WriteU32(3);
        for (uint32_t v : {0u, 0x10001u, 0xFFFFFFF9u})
            block.WriteU32(v);  // x split, child masked to 1, split -7
        for (uint32_t v : {3u, 63u, 0u}) block.WriteU32(v);
        for (uint32_t v : {7u, 64u, 0x1000001u})
            block.WriteU32(v);  // kind 3, count 64 -> 0, first masked to 1
        block.WriteU32(1);
        for (uint16_t v : {7, 0xFFF9, 14, 0xFF, 0xFF, 0xFF}) block.WriteU16(v);
        block.End();
    });
    cPooledGrid pooledGrid(m_pool);
    eLightGrid& grid = *pooledGrid;
    ASSERT_TRUE(ReadFile("grid", grid));
    ASSERT_EQ(grid.GetNodes().GetSize(), 3);
    EXPECT_EQ(grid.GetNodes()[0].GetKind(), 0u);
    EXPECT_EQ(grid.GetNodes()[0].GetChild(), 1u);
    EXPECT_EQ(grid.GetNodes()[0].GetSplit(), -7);
    EXPECT_EQ(grid.GetNodes()[1].GetSampleCount(), 63u);
    EXPECT_EQ(grid.GetNodes()[2].GetSampleCount(), 0u);
    EXPECT_EQ(grid.GetNodes()[2].GetFirstSample(), 1u);
    ASSERT_EQ(grid.GetSamples().GetSize(), 1);
    EXPECT_EQ(grid.GetSamples()[0].m_nY, -7);
    EXPECT_EQ(grid.GetSamples()[0].m_nColor, 0xFFFF);

    WriteFile("again", [&](cFile& file) { grid.Write(file); });
    cPooledGrid pooledBack(m_pool);
    eLightGrid& back = *pooledBack;
    ASSERT_TRUE(ReadFile("again", back));
    ASSERT_EQ(back.GetNodes().GetSize(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(back.GetNodes()[i].m_nBits, grid.GetNodes()[i].m_nBits);
    EXPECT_EQ(back.GetSamples()[0].m_nColor, 0xFFFF);
    cPooledGrid pooledCopy(m_pool);
    eLightGrid& copy = *pooledCopy;
    copy.CopyFrom(&back);
    EXPECT_EQ(copy.GetNodes().GetSize(), 3);
    EXPECT_EQ(copy.GetSamples()[0].m_nX, 7);
}

TEST_F(eLightGridRecord, OtherVersionsAndShortRecordsFail) {
    cLogCapture log;
    for (uint32_t version : {1u, 3u}) {
        WriteFile("v", [&](cFile& file) {
            cWriteBlock block(file, version);
            eLightGrid().cBase::Write(file);
            block.WriteU32(0);
            block.WriteU32(0);
            block.End();
        });
        cPooledGrid pooled(m_pool);
        EXPECT_FALSE(ReadFile("v", *pooled));
        EXPECT_TRUE(log.Contains(
            ("Read failed for object of type: [eLightGrid]. FileVersion: [" + std::to_string(version) + "/2]")
                .c_str()));
    }
    // A node count beyond the block's bytes is refused before anything is allocated.
    WriteFile("short", [](cFile& file) {
        cWriteBlock block(file, 2);
        eLightGrid().cBase::Write(file);
        block.WriteU32(0x10000000u);
        block.End();
    });
    cPooledGrid pooled(m_pool);
    EXPECT_FALSE(ReadFile("short", *pooled));
    EXPECT_EQ((*pooled).GetNodes().GetSize(), 0);
}

}  // namespace
