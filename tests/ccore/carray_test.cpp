/*
 * Checks cArray inside fixed memory pools: its block layout, resizing, copying, removal, index
 * checks and behaviour without memory. An array takes its storage from the pool its own address
 * lies in, so cInPool builds the array objects inside a pool and destroys them at the end of their
 * scope. The ArrayTest fixture then expects both of its pools to be empty and no cTracked instance
 * to be left, which makes its tests leak checks as well. Reported errors are read back through
 * cLogCapture.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <set>
#include <string>

#include "ccore/carray.h"
#include "ccore/cdynamicmemallocator.h"
#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"

namespace {

// An object of type T constructed inside a pool for the test's lifetime.
template <class T>
class cInPool {
public:
    // Places T in the pool's memory with an alignment of at least 4: a T aligned to 1 asks for 4,
    // one aligned to 8 for 8.
    template <class... TArgs>
    explicit cInPool(cMemPool& pool, const TArgs&... args)
        : m_p(new (pool.GetAllocator()->Alloc(sizeof(T), alignof(T) < 4 ? 4 : alignof(T), "test", __LINE__))
                  T(args...)) {}
    // The destructor runs before the memory goes back, so that an array can still release its item
    // block.
    ~cInPool() {
        m_p->~T();
        cMemFree(m_p);
    }
    cInPool(const cInPool&) = delete;
    cInPool& operator=(const cInPool&) = delete;
    T& operator*() const { return *m_p; }
    T* operator->() const { return m_p; }

private:
    T* m_p;
};

// Records every live instance, so that a second destruction or a leak shows.
struct cTracked {
    static inline std::set<const cTracked*> s_live;
    static inline int s_nBadDestroys = 0;
    int value;
    explicit cTracked(int v = 0) : value(v) { s_live.insert(this); }
    cTracked(const cTracked& o) : value(o.value) { s_live.insert(this); }
    cTracked& operator=(const cTracked& o) {
        value = o.value;
        return *this;
    }
    // erase returns 0 for an address that is not recorded, which means a second destruction or one
    // of raw memory.
    ~cTracked() {
        if (!s_live.erase(this)) ++s_nBadDestroys;
    }
};

// Needs 16-byte alignment, more than the pool's 8, which forces a pad before element 0.
struct alignas(16) cVec4 {
    float f[4];
};

// Reads the 32-bit word just before element 0: the item count, with the pad in its top two bits.
uint32_t HeaderOf(const void* data) { return static_cast<const uint32_t*>(data)[-1]; }

class ArrayTest : public ::testing::Test {
protected:
    ArrayTest() : m_pool("ArrayTest", 64 * 1024, 0), m_other("ArrayOther", 16 * 1024, 0) {}
    // Runs after the test body's cInPool locals are gone, so both pools should be back to zero
    // bytes in use.
    ~ArrayTest() override {
        EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), 0u);  // nothing leaked
        EXPECT_EQ(m_other.GetAllocator()->GetUsedSize(), 0u);
        EXPECT_TRUE(cTracked::s_live.empty());
        EXPECT_EQ(cTracked::s_nBadDestroys, 0);
    }
    cDynamicMemAllocator* Dynamic(cMemPool& pool) {
        return static_cast<cDynamicMemAllocator*>(pool.GetAllocator());
    }

    cStaticMemPool m_pool;
    cStaticMemPool m_other;
};

TEST_F(ArrayTest, SizesAreExact) {
    cInPool<cArray<int>> a(m_pool);
    EXPECT_EQ(a->GetData(), nullptr);
    EXPECT_EQ(a->GetSize(), 0);
    a->SetSize(3, 7);
    ASSERT_EQ(a->GetSize(), 3);
    // An int needs no pad after the 4-byte header, so the whole word equals the count.
    EXPECT_EQ(HeaderOf(a->GetData()), 3u);
    EXPECT_EQ(cMemPool::GetPool(a->GetData()), &m_pool);
    uint32_t block = 0, recorded = 0;
    int pad = 0;
    // The header word and three ints: 16 bytes, the allocator's smallest rounding.
    ASSERT_TRUE(
        Dynamic(m_pool)->GetBlockInfo(reinterpret_cast<uint8_t*>(a->GetData()) - 4, &block, &recorded, &pad));
    EXPECT_EQ(recorded, 16u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ((*a)[i], 7);
}

TEST_F(ArrayTest, ResizeToTheSameSizeKeepsTheBlock) {
    cInPool<cArray<int>> a(m_pool);
    a->SetSize(4, 1);
    int* block = a->GetData();
    a->SetSize(4, 9);
    EXPECT_EQ(a->GetData(), block);
    EXPECT_EQ((*a)[3], 1);  // the prototype was not read
    a->SetSize(0, 0);
    EXPECT_EQ(a->GetData(), nullptr);
    EXPECT_EQ(a->GetSize(), 0);
    a->SetSize(2, 5);
    a->SetSize(-3, 0);
    EXPECT_EQ(a->GetData(), nullptr);
    EXPECT_EQ(a->GetSize(), 0);
}

TEST_F(ArrayTest, PrototypeMayBeAnItemOfTheArray) {
    cInPool<cArray<std::string>> a(m_pool);
    a->Add("a");
    a->Add("b");
    // The prototype refers into the block that this call outgrows, so its value must survive until
    // slots 2 to 4 are filled with "a".
    a->SetSize(5, (*a)[0]);
    ASSERT_EQ(a->GetSize(), 5);
    const char* expected[] = {"a", "b", "a", "a", "a"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ((*a)[i], expected[i]);
}

TEST_F(ArrayTest, AssignmentKeepsOrReplacesTheTargetsBlock) {
    // The target same will already hold three items and keeps its block; other holds four and
    // needs a new one, from its own pool.
    cInPool<cArray<int>> source(m_other), same(m_pool), other(m_pool);
    source->SetSize(3, 0);
    for (int i = 0; i < 3; ++i) (*source)[i] = i + 10;
    same->SetSize(3, 0);
    other->SetSize(4, 0);
    int* sameBlock = same->GetData();
    *same = *source;
    EXPECT_EQ(same->GetData(), sameBlock);
    *other = *source;
    ASSERT_EQ(other->GetSize(), 3);
    EXPECT_EQ(cMemPool::GetPool(other->GetData()), &m_pool);  // the target's pool, not the source's
    for (int i = 0; i < 3; ++i) EXPECT_EQ((*other)[i], i + 10);
    EXPECT_EQ((*same)[2], 12);

    const uint32_t used = m_pool.GetAllocator()->GetUsedSize();
    cInPool<cArray<int>> empty(m_other);
    *other = *empty;
    EXPECT_EQ(other->GetData(), nullptr);
    EXPECT_LT(m_pool.GetAllocator()->GetUsedSize(), used);
    *other = *other;  // self-assignment of an empty array
    EXPECT_EQ(other->GetSize(), 0);
}

TEST_F(ArrayTest, CopyConstructionTakesTheNewArraysPool) {
    struct cHolder {
        cArray<int> a;
    };
    cInPool<cHolder> source(m_other);
    source->a.Add(1);
    source->a.Add(2);
    // The new array lies in m_pool, so its items go there although the source and its items are in
    // m_other.
    cInPool<cArray<int>> copy(m_pool, source->a);
    ASSERT_EQ(copy->GetSize(), 2);
    EXPECT_EQ(cMemPool::GetPool(copy->GetData()), &m_pool);
    EXPECT_EQ((*copy)[1], 2);
}

TEST_F(ArrayTest, Remove) {
    cLogCapture log;
    cInPool<cArray<char>> a(m_pool);
    a->Add('x');
    a->Remove(0);
    EXPECT_EQ(a->GetData(), nullptr);
    for (char c : {'a', 'b', 'c'}) a->Add(c);
    a->Remove(1);
    ASSERT_EQ(a->GetSize(), 2);
    EXPECT_EQ((*a)[0], 'a');
    EXPECT_EQ((*a)[1], 'c');
    EXPECT_TRUE(log.Assertions().empty());
    char* block = a->GetData();
    a->Remove(2);  // the size: reported, nothing happens
    EXPECT_TRUE(log.Asserted("( nIndex >= 0 ) && ( nIndex < GetSize( ) )"));
    EXPECT_EQ(a->GetData(), block);
    EXPECT_EQ(a->GetSize(), 2);
}

// Element 0 on a multiple of the alignment, the pad in the header's top bits, and the
// block that Free releases is the one that was allocated (the pool reports no leak).
TEST_F(ArrayTest, AlignedElementsSitOnTheirAlignment) {
    // The filler sizes run 4, 12, 20 up to 44 bytes, shifting where the next block starts so that
    // different pads can occur.
    for (int filler = 0; filler < 6; ++filler) {
        void* shift = m_pool.GetAllocator()->Alloc(4 + 8 * filler, 4, "test", __LINE__);
        cInPool<cArray<cVec4>> v(m_pool);
        v->SetSize(5, cVec4{{1, 2, 3, 4}});
        const uintptr_t first = reinterpret_cast<uintptr_t>(v->GetData());
        EXPECT_EQ(first % 16, 0u);
        EXPECT_EQ(v->GetSize(), 5);  // whatever the pad
        const uint32_t pad = HeaderOf(v->GetData()) >> 30;
        EXPECT_NE(pad, 0u);  // pool blocks start on 8: element 0 is 8 or 16 bytes in
        // The pad counts 4-byte words: with pad 1 the block starts 8 bytes before element 0, with
        // pad 3 it starts 16 before.
        uint8_t* start = reinterpret_cast<uint8_t*>(first) - 4 - 4 * pad;
        uint32_t block = 0, recorded = 0;
        int tagPad = 0;
        EXPECT_TRUE(Dynamic(m_pool)->GetBlockInfo(start, &block, &recorded, &tagPad)) << pad;
        EXPECT_EQ(cArray<cVec4>::GetAlignment(), 16u);

        cInPool<cArray<const void*>> p(m_pool);  // pointers: 8-aligned on this host
        p->SetSize(3, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p->GetData()) % alignof(const void*), 0u);
        EXPECT_EQ(p->GetSize(), 3);
        cMemFree(shift);
    }
}

TEST_F(ArrayTest, BadIndexIsReported) {
    cLogCapture log;
    cInPool<cArray<int>> a(m_pool);
    a->SetSize(2, 4);
    const cArray<int>& c = *a;
    (*a)[-1] = 99;
    EXPECT_EQ(c[2], c[2]);
    // One report from the write at -1 and two from the pair of reads at 2.
    EXPECT_EQ(log.Count("Assert( ( nIndex >= 0 ) && ( nIndex < GetSize( ) ) )"), 3);
    (*a)[2u] = 98;
    EXPECT_EQ(c[7u], c[7u]);
    EXPECT_TRUE(log.Asserted("( int ) nIndex < GetSize( )"));
    EXPECT_EQ((*a)[0], 4);
    EXPECT_EQ((*a)[1u], 4);
    // Index -1 would be the header word, so an intact count shows that the write at -1 missed it.
    EXPECT_EQ(a->GetSize(), 2);
}

TEST_F(ArrayTest, AnArrayOutsideEveryPoolStaysEmpty) {
    cLogCapture log;
    cArray<int> onStack;
    onStack.SetSize(3, 1);
    EXPECT_TRUE(log.Asserted("pPool != NULL", "Array must be contained within a pool."));
    EXPECT_TRUE(log.Contains("common\\inc\\ccore\\carray( "));
    EXPECT_EQ(onStack.GetData(), nullptr);
    EXPECT_EQ(onStack.GetSize(), 0);
    onStack.Add(2);
    onStack.Remove(0);
    EXPECT_EQ(onStack.GetSize(), 0);
}

TEST_F(ArrayTest, AFullPoolLeavesTheArrayEmpty) {
    cLogCapture log;
    cStaticMemPool tiny("ArrayTiny", 1024, MAF_QUIET);
    {
        cInPool<cArray<int>> a(tiny);
        a->SetSize(4, 1);
        // 400000 bytes cannot come from a 1024-byte pool. The four old items are given up too, so
        // the array ends empty.
        a->SetSize(100000, 2);
        EXPECT_EQ(a->GetData(), nullptr);
        EXPECT_EQ(a->GetSize(), 0);
    }
    EXPECT_EQ(tiny.GetAllocator()->GetUsedSize(), 0u);
}

TEST_F(ArrayTest, ArraysOfArraysFollowTheOuterBlock) {
    cInPool<cArray<cArray<int>>> outer(m_pool);
    cInPool<cArray<cArray<int>>> elsewhere(m_other);
    // Empty, so it can be copied as a prototype though it lies outside the pools.
    const cArray<int> empty;
    outer->SetSize(3, empty);
    for (int i = 0; i < 3; ++i) (*outer)[i].SetSize(i + 1, i);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cMemPool::GetPool((*outer)[i].GetData()), &m_pool);
    *elsewhere = *outer;  // the inner copies live in the other pool's block, so their items do
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ((*elsewhere)[i].GetSize(), i + 1);
        EXPECT_EQ(cMemPool::GetPool((*elsewhere)[i].GetData()), &m_other);
        EXPECT_EQ((*elsewhere)[i][i], i);
    }
}

TEST_F(ArrayTest, EveryOldItemIsDestroyedOnce) {
    cInPool<cArray<cTracked>> a(m_pool), b(m_pool);
    const cTracked proto(3);
    a->SetSize(4, proto);
    a->Add(cTracked(8));
    // The 1 is proto; the 5 are four copies of it and the added item, whose temporary is already
    // gone.
    EXPECT_EQ(cTracked::s_live.size(), 1u + 5u);
    a->Remove(1);
    EXPECT_EQ(cTracked::s_live.size(), 1u + 4u);
    EXPECT_EQ((*a)[3].value, 8);
    a->SetSize(2, proto);
    EXPECT_EQ(cTracked::s_live.size(), 1u + 2u);
    b->SetSize(5, proto);
    *b = *a;  // size-changing assignment
    // These are proto, two items in a and two in b, whose five old ones are destroyed.
    EXPECT_EQ(cTracked::s_live.size(), 1u + 4u);
    *b = *a;  // equal sizes: assigned in place
    EXPECT_EQ(cTracked::s_live.size(), 1u + 4u);
    a->Free();
    b->Free();
    EXPECT_EQ(cTracked::s_live.size(), 1u);
    EXPECT_EQ(cTracked::s_nBadDestroys, 0);
}

TEST_F(ArrayTest, ConstructAtFillsPlainItems) {
    cInPool<cArray<float>> a(m_pool);
    a->SetSize(3, 0.0f);
    // SetSize has to make the slots first; floats need no destruction before being built over.
    // Item 2 becomes 2 * 0.5 = 1.
    for (int i = 0; i < 3; ++i) a->ConstructAt(i, float(i) * 0.5f);
    EXPECT_EQ((*a)[2], 1.0f);
}

TEST(ArrayLeaks, BlocksCarryTheArraysTag) {
    cLogCapture log;
    {
        cStaticMemPool pool("ArrayLeak", 4096, 0);
        // Tagged "test", so the carray text in the log can come from the item block alone. The
        // inner scope ends the pool, and with it the leak report, before the log is read.
        void* mem = pool.GetAllocator()->Alloc(sizeof(cArray<int>), 8, "test", 1);
        auto* a = new (mem) cArray<int>;
        a->SetSize(2, 0);  // never freed: the pool's leak report names the array header
    }
    EXPECT_TRUE(log.Contains("common\\inc\\ccore\\carray( "));
}

}  // namespace
