/*
 * Checks that a cBasePtr holds at most one child and deletes it once, however the pointer is set,
 * assigned, read over or destroyed. The child classes log their addresses in one static list as
 * they die, and the fixture empties that list before each test. Objects come from two static
 * pools, so a test can tell where a clone was placed, and the fixture's destructor expects both
 * pools to be empty again. The stream tests write one pointer's record to the block file and read
 * it into a pointer that already holds a child.
 */
#include "ccore/cbaseptr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ccore/cstaticmempool.h"
#include "ccore/cstreamops.h"
#include "common/logcapture.h"
#include "common/streamfixture.h"
#include "testobjects.h"

namespace {

// A child that counts its deletions; its record is a version-1 block with its value.
class cPtrChild : public cBase {
public:
    // This class has the first test type number itself, which is the word the read test expects at
    // the start of its record.
    TEST_OBJECT_TYPE(cPtrChild, cBase, TESTTYPE_STREAMS_FIRST, &cNewObject<cPtrChild>)
    explicit cPtrChild(cBase* owner = nullptr) : cBase(owner) {}
    // Runs for the derived classes too, so their deletions land in the same list. The address is
    // only compared later and never followed, as the object is gone.
    ~cPtrChild() override { s_deleted.push_back(this); }
    void CopyFrom(const cBase* source) override { TypedCopy(*this, source); }
    void Write(cFile& file) const override {
        cWriteBlock block(file, 1);
        block << m_nValue;
    }
    // A version other than 1 leaves m_nValue alone and returns false, but the block is ended on
    // both paths. The pool is noted so that a test can see which one the pointer passed on.
    bool Read(cFile& file, cMemPool* pool) override {
        cReadBlock block(file, 1, true);
        const bool ok = block.IsVersion(1);
        if (ok) block >> m_nValue;
        block.End();
        m_nReads += ok;
        m_pReadPool = pool;
        return ok;
    }
    // How often the object was deleted.
    static int Deletions(const void* object) {
        return int(std::count(s_deleted.begin(), s_deleted.end(), object));
    }

    static inline std::vector<const void*> s_deleted;
    int32_t m_nValue = 0;
    int m_nReads = 0;
    cMemPool* m_pReadPool = nullptr;
};

class cPtrDerived : public cPtrChild {
public:
    TEST_OBJECT_TYPE(cPtrDerived, cPtrChild, TESTTYPE_STREAMS_FIRST + 1, &cNewObject<cPtrDerived>)
    explicit cPtrDerived(cBase* owner = nullptr) : cPtrChild(owner) {}
    void CopyFrom(const cBase* source) override { TypedCopy(*this, source); }
};

// A child whose clone yields nothing.
class cPtrNoClone : public cPtrChild {
public:
    TEST_OBJECT_TYPE(cPtrNoClone, cPtrChild, TESTTYPE_STREAMS_FIRST + 2, &cNewObject<cPtrNoClone>)
    explicit cPtrNoClone(cBase* owner = nullptr) : cPtrChild(owner) {}
    void CopyFrom(const cBase*) override {}
    // With this override an assignment meets a source that holds a child and still gets no copy.
    cBase* Clone(cMemPool*, cBase*) const override { return nullptr; }
};

// An object that owns a child through a typed pointer; its record is an empty block.
class cPtrOwner : public cBase {
public:
    TEST_OBJECT_TYPE(cPtrOwner, cBase, TESTTYPE_STREAMS_FIRST + 3, &cNewObject<cPtrOwner>)
    explicit cPtrOwner(cBase* owner = nullptr) : cBase(owner) {}
    void CopyFrom(const cBase*) override {}
    void Write(cFile& file) const override { cWriteBlock block(file, 1); }
    bool Read(cFile& file, cMemPool*) override {
        cReadBlock block(file, 1, true);
        block.End();
        return true;
    }

    // The enclosing object is the owner from construction on. The child dies with this member, so
    // deleting a cPtrOwner deletes what it holds.
    cBasePtr<cPtrChild> m_child{this};
};

class BasePtr : public ::testing::Test {
protected:
    void SetUp() override {
        cPtrChild::Type();
        cPtrDerived::Type();
        cPtrNoClone::Type();
        cPtrOwner::Type();
        cPtrChild::s_deleted.clear();
    }
    // Runs after the test body, when its cPooled locals are gone, and before the pools are
    // destroyed, so they can still be asked. A leaked child shows up here as used bytes.
    ~BasePtr() override {
        EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), 0u);
        EXPECT_EQ(m_other.GetAllocator()->GetUsedSize(), 0u);
    }
    // The cast holds because T's own type makes the object. The caller has to hand the result to a
    // pointer or delete it; without a pool it comes from m_pool.
    template <class T = cPtrChild>
    T* NewChild(cBase* owner, int value = 0, cMemPool* pool = nullptr) {
        T* child = static_cast<T*>(T::Type()->New(pool ? pool : &m_pool, owner));
        child->m_nValue = value;
        return child;
    }

    cStaticMemPool m_pool{"BasePtrTest", 0x10000, 0};
    cStaticMemPool m_other{"BasePtrOther", 0x10000, 0};
    cBlockFile m_file;
};

