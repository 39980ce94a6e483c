// The container templates compiled as the Final configuration compiles them:
// checks are gone, and the refusals that follow them remain.
#ifndef KG_FINAL
#define KG_FINAL 1
#endif
#include <gtest/gtest.h>

#include "ccore/carray.h"
#include "ccore/ccomparebyorder.h"
#include "ccore/cembeddedfixedsizeallocator.h"
#include "ccore/cfixedsizeallocator.h"
#include "ccore/cnumeric.h"
#include "ccore/cpriorityqueue.h"
#include "ccore/csort.h"
#include "ccore/csortedset.h"
#include "ccore/csortedsetpoolstore.h"
#include "ccore/cstack.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cvector.h"
#include "common/logcapture.h"

namespace {

// Types of this file only, so no template here is shared with the checked builds.
struct cFinalInt {
    int v;
    bool operator<(const cFinalInt& o) const { return v < o.v; }
    bool operator==(const cFinalInt& o) const { return v == o.v; }
};

// With the checks compiled out, a refusal shows only in the return value or in unchanged contents.
// The log is captured from the start and must still be empty at the end, which proves that no
// container reported anything.
TEST(ContainersFinal, RefusalsWithoutReports) {
    cLogCapture log;
    cStack<cFinalInt, 1> stack;
    EXPECT_TRUE(stack.Push({1}));
    EXPECT_FALSE(stack.Push({2}));
    cFinalInt out{0};
    EXPECT_TRUE(stack.Pop(out));
    EXPECT_FALSE(stack.Pop(out));

    cPriorityQueue<cFinalInt, 1> queue;
    EXPECT_TRUE(queue.Push({1}));
    EXPECT_FALSE(queue.Push({2}));
    EXPECT_EQ(queue.PopLast().v, 1);
    EXPECT_FALSE(queue.Pop(out));

    cSortedSet<cFinalInt, cEmbeddedFixedSizeAllocator<cSortedSetNode<cFinalInt>, 2>> set;
    set.Insert({1});
    set.Insert({2});
    // The embedded allocator has room for two nodes, so the third insert gives an invalid result
    // and the size stays 2.
    EXPECT_FALSE(set.Insert({3}).IsValid());
    EXPECT_EQ(set.GetSize(), 2);

    cVector<cFinalInt> vector;
    vector.Add({5});
    // Index 3 is past the single item; the write must leave item 0 as it was.
    vector[3] = {9};
    EXPECT_EQ(vector[0].v, 5);

    cFinalInt items[9] = {{9}, {8}, {7}, {6}, {5}, {4}, {3}, {2}, {1}};
    QuickSort(items, 9, CompareByOrder<cFinalInt>());
    EXPECT_EQ(items[0].v, 1);
    EXPECT_EQ(Clamp(cFinalInt{4}.v, 0, 3), 3);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(ContainersFinal, UnbalancedAllocatorIsSilent) {
    cLogCapture log;
    {
        cFinalInt* p;
        struct cSlot {
            void* a;
        } slots[1];
        // The slot taken below is never given back, so the store is destroyed at the end of this
        // scope with one allocation open. The log is read after the scope so that it covers the
        // destructor.
        cFixedSizeAllocator<cSlot> store(1, slots);
        p = reinterpret_cast<cFinalInt*>(store.Alloc());
        EXPECT_NE(p, nullptr);
    }
    EXPECT_TRUE(log.Lines().empty());
}

// Arrays keep their layout and pool rule; their blocks carry no tag.
TEST(ContainersFinal, ArraysWithoutChecksOrTags) {
    cLogCapture log;
    cStaticMemPool pool("FinalArrays", 4096, 0);
    cArray<cFinalInt> outside;
    outside.SetSize(2, {1});
    // This array lives on the stack, outside a pool, so SetSize gets no storage for it and the
    // data pointer stays null. Remove must cope with that too.
    EXPECT_EQ(outside.GetData(), nullptr);
    outside.Remove(5);

    // The array object itself is placed in pool memory, which is what lets its SetSize succeed
    // where the one above was refused.
    void* mem = pool.GetAllocator()->Alloc(sizeof(cArray<cFinalInt>), 8, nullptr, 0);
    auto* a = new (mem) cArray<cFinalInt>;
    a->SetSize(3, {4});
    EXPECT_EQ(a->GetSize(), 3);
    (*a)[7] = {6};  // a scratch item, not past the block
    EXPECT_EQ((*a)[2].v, 4);
    // Valid indices are 0 to 2, so removing index 3 changes nothing.
    a->Remove(3);
    EXPECT_EQ(a->GetSize(), 3);

    cSortedSet<cFinalInt, cSortedSetPoolStore<cSortedSetNode<cFinalInt>>> set;
    EXPECT_FALSE(set.Insert({1}).IsValid());  // no pool: refused
    set.GetNodeStore().SetPool(&pool, nullptr, 0);
    EXPECT_TRUE(set.Insert({1}).IsValid());
    set.Clear();
    // The destructor runs before the object's own memory is freed, because it still needs the
    // object to release the items. With the set cleared as well, the pool's used size must return
    // to exactly zero.
    a->~cArray<cFinalInt>();
    cMemFree(mem);
    EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), 0u);
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
