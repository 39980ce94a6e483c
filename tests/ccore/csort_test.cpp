#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "ccore/ccomparebyorder.h"
#include "ccore/csort.h"

namespace {

// Three-way comparison that records every pair it is asked about.
struct cRecordingCompare {
    std::vector<std::pair<int, int>>* pairs;
    int operator()(int a, int b) const {
        pairs->push_back({a, b});
        return a < b ? -1 : (a > b ? 1 : 0);
    }
};

// Ordered by key alone; the tag tells equal keys apart.
struct cKeyed {
    int key;
    int tag;
};
struct cKeyedCompare {
    int* count;
    int operator()(const cKeyed& a, const cKeyed& b) const {
        ++*count;
        return a.key - b.key;
    }
};

TEST(QuickSort, ZeroOrOneItemComparesNothing) {
    std::vector<std::pair<int, int>> pairs;
    int one = 5;
    QuickSort(&one, 0, cRecordingCompare{&pairs});
    QuickSort(&one, 1, cRecordingCompare{&pairs});
    QuickSort(static_cast<int*>(nullptr), 0, cRecordingCompare{&pairs});
    EXPECT_TRUE(pairs.empty());
    EXPECT_EQ(one, 5);
}

// A selection sort of n items makes exactly n (n - 1) / 2 comparisons.
TEST(QuickSort, ShortRangesOnlyRunTheSelectionSort) {
    std::mt19937 rng(5);
    for (unsigned n = 2; n <= 8; ++n) {
        std::vector<int> v(n);
        for (int& x : v) x = int(rng() % 10);
        std::vector<int> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        std::vector<std::pair<int, int>> pairs;
        QuickSort(v.data(), n, cRecordingCompare{&pairs});
        EXPECT_EQ(v, sorted);
        EXPECT_EQ(pairs.size(), n * (n - 1) / 2) << n;
    }
}

// Nine reversed items: the median of three is asked through the comparison object,
// then one partition pass, then selection sorts finish the parts.
TEST(QuickSort, NineReversedItems) {
    std::vector<int> v = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    std::vector<std::pair<int, int>> pairs;
    QuickSort(v.data(), 9, cRecordingCompare{&pairs});
    EXPECT_EQ(v, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    ASSERT_GE(pairs.size(), 3u);
    EXPECT_EQ(pairs[0], std::make_pair(9, 5));  // lo, mid: swapped
    EXPECT_EQ(pairs[1], std::make_pair(5, 1));  // lo, hi: swapped
    EXPECT_EQ(pairs[2], std::make_pair(9, 5));  // mid, hi: swapped
    for (const auto& p : pairs) EXPECT_TRUE(p.first >= 1 && p.first <= 9 && p.second >= 1 && p.second <= 9);
}

// Equal items stay where they are and no range is pushed or continued: the one
// partition pass costs 3 + (n - 1) + 1 + (n - 3) comparisons, 2n - 1 in all.
TEST(QuickSort, EqualItemsStayInPlaceWithoutRanges) {
    for (unsigned n : {9u, 10u, 257u, 1000u}) {
        std::vector<cKeyed> v(n);
        for (unsigned i = 0; i < n; ++i) v[i] = {4, int(i)};
        int count = 0;
        QuickSort(v.data(), n, cKeyedCompare{&count});
        EXPECT_EQ(count, int(2 * n - 1)) << n;
        for (unsigned i = 0; i < n; ++i) EXPECT_EQ(v[i].tag, int(i));
    }
}

TEST(QuickSort, SortsLargeInputsOfEveryShape) {
    std::mt19937 rng(9);
    const unsigned n = 20000;
    std::vector<std::vector<int>> inputs(5, std::vector<int>(n));
    for (unsigned i = 0; i < n; ++i) {
        inputs[0][i] = int(rng());
        inputs[1][i] = int(i);
        inputs[2][i] = int(n - i);
        inputs[3][i] = int(rng() % 4);  // many equal runs
        inputs[4][i] = int(i % 2 ? i : n - i);
    }
    for (std::vector<int>& v : inputs) {
        std::vector<int> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        QuickSort(v.data(), n, [](int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); });
        EXPECT_EQ(v, sorted);
    }
}

TEST(ShortSort, KeepsTheFirstOfEqualMaxima) {
    // The first of the equal maxima is swapped to the end on the first pass.
    std::vector<cKeyed> v = {{7, 0}, {1, 1}, {7, 2}, {3, 3}};
    int count = 0;
    ShortSort(&v[0], &v[3], cKeyedCompare{&count});
    EXPECT_EQ(v[3].tag, 0);
    EXPECT_EQ(v[2].tag, 2);
    EXPECT_EQ(v[0].key, 1);
    EXPECT_EQ(v[1].key, 3);
    EXPECT_EQ(count, 6);
}

TEST(HeapSort, PutsCompFirstItemsAtTheFront) {
    std::mt19937 rng(2);
    for (int n : {0, 1, 2, 3, 17, 1000}) {
        std::vector<int> v(n);
        for (int& x : v) x = int(rng() % 100);
        std::vector<int> expected = v;
        std::sort(expected.begin(), expected.end(), std::greater<int>());
        HeapSort(v.data(), n, [](int a, int b) { return a > b; });  // larger first
        EXPECT_EQ(v, expected) << n;
    }
}

TEST(HeapSort, SiftDownRestoresTheHeapBelowAnItem) {
    // A max-heap by less-than except at the root.
    int items[] = {1, 9, 8, 7, 6, 5, 4};
    auto less = [](int a, int b) { return a < b; };
    SiftDown(items, 0, 7, less);
    EXPECT_EQ(items[0], 9);
    EXPECT_EQ(items[1], 7);
    EXPECT_EQ(items[3], 1);
    for (int i = 1; i < 7; ++i) EXPECT_FALSE(less(items[(i - 1) / 2], items[i])) << i;
}

// A load request: the GUID first, then the object's type, its batch index and position.
struct cLoadRequest {
    uint32_t guidFirst, guidSecond;
    uint32_t type;
    int index, position;
    bool operator<(const cLoadRequest& o) const {
        return guidFirst != o.guidFirst ? guidFirst < o.guidFirst : guidSecond < o.guidSecond;
    }
    bool operator==(const cLoadRequest& o) const {
        return guidFirst == o.guidFirst && guidSecond == o.guidSecond;
    }
};

TEST(CompareByOrder, OrdersLoadRequestsByFirstThenSecondHalf) {
    CompareByOrder<cLoadRequest> comp;
    const cLoadRequest a{1, 0xFFFFFFFF, 0, 0, 0}, b{2, 0, 0, 0, 0}, c{0x80000000u, 1, 0, 0, 0};
    EXPECT_EQ(comp(a, b), -1);
    EXPECT_EQ(comp(b, a), 1);
    EXPECT_EQ(comp(a, a), 0);
    EXPECT_EQ(comp(b, c), -1);  // unsigned halves

    std::vector<cLoadRequest> batch;
    std::mt19937 rng(4);
    for (int i = 0; i < 100; ++i)
        batch.push_back({uint32_t(rng() % 4) * 0x40000000u, uint32_t(rng() % 5), 7, i, i});
    QuickSort(batch.data(), unsigned(batch.size()), comp);
    for (size_t i = 1; i < batch.size(); ++i) EXPECT_NE(comp(batch[i - 1], batch[i]), 1) << i;
}

}  // namespace
