/*
 * Exercises block allocation on a dynamic allocator, where a scope object gathers the allocations
 * of one load into a single piece of memory. A scope begun with size 0 only adds up the rounded
 * sizes. One begun with a size reserves a block, and later Alloc calls on the pool are served from
 * it until End. BeginFree with the block's first object opens the matching release scope, and its
 * End returns the whole block. Each fixture test gets a fresh pool and log, and checks pointers,
 * used bytes and logged lines.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "ccore/cblockallocation.h"
#include "ccore/cfastmemallocator.h"
#include "ccore/cmempoolscope.h"
#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"
#include "memtesthelpers.h"

namespace {

const char* const FILE_TEXT = cSOURCE_FILE;

struct cRequest {
    size_t size;
    uint32_t align;
};
// The allocations of one "load", with their rounded sizes: 16, 60, 16 and 116 bytes.
const std::vector<cRequest> LOAD = {{10, 4}, {40, 16}, {3, 4}, {100, 8}};
// The sums fit rounding the size up to 16 and adding the alignment less 4: 40 at 16 gives 48 + 12
// = 60, and 100 at 8 gives 112 + 4 = 116. The total is 208.
constexpr uint32_t LOAD_SIZE = 16 + 60 + 16 + 116;

class BlockAllocation : public ::testing::Test {
protected:
    // The cast is unchecked, so it holds only while the pool's allocator really is a
    // cDynamicMemAllocator.
    cDynamicMemAllocator& Dyn() { return *static_cast<cDynamicMemAllocator*>(m_pool.GetAllocator()); }
    std::vector<void*> Load() {
        std::vector<void*> out;
        for (const cRequest& r : LOAD) {
            auto* p =
                static_cast<uint8_t*>(m_pool.GetAllocator()->Alloc(r.size, r.align, FILE_TEXT, __LINE__));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % r.align, 0u);
            std::memset(p, 0x5A, r.size);
            out.push_back(p);
        }
        return out;
    }
    // Uses the size the allocator reports, as a block can be larger than was asked for. Only the
    // first byte of p is tested, and a pData that the allocator doesn't know counts as outside.
    bool InBlock(const cBlockAllocation& block, const void* p) {
        uint32_t size = 0;
        if (!Dyn().GetBlockInfo(block.pData, &size, nullptr, nullptr)) return false;
        auto* b = static_cast<const uint8_t*>(p);
        return b >= static_cast<uint8_t*>(block.pData) && b < static_cast<uint8_t*>(block.pData) + size;
    }

    // Declared before the pool, so it is destroyed after it and still exists while the pool shuts
    // down.
    cLogCapture m_log;
    cStaticMemPool m_pool{"Blocks", 16384, 0};
};

TEST_F(BlockAllocation, CountingScopeMeasuresAndFillScopeServesFromOneBlock) {
    cBlockAllocation count;
    count.BeginAlloc(&m_pool, 0);
    EXPECT_EQ(count.pData, nullptr);
    std::vector<void*> counted = Load();
    count.End();
    EXPECT_EQ(count.nSize, LOAD_SIZE);
    EXPECT_EQ(Dyn().GetUsedSize(), LOAD_SIZE);  // counted allocations are ordinary ones
    // Freed first so that the used size checked below is that of the block alone.
    for (void* p : counted) m_pool.GetAllocator()->Free(p);

    cBlockAllocation fill;
    fill.BeginAlloc(&m_pool, count.nSize);
    ASSERT_NE(fill.pData, nullptr);
    EXPECT_EQ(Dyn().GetUsedSize(), LOAD_SIZE + 12);  // the block is 12 bytes larger than the sum
    // Unchanged free sizes after the second load show that serving from the block never touches
    // the allocator's free memory.
    std::vector<uint32_t> bins = FreeSizes(Dyn());
    std::vector<void*> served = Load();
    EXPECT_EQ(served[0], fill.pData);
    for (void* p : served) EXPECT_TRUE(InBlock(fill, p));
    EXPECT_EQ(FreeSizes(Dyn()), bins);
    EXPECT_EQ(Dyn().GetUsedSize(), LOAD_SIZE + 12);
    fill.End();
    EXPECT_EQ(fill.nSize, LOAD_SIZE);
    EXPECT_TRUE(m_log.Assertions().empty());
    EXPECT_TRUE(m_log.Lines().empty());
}

TEST_F(BlockAllocation, PoolScopeAllocationsSurviveTheBlock) {
    cBlockAllocation fill;
    fill.BeginAlloc(&m_pool, LOAD_SIZE);
    // The first object served starts the block, which is why its address alone is enough for
    // BeginFree later.
    void* object = m_pool.GetAllocator()->Alloc(10, 4, FILE_TEXT, __LINE__);
    void* own = nullptr;
    {
        cMemPoolScope pause(&m_pool);
        own = m_pool.GetAllocator()->Alloc(64, 4, FILE_TEXT, __LINE__);
        EXPECT_FALSE(InBlock(fill, own));
    }
    void* after = m_pool.GetAllocator()->Alloc(10, 4, FILE_TEXT, __LINE__);
    EXPECT_TRUE(InBlock(fill, after));
    fill.End();

    // Covers the block plus the 64 bytes of own, so only those 64 remain once the block is
    // released.
    uint32_t withOwn = Dyn().GetUsedSize();
    cBlockAllocation release;
    release.BeginFree(object);
    EXPECT_EQ(release.pPool, &m_pool);
    m_pool.GetAllocator()->Free(after);  // inside the block: silent, nothing freed
    m_pool.GetAllocator()->Free(object);
    EXPECT_EQ(Dyn().GetUsedSize(), withOwn);
    release.End();  // the whole block at once
    EXPECT_EQ(Dyn().GetUsedSize(), 64u);
    std::memset(own, 1, 64);
    m_pool.GetAllocator()->Free(own);
    EXPECT_EQ(Dyn().GetUsedSize(), 0u);
    EXPECT_TRUE(m_log.Lines().empty());
    EXPECT_TRUE(m_log.Assertions().empty());
}

TEST_F(BlockAllocation, FreeDuringFillWarnsAndKeepsTheMemory) {
    cBlockAllocation fill;
    fill.BeginAlloc(&m_pool, LOAD_SIZE);
    std::vector<void*> served = Load();
    uint32_t used = Dyn().GetUsedSize();
    // The fill scope is still open here, so the 60 bytes of this object stay used and only a
    // warning results.
    m_pool.GetAllocator()->Free(served[1]);
    EXPECT_EQ(
        m_log.Count(
            "cMemAllocator: Free called during block allocation.  Block size may be larger than needed."),
        1);
    EXPECT_TRUE(m_log.Contains("Free called during block allocation", LOG_WARNING));
    EXPECT_EQ(Dyn().GetUsedSize(), used);
    fill.End();
}

TEST_F(BlockAllocation, NestedScopesRestoreTheOuterOne) {
    cBlockAllocation outer, inner;
    outer.BeginAlloc(&m_pool, 0);
    EXPECT_EQ(outer.pPrevious, nullptr);
    m_pool.GetAllocator()->Alloc(1, 4, FILE_TEXT, __LINE__);  // 16 for the outer
    inner.BeginAlloc(&m_pool, 0);
    EXPECT_EQ(inner.pPrevious, &outer);
    m_pool.GetAllocator()->Alloc(20, 4, FILE_TEXT, __LINE__);  // 32 for the inner
    // Ending the inner scope makes the outer one current again. The inner 32 bytes are not added
    // to it, so the outer ends at 16 + 28 = 44.
    inner.End();
    m_pool.GetAllocator()->Alloc(1, 16, FILE_TEXT, __LINE__);  // 28 for the outer again
    outer.End();
    EXPECT_EQ(inner.nSize, 32u);
    EXPECT_EQ(outer.nSize, 16u + 28u);
    // With no scope left, allocations are counted nowhere.
    m_pool.GetAllocator()->Alloc(1, 4, FILE_TEXT, __LINE__);
    EXPECT_EQ(outer.nSize, 44u);
    EXPECT_TRUE(m_log.Assertions().empty());
    m_pool.GetAllocator()->Reset();
}

TEST_F(BlockAllocation, SecondThreadIsRefusedAndAllocatesNormally) {
    cBlockAllocation fill;
    fill.BeginAlloc(&m_pool, 256);
    void* fromOther = nullptr;
    cBlockAllocation refused;
    // A block serves only the thread that began it. The join lets the main thread read the results
    // after the other thread has finished with them.
    std::thread([&] {
        refused.BeginAlloc(&m_pool, 64);
        fromOther = m_pool.GetAllocator()->Alloc(16, 4, FILE_TEXT, __LINE__);
        refused.End();
    }).join();
    EXPECT_TRUE(m_log.Asserted("gc_bAssertFalse", "Two threads performing begin block allocation"));
    EXPECT_EQ(m_log.Assertions().size(), 1u);  // its end is silent
    EXPECT_EQ(refused.pData, nullptr);
    ASSERT_NE(fromOther, nullptr);
    EXPECT_FALSE(InBlock(fill, fromOther));
    void* mine = m_pool.GetAllocator()->Alloc(16, 4, FILE_TEXT, __LINE__);
    EXPECT_TRUE(InBlock(fill, mine));
    fill.End();
    m_pool.GetAllocator()->Free(fromOther);
}

TEST_F(BlockAllocation, FullBlockServesFurtherRequestsNormally) {
    cBlockAllocation fill;
    // Two 16-byte requests must fit, but rounding may leave room for more, hence the lower bound
    // on inBlock and no exact count.
    fill.BeginAlloc(&m_pool, 32);
    uint32_t blockSize = 0;
    ASSERT_TRUE(Dyn().GetBlockInfo(fill.pData, &blockSize, nullptr, nullptr));
    std::vector<void*> inBlock, outside;
    for (int i = 0; i < 6; ++i) {
        auto* p = static_cast<uint8_t*>(m_pool.GetAllocator()->Alloc(16, 4, FILE_TEXT, __LINE__));
        std::memset(p, i, 16);
        (InBlock(fill, p) ? inBlock : outside).push_back(p);
        if (InBlock(fill, p)) {
            EXPECT_LE(p + 16, static_cast<uint8_t*>(fill.pData) + blockSize);
        }
    }
    fill.End();
    EXPECT_GE(inBlock.size(), 2u);
    EXPECT_FALSE(outside.empty());
    // All six requests come to 96 bytes. Those served outside the full block are not added to
    // nSize.
    EXPECT_LE(fill.nSize, blockSize);
    EXPECT_TRUE(m_log.Assertions().empty());
    for (void* p : outside) m_pool.GetAllocator()->Free(p);
    EXPECT_TRUE(m_log.Assertions().empty());
}

TEST_F(BlockAllocation, BlockTooSmallForTheFirstRequestIsGivenBack) {
    // Nothing would ever free a block that its first object does not start.
    const uint32_t before = Dyn().GetUsedSize();
    cBlockAllocation fill;
    fill.BeginAlloc(&m_pool, 16);
    ASSERT_NE(fill.pData, nullptr);
    void* big = m_pool.GetAllocator()->Alloc(100, 4, FILE_TEXT, __LINE__);  // 112 bytes
    // The 112-byte request can't start the 16-byte block, so the block is dropped and the scope
    // carries on as a counting one: 112 + 16 = 128.
    EXPECT_EQ(fill.pData, nullptr);
    void* small = m_pool.GetAllocator()->Alloc(10, 4, FILE_TEXT, __LINE__);  // 16 bytes
    fill.End();
    EXPECT_EQ(fill.nSize, 128u);
    EXPECT_EQ(Dyn().GetUsedSize() - before, 128u);
    m_pool.GetAllocator()->Free(big);
    m_pool.GetAllocator()->Free(small);
    EXPECT_EQ(Dyn().GetUsedSize(), before);
    EXPECT_TRUE(m_log.Assertions().empty());
}

TEST_F(BlockAllocation, ResumingBelowZeroAsserts) {
    cBlockAllocation fill;
    fill.BeginAlloc(&m_pool, 0);
    // Passing false resumes without an earlier pause. The count must not drop below 0, so it
    // asserts and stays at 0.
    m_pool.GetAllocator()->StopBlockAllocation(false);
    EXPECT_TRUE(m_log.Asserted("pBlock->nStopCount >= 0"));
    EXPECT_EQ(fill.nStopCount, 0);
    fill.End();
    // Without a block allocation pausing does nothing.
    { cMemPoolScope pause(&m_pool); }
    // A null object gives nothing to release. This part passes simply by getting through both
    // calls.
    cBlockAllocation none;
    none.BeginFree(nullptr);
    none.End();
}

TEST_F(BlockAllocation, BaseAllocatorHasNoBlockAllocations) {
    // Declared before the allocator that works in this memory, so the region outlives it.
    cTestRegion external(4096);
    cFastMemAllocator fast("Fast", 1024, 0, external.Get());
    cBlockAllocation block;
    EXPECT_EQ(fast.BeginBlockAllocation(&block), nullptr);
    fast.EndBlockAllocation(&block, nullptr);
    fast.StopBlockAllocation(true);
    EXPECT_TRUE(m_log.Assertions().empty());
    fast.Destroy();
}

}  // namespace
