/*
 * Checks that cTransferPtr hands its object over on copy and assignment and leaves the source
 * null, so that the object is deleted once. cOwned logs its address in a static list on
 * destruction, and the tests count the entries by address after the holders are gone. The sorted
 * set takes objects over the same way: inserting a pointer empties it.
 */
#include "ccore/ctransferptr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ccore/csortedset.h"

namespace {

// Counts its deletions.
struct cOwned {
    explicit cOwned(int v = 0) : value(v) {}
    ~cOwned() { s_deleted.push_back(this); }
    static int Deletions(const void* object) {
        return int(std::count(s_deleted.begin(), s_deleted.end(), object));
    }
    // Static because it must outlast the objects. The addresses are only compared, not
    // dereferenced.
    static inline std::vector<const void*> s_deleted;
    int value;
};

class TransferPtr : public ::testing::Test {
protected:
    void SetUp() override { cOwned::s_deleted.clear(); }
};

TEST_F(TransferPtr, CopyMovesTheObjectAndItIsDeletedOnce) {
    cOwned* object = new cOwned(3);
    {
        cTransferPtr<cOwned> source(object);
        cTransferPtr<cOwned> copy(source);
        EXPECT_EQ(copy.Get(), object);
        EXPECT_EQ(source.Get(), nullptr);
        cTransferPtr<cOwned> third;
        third = copy;
        EXPECT_EQ(third.Get(), object);
        EXPECT_EQ(copy.Get(), nullptr);
        cTransferPtr<cOwned>& alias = third;
        // Taking the object from the source and then nulling the source would lose it here.
        third = alias;  // itself
        EXPECT_EQ(third.Get(), object);
    }
    EXPECT_EQ(cOwned::Deletions(object), 1);
    EXPECT_EQ(cOwned::s_deleted.size(), 1u);
}

TEST_F(TransferPtr, AssignmentDeletesOnlyAnotherObject) {
    cOwned* a = new cOwned(1);
    cOwned* b = new cOwned(2);
    {
        cTransferPtr<cOwned> target(a), source(b);
        target = source;
        EXPECT_EQ(cOwned::Deletions(a), 1);
        EXPECT_EQ(target.Get(), b);
        // Two pointers on one object: taking it over deletes nothing.
        cTransferPtr<cOwned> alias(b);
        // Both hold b. Deleting the old object before taking the new one would leave target with a
        // dead pointer.
        target = alias;
        EXPECT_EQ(cOwned::Deletions(b), 0);
        EXPECT_EQ(alias.Get(), nullptr);
    }
    EXPECT_EQ(cOwned::Deletions(b), 1);
    // One deletion for a and one for b.
    EXPECT_EQ(cOwned::s_deleted.size(), 2u);
}

TEST_F(TransferPtr, SortedSetOwnsItsObjects) {
    std::vector<cOwned*> objects;
    {
        cSortedSet<cTransferPtr<cOwned>> set;
        for (int i = 0; i < 5; ++i) {
            objects.push_back(new cOwned(i));
            cTransferPtr<cOwned> p(objects.back());
            EXPECT_TRUE(set.Insert(p).IsValid());
            EXPECT_EQ(p.Get(), nullptr);  // the node took it
        }
        EXPECT_EQ(set.GetSize(), 5);
        // Null lies below every object's address, so the first comparison holds too.
        const cOwned* previous = nullptr;
        for (cSortedSet<cTransferPtr<cOwned>>::cIterator it(set); it.IsValid(); it.Next()) {  // by address
            EXPECT_LT(previous, it->Get());
            previous = it->Get();
        }
        set.Clear();
        EXPECT_EQ(set.GetSize(), 0);
        for (cOwned* o : objects) EXPECT_EQ(cOwned::Deletions(o), 1);
        // The allocator may give the next object a freed address: count afresh.
        cOwned::s_deleted.clear();
        objects.push_back(new cOwned(9));
        set.Insert(cTransferPtr<cOwned>(objects.back()));
    }
    EXPECT_EQ(cOwned::Deletions(objects.back()), 1);  // the set's destructor
    EXPECT_EQ(cOwned::s_deleted.size(), 1u);
}

}  // namespace
