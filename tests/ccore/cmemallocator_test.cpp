/*
 * Checks cDynamicMemAllocator, which serves blocks from bins of free blocks inside one region, and
 * cFastMemAllocator, which hands out memory by moving a position forward. The short tests call
 * Malloc and Free, then read the outcome through FreeSizes, GetFreeBlocks, GetBlockInfo and
 * GetUsedSize, while a cLogCapture gathers the log lines and assertions raised on the way. Many
 * expectations are exact byte counts that rest on 16-byte tags and on requests rounded up to 16. A
 * shadow map, a recorded hash and a run with four threads then cover long workloads. A log capture
 * is declared before the allocator it watches, because the allocator's destructor can still log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ccore/cbits.h"
#include "ccore/cdynamicmemallocator.h"
#include "ccore/cfastmemallocator.h"
#include "common/logcapture.h"
#include "memtesthelpers.h"
#include "win32/windows.h"

namespace {

// Passed to Malloc and also used to build the expected messages, so both sides of a comparison
// hold the same text.
const char* const FILE_TEXT = cSOURCE_FILE;

// -- Layout ---------------------------------------------------------------------------------

TEST(DynamicMemAllocator, RegionOfLimit1024HasOneFreeBlockInBin41) {
    // The region needs 1600 bytes, so 4096 leaves a tail that still holds 0x77 if the allocator
    // stays inside its bounds.
    cTestRegion external(4096);
    std::memset(external.Get(), 0x77, 4096);
    // The limit of 1124 comes out as 1024, so both allocators must pass the same checks below.
    cDynamicMemAllocator overExternal("External", 1024 + 100, 0, external.Get());
    cDynamicMemAllocator overPages("Pages", 1024, 0);
    for (cDynamicMemAllocator* a : {&overExternal, &overPages}) {
        EXPECT_EQ(a->GetLimit(), 1024u);
        // 1024 * 1.5 * 1.05 is 1612.8, which ends up as 1600 after rounding down. Of that, 32
        // bytes are bookkeeping, which leaves one free block of 1568.
        EXPECT_EQ(a->GetAllocatedSize(), 1600u);
        EXPECT_EQ(FreeSizes(*a), std::vector<uint32_t>{1568u});
        uint32_t size = 0;
        EXPECT_EQ(a->GetFreeBlocks(41, &size, 1), 1);
        EXPECT_EQ(size, 1568u);
        EXPECT_EQ(a->GetBinMask(0), 0u);
        // The masks hold 32 bins a word, so bin 41 is bit 9 of word 1. The other two words must be
        // zero, as no other bin has a block.
        EXPECT_EQ(a->GetBinMask(1), 1u << (41 - 32));
        EXPECT_EQ(a->GetBinMask(2), 0u);
        EXPECT_EQ(a->GetUsedSize(), 0u);
        EXPECT_EQ(a->GetSizeFactor(), 1.5f);
        a->Destroy();
        EXPECT_EQ(a->GetLimit(), 0u);
        EXPECT_EQ(a->GetAllocatedSize(), 0u);
    }
    EXPECT_EQ(external.Get()[800], 0xBA);   // the region is filled
    EXPECT_EQ(external.Get()[1600], 0x77);  // past the region: untouched
}

TEST(DynamicMemAllocator, RegionFormulaForTheGlobalBudget) {
    cDynamicMemAllocator a("Budget", 0x4000, 0);
    // 16384 * 1.5 * 1.05 is 25804.8, rounded down to 25792.
    EXPECT_EQ(a.GetAllocatedSize(), 25792u);
    EXPECT_EQ(FreeSizes(a), std::vector<uint32_t>{25792u - 32});
}

TEST(DynamicMemAllocator, BinsAndStartBins) {
    struct Case {
        uint32_t size;
        int bin;
    };
    // Bins are 8 bytes apart up to bin 31, then 128, 512 and 2048 bytes apart. The last bin of a
    // group reaches up to the first size of the next one: bin 31 runs from 256 to 383, because bin
    // 32 starts at 384. Bin 95 takes everything from 45312 up.
    for (Case c : std::vector<Case>{{8, 0},
                                    {16, 1},
                                    {256, 31},
                                    {383, 31},
                                    {384, 32},
                                    {511, 32},
                                    {4352, 63},
                                    {4863, 63},
                                    {4864, 64},
                                    {12544, 79},
                                    {14591, 79},
                                    {14592, 80},
                                    {45312, 95},
                                    {1000000, 95}}) {
        EXPECT_EQ(cDynamicMemAllocator::GetBin(c.size), c.bin) << c.size;
    }
    // A start bin rounds up where GetBin rounds down. A request of 264 starts in bin 32, since bin
    // 31 can hold blocks as small as 256. Above 45312 there is no higher bin to go to, so 45320
    // stays in 95.
    for (Case c : std::vector<Case>{{8, 0},
                                    {16, 1},
                                    {256, 31},
                                    {264, 32},
                                    {384, 32},
                                    {392, 33},
                                    {4352, 63},
                                    {4360, 64},
                                    {12544, 79},
                                    {12552, 80},
                                    {45312, 95},
                                    {45320, 95}}) {
        EXPECT_EQ(cDynamicMemAllocator::GetStartBin(c.size), c.bin) << c.size;
    }
    // Every block of a start bin below 95 fits the request.
    uint32_t smallestOf[96] = {};
    // Sizes run downwards, so the last write to an entry leaves the smallest size of that bin.
    for (uint32_t s = 400000; s >= 8; s -= 8) smallestOf[cDynamicMemAllocator::GetBin(s)] = s;
    for (uint32_t n = 8; n < 50000; n += 8) {
        int bin = cDynamicMemAllocator::GetStartBin(n);
        // Bin 95 is left out because it has no upper bound: a request of 49000 starts there, yet
        // the bin may hold a block of 45312.
        if (bin < 95) {
            EXPECT_GE(smallestOf[bin], n) << n;
        }
    }
}

TEST(DynamicMemAllocator, SmallRequestsTakeRoundedBlocks) {
    cDynamicMemAllocator a("Small", 4096, 0);
    struct Case {
        size_t size;
        uint32_t align;
        uint32_t block;
        uint32_t recorded;
    };
    // The recorded size is the request rounded up to 16 plus the alignment minus 4, room for
    // moving the data up to an aligned address. For 1 byte at 32 that is 16 + 28 = 44, and the
    // block is the next multiple of 8, 48.
    for (Case c : std::vector<Case>{{1, 4, 16, 16},
                                    {16, 4, 16, 16},
                                    {17, 4, 32, 32},
                                    {1, 8, 24, 20},
                                    {1, 16, 32, 28},
                                    {1, 32, 48, 44}}) {
        for (int i = 0; i < 2; ++i) {  // two in a row: both paddings of the 16-aligned case
            void* p = a.Malloc(c.size, c.align, FILE_TEXT, __LINE__);
            ASSERT_NE(p, nullptr);
            uint32_t block = 0, recorded = 0;
            int pad = -1;
            ASSERT_TRUE(a.GetBlockInfo(p, &block, &recorded, &pad));
            EXPECT_EQ(block, c.block) << c.size << "/" << c.align;
            EXPECT_EQ(recorded, c.recorded);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.align, 0u);
            // Block sizes are multiples of 8, so the data start is either 16-aligned already or 8
            // bytes off. A pad of 2 for those 8 bytes means the pad counts 4-byte words.
            if (c.align == 16) {
                EXPECT_TRUE(pad == 0 || pad == 2) << pad;
            }
            if (c.align == 4) {
                EXPECT_EQ(pad, 0);
            }
        }
    }
    a.Reset();
    EXPECT_EQ(a.GetUsedSize(), 0u);
}

TEST(DynamicMemAllocator, AlignmentsAreNormalised) {
    cLogCapture log;
    cDynamicMemAllocator a("Align", 8192, 0);
    struct Case {
        uint32_t asked;
        uint32_t used;
        bool asserts;
    };
    // Zero and 1 silently become 4. Values that are not a power of two assert but are still
    // served, at the next power of two: 20 gives 32.
    for (Case c : std::vector<Case>{{0, 4, false},
                                    {1, 4, false},
                                    {4, 4, false},
                                    {8, 8, false},
                                    {16, 16, false},
                                    {32, 32, false},
                                    {12, 16, true},
                                    {20, 32, true},
                                    {24, 32, true},
                                    {28, 32, true},
                                    {6, 8, true}}) {
        log.Clear();
        // Three blocks in a row make it less likely that an address is aligned by chance.
        for (int i = 0; i < 3; ++i) {
            auto* p = static_cast<uint8_t*>(a.Malloc(5, c.asked, FILE_TEXT, __LINE__));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.used, 0u) << c.asked;
            std::memset(p, 0x11, 5);
        }
        EXPECT_EQ(!log.Assertions().empty(), c.asserts) << c.asked;
        // The value 6 is not a multiple of 4 either, so for it only the presence of some assertion
        // is checked, not which one.
        if (c.asserts && c.asked % 4 == 0) {
            EXPECT_TRUE(log.Asserted("!( nAlign & ( nAlign - 1 ) )"));
        }
    }
    log.Clear();
    // Unlike 12 or 20, an alignment above 32 is not adjusted: the call asserts and returns null.
    EXPECT_EQ(a.Malloc(5, 64, FILE_TEXT, __LINE__), nullptr);
    EXPECT_TRUE(log.Asserted("( nAlign >= 4 ) && ( nAlign <= 32 ) && !( nAlign & 0x3 )",
                             "Malloc: Alignment must be multiple of 4 up to 32"));
    a.Reset();
}

// -- Allocation and freeing -------------------------------------------------------------------

TEST(DynamicMemAllocator, FreeBetweenTwoFreeNeighboursMergesAllThree) {
    cDynamicMemAllocator a("Merge", 4096, 0);
    void* p1 = a.Malloc(100, 4, FILE_TEXT, __LINE__);  // 112-byte blocks
    void* p2 = a.Malloc(100, 4, FILE_TEXT, __LINE__);
    void* p3 = a.Malloc(100, 4, FILE_TEXT, __LINE__);
    void* p4 = a.Malloc(100, 4, FILE_TEXT, __LINE__);  // keeps the three apart from the rest
    std::vector<uint32_t> rest = FreeSizes(a);
    ASSERT_EQ(rest.size(), 1u);
    a.Free(p1);
    a.Free(p3);
    // The two freed blocks do not touch each other, so the list holds them and the rest.
    EXPECT_EQ(FreeSizes(a).size(), 3u);
    a.Free(p2);
    // Merging also gains the two tags that lay between the three blocks: 336 + 32 = 368 bytes,
    // which falls in bin 31.
    uint32_t merged = 3 * 112 + 2 * 16;
    std::vector<uint32_t> sizes = FreeSizes(a);
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<uint32_t>{merged, rest[0]}));
    uint32_t inBin = 0;
    EXPECT_EQ(a.GetFreeBlocks(cDynamicMemAllocator::GetBin(merged), &inBin, 1), 1);
    EXPECT_EQ(inBin, merged);
    // Freeing the separator joins everything into the single block the region started with, its
    // full size less 32 bytes.
    a.Free(p4);
    EXPECT_EQ(FreeSizes(a), std::vector<uint32_t>{a.GetAllocatedSize() - 32});
    EXPECT_EQ(a.GetUsedSize(), 0u);
}

// A sorted bin lists its blocks smallest first, the newest first among equal sizes, and serves
// its smallest block; two bins' worth (32 and 79) cover a narrow and a wide range of sizes.
TEST(DynamicMemAllocator, SortedBinsKeepSizeOrderAndServeTheSmallest) {
    struct Case {
        int bin;
        // The equal sizes sit at index 1 and 3, so the order of two equal blocks shows up in the
        // addresses served later.
        uint32_t sizes[4];  // data sizes of four blocks, freed in this order
        size_t request;     // starts its search in the bin
    };
    const Case cases[] = {{32, {480, 400, 448, 400}, 384}, {79, {14000, 12544, 13312, 12544}, 12544}};
    for (const Case& c : cases) {
        cDynamicMemAllocator a("Sorted", 256u << 10, 0);
        void* blocks[4];
        std::vector<void*> apart;
        for (int i = 0; i < 4; ++i) {
            blocks[i] = a.Malloc(c.sizes[i], 4, FILE_TEXT, __LINE__);
            // A live 16-byte block after each one stops the freed blocks from merging, which would
            // move them into other bins.
            apart.push_back(a.Malloc(16, 4, FILE_TEXT, __LINE__));
        }
        for (void* p : blocks) a.Free(p);
        uint32_t listed[4] = {};
        ASSERT_EQ(a.GetFreeBlocks(c.bin, listed, 4), 4) << c.bin;
        std::vector<uint32_t> order(listed, listed + 4), expected(c.sizes, c.sizes + 4);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(order, expected) << c.bin;
        // Guards the test's own premise: the rounded request must start its search in the bin
        // under test, or the next two calls would prove nothing about its order.
        ASSERT_EQ(cDynamicMemAllocator::GetStartBin(cAlign16(static_cast<uint32_t>(c.request))), c.bin);
        EXPECT_EQ(a.Malloc(c.request, 4, FILE_TEXT, __LINE__), blocks[3]) << c.bin;  // the newer equal
        EXPECT_EQ(a.Malloc(c.request, 4, FILE_TEXT, __LINE__), blocks[1]) << c.bin;
        EXPECT_EQ(a.GetFreeBlocks(c.bin, listed, 4), 2) << c.bin;
        a.Free(blocks[3]);
        // Everything is handed back before the allocator goes out of scope, as its destructor
        // reports blocks that are still live.
        a.Free(blocks[1]);
        for (void* p : apart) a.Free(p);
    }
}

TEST(DynamicMemAllocator, FreeThenSameSizeReusesTheBlock) {
    cDynamicMemAllocator a("Reuse", 4096, 0);
    // This block stays live in front of the tested ones, so they do not start at the beginning of
    // the region.
    void* keep = a.Malloc(40, 4, FILE_TEXT, __LINE__);
    for (size_t size : {1u, 24u, 200u, 600u}) {
        // The freed block merges back into the rest, and the same request must then carve out the
        // same address again.
        void* p = a.Malloc(size, 16, FILE_TEXT, __LINE__);
        a.Free(p);
        EXPECT_EQ(a.Malloc(size, 16, FILE_TEXT, __LINE__), p) << size;
        a.Free(p);
    }
    a.Free(keep);
}

TEST(DynamicMemAllocator, RequestLargerThanEveryFreeBlockFails) {
    cLogCapture log;
    cDynamicMemAllocator loud("Loud", 1024, 0);
    cDynamicMemAllocator quiet("Quiet", 1024, MAF_QUIET);
    // The whole region offers 1568 bytes, so 2000 cannot fit. The message gives the size as asked
    // and the caller's file and line, here 77.
    EXPECT_EQ(loud.Malloc(2000, 4, FILE_TEXT, 77), nullptr);
    EXPECT_TRUE(log.Asserted("gc_bAssertFalse", (std::string("Memory allocation failed: ") + FILE_TEXT +
                                                 "( 77 ) : 2000 bytes. From: Loud.")
                                                    .c_str()));
    log.Clear();
    EXPECT_EQ(quiet.Malloc(2000, 4, FILE_TEXT, 77), nullptr);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(log.Assertions().empty());
    EXPECT_EQ(FreeSizes(loud), std::vector<uint32_t>{1568u});
}

TEST(DynamicMemAllocator, SizesNearFourGigabytesAreRejected) {
    cLogCapture log;
    cDynamicMemAllocator a("Huge", 4096, 0);
    // Rounding and alignment room would wrap in 32 bits: 0xFFFFFFF0 + 28 becomes 12, and
    // 0x100000000 cut to 32 bits is 0. Either would look like a tiny request that fits, so the
    // size has to be rejected before such arithmetic.
    for (size_t size : {size_t(0xFFFFFFF0u), size_t(0xFFFFFFFFu), size_t(0x100000000ull), SIZE_MAX}) {
        log.Clear();
        EXPECT_EQ(a.Malloc(size, 32, FILE_TEXT, __LINE__), nullptr);
        EXPECT_TRUE(log.Asserted("gc_bAssertFalse"));
    }
    // The product of count and size does not fit in size_t, so this covers the multiplication in
    // Calloc.
    EXPECT_EQ(a.Calloc(SIZE_MAX / 2, 4, 4, FILE_TEXT, __LINE__), nullptr);
    EXPECT_EQ(FreeSizes(a).size(), 1u);
    EXPECT_EQ(a.GetUsedSize(), 0u);
}

TEST(DynamicMemAllocator, StartBin95EmptyFailsDespiteSmallerBlocks) {
    cLogCapture log;
    cDynamicMemAllocator a("Big", 80000, 0);
    void* big = a.Malloc(40000, 4, FILE_TEXT, __LINE__);
    void* gap = a.Malloc(16, 4, FILE_TEXT, __LINE__);
    std::vector<uint32_t> rest = FreeSizes(a);
    ASSERT_EQ(rest.size(), 1u);
    // Rounded down to a multiple of 16, so that Malloc's own rounding up cannot push the request
    // past the block. What may be left over is too small to become a free block.
    void* fill = a.Malloc(rest[0] & ~15u, 4, FILE_TEXT, __LINE__);
    ASSERT_NE(fill, nullptr);
    EXPECT_TRUE(FreeSizes(a).empty());
    // The live gap block keeps this one from merging, so exactly 40000 bytes come free, in bin 92.
    a.Free(big);
    ASSERT_EQ(FreeSizes(a), std::vector<uint32_t>{40000u});
    log.Clear();
    EXPECT_EQ(a.Malloc(46000, 4, FILE_TEXT, __LINE__), nullptr);
    EXPECT_TRUE(log.Asserted("gc_bAssertFalse"));
    EXPECT_EQ(FreeSizes(a), std::vector<uint32_t>{40000u});
    // 39000 rounds up to 39008, whose start bin is 92, and the 40000-byte block is there.
    EXPECT_NE(a.Malloc(39000, 4, FILE_TEXT, __LINE__), nullptr);
    a.Reset();
    (void)gap;
}

TEST(DynamicMemAllocator, UsageLimitReportsOnceAndAllocationGoesOn) {
    cLogCapture log;
    cDynamicMemAllocator a("Budget", 1024, 0);
    // The limit is a budget and not the end of the region: 1024 allows 1568 usable bytes, so
    // allocation can go on past it. Usage counts recorded sizes without the tags.
    ASSERT_NE(a.Malloc(960, 4, FILE_TEXT, __LINE__), nullptr);
    EXPECT_TRUE(log.Lines().empty());
    ASSERT_NE(a.Malloc(16, 4, FILE_TEXT, __LINE__), nullptr);  // 976 passes 95 % (972)
    EXPECT_EQ(log.Count("95% of allowed memory usage reached for: Budget"), 1);
    ASSERT_NE(a.Malloc(64, 4, FILE_TEXT, __LINE__), nullptr);  // 1040 passes the limit
    EXPECT_EQ(log.Count("Allowed memory usage reached for: Budget. 1040/1024 (+16 bytes)"), 1);
    // Usage is now over both marks, and neither message may appear a second time.
    ASSERT_NE(a.Malloc(64, 4, FILE_TEXT, __LINE__), nullptr);
    EXPECT_EQ(log.Count("Allowed memory usage"), 1);
    EXPECT_EQ(log.Count("95%"), 1);
    EXPECT_EQ(a.GetUsedSize(), 1104u);

    log.Clear();
    cDynamicMemAllocator quiet("QuietBudget", 1024, MAF_QUIET);
    // 1100 rounds up to 1104 and passes both marks in one step, which a quiet allocator must not
    // mention.
    ASSERT_NE(quiet.Malloc(1100, 4, FILE_TEXT, __LINE__), nullptr);
    EXPECT_TRUE(log.Lines().empty());
    a.Reset();
    quiet.Reset();
}

TEST(DynamicMemAllocator, LeakReportListsLiveBlocks) {
    cLogCapture log;
    {
        cDynamicMemAllocator a("Leaky", 4096, 0);
        void* p = a.Malloc(10, 4, FILE_TEXT, 11);
        // 40 rounds up to 48, and alignment 16 adds 12, so 60 bytes are recorded. With the 16 of
        // the first block that makes the 76 in the report.
        void* q = a.Malloc(40, 16, FILE_TEXT, 22);
        void* r = a.Malloc(5, 4, FILE_TEXT, 33);
        a.Free(r);
        a.Free(a.Malloc(1, 4, FILE_TEXT, 44));
        EXPECT_EQ(a.GetUsedSize(), 16u + 60u);
        // Drops whatever was logged so far, so that the exact comparison below sees only the
        // destructor's lines.
        log.Clear();
        (void)p, (void)q;
    }  // the destructor reports
    std::vector<std::string> expected = {
        "Memory Leaks Detected: Leaky",
        std::string(62, '-'),
        "Logging current memory allocations for: Leaky.  ( 76 In-Use )",
        std::string(FILE_TEXT) + "( 11 ) : 16 bytes",
        std::string(FILE_TEXT) + "( 22 ) : 60 bytes",
        "Total allocations: [2]",
    };
    std::vector<int> levels = {LOG_WARNING, LOG_RAW, LOG_INFO, LOG_RAW, LOG_RAW, LOG_INFO};
    ASSERT_EQ(log.Lines().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(log.Lines()[i].text, expected[i]);
        EXPECT_EQ(log.Lines()[i].level, levels[i]) << i;
    }
}

TEST(DynamicMemAllocator, AllFreedMeansNoUseAndNoLeakReport) {
    cLogCapture log;
    std::vector<void*> live;
    {
        cDynamicMemAllocator a("Clean", 8192, 0);
        for (int i = 1; i < 40; ++i) live.push_back(a.Malloc(i * 7, 4u << (i % 4), FILE_TEXT, __LINE__));
        // Freeing every other block first leaves live neighbours on both sides. The second pass
        // then frees blocks between free ones, so merging has to work in both directions.
        for (size_t i = 0; i < live.size(); i += 2) a.Free(live[i]);
        for (size_t i = 1; i < live.size(); i += 2) a.Free(live[i]);
        EXPECT_EQ(a.GetUsedSize(), 0u);
        EXPECT_EQ(FreeSizes(a), std::vector<uint32_t>{a.GetAllocatedSize() - 32});
        a.ReportLeaks();
    }
    EXPECT_TRUE(log.Lines().empty());
}

// -- Corruption, double and foreign frees ---------------------------------------------------------

TEST(DynamicMemAllocator, CorruptMagicIsReportedAndRefused) {
    cLogCapture log;
    cDynamicMemAllocator a("Corrupt", 4096, 0);
    auto* p = static_cast<uint8_t*>(a.Malloc(32, 4, FILE_TEXT, __LINE__));
    void* q = a.Malloc(32, 4, FILE_TEXT, __LINE__);
    uint8_t* magic = p - 8;  // hdr: links (8), magic, line, size and flags
    ASSERT_EQ(PeekU16(magic), CMEMALLOCATOR_MAGICNUM);
    // The tag is 16 bytes and ends where the data starts, which puts the magic number 8 bytes
    // before the pointer.
    PokeU16(magic, 0x1234);
    a.Free(p);
    EXPECT_TRUE(
        log.Asserted("nMagicNum == CMEMALLOCATOR_MAGICNUM && nSize <= nPoolSize", "Memory overwrite error!"));
    EXPECT_EQ(a.GetUsedSize(), 64u);  // refused
    // With the magic number restored the same free has to succeed, which shows that the refusal
    // left the block unchanged.
    PokeU16(magic, CMEMALLOCATOR_MAGICNUM);
    log.Clear();
    a.Free(p);
    EXPECT_TRUE(log.Assertions().empty());

    // A corrupt free block is not handed out, nor linked back.
    uint8_t* nextFree = static_cast<uint8_t*>(q) + 32;  // the rest after q: its hdr
    PokeU16(nextFree + 8, 0);
    log.Clear();
    // The block just freed holds 32 bytes, too few for 64, so the search must reach the damaged
    // one.
    EXPECT_EQ(a.Malloc(64, 4, FILE_TEXT, __LINE__), nullptr);
    EXPECT_TRUE(
        log.Asserted("nMagicNum == CMEMALLOCATOR_MAGICNUM && nSize <= nPoolSize", "Memory overwrite error!"));
}

TEST(DynamicMemAllocator, DoubleAndForeignFreesChangeNothing) {
    cLogCapture log;
    cDynamicMemAllocator a("Double", 4096, 0);
    auto* p1 = static_cast<uint8_t*>(a.Malloc(48, 4, FILE_TEXT, __LINE__));
    auto* p2 = static_cast<uint8_t*>(a.Malloc(48, 4, FILE_TEXT, __LINE__));
    void* p3 = a.Malloc(48, 4, FILE_TEXT, __LINE__);
    a.Free(p2);
    std::vector<uint32_t> before = FreeSizes(a);
    // Both values are taken before the second free, so any change to the bins or the usage count
    // shows.
    uint32_t used = a.GetUsedSize();
    a.Free(p2);
    EXPECT_TRUE(log.Asserted("!pTag->hdr.bIsFree"));
    EXPECT_EQ(FreeSizes(a), before);
    EXPECT_EQ(a.GetUsedSize(), used);

    // p2 merged into p1's block: its stale tag still reads as free.
    a.Free(p1);
    before = FreeSizes(a);
    log.Clear();
    // The tag of p2 now lies inside the larger free block that starts at p1. Linking it in again
    // would make two free blocks overlap.
    a.Free(p2);
    EXPECT_TRUE(log.Asserted("!pTag->hdr.bIsFree"));
    EXPECT_EQ(FreeSizes(a), before);

    int local = 0;
    log.Clear();
    a.Free(&local);
    // For a pointer 8 bytes into the data, the supposed tag starts halfway through the real one,
    // and its magic number would be read from the block's data.
    a.Free(static_cast<uint8_t*>(p3) + 8);
    a.Free(static_cast<uint8_t*>(p3) + 4);
    EXPECT_FALSE(log.Assertions().empty());
    EXPECT_EQ(FreeSizes(a), before);
    a.Free(p3);
    EXPECT_EQ(FreeSizes(a), std::vector<uint32_t>{a.GetAllocatedSize() - 32});
}

TEST(DynamicMemAllocator, DisabledAllocatorRefusesAndContainsNothing) {
    cLogCapture log;
    cDynamicMemAllocator a("Off", 4096, 0);
    void* p = a.Malloc(8, 4, FILE_TEXT, __LINE__);
    EXPECT_TRUE(a.Contains(p));
    // Disabling hides the blocks from Contains but does not release them: InRegion still finds the
    // address, and enabling brings the block back.
    a.SetEnabled(false);
    EXPECT_FALSE(a.IsEnabled());
    EXPECT_FALSE(a.Contains(p));
    EXPECT_TRUE(a.InRegion(p));
    EXPECT_EQ(a.Malloc(8, 4, FILE_TEXT, __LINE__), nullptr);
    EXPECT_TRUE(log.Asserted("!( m_nAllocatorFlags & MAF_DISABLED )"));
    a.SetEnabled(true);
    EXPECT_TRUE(a.Contains(p));
    a.SetEnabled(false);
    a.Reset();  // reset enables
    EXPECT_TRUE(a.IsEnabled());
    int local;
    EXPECT_FALSE(a.Contains(&local));
}

TEST(DynamicMemAllocator, CallocZeroesAndFailureClearsNothing) {
    cDynamicMemAllocator a("Calloc", 4096, 0);
    auto* p = static_cast<uint8_t*>(a.Malloc(64, 4, FILE_TEXT, __LINE__));
    // Leaves non-zero bytes in a block that Calloc is about to reuse. The address check that
    // follows matters, since fresh memory would not show whether Calloc cleared anything.
    std::memset(p, 0x55, 64);
    a.Free(p);
    auto* z = static_cast<uint8_t*>(a.Calloc(16, 4, 4, FILE_TEXT, __LINE__));
    ASSERT_EQ(z, p);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(z[i], 0);
    cDynamicMemAllocator quiet("Quiet", 1024, MAF_QUIET);
    // 10000 bytes cannot fit, and clearing must be skipped when there is no block, or it would
    // write through null.
    EXPECT_EQ(quiet.Calloc(100, 100, 4, FILE_TEXT, __LINE__), nullptr);
    a.Reset();
}

TEST(DynamicMemAllocator, NoRegionMeansNoAllocation) {
    cLogCapture log;
    cDynamicMemAllocator none("None", 0, 0);
    EXPECT_EQ(none.GetAllocatedSize(), 0u);
    EXPECT_EQ(none.Malloc(8, 4, FILE_TEXT, __LINE__), nullptr);
    EXPECT_TRUE(log.Asserted("gc_bAssertFalse"));
    // An allocator built without a region can be given one later. With a null pointer it obtains
    // the memory itself.
    EXPECT_TRUE(none.CreateRegion(2048, nullptr));
    EXPECT_NE(none.Malloc(8, 4, FILE_TEXT, __LINE__), nullptr);
    none.Destroy();
    log.Clear();
    // Makes the next page request fail, so that CreateRegion has to leave the allocator without a
    // limit and unable to serve.
    PlatFailNextVirtualAlloc();
    EXPECT_FALSE(none.CreateRegion(2048, nullptr));
    EXPECT_TRUE(log.Asserted("pMem"));
    EXPECT_EQ(none.GetLimit(), 0u);
    EXPECT_EQ(none.Malloc(8, 4, FILE_TEXT, __LINE__), nullptr);
}

// -- Long random workload, checked against a shadow map ---------------------------------------------

struct cLive {
    size_t size;
    uint8_t seed;
    uint32_t recorded;
};

void Fill(uint8_t* p, size_t size, uint8_t seed) {
    // Values wrap at 256: seed 250 gives 250, 25, 56. Neighbouring bytes differ, so a stray write
    // or a shifted copy is likely to be noticed by Intact.
    for (size_t i = 0; i < size; ++i) p[i] = static_cast<uint8_t>(seed + i * 31);
}
bool Intact(const uint8_t* p, size_t size, uint8_t seed) {
    for (size_t i = 0; i < size; ++i)
        if (p[i] != static_cast<uint8_t>(seed + i * 31)) return false;
    return true;
}

// Makes random Malloc and Free calls and compares the allocator with a map keyed by address. It
// returns void because the ASSERT macros leave the function with a plain return; such a failure
// ends this helper but not its caller.
void RunWorkload(cDynamicMemAllocator& a, uint32_t seed, int steps) {
    std::mt19937 rng(seed);
    std::map<uint8_t*, cLive> live;
    uint64_t recorded = 0;
    for (int step = 0; step < steps; ++step) {
        // Slightly more allocations than frees, so the number of live blocks tends to grow and the
        // region gets crowded.
        bool alloc = live.empty() || rng() % 100 < 52;
        if (alloc) {
            uint32_t kind = rng() % 100;
            size_t size = kind < 70 ? 1 + rng() % 64 : kind < 95 ? 1 + rng() % 1024 : 1 + rng() % 20000;
            uint32_t align = 4u << (rng() % 4);
            auto* p = static_cast<uint8_t*>(a.Malloc(size, align, "workload", step));
            // A full region is an allowed outcome here, since sizes go up to 20000. Nothing is
            // recorded for it.
            if (!p) continue;
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u);
            // The first live block at or above p. If p itself were handed out twice, it would be
            // found here, and the check below fails because size is at least 1.
            auto after = live.lower_bound(p);
            if (after != live.end()) {
                ASSERT_LE(p + size, after->first) << "overlaps the next live block";
            }
            if (after != live.begin()) {
                auto before = std::prev(after);
                ASSERT_LE(before->first + before->second.size, p) << "overlaps the previous live block";
            }
            uint8_t s = static_cast<uint8_t>(rng());
            Fill(p, size, s);
            uint32_t block = 0, rec = 0;
            ASSERT_TRUE(a.GetBlockInfo(p, &block, &rec, nullptr));
            // Size 17 at alignment 16 gives 32 + 12 = 44.
            ASSERT_EQ(rec, (size + 15) / 16 * 16 + align - 4);
            ASSERT_GE(block, rec);
            live[p] = {size, s, rec};
            recorded += rec;
        } else {
            auto it = live.begin();
            std::advance(it, rng() % live.size());
            // Contents are checked just before the free, since the allocator may change the memory
            // afterwards.
            ASSERT_TRUE(Intact(it->first, it->second.size, it->second.seed))
                << "block overwritten at step " << step;
            recorded -= it->second.recorded;
            a.Free(it->first);
            live.erase(it);
        }
        ASSERT_EQ(a.GetUsedSize(), recorded);
    }
    for (auto& [p, info] : live) {
        ASSERT_TRUE(Intact(p, info.size, info.seed));
        a.Free(p);
    }
    EXPECT_EQ(a.GetUsedSize(), 0u);
    EXPECT_EQ(FreeSizes(a), std::vector<uint32_t>{a.GetAllocatedSize() - 32});
}

TEST(DynamicMemAllocator, LongRandomWorkloadKeepsEveryBlockIntact) {
    cLogCapture log;
    cDynamicMemAllocator a("Workload", 1u << 20, MAF_QUIET);
    RunWorkload(a, 12345, 60000);
    EXPECT_TRUE(log.Assertions().empty());
}

// Callers see where blocks land (best fit, merging, the block after the last allocation), so a
// faster allocator must hand out the very same addresses: 100,000 mixed calls hash to the value
// the straightforward bin walks gave. Failures (the region fills up now and then) count too.
TEST(DynamicMemAllocator, RecordedTraceGivesTheSameAddresses) {
    // A small budget for sizes up to 43999, so that some calls fail, which the test requires
    // further down.
    constexpr uint32_t LIMIT = 192u << 10;
    cTestRegion region(RegionFor(LIMIT));
    cDynamicMemAllocator a("Trace", LIMIT, MAF_QUIET, region.Get());
    // A fixed seed gives the same numbers on every run. Adding, dropping or reordering a draw
    // changes the trace, and the recorded hash no longer applies.
    std::mt19937 rng(2026);
    std::vector<uint8_t*> live;
    uint64_t hash = 14695981039346656037ull;
    // The xor comes before the multiplication, so the result depends on the order of the values
    // and not just on the values themselves.
    auto mix = [&hash](uint64_t v) { hash = (hash ^ v) * 1099511628211ull; };
    int failures = 0;
    for (int call = 0; call < 100000; ++call) {
        if (live.empty() || rng() % 100 < 55) {
            uint32_t kind = rng() % 100;
            size_t size = kind < 60 ? 1 + rng() % 256 : kind < 90 ? 257 + rng() % 4000 : 4000 + rng() % 40000;
            auto* p = static_cast<uint8_t*>(a.Malloc(size, 4u << (rng() % 4), "trace", call));
            // Offsets from the region start are hashed, because the absolute address may differ
            // between runs. A failure goes in as all ones, which no offset can equal.
            mix(p ? static_cast<uint64_t>(p - region.Get()) : ~0ull);
            if (p)
                live.push_back(p);
            else
                ++failures;
        } else {
            size_t k = rng() % live.size();
            a.Free(live[k]);
            // Moving the last entry into the gap avoids shifting the list. It also decides which
            // block later draws pick, so it is part of the trace.
            live[k] = live.back();
            live.pop_back();
        }
    }
    // The free blocks left at the end are hashed as well, in the order FreeSizes lists them.
    for (uint32_t size : FreeSizes(a)) mix(size);
    EXPECT_GT(failures, 0);
    EXPECT_EQ(hash, 13042636938800060414ull);
    for (uint8_t* p : live) a.Free(p);
    EXPECT_EQ(FreeSizes(a), std::vector<uint32_t>{a.GetAllocatedSize() - 32});
}

TEST(DynamicMemAllocator, ThreadSafeAllocatorServesThreadsAtOnce) {
    cDynamicMemAllocator a("Shared", 1u << 20, MAF_THREADSAFE | MAF_QUIET);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&a, t] {
            // Each thread draws from its own generator and keeps its own list, so the allocator is
            // the only thing they share and change.
            std::mt19937 rng(t);
            std::vector<std::pair<uint8_t*, size_t>> mine;
            for (int i = 0; i < 20000; ++i) {
                // At most 50 live blocks of up to 300 bytes in each of four threads stay far below
                // the region's size.
                if (mine.size() < 50 && rng() % 2) {
                    size_t size = 1 + rng() % 300;
                    if (auto* p = static_cast<uint8_t*>(a.Malloc(size, 16, "thread", t))) {
                        std::memset(p, t, size);
                        mine.push_back({p, size});
                    }
                } else if (!mine.empty()) {
                    auto [p, size] = mine.back();
                    mine.pop_back();
                    // The block was filled with the thread's number, so a block handed to two
                    // threads at once would show another value.
                    for (size_t k = 0; k < size; ++k) ASSERT_EQ(p[k], t);
                    a.Free(p);
                }
            }
            for (auto& [p, size] : mine) a.Free(p);
        });
    }
    // Joining first is required: until the threads end, usage and free sizes are still changing.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(a.GetUsedSize(), 0u);
    EXPECT_EQ(FreeSizes(a), std::vector<uint32_t>{a.GetAllocatedSize() - 32});
}

#if defined(KG_ASAN)
TEST(DynamicMemAllocatorDeathTest, SanitizerSeesOverrunsInsideTheRegion) {
    // This style runs the test program again for the child process instead of only forking it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    cDynamicMemAllocator a("Poisoned", 4096, 0);
    // Volatile keeps the compiler from dropping accesses whose results are not used.
    auto* p = static_cast<volatile uint8_t*>(a.Malloc(24, 4, FILE_TEXT, __LINE__));
    p[23] = 1;
    // The request is rounded up to 32 bytes, so p[24] is still inside the block. It must be caught
    // all the same, because the limit is the size asked for.
    EXPECT_DEATH(p[24] = 1, "use-after-poison");
    a.Free(const_cast<uint8_t*>(p));
    EXPECT_DEATH((void)p[0], "use-after-poison");
}
#endif

// -- cFastMemAllocator ------------------------------------------------------------------------------

TEST(FastMemAllocator, BumpsAlignsFailsAndResets) {
    cLogCapture log;
    cTestRegion external(2048);
    cFastMemAllocator a("Fast", 1024, 0, external.Get());
    EXPECT_EQ(a.GetAllocatedSize(), 1536u);  // no 5 % for the bump allocator
    EXPECT_EQ(a.GetSizeFactor(), 1.0f);
    // 10 bytes end before 16, so the next block at alignment 16 starts at offset 16.
    auto* p1 = static_cast<uint8_t*>(a.Alloc(10, 4, FILE_TEXT, __LINE__));
    EXPECT_EQ(p1, external.Get());
    auto* p2 = static_cast<uint8_t*>(a.Alloc(1, 16, FILE_TEXT, __LINE__));
    EXPECT_EQ(p2, external.Get() + 16);
    auto* p3 = static_cast<uint8_t*>(a.Alloc(3, 0, FILE_TEXT, __LINE__));
    EXPECT_EQ(p3, external.Get() + 32);
    // Usage is the current position, gaps included: the third block starts at 32, and its 3 bytes
    // count as 4.
    EXPECT_EQ(a.GetUsedSize(), 36u);
    EXPECT_EQ(a.Alloc(0, 4, FILE_TEXT, __LINE__), nullptr);
    // Single blocks are not given back: the position stays where it is until Reset.
    a.Free(p1);
    EXPECT_EQ(a.GetUsedSize(), 36u);
    // 1536 - 36 leaves 1500 bytes, and 1501 rounds up to 1504, so the request misses by 4.
    EXPECT_EQ(a.Alloc(1501, 4, FILE_TEXT, __LINE__), nullptr);
    EXPECT_TRUE(
        log.Contains("Out of memory in [Fast] attempting to allocate [1504] bytes. [1500] free", LOG_ERROR));
    EXPECT_NE(a.Alloc(1500, 4, FILE_TEXT, __LINE__), nullptr) << "only 1,500 free: the failure took nothing";
    a.Reset();
    EXPECT_EQ(a.GetUsedSize(), 0u);
    // After Reset the position is back at the start of the region, so the first address is handed
    // out again.
    EXPECT_EQ(a.Alloc(8, 4, FILE_TEXT, __LINE__), external.Get());
    a.Destroy();
}

}  // namespace
