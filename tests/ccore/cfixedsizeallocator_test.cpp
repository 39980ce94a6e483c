/*
 * Checks the order in which a fixed-size allocator hands out items, its count of allocations and
 * the assertions it raises. Items come first from the unused part of the array in order, then from
 * a list of freed ones, last freed first. The allocator asserts on destruction if items are still
 * out, so most tests free everything before they end.
 */
#include <gtest/gtest.h>

#include <new>

#include "ccore/cembeddedfixedsizeallocator.h"
#include "ccore/cfixedsizeallocator.h"
#include "common/logcapture.h"

namespace {

// Large enough for the free-list link; the tests compare addresses and never read the fields.
struct cSlotRecord {
    void* link;
    int value;
};

TEST(FixedSizeAllocator, HandsOutInOrderThenReportsExhaustion) {
    cLogCapture log;
    cSlotRecord items[3];
    cFixedSizeAllocator<cSlotRecord> a(3, items);
    EXPECT_EQ(a.Alloc(), &items[0]);
    EXPECT_EQ(a.Alloc(), &items[1]);
    EXPECT_EQ(a.Alloc(), &items[2]);
    EXPECT_TRUE(log.Assertions().empty());
    EXPECT_EQ(a.Alloc(), nullptr);
    EXPECT_TRUE(log.Asserted("p != NULL", "Fixed size allocator out of items!"));
    EXPECT_TRUE(log.Contains("common\\inc\\ccore\\cfixedsizeallocator( "));
    // The failed fourth request is not counted.
    EXPECT_EQ(a.GetNumAllocations(), 3);
    for (cSlotRecord& r : items) a.Free(&r);
}

TEST(FixedSizeAllocator, NeverUsedItemsComeBeforeFreedOnes) {
    cSlotRecord items[3];
    cFixedSizeAllocator<cSlotRecord> a(3, items);
    EXPECT_EQ(a.Alloc(), &items[0]);
    // Takes items[1] and gives it straight back, yet items[2], never used so far, comes next.
    a.Free(a.Alloc());
    EXPECT_EQ(a.Alloc(), &items[2]);
    EXPECT_EQ(a.Alloc(), &items[1]);
    EXPECT_EQ(a.GetNumAllocations(), 3);
    for (cSlotRecord& r : items) a.Free(&r);
}

TEST(FixedSizeAllocator, FreeOneThenZeroGivesZeroThenOne) {
    cSlotRecord items[3];
    cFixedSizeAllocator<cSlotRecord> a(3, items);
    for (int i = 0; i < 3; ++i) a.Alloc();
    a.Free(&items[1]);
    a.Free(&items[0]);
    EXPECT_EQ(a.Alloc(), &items[0]);
    EXPECT_EQ(a.Alloc(), &items[1]);
    for (cSlotRecord& r : items) a.Free(&r);
}

TEST(FixedSizeAllocator, DestructorChecksBalance) {
    cLogCapture log;
    cSlotRecord items[2];
    {
        cFixedSizeAllocator<cSlotRecord> a;
        a.Init(2, items);
        a.Free(a.Alloc());
        a.Free(a.Alloc());
    }
    EXPECT_TRUE(log.Assertions().empty());
    {
        cFixedSizeAllocator<cSlotRecord> a(2, items);
        // Left allocated on purpose, so the destructor finds a count of 1.
        a.Alloc();
    }
    EXPECT_TRUE(log.Asserted("m_nAllocations == 0"));
}

TEST(FixedSizeAllocator, SecondInitIsReportedAndReplaces) {
    cLogCapture log;
    cSlotRecord first[1], second[2];
    cFixedSizeAllocator<cSlotRecord> a;
    a.Init(1, first);
    a.Init(2, second);
    EXPECT_TRUE(log.Asserted("m_nMaxItems == 0 && m_pItems == 0"));
    EXPECT_EQ(a.GetMaxItems(), 2);
    cSlotRecord* p = a.Alloc();
    // The second array is in use although the call was reported.
    EXPECT_EQ(p, &second[0]);
    a.Free(p);
}

// Items smaller in alignment than a pointer still carry the free-list link.
TEST(FixedSizeAllocator, ByteItemsCarryTheLink) {
    struct cBytes {
        unsigned char b[sizeof(void*) + 1];
    };
    // The size is one byte more than a pointer and the alignment is 1, so neighbouring items
    // cannot all be aligned for a pointer.
    cBytes items[4];
    cFixedSizeAllocator<cBytes> a(4, items);
    cBytes* p[4];
    for (cBytes*& q : p) q = a.Alloc();
    for (cBytes* q : p) a.Free(q);
    for (int i = 3; i >= 0; --i) EXPECT_EQ(a.Alloc(), p[i]);
    for (cBytes* q : p) a.Free(q);
}

TEST(EmbeddedFixedSizeAllocator, OwnsItsItems) {
    cLogCapture log;
    struct alignas(16) cVec {
        float f[4];
    };
    cEmbeddedFixedSizeAllocator<cVec, 200> a;
    EXPECT_EQ(a.GetMaxItems(), 200);
    cVec* p[200];
    for (cVec*& q : p) {
        q = a.Alloc();
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 16, 0u);
        // Overwrites the whole item, which must not disturb later allocations.
        new (q) cVec{{1, 2, 3, 4}};
    }
    // The items lie side by side and were handed out in order.
    EXPECT_EQ(p[199] - p[0], 199);
    EXPECT_EQ(a.Alloc(), nullptr);
    EXPECT_TRUE(log.Asserted("p != NULL", "Fixed size allocator out of items!"));
    for (cVec* q : p) a.Free(q);
    EXPECT_EQ(a.GetNumAllocations(), 0);
}

}  // namespace
