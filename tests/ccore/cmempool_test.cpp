/*
 * Checks the process-wide ring of memory pools and the free functions that search it. A pool joins
 * the ring when it is constructed and leaves it when destroyed, and a lookup walks from an address
 * to the enabled pool whose region holds it, which is how a free or delete finds where a block
 * belongs. Because the ring is shared by the whole process, tests that compare it in full first
 * look at which pools exist already. Assertions and log lines are caught by a cLogCapture, so it
 * must be alive before the call that is expected to assert.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ccore/ccrc32.h"
#include "ccore/cmempool.h"
#include "ccore/cstaticmempool.h"
#include "common/beforestartup.h"
#include "common/logcapture.h"
#include "memtesthelpers.h"
#include "win32/windows.h"

namespace {

const char* const POOL_FILE_TEXT = cSOURCE_FILE;

// Follows GetNext from the head until it would come back to the head. With one pool GetNext
// returns that same pool, so the ring has one entry; with none the head is null and the loop never
// runs.
std::vector<cMemPool*> Ring() {
    std::vector<cMemPool*> ring;
    cMemPool* head = cMemPool::GetFirst();
    for (cMemPool* p = head; p; p = p->GetNext() == head ? nullptr : p->GetNext()) ring.push_back(p);
    return ring;
}

TEST(MemPool, RingRunsInOrderOfCreation) {
    std::vector<cMemPool*> before = Ring();
    auto* first = new cStaticMemPool("First", 1024, 0);
    auto* second = new cStaticMemPool("Second", 1024, 0);
    std::vector<cMemPool*> expected = before;
    expected.push_back(first);
    expected.push_back(second);
    EXPECT_EQ(Ring(), expected);
    // The head can be tested only when no pool existed before; otherwise the head is some other
    // pool, and the test settles for the order of the rest.
    if (before.empty()) {
        EXPECT_EQ(cMemPool::GetFirst(), first);
        delete first;  // the head goes: the second becomes the head
        EXPECT_EQ(cMemPool::GetFirst(), second);
        EXPECT_EQ(second->GetNext(), second);
        delete second;
        EXPECT_EQ(cMemPool::GetFirst(), nullptr);
    } else {
        delete first;
        // expected ends in first, second, so end() - 2 is the entry of the pool just deleted.
        expected.erase(expected.end() - 2);
        EXPECT_EQ(Ring(), expected);
        delete second;
    }
    EXPECT_EQ(Ring(), before);
}

TEST(MemPool, GetPoolFindsTheRegionOfEnabledPools) {
    cLogCapture log;
    cStaticMemPool a("PoolA", 2048, 0), b("PoolB", 2048, 0);
    void* pa = a.GetAllocator()->Alloc(10, 4, POOL_FILE_TEXT, __LINE__);
    void* pb = b.GetAllocator()->Alloc(10, 16, POOL_FILE_TEXT, __LINE__);
    EXPECT_EQ(cMemPool::GetPool(pa), &a);
    EXPECT_EQ(cMemPool::GetPool(pb), &b);
    // This block comes from the C heap, so the lookup must find no pool for it, and the free must
    // still accept it.
    void* heap = cMemNew(24);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(heap) % 16, 0u);
    EXPECT_EQ(cMemPool::GetPool(heap), nullptr);
    cMemFree(heap);  // goes to the C heap
    // Disabling hides the region from GetPool although pb is still allocated there.
    b.GetAllocator()->SetEnabled(false);
    EXPECT_EQ(cMemPool::GetPool(pb), nullptr);
    // A disabled pool's memory is never handed to the C heap.
    cMemFree(pb);
    EXPECT_TRUE(log.Asserted("!inDisabled", "cMemFree: pointer in a disabled pool"));
    // The refused free left pb allocated, so the pool is enabled again to let the second
    // cMemFree(pb) release it and bring the used size to 0.
    b.GetAllocator()->SetEnabled(true);
    EXPECT_TRUE(log.Lines().size() >= 1);
    // Drops the assertion expected above, so that the later check for no assertions covers just
    // the three frees that follow.
    log.Clear();
    cMemFree(pa);
    cMemFree(pb);
    cMemFree(nullptr);
    EXPECT_EQ(a.GetAllocator()->GetUsedSize(), 0u);
    EXPECT_EQ(b.GetAllocator()->GetUsedSize(), 0u);
    EXPECT_TRUE(log.Assertions().empty());
    // A null pointer is accepted by cMemFree but asserts in GetPool, so this call has to come
    // after the check that nothing asserted.
    EXPECT_EQ(cMemPool::GetPool(nullptr), nullptr);
    EXPECT_TRUE(log.Asserted("p != NULL"));
}

TEST(MemPool, WithNoPoolDeleteGoesQuietlyToTheCHeap) {
    // Start-up makes the Global pool: only a process before it has no pool at all.
    cRunBeforeStartup([] {
        ASSERT_EQ(cMemPool::GetFirst(), nullptr);
        cLogCapture log;
        void* heap = cMemNew(40);
        cMemFree(heap);
        EXPECT_TRUE(log.Assertions().empty());
        int local = 0;
        // With an empty ring, GetPool asserts for any address, here one on the stack, while
        // cMemFree above stayed silent. The order matters: the silent part is checked first.
        EXPECT_EQ(cMemPool::GetPool(&local), nullptr);
        EXPECT_TRUE(log.Asserted("s_pPoolList != NULL"));
    });
}

TEST(MemPool, ChildrenAreReplacedAndLimitedToEight) {
    cLogCapture log;
    cStaticMemPool owner("Owner", 1024, 0), other("Other", 1024, 0);
    // Starts non-null so that the failed search is seen to write null into it.
    cMemPool* found = &owner;
    EXPECT_FALSE(owner.FindChild(cGUID(1, 2), found));
    EXPECT_EQ(found, nullptr);
    // Fills the table with the keys (0, 7) to (7, 7), which is its full capacity of eight.
    for (uint32_t i = 0; i < 8; ++i) owner.AddChild(cGUID(i, 7), &owner);
    owner.AddChild(cGUID(3, 7), &other);  // replaces, does not grow
    EXPECT_TRUE(log.Assertions().empty());
    ASSERT_TRUE(owner.FindChild(cGUID(3, 7), found));
    EXPECT_EQ(found, &other);
    ASSERT_TRUE(owner.FindChild(cGUID(7, 7), found));
    EXPECT_EQ(found, &owner);
    // A ninth distinct key asserts and is not stored, whereas replacing (3, 7) in the full table
    // was fine.
    owner.AddChild(cGUID(9, 9), &other);
    EXPECT_TRUE(log.Asserted("m_nValues < MAX_VALUES"));
    EXPECT_FALSE(owner.FindChild(cGUID(9, 9), found));
}

TEST(MemPool, LongNamesKeep31CharactersAndTheirCrc) {
    const char* name40 = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    cStaticMemPool pool(name40, 1024, 0);
    EXPECT_STREQ(pool.GetName(), std::string(name40, 31).c_str());
    // The CRC covers the 31 characters kept, not the 40 given, so it can be recomputed from
    // GetName().
    EXPECT_EQ(pool.GetNameCrc(), cCrc32(name40, 31, 0xFFFFFFFFu));
    EXPECT_STREQ(pool.GetAllocator()->GetName(), pool.GetName());
    pool.SetName("Short");
    EXPECT_EQ(pool.GetNameCrc(), cCrc32("Short", 5, 0xFFFFFFFFu));
    pool.SetName(nullptr);
    EXPECT_STREQ(pool.GetName(), "");
}

// Builds one expected table row with the column widths of the usage table. The widths add up to 77
// characters, well inside the buffer, as long as no value outgrows its column.
std::string Row(const char* name, int percent, int used, int alloc, int avail) {
    char text[128];
    std::snprintf(text, sizeof(text), "%30s %10i%% %10i %11i %11i", name, percent, used, alloc, avail);
    return text;
}

TEST(MemPool, UsageTableListsEnabledPoolsAndTotals) {
    // Has to be read before the three pools below are made, since they join the ring themselves.
    bool alone = cMemPool::GetFirst() == nullptr;
    cStaticMemPool used("Used", 1024, 0), zero("Zero", 0, 0), off("Off", 2048, 0);
    // The 300 bytes take up 304, so the row shows 304 * 100 / 1024 = 29 percent, rounded down, and
    // 1024 - 304 = 720 bytes available.
    used.GetAllocator()->Alloc(300, 4, POOL_FILE_TEXT, __LINE__);  // 304 of 1,024
    off.GetAllocator()->SetEnabled(false);
    cLogCapture log;
    cMemPool::LogUsage();
    std::vector<std::string> lines;
    for (const cLogCapture::Line& l : log.Lines()) {
        EXPECT_EQ(l.level, LOG_INFO);
        lines.push_back(l.text);
    }
    char header[128];
    std::snprintf(header, sizeof(header), "%30s %10s%% %10s %11s %11s", "Name", "% Used", "Used Bytes",
                  "Alloc Bytes", "Avail Bytes");
    // Three heading lines, the rule above the total, the total and the closing rule make six lines
    // even with no pool listed. The assertion also protects the indexing below.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], std::string(65, '='));
    EXPECT_EQ(lines[1], header);
    EXPECT_EQ(lines[2], std::string(65, '-'));
    EXPECT_EQ(lines[lines.size() - 3], std::string(65, '-'));
    EXPECT_EQ(lines.back(), std::string(65, '='));
    // Other pools would add rows and change the total, so the whole table is compared only when
    // these pools are alone. The pool of size 0 must show 0 percent rather than divide by its
    // size.
    if (alone) {
        std::vector<std::string> expected = {lines[0],
                                             lines[1],
                                             lines[2],
                                             Row("Used", 29, 304, 1024, 720),
                                             Row("Zero", 0, 0, 0, 0),
                                             lines[2],
                                             Row("Total", 29, 304, 1024, 720),
                                             lines[0]};
        EXPECT_EQ(lines, expected);
    } else {
        EXPECT_TRUE(log.Contains(Row("Used", 29, 304, 1024, 720)));
        EXPECT_TRUE(log.Contains(Row("Zero", 0, 0, 0, 0)));
    }
    // Names are right-aligned and followed by a space, so a row for the disabled pool would
    // contain exactly this text.
    EXPECT_FALSE(log.Contains(" Off "));
    // The pointer from Alloc was not kept, so the block is given up by resetting the allocator.
    used.GetAllocator()->Reset();
}

TEST(MemPool, PageFailureLeavesThePoolWithoutRegion) {
    cLogCapture log;
    // Affects the next page request only, so nothing that reserves pages may come between this
    // line and the pool.
    PlatFailNextVirtualAlloc();
    cStaticMemPool pool("NoPages", 4096, MAF_QUIET);
    EXPECT_TRUE(log.Asserted("pMem"));
    EXPECT_EQ(pool.GetAllocator()->GetAllocatedSize(), 0u);
    EXPECT_EQ(pool.GetAllocator()->Alloc(16, 4, POOL_FILE_TEXT, __LINE__), nullptr);
}

TEST(MemPool, GlobalPoolIsMadeOnceWithTheHostBudget) {
    cMemPool* global = cMemPool::GetGlobal();
    EXPECT_EQ(cMemPool::GetGlobal(), global);
    EXPECT_STREQ(global->GetName(), "Global");
    EXPECT_EQ(global->GetAllocator()->GetLimit(), cHostBudget(0x4000));
    // The region depends on the pointer size: 51584 bytes with 8-byte pointers and half of that,
    // 25792, with 4-byte ones. The next line ties the same figure to the budget through RegionFor.
    EXPECT_EQ(global->GetAllocator()->GetAllocatedSize(), sizeof(void*) == 8 ? 51584u : 25792u);
    EXPECT_EQ(global->GetAllocator()->GetAllocatedSize(), RegionFor(cHostBudget(0x4000)));
    void* p = global->GetAllocator()->Alloc(8, 4, POOL_FILE_TEXT, __LINE__);
    EXPECT_EQ(cMemPool::GetPool(p), global);
    cMemFree(p);
    EXPECT_EQ(global->GetAllocator()->GetUsedSize(), 0u);
}

TEST(MemPool, LookupsRunBesideCreationOnOtherThreads) {
    cStaticMemPool shared("Shared", 4096, MAF_THREADSAFE);
    void* p = shared.GetAllocator()->Alloc(32, 4, POOL_FILE_TEXT, __LINE__);
    // Each round links a pool into the ring, frees a block through the lookup and unlinks the pool
    // again, while the main thread keeps walking the same ring.
    std::thread maker([] {
        for (int i = 0; i < 200; ++i) {
            cStaticMemPool temp("Temp", 1024, 0);
            cMemFree(temp.GetAllocator()->Alloc(8, 4, POOL_FILE_TEXT, __LINE__));
        }
    });
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(cMemPool::GetPool(p), &shared);
    maker.join();
    cMemFree(p);
}

#if defined(KG_REPLACE_NEW)
struct cPooled {
    int a = 1;
    double b = 2;
    ~cPooled() { a = 0; }
};

// An alignment of 64 is above the default of new, so the compiler picks the operator new and
// delete forms that take an alignment.
struct alignas(64) cWide {
    char c[64];
};

TEST(MemPoolOperators, NewUsesTheCHeapAndDeleteFindsPools) {
    cLogCapture log;
    cStaticMemPool pool("Objects", 4096, 0);
    auto* i = new int(5);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(i) % 16, 0u);
    EXPECT_EQ(cMemPool::GetPool(i), nullptr);
    delete i;
    auto* arr = new char[3];
    delete[] arr;
    auto* wide = new cWide;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);
    delete wide;
    auto* wides = new (std::nothrow) cWide[2];
    delete[] wides;
    ::operator delete(::operator new(10), size_t(10));
    ::operator delete[](::operator new[](10, std::align_val_t(32)), size_t(10), std::align_val_t(32));

    void* memory = pool.GetAllocator()->Alloc(sizeof(cPooled), 16, POOL_FILE_TEXT, __LINE__);
    // Builds the object inside pool memory with placement new. The ordinary delete then runs the
    // destructor and must find the pool from the address alone.
    auto* object = new (memory) cPooled;
    EXPECT_GT(pool.GetAllocator()->GetUsedSize(), 0u);
    delete object;  // the ordinary delete frees it in its pool
    EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), 0u);
    // Fifty characters are too long for the usual in-object string buffer, so this makes and frees
    // many blocks through the replaced operators.
    std::vector<std::string> strings(100, std::string(50, 'x'));
    strings.clear();
    EXPECT_TRUE(log.Assertions().empty());
}
#endif

}  // namespace
