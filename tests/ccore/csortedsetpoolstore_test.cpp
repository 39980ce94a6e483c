/*
 * Checks where a sorted set's nodes come from when its node store is bound to a named pool. The
 * set asks its store for nodes, the store takes them from the pool given to SetPool, and the
 * pool's used size shows what was taken and given back. SetPool has to come before the first
 * insert, because a store without a pool refuses to allocate.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ccore/csortedset.h"
#include "ccore/csortedsetpoolstore.h"
#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"

namespace {

struct cStoreText {
    char text[32];
    // Two texts are equal when neither is less than the other, which is how the second "node"
    // finds the first.
    bool operator<(const cStoreText& o) const { return std::strcmp(text, o.text) < 0; }
};
using cTextSet = cSortedSet<cStoreText, cSortedSetPoolStore<cSortedSetNode<cStoreText>>>;

TEST(SortedSetPoolStore, NodesLiveInTheNamedPool) {
    cStaticMemPool pool("SetPool", 16 * 1024, 0);
    {
        cTextSet set;
        set.GetNodeStore().SetPool(&pool, "common\\inc\\ccore\\cxml", 123);
        EXPECT_EQ(set.GetNodeStore().GetPool(), &pool);
        auto first = set.Insert(cStoreText{"node"}, false, true);
        ASSERT_TRUE(first.IsValid());
        EXPECT_EQ(cMemPool::GetPool(first.GetNode()), &pool);
        const uint32_t used = pool.GetAllocator()->GetUsedSize();
        EXPECT_EQ(set.Insert(cStoreText{"node"}, false, true).GetNode(), first.GetNode());
        EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), used);  // find-or-insert took nothing
        for (const char* t : {"a", "b", "c", "d"}) {
            cStoreText text{};
            std::strcpy(text.text, t);
            EXPECT_TRUE(set.Insert(text).IsValid());
        }
        EXPECT_EQ(set.GetSize(), 5);
        set.Erase(cStoreText{"b"});
        set.Clear();
        // Checked while the set is still alive, so Clear itself must have given the nodes back,
        // not the destructor.
        EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), 0u);
    }
}

TEST(SortedSetPoolStore, LeakedNodesCarryTheOwnersTag) {
    cLogCapture log;
    {
        cStaticMemPool pool("SetLeak", 4096, 0);
        cSortedSetPoolStore<cSortedSetNode<cStoreText>> store;
        store.SetPool(&pool, "common\\inc\\ccore\\cxml", 123);
        // The pool dies at the end of this scope while the log lives on, so the leak report can be
        // captured.
        EXPECT_NE(store.Alloc(), nullptr);  // never freed
    }
    EXPECT_TRUE(log.Contains("common\\inc\\ccore\\cxml( 123 )"));
}

TEST(SortedSetPoolStore, NoPoolIsReportedAndRefused) {
    cLogCapture log;
    cTextSet set;
    EXPECT_FALSE(set.Insert(cStoreText{"x"}).IsValid());
    EXPECT_TRUE(log.Asserted("m_pPool != NULL", "Sorted set node store has no pool."));
    EXPECT_EQ(set.GetSize(), 0);
}

}  // namespace
