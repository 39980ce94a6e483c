/*
 * Exercises the cType registry and the cBase operations that rest on it. Register fills one table
 * slot per type id, links the type to its parent and takes over the parent's directory, extension
 * and flags where its own are empty; Get looks the slot up, and New and Clone make objects of a
 * type. The registry is shared by the whole program and nothing here unregisters, so each test
 * registers under ids of its own. Refusals are reported as assertions, which cLogCapture collects
 * while it is in scope.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "ccore/ccoretypes.h"
#include "ccore/cnamed.h"
#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"
#include "testobjects.h"

namespace {

// Registered from a static initialiser of this file, whatever order the files' initialisers run in.
const cType* const s_pStaticInitType = cType::Register("cTestStaticInit", "Static Init", TESTTYPE_STATIC_INIT,
                                                       cBase::Type(), nullptr, "Early", "ear", 0);

// Gives a registration a creator that is not null; no test here calls it through New.
cBase* MakeNothing(cMemPool*, cBase*) { return nullptr; }

TEST(TypeRegistry, RegistrationMadeDuringStaticInitialisationIsKept) {
    ASSERT_NE(s_pStaticInitType, nullptr);
    const cType* t = cType::Get(TESTTYPE_STATIC_INIT);
    EXPECT_EQ(t, s_pStaticInitType);
    EXPECT_STREQ(t->GetTypeName(), "cTestStaticInit");
    EXPECT_STREQ(t->GetDirectory(), "Early");
    EXPECT_EQ(t->GetParent(), cBase::Type());
}

TEST(TypeRegistry, IdsOutsideTheTableAreRefused) {
    struct Case {
        int id;
        const char* expr;
    };
    // 750 is the first id past the table. INT_MAX and INT_MIN also catch an id cut to 16 bits
    // before the check: INT_MAX would become -1 and raise the other assertion.
    const Case cases[] = {{750, "nTypeId < MAX_TYPES"},
                          {INT_MAX, "nTypeId < MAX_TYPES"},
                          {0, "nTypeId > 0"},
                          {-1, "nTypeId > 0"},
                          {INT_MIN, "nTypeId > 0"}};
    for (const Case& c : cases) {
        cLogCapture log;
        EXPECT_EQ(cType::Register("cTestOutOfRange", "Out", c.id, nullptr, nullptr, nullptr, nullptr, 0),
                  nullptr);
        std::string text = "TypeId [" + std::to_string(c.id) + ":cTestOutOfRange] is out of range";
        EXPECT_TRUE(log.Asserted(c.expr, text.c_str())) << c.id;
    }
    cLogCapture log;
    cType* last =
        cType::Register("cTestLast", "Last", TESTTYPE_LAST_VALID, nullptr, nullptr, nullptr, nullptr, 0);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetTypeId(), 749);
    EXPECT_EQ(cType::Get(749), last);
    EXPECT_TRUE(log.Assertions().empty());
}

TEST(TypeRegistry, AnIdInUseKeepsItsClass) {
    cType* first = cType::Register("cTestFirst", "First", TESTTYPE_CONFLICT, cBase::Type(), &MakeNothing,
                                   "Firsts", "fst", 1);
    ASSERT_NE(first, nullptr);
    {
        cLogCapture log;
        // The same name on the same id counts as a repeat: the first record comes back silently,
        // and the new display name, parent and flags are ignored.
        EXPECT_EQ(
            cType::Register("cTestFirst", "Again", TESTTYPE_CONFLICT, nullptr, nullptr, nullptr, nullptr, 8),
            first);
        EXPECT_TRUE(log.Assertions().empty());
    }
    cLogCapture log;
    cType* other =
        cType::Register("cTestSecond", "Second", TESTTYPE_CONFLICT, nullptr, nullptr, nullptr, nullptr, 0);
    // A different name also gets the first record back, so the return value does not reveal the
    // clash; only the assertion does.
    EXPECT_EQ(other, first);
    std::string text =
        "TypeId [" + std::to_string(TESTTYPE_CONFLICT) + ":cTestSecond] already in use by [cTestFirst]!";
    ASSERT_EQ(log.Assertions().size(), 1u);
    EXPECT_EQ(log.Assertions()[0].msg, text);
    // Nothing of the first registration changed.
    EXPECT_STREQ(first->GetTypeName(), "cTestFirst");
    EXPECT_STREQ(first->GetDisplayName(), "First");
    EXPECT_STREQ(first->GetDirectory(), "Firsts");
    EXPECT_EQ(first->GetFlags(), 1u);
    EXPECT_EQ(first->GetParent(), cBase::Type());
}

TEST(TypeRegistry, EmptyFieldsComeFromTheParent) {
    cType* parent = cType::Register("cTestInheritParent", "Parent", TESTTYPE_INHERIT_PARENT, cBase::Type(),
                                    nullptr, "Parents", "par", cType::TF_OWNFILE | 0x4);
    cType* plain = cType::Register("cTestInheritPlain", "Plain", TESTTYPE_INHERIT_PLAIN, parent, nullptr,
                                   nullptr, nullptr, 0);
    cType* flagged = cType::Register("cTestInheritFlags", "Flags", TESTTYPE_INHERIT_FLAGS, parent, nullptr,
                                     "Own", nullptr, 8);
    EXPECT_STREQ(plain->GetDirectory(), "Parents");
    EXPECT_STREQ(plain->GetExtension(), "par");
    EXPECT_EQ(plain->GetFlags(), cType::TF_OWNFILE | 0x4);
    EXPECT_TRUE(plain->HasOwnFile());
    EXPECT_STREQ(flagged->GetDirectory(), "Own");
    EXPECT_STREQ(flagged->GetExtension(), "par");
    // Own flags replace the parent's and are not merged, so TF_OWNFILE is gone. Because 0 means
    // inherit, a child cannot ask for no flags under a parent that has some.
    EXPECT_EQ(flagged->GetFlags(), 8u);
    EXPECT_FALSE(flagged->HasOwnFile());
}

TEST(TypeRegistry, ChildrenFormARingInRegistrationOrder) {
    cType* parent = cType::Register("cTestRingParent", "Ring", TESTTYPE_RING_PARENT, nullptr, nullptr,
                                    nullptr, nullptr, 0);
    EXPECT_EQ(parent->GetFirstChild(), nullptr);
    // With no siblings a type points to itself in both directions, so the links are not null even
    // here.
    EXPECT_EQ(parent->GetNextSibling(), parent);
    EXPECT_EQ(parent->GetPrevSibling(), parent);
    cType* a = cType::Register("cTestRingA", "A", TESTTYPE_RING_A, parent, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(a->GetNextSibling(), a);
    cType* b = cType::Register("cTestRingB", "B", TESTTYPE_RING_B, parent, nullptr, nullptr, nullptr, 0);
    cType* c = cType::Register("cTestRingC", "C", TESTTYPE_RING_C, parent, nullptr, nullptr, nullptr, 0);
    // New children go in at the end: a, b, c and back to a. A walk over them must stop on meeting
    // the first child again, since no null ends it.
    EXPECT_EQ(parent->GetFirstChild(), a);
    EXPECT_EQ(a->GetNextSibling(), b);
    EXPECT_EQ(b->GetNextSibling(), c);
    EXPECT_EQ(c->GetNextSibling(), a);
    EXPECT_EQ(a->GetPrevSibling(), c);
    EXPECT_EQ(c->GetPrevSibling(), b);
    EXPECT_EQ(b->GetPrevSibling(), a);
}

TEST(TypeRegistry, LookupOfUnregisteredOrOutsideIds) {
    struct Case {
        int id;
        const char* expr;
        const char* msg;
    };
    // Kept in a named string because the case table below stores only its c_str() pointer.
    const std::string empty = "Type " + std::to_string(TESTTYPE_UNREGISTERED) + " not initialized";
    // Unlike Register, Get lets 0 through the range check and then finds the slot empty. INT_MIN
    // cut to 16 bits would be 0 and give that message instead of the range assertion.
    const Case cases[] = {
        {TESTTYPE_UNREGISTERED, "s_types[ nTypeId ].m_nTypeId > 0", empty.c_str()},
        {0, "s_types[ nTypeId ].m_nTypeId > 0", "Type 0 not initialized"},
        {750, "nTypeId < MAX_TYPES", nullptr},
        {0x7FFF, "nTypeId < MAX_TYPES", nullptr},
        {-1, "nTypeId >= 0", nullptr},
        {-32768, "nTypeId >= 0", nullptr},
        {INT_MIN, "nTypeId >= 0", nullptr},
    };
    cBase::Type();
    for (const Case& c : cases) {
        cLogCapture log;
        EXPECT_EQ(cType::Get(c.id), nullptr) << c.id;
        EXPECT_TRUE(log.Asserted(c.expr, c.msg)) << c.id;
    }
}

TEST(TypeRegistry, CoreRootTypes) {
    EXPECT_TRUE(cCoreRegisterTypes());
    int count = 0;
    const cTypeAccessor* list = cCoreTypeAccessors(count);
    ASSERT_GE(count, 2);  // the list grows as modules add their classes
    EXPECT_EQ(list[0](), cBase::Type());
    EXPECT_EQ(list[1](), cNamed::Type());

    const cType* base = cType::Get(1);
    ASSERT_EQ(base, cBase::Type());
    EXPECT_STREQ(base->GetTypeName(), "cBase");
    EXPECT_STREQ(base->GetDisplayName(), "Base");
    EXPECT_EQ(base->GetParent(), nullptr);
    EXPECT_FALSE(base->CanCreate());
    EXPECT_EQ(base->GetDirectory(), nullptr);
    EXPECT_EQ(base->GetExtension(), nullptr);
    EXPECT_EQ(base->GetFlags(), 0u);

    const cType* named = cType::Get(2);
    ASSERT_EQ(named, cNamed::Type());
    EXPECT_STREQ(named->GetTypeName(), "cNamed");
    EXPECT_STREQ(named->GetDisplayName(), "Named");
    EXPECT_EQ(named->GetParent(), base);
    EXPECT_TRUE(named->CanCreate());
    EXPECT_EQ(named->GetFlags(), 0u);
}

TEST(TypeRegistry, TypeTests) {
    cTestLeaf leaf;
    cTestSibling sibling;
    const cType* types[] = {cBase::Type(), cTestRoot::Type(), cTestMid::Type(), cTestLeaf::Type()};
    // IsA and IsDerivedFrom accept each type up the chain, the starting type included, while
    // IsType accepts only the exact class.
    for (const cType* t : types) {
        EXPECT_TRUE(leaf.IsA(t));
        EXPECT_TRUE(t->IsDerivedFrom(t));
        EXPECT_FALSE(t->IsDerivedFrom(nullptr));
        EXPECT_EQ(leaf.IsType(t), t == cTestLeaf::Type());
    }
    EXPECT_FALSE(leaf.IsA(cTestSibling::Type()));
    EXPECT_FALSE(leaf.IsA(nullptr));
    EXPECT_FALSE(leaf.IsType(nullptr));
    EXPECT_FALSE(sibling.IsA(cTestMid::Type()));
    EXPECT_FALSE(cTestRoot::Type()->IsDerivedFrom(cTestLeaf::Type()));
    EXPECT_EQ(cTestLeaf::Type()->GetParent()->GetParent(), cTestRoot::Type());
}

TEST(TypeRegistry, SkipPrefix) {
    // Leading lower-case letters are dropped up to the first other character, so "m2D" stops at
    // the digit and "abc" is used up entirely.
    const char* cases[][2] = {{"gcEntity", "Entity"},
                              {"Entity", "Entity"},
                              {"eLight", "Light"},
                              {"cGroup", "Group"},
                              {"nwLobbyConfig", "LobbyConfig"},
                              {"abc", ""},
                              {"", ""},
                              {"m2D", "2D"}};
    for (auto& c : cases) EXPECT_STREQ(cType::SkipPrefix(c[0]), c[1]) << c[0];
    EXPECT_EQ(cType::SkipPrefix(nullptr), nullptr);
}

class TypeObjects : public ::testing::Test {
protected:
    cStaticMemPool m_pool{"TypeTest", 0x10000, 0};
};

TEST_F(TypeObjects, NewMakesAnObjectInThePoolWithItsOwner) {
    cTestRoot owner;
    // Compared again after the delete: the memory must return to this pool, which a plain delete
    // has to find from the object alone.
    uint32_t before = m_pool.GetAllocator()->GetUsedSize();
    cBase* made = cTestLeaf::Type()->New(&m_pool, &owner);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetType(), cTestLeaf::Type());
    EXPECT_EQ(made->GetOwner(), &owner);
    EXPECT_EQ(cMemPool::GetPool(made), &m_pool);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(made) % alignof(cTestLeaf), 0u);
    delete made;
    EXPECT_EQ(m_pool.GetAllocator()->GetUsedSize(), before);
}

TEST_F(TypeObjects, NewWithoutCreatorOrPool) {
    {
        cLogCapture log;
        EXPECT_EQ(cTestNoCreator::Type()->New(&m_pool, nullptr), nullptr);
        EXPECT_TRUE(log.Asserted("m_pNewFunc != NULL"));
    }
    cLogCapture log;
    EXPECT_EQ(cTestRoot::Type()->New(nullptr, nullptr), nullptr);
    EXPECT_TRUE(log.Asserted("pool != NULL"));
}

TEST_F(TypeObjects, CloneCopiesIntoANewObjectOfTheSameClass) {
    cTestRoot owner, newOwner;
    cTestLeaf leaf(&owner);
    leaf.m_nValue = 3;
    leaf.m_nMid = 4;
    leaf.m_nLeaf = 5;
    cBase* clone = leaf.Clone(&m_pool, &newOwner);
    ASSERT_NE(clone, nullptr);
    // Fatal on failure, because the static_cast below relies on it.
    ASSERT_TRUE(clone->IsType(cTestLeaf::Type()));
    auto* copy = static_cast<cTestLeaf*>(clone);
    EXPECT_EQ(copy->m_nValue, 3);
    EXPECT_EQ(copy->m_nMid, 4);
    EXPECT_EQ(copy->m_nLeaf, 5);
    EXPECT_EQ(copy->GetOwner(), &newOwner);  // copying never takes the owner
    delete clone;

    cLogCapture log;
    cTestNoCreator plain;
    // A class without a creator gives no clone, so callers must expect null.
    EXPECT_EQ(plain.Clone(&m_pool, nullptr), nullptr);
}

TEST(TypeBase, OwnerForwarding) {
    cTestRoot root;
    cTestMid mid(&root);
    cTestLeaf leaf(&mid);
    // The call climbs from owner to owner and returns the topmost object: leaf to mid to root,
    // with mid and root each counting one call.
    EXPECT_EQ(leaf.SetDirty(), &root);
    EXPECT_EQ(mid.m_nDirtyCalls, 1);
    EXPECT_EQ(root.m_nDirtyCalls, 1);
    // The root decides: setting its flag changes the answer for the leaf two levels down.
    EXPECT_FALSE(leaf.IsEditable());
    root.m_bEditable = true;
    EXPECT_TRUE(leaf.IsEditable());
    EXPECT_FALSE(cTestRoot().IsEditable());

    cTestRoot other;
    leaf.SetOwner(&other);
    EXPECT_EQ(leaf.GetOwner(), &other);
    // The temporary is owned by root, so a copied owner would show up as &root instead of &other.
    leaf = cTestLeaf(&root);
    EXPECT_EQ(leaf.GetOwner(), &other);  // assignment keeps the owner
}

TEST(TypeBase, DefaultOperations) {
    cTestRoot object;
    // Starts as "x" so that a GetName which leaves the buffer alone is noticed.
    char name[8] = "x";
    object.GetName(name, sizeof(name));
    EXPECT_STREQ(name, "");
    EXPECT_EQ(object.Query8(), 0u);
    // The visitor is null, so it must not be called; with 0 as the first argument the result is
    // false.
    EXPECT_FALSE(object.ForEach(0, nullptr, nullptr, 0, 0));

    struct Seen {
        cBase* parent;
        cBase* object;
        uintptr_t user;
    } seen{};
    // A lambda without captures cannot see the local record, so it writes through this static
    // pointer, which must be set before ForEach runs.
    static Seen* s_pSeen;
    s_pSeen = &seen;
    cTestRoot parent;
    auto visit = [](cBase* p, cBase* o, uintptr_t u) {
        *s_pSeen = {p, o, u};
        return true;
    };
    // The object passes itself to the visitor, with the parent and the user value handed on
    // unchanged.
    EXPECT_TRUE(object.ForEach(0x800, &parent, visit, 77, 1));
    EXPECT_EQ(seen.parent, &parent);
    EXPECT_EQ(seen.object, &object);
    EXPECT_EQ(seen.user, 77u);
}

}  // namespace
