/*
 * Checks cVector growth, shrinking, item lifetime and index checks through its public calls.
 * Expected capacities are exact numbers, so a change to the growth rule shows up here. A counting
 * item type, raw storage and a log capture reveal what sizes alone would not.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "ccore/cvector.h"
#include "common/logcapture.h"

namespace {

// Counts live instances so that every copy is matched by one destruction.
struct cCounted {
    static inline int s_nLive = 0;
    int value;
    explicit cCounted(int v = 0) : value(v) { ++s_nLive; }
    cCounted(const cCounted& o) : value(o.value) { ++s_nLive; }
    cCounted& operator=(const cCounted&) = default;
    ~cCounted() { --s_nLive; }
};

// The expected numbers fit a size rounded up to a multiple of 4 plus half of that: 1 gives 4 + 2 =
// 6, and 7 gives 8 + 4 = 12.
TEST(Vector, CapacityGrowsByHalfOfTheRoundedSize) {
    cVector<int> v;
    EXPECT_EQ(v.GetData(), nullptr);
    v.Add(1);
    EXPECT_EQ(v.GetCapacity(), 6);
    for (int i = 2; i <= 6; ++i) v.Add(i);
    EXPECT_EQ(v.GetCapacity(), 6);
    v.Add(7);
    EXPECT_EQ(v.GetCapacity(), 12);
    EXPECT_EQ(v.GetSize(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(v[i], i + 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(v.GetData()) % 16, 0u);
}

TEST(Vector, ShrinkKeepsTheBlockAndCapacity) {
    cVector<int> v;
    v.SetSize(10, 4);
    EXPECT_EQ(v.GetCapacity(), 18);
    v[0] = 0;
    v[1] = 1;
    v[2] = 2;
    int* block = v.GetData();
    v.SetSize(3, 9);
    EXPECT_EQ(v.GetData(), block);
    EXPECT_EQ(v.GetCapacity(), 18);
    ASSERT_EQ(v.GetSize(), 3);
    EXPECT_EQ(v[2], 2);
    v.SetSize(5, 9);  // regrowing within the capacity fills only the new items
    EXPECT_EQ(v.GetData(), block);
    EXPECT_EQ(v[2], 2);
    EXPECT_EQ(v[4], 9);
}

TEST(Vector, PrototypeMayBeAnItemOfTheVector) {
    cVector<std::string> v;
    v.Add("first");
    for (int i = 0; i < 20; ++i) v.Add(v[0]);  // crosses several reallocations
    ASSERT_EQ(v.GetSize(), 21);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(v[i], "first");
}

TEST(Vector, EveryItemIsDestroyedOnce) {
    {
        cVector<cCounted> v;
        for (int i = 0; i < 13; ++i) v.Add(cCounted(i));
        EXPECT_EQ(cCounted::s_nLive, 13);
        // The prototype is a temporary that dies with this statement, so only the 4 items kept are
        // still counted.
        v.SetSize(4, cCounted());
        EXPECT_EQ(cCounted::s_nLive, 4);
        v.SetSize(30, cCounted(7));
        EXPECT_EQ(cCounted::s_nLive, 30);
        EXPECT_EQ(v[3].value, 3);
        EXPECT_EQ(v[29].value, 7);
    }
    EXPECT_EQ(cCounted::s_nLive, 0);
}

TEST(Vector, DestroyedVectorIsAllZero) {
    // Raw storage outlives the vector built in it, so its bytes can be compared after the explicit
    // destructor call.
    alignas(cVector<int>) unsigned char storage[sizeof(cVector<int>)];
    auto* v = new (storage) cVector<int>;
    v->SetSize(5, 1);
    v->~cVector<int>();
    unsigned char zero[sizeof(storage)] = {};
    EXPECT_EQ(std::memcmp(storage, zero, sizeof(storage)), 0);
}

TEST(Vector, BadIndexIsReportedAndStaysInsideStorage) {
    cLogCapture log;
    cVector<int> v;
    v.Add(5);
    // Execution goes on after the failed index check, so both writes happen; item 0 must still
    // hold 5 afterwards.
    v[1] = 99;
    v[-1] = 98;
    EXPECT_TRUE(log.Asserted("( nIndex >= 0 ) && ( nIndex < GetSize( ) )"));
    EXPECT_TRUE(log.Contains("common\\inc\\ccore\\cvector( "));
    EXPECT_EQ(v[0], 5);
    EXPECT_EQ(v.GetSize(), 1);
}

}  // namespace