TEST_F(BasePtr, NewPointerIsEmptyWithItsOwner) {
    cPooled<cPtrOwner> owner(m_pool);
    cBasePtr<cPtrChild>& p = owner->m_child;
    EXPECT_TRUE(p.IsEmpty());
    EXPECT_EQ(p.Get(), nullptr);
    EXPECT_EQ(p.GetOwner(), owner.Get());
    EXPECT_TRUE(p == nullptr);

    cLogCapture log;
    // A null owner asserts, but the pointer must still come out empty and usable.
    cBasePtr<> orphan(nullptr);
    EXPECT_TRUE(log.Asserted("pOwner != NULL"));
    EXPECT_TRUE(orphan.IsEmpty());
    EXPECT_EQ(orphan.GetOwner(), nullptr);
}

TEST_F(BasePtr, SetTakesTheChildAndDeletesTheOldOneOnce) {
    cPooled<cPtrOwner> owner(m_pool), elsewhere(m_pool);
    cBasePtr<cPtrChild>& p = owner->m_child;
    cPtrChild* c = NewChild(elsewhere.Get());
    p.Set(c);
    EXPECT_EQ(p.Get(), c);
    EXPECT_FALSE(p.IsEmpty());
    EXPECT_EQ(p.GetOwner(), elsewhere.Get());  // the child's owner, taken as it is
    EXPECT_TRUE(p == c);
    // Setting the held child again must do nothing: deleting the old one first would leave the
    // pointer on a dead object.
    p.Set(c);
    EXPECT_TRUE(cPtrChild::s_deleted.empty());
    cPtrChild* d = NewChild(owner.Get());
    p.Set(d);
    EXPECT_EQ(cPtrChild::Deletions(c), 1);
    EXPECT_EQ(p.Get(), d);
    // The owner outlives the child: d was made for owner, so the emptied pointer reports owner
    // again and no longer elsewhere.
    p.Set(nullptr);
    EXPECT_EQ(cPtrChild::Deletions(d), 1);
    EXPECT_EQ(cPtrChild::s_deleted.size(), 2u);
    EXPECT_TRUE(p.IsEmpty());
    EXPECT_EQ(p.GetOwner(), owner.Get());
    p.Clear();  // nothing held: nothing happens
    EXPECT_EQ(cPtrChild::s_deleted.size(), 2u);
}

TEST_F(BasePtr, ReleaseHandsTheChildOver) {
    cPooled<cPtrOwner> owner(m_pool), elsewhere(m_pool);
    cPtrChild* c = NewChild(elsewhere.Get());
    owner->m_child.Set(c);
    owner->m_child.Release();
    EXPECT_TRUE(owner->m_child.IsEmpty());
    EXPECT_EQ(owner->m_child.GetOwner(), elsewhere.Get());
    EXPECT_TRUE(cPtrChild::s_deleted.empty());
    // After Release the pointer no longer deletes the child, so the test must, or the pool would
    // not be empty at the end.
    delete c;
}

TEST_F(BasePtr, AssignmentClonesIntoTheTarget) {
    // Separate pools show that the clone is made in the target's pool and not in the source's.
    cPooled<cPtrOwner> target(m_pool), source(m_other);
    cPtrChild* kept = NewChild(target.Get(), 1);
    target->m_child.Set(kept);
    // Self-assignment must keep the very same child; deleting before cloning would lose it.
    target->m_child = target->m_child;
    EXPECT_EQ(target->m_child.Get(), kept);
    EXPECT_TRUE(cPtrChild::s_deleted.empty());

    // From an empty pointer: the target's child goes, its owner stays.
    target->m_child = source->m_child;
    EXPECT_EQ(cPtrChild::Deletions(kept), 1);
    EXPECT_TRUE(target->m_child.IsEmpty());
    EXPECT_EQ(target->m_child.GetOwner(), target.Get());

    cPtrDerived* original = NewChild<cPtrDerived>(source.Get(), 5, &m_other);
    source->m_child.Set(original);
    target->m_child = source->m_child;
    cPtrChild* copy = target->m_child.Get();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    // The clone has the class of the object, cPtrDerived, although both pointers are typed for
    // cPtrChild.
    EXPECT_TRUE(copy->IsType(cPtrDerived::Type()));
    EXPECT_EQ(copy->m_nValue, 5);
    EXPECT_EQ(copy->GetOwner(), target.Get());
    EXPECT_EQ(cMemPool::GetPool(copy), &m_pool);
    // Deleting the original shows that the copy does not lean on it.
    source->m_child.Clear();
    EXPECT_EQ(target->m_child.Get(), copy);
    EXPECT_EQ(copy->m_nValue, 5);
}

