// Merge sort of circular linked lists: the edge shapes, tie order and agreement with a plain sort.
#include "ccore/cmergesortlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// The id records the place in the vector in most tests, so items with equal keys can be told apart
// after sorting.
struct Item {
    int key;
    int id;
    Item* pNext = nullptr;
    Item* pPrev = nullptr;
};

struct ByKey {
    int operator()(const Item& a, const Item& b) const {
        return a.key < b.key ? -1 : (a.key > b.key ? 1 : 0);
    }
};

// Links the items into a circle in vector order. The modulo closes it: with n = 3, item 0 gets (0
// + 3 - 1) % 3 = 2 as its predecessor, and a single item links to itself. The links point into the
// vector, so it must not be resized afterwards.
Item* Ring(std::vector<Item>& items) {
    const size_t n = items.size();
    for (size_t i = 0; i < n; ++i) {
        items[i].pNext = &items[(i + 1) % n];
        items[i].pPrev = &items[(i + n - 1) % n];
    }
    return n ? &items[0] : nullptr;
}

Item* Sort(Item* head) { return MergeSortList<Item, &Item::pNext, &Item::pPrev>(head, ByKey()); }

// The ids in ring order from head, checking that both links agree.
std::vector<int> Walk(Item* head) {
    std::vector<int> ids;
    Item* p = head;
    // Needs a non-null head. The size limit ends the walk if a broken ring never returns to its
    // head.
    do {
        EXPECT_EQ(p->pNext->pPrev, p);
        ids.push_back(p->id);
        p = p->pNext;
    } while (p != head && ids.size() < 100000);
    return ids;
}

TEST(MergeSortList, EdgeShapes) {
    EXPECT_EQ(Sort(nullptr), nullptr);
    std::vector<Item> one{{7, 0}};
    Item* head = Sort(Ring(one));
    EXPECT_EQ(head, &one[0]);
    EXPECT_EQ(head->pNext, head);
    EXPECT_EQ(head->pPrev, head);

    std::vector<Item> three{{3, 3}, {1, 1}, {2, 2}};
    head = Sort(Ring(three));
    EXPECT_EQ(Walk(head), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(head->pPrev->id, 3);
}

TEST(MergeSortList, EqualKeysFromTheLaterRunComeFirst) {
    std::vector<Item> two{{5, 0}, {5, 1}};
    // Ties are not kept in input order: the item linked second comes out first.
    EXPECT_EQ(Walk(Sort(Ring(two))), (std::vector<int>{1, 0}));
}

TEST(MergeSortList, AgreesWithASortOfTheKeys) {
    std::mt19937 rng(7);
    for (int n : {2, 5, 64, 1000, 1023}) {
        std::vector<Item> items(n);
        for (int i = 0; i < n; ++i) items[i] = {int(rng() % 50), i, nullptr, nullptr};
        std::vector<int> keys;
        for (const Item& it : items) keys.push_back(it.key);
        std::sort(keys.begin(), keys.end());
        Item* head = Sort(Ring(items));
        std::vector<int> sorted;
        // Sorting relinks the items without moving them, so an id still indexes its item. Keys are
        // compared instead of ids because ties may change order.
        for (int id : Walk(head)) sorted.push_back(items[id].key);
        EXPECT_EQ(sorted, keys) << n;
    }
}

}  // namespace
