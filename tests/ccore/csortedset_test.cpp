/*
 * Checks a sorted set built as a red-black tree, through its public calls and by walking its
 * nodes. Random inserts and erases are mirrored in a std::set, then Contents compares the items in
 * order and CheckTree verifies links and colours. Tests with fixed node stores also count
 * allocations, because a node that is not given back would exhaust the store. Values are matched
 * through operator< alone, so the element types here decide which of their fields form the key.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "ccore/cembeddedfixedsizeallocator.h"
#include "ccore/cfixedsizeallocator.h"
#include "ccore/csortedset.h"
#include "common/logcapture.h"

namespace {

using cIntNode = cSortedSetNode<int>;
using cFixedIntSet = cSortedSet<int, cFixedSizeAllocator<cIntNode>>;

template <class TSet>
std::vector<int> Contents(const TSet& set) {
    std::vector<int> out;
    for (typename TSet::cIterator it(set); it.IsValid(); it.Next()) out.push_back(*it);
    return out;
}

// Checks the search order, the parent links and, when bColours, the red-black rules;
// returns the black height of the subtree.
template <class TNode>
int CheckSubtree(const TNode* n, const TNode* parent, bool bColours) {
    // An empty subtree counts as one black level. In the tree of 1 to 7 below, black 1 gives 2,
    // red 4 over black 3 and 6 also gives 2, and the black root 2 gives 3.
    if (!n) return 1;
    EXPECT_EQ(n->GetParent(), parent);
    if (n->m_pLeft) {
        // Strictly less on both sides, so an equal value stored twice would fail here.
        EXPECT_LT(n->m_pLeft->m_value, n->m_value);
    }
    if (n->m_pRight) {
        EXPECT_LT(n->m_value, n->m_pRight->m_value);
    }
    // A red node may not have a red child; together with equal black heights this keeps the
    // longest path within twice the shortest.
    if (bColours && !n->IsBlack()) {
        EXPECT_TRUE(!n->m_pLeft || n->m_pLeft->IsBlack());
        EXPECT_TRUE(!n->m_pRight || n->m_pRight->IsBlack());
    }
    const int l = CheckSubtree(n->m_pLeft, n, bColours);
    const int r = CheckSubtree(n->m_pRight, n, bColours);
    if (bColours) {
        EXPECT_EQ(l, r);
    }
    return l + (n->IsBlack() ? 1 : 0);
}
template <class TSet>
void CheckTree(const TSet& set, bool bColours) {
    if (set.GetRoot() && bColours) {
        EXPECT_TRUE(set.GetRoot()->IsBlack());
    }
    // The cast gives the null parent a node type, which the template needs to deduce TNode. An
    // empty set passes, as its root is null.
    CheckSubtree(set.GetRoot(), static_cast<const typename TSet::cNode*>(nullptr), bColours);
}

TEST(SortedSet, DuplicateInsertGivesEndAndChangesNothing) {
    cSortedSet<int> set;
    for (int v : {5, 3, 8}) EXPECT_TRUE(set.Insert(v).IsValid());
    EXPECT_FALSE(set.Insert(3).IsValid());
    EXPECT_EQ(set.GetSize(), 3);
    EXPECT_EQ(Contents(set), (std::vector<int>{3, 5, 8}));
    // The second argument asks for replacement, the third for the existing item. With neither, a
    // duplicate gives an invalid iterator.
    EXPECT_EQ(*set.Insert(3, false, true), 3);  // return-existing gives the stored one
    EXPECT_EQ(set.Insert(3, false, true).GetNode(), set.Find(3).GetNode());
}

// Only the key takes part in the order, so two items with the same key count as equal whatever
// value they carry. This is why Find below may pass 0 as the value.
struct cKeyValue {
    int key;
    char value;
    bool operator<(const cKeyValue& o) const { return key < o.key; }
};

TEST(SortedSet, ReplaceFlagAssignsTheValueOfAKey) {
    cSortedSet<cKeyValue> map;
    map.Insert({7, 'a'}, true);
    auto it = map.Insert({7, 'b'}, true);
    ASSERT_TRUE(it.IsValid());
    EXPECT_EQ(it->value, 'b');
    EXPECT_EQ(map.GetSize(), 1);
    EXPECT_EQ(map.Find({7, 0})->value, 'b');
    EXPECT_EQ(map.Insert({7, 'c'}, false, true)->value, 'b');  // find-or-insert leaves the value
    EXPECT_EQ(map.Find({7, 0})->value, 'b');
}

struct cText {
    char text[32];
    bool operator<(const cText& o) const { return std::strcmp(text, o.text) < 0; }
};
using cTextNode = cSortedSetNode<cText>;

TEST(SortedSet, FindOrInsertOfAnEqualTextTakesNoNode) {
    // Declared before the set and so destroyed after it, because the set still returns its nodes
    // when it is destroyed.
    cTextNode nodes[4];
    cSortedSet<cText, cFixedSizeAllocator<cTextNode>> set;
    set.GetNodeStore().Init(4, nodes);
    auto first = set.Insert(cText{"alpha"}, false, true);
    set.Insert(cText{"Alpha"}, false, true);  // case-sensitive: a second text
    EXPECT_EQ(set.GetNodeStore().GetNumAllocations(), 2);
    // The search must come before a node is taken: the count stays at 2, and the node is the one
    // from the first insert.
    auto again = set.Insert(cText{"alpha"}, false, true);
    EXPECT_EQ(again.GetNode(), first.GetNode());
    EXPECT_EQ(set.GetNodeStore().GetNumAllocations(), 2);
    EXPECT_EQ(set.GetSize(), 2);
}

TEST(SortedSet, IteratesAscendingFromEitherEnd) {
    cSortedSet<int> set;
    EXPECT_FALSE(cSortedSet<int>::cIterator(set).IsValid());
    EXPECT_FALSE(cSortedSet<int>::cIterator(set, true).IsValid());
    std::mt19937 rng(3);
    std::set<int> reference;
    // 500 draws from 1000 values are bound to repeat some in practice, and both sets ignore the
    // repeats.
    for (int i = 0; i < 500; ++i) {
        const int v = int(rng() % 1000);
        set.Insert(v);
        reference.insert(v);
    }
    EXPECT_EQ(Contents(set), (std::vector<int>(reference.begin(), reference.end())));
    // The second argument starts at the largest item. Next still moves upwards, so one step leaves
    // the set.
    cSortedSet<int>::cIterator last(set, true);
    EXPECT_EQ(*last, *reference.rbegin());
    last.Next();
    EXPECT_FALSE(last.IsValid());
    CheckTree(set, true);
}

TEST(SortedSet, InOrderInsertionShape) {
    cSortedSet<int> set;
    for (int v = 1; v <= 7; ++v) set.Insert(v);
    const cSortedSetNode<int>* root = set.GetRoot();
    struct Expected {
        const cSortedSetNode<int>* node;
        int value;
        bool bBlack;
    };
    // Inserting 3 rotates 2 to the top, 4 recolours 1 and 3 black, and 5 rotates 4 above 3 and 5.
    // 6 recolours those two black and 4 red, and 7 rotates 6 above 5 and 7.
    const auto* n1 = root->m_pLeft;
    const auto* n4 = root->m_pRight;
    const auto* n3 = n4->m_pLeft;
    const auto* n6 = n4->m_pRight;
    const Expected expected[] = {{root, 2, true},         {n1, 1, true}, {n4, 4, false},
                                 {n3, 3, true},           {n6, 6, true}, {n6->m_pLeft, 5, false},
                                 {n6->m_pRight, 7, false}};
    for (const Expected& e : expected) {
        ASSERT_NE(e.node, nullptr) << e.value;
        EXPECT_EQ(e.node->m_value, e.value);
        EXPECT_EQ(e.node->IsBlack(), e.bBlack) << e.value;
    }
    EXPECT_EQ(n1->m_pLeft, nullptr);
    EXPECT_EQ(n3->m_pRight, nullptr);
    CheckTree(set, true);
}

TEST(SortedSet, EraseKeepsOrderAndColours) {
    cSortedSet<int> set;
    set.Insert(4);
    set.Erase(4);
    EXPECT_EQ(set.GetRoot(), nullptr);
    EXPECT_EQ(set.GetSize(), 0);
    set.Erase(4);  // missing: nothing changes
    EXPECT_EQ(set.GetSize(), 0);

    std::mt19937 rng(11);
    std::set<int> reference;
    for (int i = 0; i < 400; ++i) {
        const int v = int(rng() % 300);
        // About one step in three erases, often a value that is not there. The mirrored call keeps
        // the reference right in both cases.
        if (rng() % 3 == 0) {
            set.Erase(v);
            reference.erase(v);
        } else {
            set.Insert(v);
            reference.insert(v);
        }
        // Compared after every step, so a failure stops at the operation that caused it.
        ASSERT_EQ(set.GetSize(), int(reference.size()));
    }
    EXPECT_EQ(Contents(set), (std::vector<int>(reference.begin(), reference.end())));
    for (int v : reference) EXPECT_TRUE(set.Find(v).IsValid());
    EXPECT_FALSE(set.Find(-1).IsValid());
    CheckTree(set, true);
}

// Counts the nodes on the longest way down, with 0 for an empty tree.
template <class TNode>
int Depth(const TNode* n) {
    return n ? 1 + std::max(Depth(n->m_pLeft), Depth(n->m_pRight)) : 0;
}

// Churn that once let the tree sink into a list (depth about 430 for 1,000 items): every round
// erases a present item and inserts a new one, in a fixed store that must get every node back.
TEST(SortedSet, ChurnedSetStaysBalanced) {
    constexpr int SIZE = 1000;
    std::vector<cIntNode> nodes(SIZE);
    cFixedIntSet set;
    // The store has exactly as many nodes as the set has items. Each round must therefore erase
    // before it inserts, and one lost node makes a later insert fail.
    set.GetNodeStore().Init(SIZE, nodes.data());
    std::mt19937 rng(17);
    std::set<int> reference;
    std::vector<int> live;
    while (int(reference.size()) < SIZE) {
        const int v = int(rng() % 1000000);
        // Only values new to the reference enter live, so each appears there once.
        if (reference.insert(v).second) live.push_back(v);
    }
    for (int v : live) set.Insert(v);
    // Frees the one node that -1 needs, since the store is full at this point.
    set.Erase(live.back());
    const int* kept = &*set.Insert(-1);  // never erased: its node must keep it throughout
    reference.erase(live.back());
    reference.insert(-1);
    live.back() = -1;
    for (int round = 0; round < 100000; ++round) {
        // The index runs from 0 to 998, so the last slot, which holds -1, is never picked. The
        // reference lets the new value be written back at the end of the round.
        int& slot = live[rng() % (SIZE - 1)];
        // Drawn again until it is absent, so the insert has no reason to be refused as a
        // duplicate.
        int fresh = int(rng() % 1000000);
        while (reference.count(fresh)) fresh = int(rng() % 1000000);
        set.Erase(slot);
        reference.erase(slot);
        ASSERT_TRUE(set.Insert(fresh).IsValid()) << round;
        reference.insert(fresh);
        slot = fresh;
    }
    EXPECT_EQ(set.GetSize(), SIZE);
    // The height limit of a red-black tree with n items is 2 log2(n + 1). For 1000 items that is
    // about 19.9, so at most 19 levels.
    EXPECT_LE(Depth(set.GetRoot()), 2 * std::log2(SIZE + 1));
    EXPECT_EQ(Contents(set), (std::vector<int>(reference.begin(), reference.end())));
    CheckTree(set, true);
    // Erasing other items may relink nodes but must not move a value into another node, or
    // pointers held by callers would go stale.
    EXPECT_EQ(&*set.Find(-1), kept);
    for (int v : live) set.Erase(v);
    EXPECT_EQ(set.GetRoot(), nullptr);
    EXPECT_EQ(set.GetNodeStore().GetNumAllocations(), 0);
}

TEST(SortedSet, ClearReturnsEveryNodeToAFixedStore) {
    cIntNode nodes[64];
    cFixedIntSet set;
    set.GetNodeStore().Init(64, nodes);
    // 37 and 64 have no common factor, so the products modulo 64 give every value from 0 to 63
    // once and fill the store in a scattered order.
    for (int v = 0; v < 64; ++v) set.Insert((v * 37) % 64);
    for (int v = 0; v < 64; v += 3) set.Erase(v);  // an unbalanced shape for the walk
    EXPECT_EQ(set.GetNodeStore().GetNumAllocations(), set.GetSize());
    set.Clear();
    EXPECT_EQ(set.GetNodeStore().GetNumAllocations(), 0);
    EXPECT_EQ(set.GetSize(), 0);
    EXPECT_EQ(set.GetRoot(), nullptr);
    for (int v = 0; v < 64; ++v) EXPECT_TRUE(set.Insert(v).IsValid());  // every node came back
    set.Clear();
}

TEST(SortedSet, ExhaustedStoreGivesEndAndKeepsTheCount) {
    cLogCapture log;
    // The three nodes live inside the set itself, so no Init call is needed. The log capture is
    // made first to catch the assertion of the fourth insert.
    cSortedSet<int, cEmbeddedFixedSizeAllocator<cIntNode, 3>> set;
    for (int v : {1, 2, 3}) set.Insert(v);
    EXPECT_TRUE(log.Assertions().empty());
    EXPECT_FALSE(set.Insert(4).IsValid());
    EXPECT_TRUE(log.Asserted("p != NULL", "Fixed size allocator out of items!"));
    // The failed insert must not count the item or link anything, so size, contents and tree are
    // as before.
    EXPECT_EQ(set.GetSize(), 3);
    EXPECT_EQ(Contents(set), (std::vector<int>{1, 2, 3}));
    CheckTree(set, true);
    set.Erase(2);
    EXPECT_TRUE(set.Insert(4).IsValid());  // a freed node serves again
    EXPECT_EQ(Contents(set), (std::vector<int>{1, 3, 4}));
}

// Owns a counted object; only movable.
struct cOwned {
    // Goes up and down with construction and destruction, so a leak leaves it too high and a
    // double delete too low.
    static inline int s_nLive = 0;
    cOwned() { ++s_nLive; }
    ~cOwned() { --s_nLive; }
};
struct cOwning {
    int key;
    std::unique_ptr<cOwned> object;
    bool operator<(const cOwning& o) const { return key < o.key; }
};

TEST(SortedSet, MoveOnlyOwningElementsAreDeletedOnce) {
    {
        cSortedSet<cOwning> set;
        for (int k = 0; k < 10; ++k) set.Insert(cOwning{k, std::make_unique<cOwned>()});
        EXPECT_EQ(cOwned::s_nLive, 10);

        cOwning dup{3, std::make_unique<cOwned>()};
        // std::move only offers the object. The duplicate is detected before anything is moved
        // out, which is why dup can be offered again.
        EXPECT_FALSE(set.Insert(std::move(dup)).IsValid());
        EXPECT_NE(dup.object, nullptr);  // not taken: the caller still owns it
        // Kept as a plain address, because dup gives up its object in the next call.
        cOwned* replacement = dup.object.get();
        EXPECT_TRUE(set.Insert(std::move(dup), true).IsValid());  // the old object goes
        EXPECT_EQ(dup.object, nullptr);
        EXPECT_EQ(set.Find(cOwning{3, nullptr})->object.get(), replacement);
        // Eleven objects lived while dup held its own. The replacement moved in and the old one
        // was deleted, which leaves ten.
        EXPECT_EQ(cOwned::s_nLive, 10);

        set.Erase(cOwning{5, nullptr});
        EXPECT_EQ(cOwned::s_nLive, 9);
        set.Clear();
        EXPECT_EQ(cOwned::s_nLive, 0);
        // One item stays in the set on purpose, so that the end of this scope tests the
        // destructor.
        set.Insert(cOwning{1, std::make_unique<cOwned>()});
    }
    EXPECT_EQ(cOwned::s_nLive, 0);  // the destructor clears
}

}  // namespace