TEST_F(BasePtr, AssignmentOfAChildThatCannotBeClonedLeavesTheTargetEmpty) {
    cPooled<cPtrOwner> target(m_pool), source(m_pool);
    cPtrChild* old = NewChild(target.Get());
    target->m_child.Set(old);
    source->m_child.Set(NewChild<cPtrNoClone>(source.Get()));
    // The old child goes even though nothing replaces it; the target must not keep a stale one.
    target->m_child = source->m_child;
    EXPECT_EQ(cPtrChild::Deletions(old), 1);
    EXPECT_TRUE(target->m_child.IsEmpty());
    EXPECT_EQ(target->m_child.GetOwner(), target.Get());
}

TEST_F(BasePtr, DestructionDeletesAHeldChildOnce) {
    cPtrChild* c = nullptr;
    {
        // One owner dies empty and one holding, so a total of one deletion covers both cases.
        cPooled<cPtrOwner> empty(m_pool), holding(m_pool);
        c = NewChild(holding.Get());
        holding->m_child.Set(c);
    }
    EXPECT_EQ(cPtrChild::Deletions(c), 1);
    EXPECT_EQ(cPtrChild::s_deleted.size(), 1u);
}

TEST_F(BasePtr, EmptyRecordIsMinusOneAndEmptiesAHoldingPointer) {
    cPooled<cPtrOwner> empty(m_pool), holding(m_pool);
    m_file.Write(1, [&](cWriteBlock& b) { b << empty->m_child; });
    EXPECT_EQ(m_file.Words(), std::vector<uint32_t>{0xFFFFFFFF});
    cPtrChild* c = NewChild(holding.Get());
    holding->m_child.Set(c);
    // An empty record is a successful read, not a failure, and it still deletes the child held
    // before.
    m_file.Read(1, [&](cReadBlock& r) { EXPECT_TRUE(cStreamRead(r, holding->m_child)); });
    EXPECT_EQ(cPtrChild::Deletions(c), 1);
    EXPECT_TRUE(holding->m_child.IsEmpty());
    EXPECT_EQ(holding->m_child.GetOwner(), holding.Get());
}

TEST_F(BasePtr, ReadKeepsAChildOfTheStoredClassAndReplacesOthers) {
    cPooled<cPtrOwner> written(m_pool), reader(m_pool);
    written->m_child.Set(NewChild(written.Get(), 11));
    m_file.Write(1, [&](cWriteBlock& b) { b << written->m_child; });
    EXPECT_EQ(m_file.Words()[0], uint32_t(TESTTYPE_STREAMS_FIRST));

    // Matching class: the held object is filled in place, so its address stays and only its value
    // changes.
    cPtrChild* same = NewChild(reader.Get());
    reader->m_child.Set(same);
    m_file.Read(1, [&](cReadBlock& r) { r >> reader->m_child; });
    EXPECT_EQ(reader->m_child.Get(), same);
    EXPECT_EQ(same->m_nValue, 11);
    EXPECT_EQ(same->m_pReadPool, &m_pool);

    // A child of a derived class is not of the stored class: replaced.
    cPtrDerived* derived = NewChild<cPtrDerived>(reader.Get());
    reader->m_child.Set(derived);
    m_file.Read(1, [&](cReadBlock& r) { r >> reader->m_child; });
    EXPECT_EQ(cPtrChild::Deletions(derived), 1);
    cPtrChild* fresh = reader->m_child.Get();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->IsType(cPtrChild::Type()));
    EXPECT_EQ(fresh->m_nValue, 11);
    EXPECT_EQ(fresh->GetOwner(), reader.Get());
    EXPECT_EQ(cMemPool::GetPool(fresh), &m_pool);
}

TEST_F(BasePtr, TypedPointerRefusesRecordsOfOtherClasses) {
    cPooled<cPtrOwner> reader(m_pool);
    cPooled<cBasePtr<>> untyped(m_pool, reader.Get());
    untyped->Set(cPtrOwner::Type()->New(&m_pool, reader.Get()));
    // The 7 behind the record shows whether the reader stands in the right place after refusing
    // it.
    m_file.Write(1, [&](cWriteBlock& b) { b << *untyped << 7; });
    reader->m_child.Set(NewChild(reader.Get()));
    cLogCapture log;
    int32_t after = 0;
    m_file.Read(1, [&](cReadBlock& r) {
        // A refusal returns false and also drops the child held before, so the pointer ends up
        // empty rather than with old data.
        EXPECT_FALSE(cStreamRead(r, reader->m_child));
        r >> after;
    });
    EXPECT_TRUE(
        log.Contains("Owned object of type [cPtrOwner] cannot stand where a [cPtrChild] is kept; skipped."));
    EXPECT_TRUE(reader->m_child.IsEmpty());
    EXPECT_EQ(reader->m_child.GetOwner(), reader.Get());
    EXPECT_EQ(after, 7);  // the record's block was skipped whole

    m_file.Read(1, [&](cReadBlock& r) { r >> *untyped; });  // the untyped pointer takes any class
    EXPECT_TRUE(untyped->Get()->IsType(cPtrOwner::Type()));
}

}  // namespace
