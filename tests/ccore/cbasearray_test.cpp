/*
 * Checks cBaseArray, an array of pointers to objects that it destroys when they are removed,
 * replaced or cut off. The arrays under test are members of a cArrayOwner, whose address decides
 * which pool their storage and clones come from, and Add records that owner in the item.
 * cArrayItem and its derived classes count their destructions and carry one value, so that
 * ownership and file contents can be followed. The file tests write an array with WriteFile, then
 * read it back or inspect the bytes. TearDown deletes the owners and expects the fixture's two
 * pools to be empty.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ccore/cbasearray.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "testobjects.h"

namespace {

// An owned item with one value in a version-1 block; counts its destructions and remembers how it
// was set up.
class cArrayItem : public cBase {
public:
    TEST_OBJECT_TYPE(cArrayItem, cBase, TESTTYPE_ARRAYS_FIRST, &cNewObject<cArrayItem>)
    explicit cArrayItem(cBase* owner = nullptr) : cBase(owner) {}
    // The derived cArrayItemQ and cArrayItemR run this too, so s_nDestroyed counts them along with
    // plain items.
    ~cArrayItem() override { ++s_nDestroyed; }
    void CopyFrom(const cBase* source) override { TypedCopy(*this, source); }
    void Write(cFile& file) const override {
        cWriteBlock block(file, 1);
        block.WriteInt(m_nValue);
    }
    // Takes the value just from a version 1 block; another version is reported and leaves m_nValue
    // as it was. The block is ended on both paths.
    bool Read(cFile& file, cMemPool*) override {
        cReadBlock block(file, 1, true);
        bool ok = block.IsVersion(1);
        if (ok)
            m_nValue = block.ReadInt();
        else
            block.ReadFailed(Type());
        block.End();
        return ok;
    }
    // Records its arguments instead of setting anything up, so a test can see what the array
    // passed on.
    void Initialize(cMemPool* pool, bool callBase) override {
        m_pInitPool = pool;
        m_bInitCallBase = callBase;
    }

    static inline int s_nDestroyed = 0;
    int32_t m_nValue = 0;
    cMemPool* m_pInitPool = nullptr;
    bool m_bInitCallBase = false;
};

// Adds no data: it differs from cArrayItem in its type alone, which shows whether clones and reads
// keep the stored class.
class cArrayItemQ : public cArrayItem {
public:
    TEST_OBJECT_TYPE(cArrayItemQ, cArrayItem, TESTTYPE_ARRAYS_FIRST + 1, &cNewObject<cArrayItemQ>)
    explicit cArrayItemQ(cBase* owner = nullptr) : cArrayItem(owner) {}
    void CopyFrom(const cBase* source) override { TypedCopy(*this, source); }
};

class cArrayItemR : public cArrayItem {
public:
    TEST_OBJECT_TYPE(cArrayItemR, cArrayItem, TESTTYPE_ARRAYS_FIRST + 2, &cNewObject<cArrayItemR>)
    explicit cArrayItemR(cBase* owner = nullptr) : cArrayItem(owner) {}
    void CopyFrom(const cBase* source) override { TypedCopy(*this, source); }
};

// A class outside the item hierarchy, with an empty record.
class cArrayStranger : public cBase {
public:
    TEST_OBJECT_TYPE(cArrayStranger, cBase, TESTTYPE_ARRAYS_FIRST + 3, &cNewObject<cArrayStranger>)
    explicit cArrayStranger(cBase* owner = nullptr) : cBase(owner) {}
    void CopyFrom(const cBase*) override {}
    void Write(cFile& file) const override { cWriteBlock block(file, 1); }
    bool Read(cFile& file, cMemPool*) override {
        cReadBlock block(file, 1, true);
        block.End();
        return true;
    }
};

// The object that holds the arrays under test.
class cArrayOwner : public cBase {
public:
    explicit cArrayOwner(cBase* owner = nullptr) : cBase(owner) {}
    void CopyFrom(const cBase*) override {}

    // Both arrays get this object as owner. m_items accepts cArrayItem and classes derived from
    // it, m_any accepts whatever derives from cBase.
    cBaseArray<cArrayItem> m_items{this};
    cBaseArray<cBase> m_any{this};
};

// Reads 4 bytes in the host's byte order, through memcpy since the offset need not be aligned.
// Past the end it gives 0, so callers check the size first.
uint32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t w = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&w, bytes.data() + at, 4);
    return w;
}

class BaseArrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.Path().empty());
        cArrayItem::Type();
        cArrayItemQ::Type();
        cArrayItemR::Type();
        cArrayStranger::Type();
        cArrayItem::s_nDestroyed = 0;
        m_pOwner = NewOwner(m_pool);
        m_pOther = NewOwner(m_otherPool);
    }
    // If SetUp stopped early the owners are still null, which delete accepts. Items that no array
    // took must be deleted by the test, or the pool check fails.
    void TearDown() override {
        delete m_pOwner;
        delete m_pOther;
        EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), 0u);  // every item and block went back
        EXPECT_EQ(m_otherPool.GetAllocator()->GetUsedSize(), 0u);
    }
    static cArrayOwner* NewOwner(cMemPool& pool) {
        return static_cast<cArrayOwner*>(cNewObject<cArrayOwner>(&pool, nullptr));
    }
    // Makes an item in m_pool with no owner. The test must give it to an array or delete it.
    template <class T = cArrayItem>
    T* Make(int value) {
        T* item = static_cast<T*>(cNewObject<T>(&m_pool, nullptr));
        item->m_nValue = value;
        return item;
    }
    // Fills the owner's typed array with the items.
    void Fill(const std::vector<cArrayItem*>& items) {
        for (cArrayItem* item : items) m_pOwner->m_items.Add(item);
    }
    std::vector<cArrayItem*> Items() const { return Items(m_pOwner); }
    static std::vector<cArrayItem*> Items(const cArrayOwner* owner) {
        std::vector<cArrayItem*> out;
        for (int i = 0; i < owner->m_items.GetSize(); ++i) out.push_back(owner->m_items.GetAt(i));
        return out;
    }
    uint32_t Used() { return m_pool.GetAllocator()->GetUsedSize(); }

    std::string Path() const { return m_dir / "array.obj"; }
    // The inner scope ends the block before the file is closed, since it is the block's destructor
    // that finishes the block in the file.
    template <class F>
    void WriteFile(F&& content) {
        cFile file;
        ASSERT_TRUE(file.Create(Path().c_str()));
        {
            cWriteBlock block(file, 1);
            content(block);
        }
        file.Close();
    }
    // A failed ASSERT_TRUE returns from this helper alone, without calling content, and the test
    // goes on.
    template <class F>
    void ReadFile(F&& content) {
        cFile file;
        ASSERT_TRUE(file.Open(Path().c_str()));
        cReadBlock block(file, 1, true);
        content(block);
        block.End();
        file.Close();
    }
    std::vector<uint8_t> Bytes() const {
        std::ifstream in(Path(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    cScratchDir m_dir;
    cStaticMemPool m_pool{"BaseArrayTest", 0x10000, 0};
    cStaticMemPool m_otherPool{"BaseArrayOther", 0x4000, 0};
    cArrayOwner* m_pOwner = nullptr;
    cArrayOwner* m_pOther = nullptr;
};

TEST_F(BaseArrayTest, SetSizeKeepsTheFirstItemsAndDestroysTheRest) {
    cBaseArray<cArrayItem>& items = m_pOwner->m_items;
    const uint32_t empty = Used();
    items.SetSize(3);
    ASSERT_EQ(items.GetSize(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(items.GetAt(i), nullptr);
    // The count sits in the word before item 0, and the pointers are aligned.
    const uintptr_t first = reinterpret_cast<uintptr_t>(&items[0]);
    EXPECT_EQ(first % alignof(cBase*), 0u);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(first)[-1], 3u);
    EXPECT_EQ(cMemPool::GetPool(&items[0]), &m_pool);

    items.SetSize(1);
    EXPECT_EQ(items.GetSize(), 1);
    EXPECT_EQ(cArrayItem::s_nDestroyed, 0);

    cArrayItem* a = Make(1);
    items.SetAt(0, a);
    items.SetSize(3);
    items.SetAt(1, Make(2));
    items.SetAt(2, Make(3));
    // Slots 1 and 2 go with their items, which makes two destructions; the item in slot 0 stays
    // the same object.
    items.SetSize(1);
    EXPECT_EQ(items.GetAt(0), a);
    EXPECT_EQ(cArrayItem::s_nDestroyed, 2);

    items.SetSize(0);
    EXPECT_EQ(items.GetSize(), 0);
    EXPECT_EQ(cArrayItem::s_nDestroyed, 3);
    EXPECT_EQ(Used(), empty);  // no storage left
}

TEST_F(BaseArrayTest, InsertAtPlacesTheItemWithoutTakingItsOwner) {
    struct Case {
        int start;  // items already there
        int index;
        int at;  // where the new item lands
    };
    // Indexes -1 and -5 land at the front, and an index equal to the size appends, as {2, 2, 2}
    // shows.
    const Case cases[] = {{2, -1, 0}, {2, 0, 0}, {2, 1, 1}, {2, 2, 2}, {0, 0, 0}, {0, -5, 0}};
    for (const Case& c : cases) {
        std::vector<cArrayItem*> before;
        for (int i = 0; i < c.start; ++i) before.push_back(Make(i));
        Fill(before);
        cArrayItem* x = Make(99);
        m_pOwner->m_items.InsertAt(c.index, x);
        std::vector<cArrayItem*> expected = before;
        expected.insert(expected.begin() + c.at, x);
        EXPECT_EQ(Items(), expected) << "index " << c.index;
        // InsertAt stores the pointer without setting the owner, unlike Add; the array still
        // destroys x in RemoveAll below.
        EXPECT_EQ(x->GetOwner(), nullptr);
        m_pOwner->m_items.RemoveAll();
    }

    cArrayItem* a = Make(1);
    Fill({a});
    cArrayItem* x = Make(2);
    cLogCapture log;
    // With one item, 2 is past the append position 1, so the call is refused and x stays the
    // test's to delete.
    m_pOwner->m_items.InsertAt(2, x);
    EXPECT_TRUE(log.Asserted("nIndex <= GetSize( )"));
    EXPECT_EQ(Items(), std::vector<cArrayItem*>{a});
    delete x;  // not taken
}

TEST_F(BaseArrayTest, RemoveAtSetAtAndFindKeepOwnership) {
    cBaseArray<cArrayItem>& items = m_pOwner->m_items;
    cArrayItem* a = Make(1);
    cArrayItem* b = Make(2);
    Fill({a, b});
    EXPECT_EQ(items.Find(b), 1);
    EXPECT_EQ(items.Find(nullptr), -1);

    items.RemoveAt(0);
    EXPECT_EQ(cArrayItem::s_nDestroyed, 1);
    EXPECT_EQ(Items(), std::vector<cArrayItem*>{b});
    EXPECT_EQ(items.Find(a), -1);

    // Replacing an item with itself must not destroy it, or the slot would be left with a dead
    // pointer.
    items.SetAt(0, b);  // already there: nothing destroyed
    EXPECT_EQ(cArrayItem::s_nDestroyed, 1);
    cArrayItem* c = Make(3);
    items.SetAt(0, c);
    EXPECT_EQ(cArrayItem::s_nDestroyed, 2);
    EXPECT_EQ(items.GetAt(0), c);
    EXPECT_EQ(c->GetOwner(), m_pOwner);
    // Storing null destroys c but keeps the slot, which the RemoveAt below then takes away.
    items.SetAt(0, nullptr);
    EXPECT_EQ(cArrayItem::s_nDestroyed, 3);

    items.RemoveAt(0);  // the only position: no storage left
    EXPECT_EQ(items.GetSize(), 0);

    cLogCapture log;
    cArrayItem* d = Make(4);
    items.SetAt(0, d);
    items.RemoveAt(-1);
    // The array is empty, so index 0 is as invalid as -1: one report from each call.
    ASSERT_EQ(log.Assertions().size(), 2u);
    for (const auto& failed : log.Assertions())
        EXPECT_EQ(failed.expr, "( nIndex >= 0 ) && ( nIndex < GetSize( ) )");
    EXPECT_EQ(d->GetOwner(), nullptr);  // not taken
    delete d;
}

TEST_F(BaseArrayTest, TypedAddAppendsAndSetsTheOwner) {
    cArrayItem* a = Make(1);
    m_pOwner->m_items.Add(a);
    ASSERT_EQ(m_pOwner->m_items.GetSize(), 1);
    EXPECT_EQ(m_pOwner->m_items.GetAt(0), a);
    EXPECT_EQ(a->GetOwner(), m_pOwner);
    cArrayItemQ* q = Make<cArrayItemQ>(2);
    m_pOwner->m_items.Add(q);
    EXPECT_EQ(Items(), (std::vector<cArrayItem*>{a, q}));
    EXPECT_EQ(q->GetOwner(), m_pOwner);

    cArrayStranger* s = static_cast<cArrayStranger*>(cNewObject<cArrayStranger>(&m_pool, nullptr));
    m_pOwner->m_any.Add(s);
    EXPECT_EQ(m_pOwner->m_any.GetAt(0), s);
    EXPECT_EQ(s->GetOwner(), m_pOwner);
}

TEST_F(BaseArrayTest, IndexAssertionsAsWritten) {
    const std::string SIGNED = "( nIndex >= 0 ) && ( nIndex < GetSize( ) )";
    const std::string UNSIGNED = "( int ) nIndex < GetSize( )";
    cArrayItem* a = Make(1);
    cArrayItem* b = Make(2);
    Fill({a, b});
    cBaseArray<cArrayItem>& items = m_pOwner->m_items;
    const cBaseArray<cArrayItem>& constItems = items;
    struct Case {
        const char* what;
        // Lambdas without captures convert to this pointer type, so one table can hold the five
        // ways of access.
        cArrayItem* (*access)(cBaseArray<cArrayItem>&, int);
        int index;
        const std::string* expr;  // null: no assertion
        cArrayItem* result;
    };
    auto plain = [](cBaseArray<cArrayItem>& v, int i) { return v[i]; };
    auto constant = [](cBaseArray<cArrayItem>& v, int i) {
        return static_cast<const cBaseArray<cArrayItem>&>(v)[i];
    };
    auto unsig = [](cBaseArray<cArrayItem>& v, int i) { return v[static_cast<unsigned>(i)]; };
    auto constUnsig = [](cBaseArray<cArrayItem>& v, int i) {
        return static_cast<const cBaseArray<cArrayItem>&>(v)[static_cast<unsigned>(i)];
    };
    auto getAt = [](cBaseArray<cArrayItem>& v, int i) { return v.GetAt(i); };
    const Case cases[] = {
        {"[int]", plain, 1, nullptr, b},
        {"[int]", plain, -1, &SIGNED, nullptr},
        {"[int]", plain, 2, &SIGNED, nullptr},
        {"const [int]", constant, -1, &SIGNED, nullptr},
        {"const [int]", constant, 2, &SIGNED, nullptr},
        {"[unsigned]", unsig, 0, nullptr, a},
        {"[unsigned]", unsig, 2, &UNSIGNED, nullptr},
        {"const [unsigned]", constUnsig, 2, &UNSIGNED, nullptr},
        {"GetAt", getAt, 0, nullptr, a},
        {"GetAt", getAt, -1, &SIGNED, nullptr},
        {"GetAt", getAt, 2, &SIGNED, nullptr},
    };
    for (const Case& c : cases) {
        // A fresh capture per case, so that the count below belongs to this access alone. Bad
        // indexes give null rather than a neighbouring slot.
        cLogCapture log;
        EXPECT_EQ(c.access(items, c.index), c.result) << c.what << " " << c.index;
        if (c.expr) {
            ASSERT_EQ(log.Assertions().size(), 1u) << c.what << " " << c.index;
            EXPECT_EQ(log.Assertions()[0].expr, *c.expr) << c.what << " " << c.index;
        } else {
            EXPECT_TRUE(log.Assertions().empty()) << c.what << " " << c.index;
        }
    }
    EXPECT_EQ(constItems.GetAt(1), b);

    // A slot reference stores without bookkeeping: no owner given, nothing destroyed.
    cArrayItem* c = Make(3);
    // This overwrites the pointer to b, so b no longer belongs to the array and is deleted by hand
    // below; c is left for the owner to destroy.
    items[1] = c;
    EXPECT_EQ(c->GetOwner(), nullptr);
    EXPECT_EQ(cArrayItem::s_nDestroyed, 0);
    EXPECT_EQ(items.GetAt(1), c);
    delete b;
}

TEST_F(BaseArrayTest, RemoveAllDestroysFreeOnlyReleases) {
    cArrayItem* a = Make(1);
    cArrayItem* b = Make(2);
    Fill({a, b});
    m_pOwner->m_items.InsertAt(1, nullptr);
    const uint32_t withBlock = Used();
    // Free drops the slots but not the objects: a and b stay alive and can move to another owner's
    // array.
    m_pOwner->m_items.Free();
    EXPECT_EQ(m_pOwner->m_items.GetSize(), 0);
    EXPECT_EQ(cArrayItem::s_nDestroyed, 0);
    EXPECT_LT(Used(), withBlock);

    cArrayOwner* held = NewOwner(m_pool);
    held->m_items.Add(a);
    held->m_items.Add(nullptr);
    held->m_items.Add(b);
    held->m_items.RemoveAll();
    EXPECT_EQ(held->m_items.GetSize(), 0);
    EXPECT_EQ(cArrayItem::s_nDestroyed, 2);

    // Destroying the owner destroys what its arrays hold.
    held->m_items.Add(Make(3));
    held->m_items.Add(nullptr);
    delete held;
    EXPECT_EQ(cArrayItem::s_nDestroyed, 3);
}

TEST_F(BaseArrayTest, InitializeReachesEveryItem) {
    cArrayItem* a = Make(1);
    cArrayItem* b = Make(2);
    Fill({a, nullptr, b});
    // Null slots are skipped, and the items receive callBase as true although the call names just
    // a pool.
    m_pOwner->m_items.Initialize(&m_otherPool);
    for (cArrayItem* item : {a, b}) {
        EXPECT_EQ(item->m_pInitPool, &m_otherPool);
        EXPECT_TRUE(item->m_bInitCallBase);
    }
}

TEST_F(BaseArrayTest, CopyClonesIntoThisArraysPoolWithItsOwner) {
    // The source item is a cArrayItemQ in the other pool, so the clone shows where its traits come
    // from: the class from the source, the pool from the target.
    cArrayItemQ* a = static_cast<cArrayItemQ*>(cNewObject<cArrayItemQ>(&m_otherPool, nullptr));
    a->m_nValue = 5;
    m_pOther->m_items.Add(a);
    m_pOther->m_items.Add(nullptr);
    Fill({Make(1)});

    m_pOwner->m_items.Copy(m_pOther->m_items);
    EXPECT_EQ(cArrayItem::s_nDestroyed, 1);  // this array's old item
    ASSERT_EQ(m_pOwner->m_items.GetSize(), 2);
    cArrayItem* clone = m_pOwner->m_items.GetAt(0);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, a);
    EXPECT_TRUE(clone->IsType(cArrayItemQ::Type()));
    EXPECT_EQ(clone->m_nValue, 5);
    EXPECT_EQ(clone->GetOwner(), m_pOwner);
    EXPECT_EQ(cMemPool::GetPool(clone), &m_pool);
    EXPECT_EQ(m_pOwner->m_items.GetAt(1), nullptr);

    // Assignment is the same deep copy; copying from itself keeps the items.
    m_pOwner->m_items = m_pOther->m_items;
    // The clone made by Copy is the second destruction; the source's item a is untouched.
    EXPECT_EQ(cArrayItem::s_nDestroyed, 2);
    cArrayItem* kept = m_pOwner->m_items.GetAt(0);
    // Destroying the old items before cloning, as another source allows, would here destroy the
    // source itself.
    m_pOwner->m_items.Copy(m_pOwner->m_items);
    EXPECT_EQ(m_pOwner->m_items.GetAt(0), kept);

    // The temporary owner lies outside the pools, but its array is empty, so nothing is cloned.
    // The third destruction is that of kept.
    m_pOwner->m_items.Copy(cArrayOwner(nullptr).m_items);  // an empty source empties
    EXPECT_EQ(m_pOwner->m_items.GetSize(), 0);
    EXPECT_EQ(cArrayItem::s_nDestroyed, 3);
}

TEST_F(BaseArrayTest, WriteStoresTheCountThenOwnedRecords) {
    Fill({Make(9), nullptr});
    WriteFile([&](cWriteBlock& block) { m_pOwner->m_items.Write(block); });
    // The null item is stored as 0xFFFFFFFF with no block. The 44 is the file offset of the item's
    // end marker: the array starts at 20 and the marker is word 6, so 20 + 4 * 6 = 44.
    const std::vector<uint8_t> b = Bytes();
    // File header (8), the block's header (12), then the array.
    const uint32_t expected[] = {2,
                                 uint32_t(TESTTYPE_ARRAYS_FIRST),
                                 cWriteBlock::MAGICNUMBER_BEGIN,
                                 44,
                                 1,
                                 9,
                                 cWriteBlock::MAGICNUMBER_END,
                                 0xFFFFFFFF};
    // Eight words from offset 20 need at least 52 bytes; without this check Word would give 0 for
    // missing ones.
    ASSERT_GE(b.size(), 20 + sizeof(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(Word(b, 20 + 4 * i), expected[i]) << "word " << i;
}

TEST_F(BaseArrayTest, ReadKeepsItemsOfTheStoredClassAndReplacesOthers) {
    Fill({Make(5), Make<cArrayItemQ>(7)});
    WriteFile([&](cWriteBlock& block) { m_pOwner->m_items.Write(block); });
    m_pOwner->m_items.RemoveAll();
    cArrayItem::s_nDestroyed = 0;

    cArrayItem* p = Make(0);
    cArrayItem* r = Make<cArrayItemR>(0);
    Fill({p, r});
    bool ok = false;
    // Slot 0 already has the stored class, so p is kept and takes the value 5. Slot 1 holds a
    // cArrayItemR where a cArrayItemQ was stored, so r is destroyed and a new object is made.
    ReadFile([&](cReadBlock& block) { ok = m_pOwner->m_items.Read(block); });
    EXPECT_TRUE(ok);
    ASSERT_EQ(m_pOwner->m_items.GetSize(), 2);
    EXPECT_EQ(m_pOwner->m_items.GetAt(0), p);
    EXPECT_EQ(p->m_nValue, 5);
    cArrayItem* q = m_pOwner->m_items.GetAt(1);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->IsType(cArrayItemQ::Type()));
    EXPECT_EQ(q->m_nValue, 7);
    EXPECT_EQ(q->GetOwner(), m_pOwner);
    EXPECT_EQ(cMemPool::GetPool(q), &m_pool);
    EXPECT_EQ(cArrayItem::s_nDestroyed, 1);  // the R object

    // A shorter stored array cuts the rest off; an empty one leaves no storage.
    WriteFile([&](cWriteBlock& block) { m_pOther->m_items.Write(block); });
    // The stored count is 0, so the two items left are destroyed and the total goes from 1 to 3.
    ReadFile([&](cReadBlock& block) { ok = m_pOwner->m_items.Read(block); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(m_pOwner->m_items.GetSize(), 0);
    EXPECT_EQ(cArrayItem::s_nDestroyed, 3);
}

TEST_F(BaseArrayTest, TypedReadLeavesForeignClassesOut) {
    m_pOwner->m_any.Add(cNewObject<cArrayStranger>(&m_pool, nullptr));
    m_pOwner->m_any.Add(Make<cArrayItemQ>(3));
    WriteFile([&](cWriteBlock& block) { m_pOwner->m_any.Write(block); });

    cLogCapture log;
    bool ok = true;
    // A class that does not fit leaves its slot null and makes the result false, yet reading goes
    // on, so the array still gets both slots.
    ReadFile([&](cReadBlock& block) { ok = m_pOwner->m_items.Read(block); });
    EXPECT_FALSE(ok);
    ASSERT_EQ(m_pOwner->m_items.GetSize(), 2);
    EXPECT_EQ(m_pOwner->m_items.GetAt(0), nullptr);
    ASSERT_NE(m_pOwner->m_items.GetAt(1), nullptr);
    EXPECT_EQ(m_pOwner->m_items.GetAt(1)->m_nValue, 3);  // the records after it still read
    EXPECT_TRUE(log.Contains(
        "Owned object of type [cArrayStranger] cannot stand where a [cArrayItem] is kept", LOG_WARNING));
    EXPECT_TRUE(log.Assertions().empty());

    // The untyped array takes any class.
    m_pOwner->m_any.RemoveAll();
    ReadFile([&](cReadBlock& block) { ok = m_pOwner->m_any.Read(block); });
    EXPECT_TRUE(ok);
    ASSERT_EQ(m_pOwner->m_any.GetSize(), 2);
    EXPECT_TRUE(m_pOwner->m_any.GetAt(0)->IsType(cArrayStranger::Type()));
}

TEST_F(BaseArrayTest, CorruptCountIsRefusedBeforeAllocating) {
    struct Case {
        uint32_t count;
        int records;  // empty records (-1) stored after the count
        bool ok;
        uint32_t limit;  // the most items the block holds, as logged
    };
    // A record takes at least 4 bytes, the size of a null one, so the bytes left in the block
    // bound the count: 2 null records give a limit of 2 and refuse 3. In 32 bits 0x40000000 * 4
    // wraps to 0 and would seem to fit an empty block, and 0xFFFFFFFF is -1 when signed.
    const Case cases[] = {
        {2, 2, true, 0},           {3, 2, false, 2},          {0x40000000, 0, false, 0},
        {0xFFFFFFFF, 1, false, 1}, {0x3FFFFFFF, 3, false, 3}, {0, 0, true, 0},
    };
    for (const Case& c : cases) {
        WriteFile([&](cWriteBlock& block) {
            // Written by hand in the array's own layout, so that the count can disagree with the
            // records.
            block.WriteU32(c.count);
            for (int i = 0; i < c.records; ++i) block.WriteInt(-1);
        });
        cArrayItem* a = Make(1);
        Fill({a});
        const uint32_t used = Used();
        cLogCapture log;
        // Both start at the opposite of the expected value, so a Read that did not run cannot
        // pass.
        bool ok = !c.ok, damaged = c.ok;
        ReadFile([&](cReadBlock& block) {
            ok = m_pOwner->m_items.Read(block);
            damaged = block.GetFile().IsDamaged();  // what follows would be read from the records
        });
        EXPECT_EQ(ok, c.ok) << "count " << c.count;
        EXPECT_EQ(damaged, !c.ok) << "count " << c.count;
        if (c.ok) {
            EXPECT_EQ(m_pOwner->m_items.GetSize(), static_cast<int>(c.count));
            EXPECT_TRUE(log.Lines().empty());
        } else {
            // Nothing allocated, nothing lost.
            EXPECT_EQ(Used(), used);
            EXPECT_EQ(Items(), std::vector<cArrayItem*>{a});
            const std::string text = "Array count [" + std::to_string(c.count) + "] in [" + Path() +
                                     "] exceeds the [" + std::to_string(c.limit) +
                                     "] items the block can hold; array not read.";
            EXPECT_TRUE(log.Contains(text, LOG_ERROR)) << text;
        }
        m_pOwner->m_items.RemoveAll();
    }
}

TEST_F(BaseArrayTest, StorageThePoolCannotGiveSkipsTheRecords) {
    cStaticMemPool small("BaseArraySmall", 0x1000, 0);
    cArrayOwner* owner = NewOwner(small);
    cArrayItem* a = Make(1);
    owner->m_items.Add(a);
    WriteFile([&](cWriteBlock& block) {
        // The count is true, with 2000 records in the block, so it passes the count check. The
        // 16000 bytes of pointers do not fit the 4096-byte pool.
        block.WriteU32(2000);  // 16 KB of pointers
        for (int i = 0; i < 2000; ++i) block.WriteInt(-1);
        block.WriteInt(7);
    });
    cLogCapture log;
    bool ok = true, damaged = true;
    int32_t after = 0;
    ReadFile([&](cReadBlock& block) {
        ok = owner->m_items.Read(block);
        // Gives 7 if Read went past the 2000 records; had it stopped right after the count, this
        // would be a -1.
        after = block.ReadInt();
        damaged = block.GetFile().IsDamaged();
    });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(damaged);
    EXPECT_EQ(after, 7);  // the field after the array
    EXPECT_EQ(Items(owner), std::vector<cArrayItem*>{a});
    // The item a was made in m_pool, so the owner must go before TearDown checks that pool, and
    // before small itself ends.
    delete owner;
}

TEST_F(BaseArrayTest, ArrayOutsidePoolsHasNoStorage) {
    cLogCapture log;
    // On the stack no pool can be found from the array's address, so no storage can be had.
    cArrayOwner onStack;
    onStack.m_items.SetSize(2);
    EXPECT_EQ(onStack.m_items.GetSize(), 0);
    EXPECT_TRUE(log.Asserted("pPool != NULL", "Array must be contained within a pool."));

    cArrayItem* a = Make(1);
    onStack.m_items.Add(a);
    EXPECT_EQ(onStack.m_items.GetSize(), 0);
    EXPECT_EQ(a->GetOwner(), nullptr);  // not taken
    m_pOwner->m_items.Add(a);
    // SetSize has logged the same assertion already; clearing makes the last check speak for Copy
    // alone.
    log.Clear();
    onStack.m_items.Copy(m_pOwner->m_items);
    EXPECT_EQ(onStack.m_items.GetSize(), 0);
    EXPECT_TRUE(log.Asserted("pPool != NULL", "Array must be contained within a pool."));
}

}  // namespace
