/*
 * Checks the fixed-capacity heap cPriorityQueue: the order in which items leave it, its reuse
 * after Clear, and its refusal of a push when full or a pop when empty. The order comes solely
 * from the item's operator<, so cItem pops its largest key first and cReversed its smallest. Drain
 * empties a queue into a list of keys for comparison.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "ccore/cpriorityqueue.h"
#include "common/logcapture.h"

namespace {

// Greater key is greater; the tag tells equal keys apart.
struct cItem {
    int key;
    int tag;
    bool operator<(const cItem& o) const { return key < o.key; }
};
// The collision code's ordering: a greater key is less, so the smallest comes first.
struct cReversed {
    int key;
    bool operator<(const cReversed& o) const { return key > o.key; }
};

// T does not appear in the parameters, so callers name both types. IsEmpty is asked before each
// Pop, which keeps Drain from raising the empty-queue assertion.
template <class Q, class T>
std::vector<int> Drain(Q& q) {
    std::vector<int> keys;
    T item{};
    while (!q.IsEmpty() && q.Pop(item)) keys.push_back(item.key);
    return keys;
}

TEST(PriorityQueue, PopsGreatestFirstUnderEitherOrdering) {
    cPriorityQueue<cItem, 100> q;
    for (int k : {5, 9, 7, 9}) q.Push({k, 0});
    EXPECT_EQ((Drain<decltype(q), cItem>(q)), (std::vector<int>{9, 9, 7, 5}));

    cPriorityQueue<cReversed, 1000> r;
    for (int k : {5, 9, 7, 9}) r.Push({k});
    EXPECT_EQ((Drain<decltype(r), cReversed>(r)), (std::vector<int>{5, 7, 9, 9}));
}

// Neither item is less than the other, so the second push must not move above the first.
TEST(PriorityQueue, EqualItemKeepsTheEarlierOnTop) {
    cPriorityQueue<cItem, 8> q;
    q.Push({4, 1});
    q.Push({4, 2});
    cItem top{};
    ASSERT_TRUE(q.Pop(top));
    EXPECT_EQ(top.tag, 1);
}

TEST(PriorityQueue, ClearStartsAgainAtSlotZero) {
    cPriorityQueue<cItem, 4> q;
    for (int k : {1, 2, 3, 4}) q.Push({k, 0});
    EXPECT_TRUE(q.IsFull());
    q.Clear();
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_FALSE(q.IsFull());
    q.Push({8, 0});
    EXPECT_EQ((Drain<decltype(q), cItem>(q)), (std::vector<int>{8}));
}

// PopLast takes any item and leaves a valid heap: the rest still pops in order.
TEST(PriorityQueue, PopLastKeepsTheHeapValid) {
    std::mt19937 rng(7);
    cPriorityQueue<cItem, 100> q;
    std::multiset<int> expected;
    for (int i = 0; i < 60; ++i) {
        const int k = int(rng() % 40);
        q.Push({k, i});
        expected.insert(k);
    }
    // erase takes the iterator from find to remove one copy; erasing by key would drop all
    // duplicates, and 60 draws from 40 keys are sure to hold some.
    for (int i = 0; i < 20; ++i) expected.erase(expected.find(q.PopLast().key));
    const std::vector<int> keys = Drain<decltype(q), cItem>(q);
    EXPECT_EQ(keys, (std::vector<int>(expected.rbegin(), expected.rend())));
}

TEST(PriorityQueue, FullPushAndEmptyPopAreRefused) {
    cLogCapture log;
    struct cGuarded {
        cPriorityQueue<cItem, 2> queue;
        // Sits right behind the queue, so a third item written past the two slots would change it.
        int guard = 0x5A5A5A5A;
    } g;
    EXPECT_TRUE(g.queue.Push({1, 0}));
    EXPECT_TRUE(g.queue.Push({2, 0}));
    EXPECT_FALSE(g.queue.Push({3, 0}));
    EXPECT_TRUE(log.Asserted("!IsFull( )"));
    EXPECT_EQ(g.guard, 0x5A5A5A5A);
    EXPECT_EQ((Drain<decltype(g.queue), cItem>(g.queue)), (std::vector<int>{2, 1}));
    cItem item{6, 6};
    EXPECT_FALSE(g.queue.Pop(item));
    EXPECT_EQ(item.key, 6);
    EXPECT_EQ(g.queue.PopLast().key, 0);
    // One assertion from the refused Pop, which leaves item as it was, and one from PopLast, which
    // returns a zeroed item.
    EXPECT_EQ(log.Count("Assert( !IsEmpty( ) )"), 2);
}

}  // namespace
