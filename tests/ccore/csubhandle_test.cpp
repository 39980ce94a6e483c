/*
 * Exercises a handle that names an item inside an owner by combining an owner handle with an item
 * pair. A fixture builds one owner with live, empty and removed items, and the tests resolve
 * handles against it, move between items by offset, convert to a base owner type and print
 * descriptions. Several tests delete the owner through its table; handles must be made before
 * that, since the fixture's raw owner pointer is not usable afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ccore/csubhandle.h"
#include "ccore/handletestobjects.h"

namespace {

using cItemPair = cHandleTestOwner::cItemPair;
using cItemHandle = cHandleTestOwner::cItemHandle;

// An owner "Crate" with items [0 "Lid", 1 "Hinge", 2 "Latch", 3 no item object, 4 removed].
class SubHandle : public ::testing::Test {
protected:
    // The position in m_pairs equals the item's index in the owner, which Sub relies on. The last
    // entry reuses the first item's object and is then removed, so its pair is non-empty but no
    // longer resolves, even though the object still exists.
    void SetUp() override {
        m_pOwner = m_table.Add<cHandleTestOwner>("Crate");
        ASSERT_NE(m_pOwner, nullptr);
        for (const char* name : {"Lid", "Hinge", "Latch"}) {
            m_items.emplace_back(new cNamed);
            m_items.back()->SetName(name);
            m_pairs.push_back(m_pOwner->AddItem(m_items.back().get()));
        }
        m_pairs.push_back(m_pOwner->AddItem(nullptr));
        m_pairs.push_back(m_pOwner->AddItem(m_items[0].get()));
        m_pOwner->RemoveItem(4);
    }
    cItemHandle Sub(int item) const { return cItemHandle(m_pOwner, m_pairs[item]); }
    // Describe returns the caller's buffer, so the text is copied into a std::string before the
    // local array goes away.
    std::string Describe(const cItemHandle& sub, bool any) const {
        char buffer[256];
        return sub.Describe(buffer, sizeof(buffer), any);
    }

    cHandleTestTable m_table;
    cHandleTestOwner* m_pOwner = nullptr;
    // These pointers own the item objects; the owner is given raw pointers to them.
    std::vector<std::unique_ptr<cNamed>> m_items;
    std::vector<cItemPair> m_pairs;
};

TEST_F(SubHandle, ResolvesItemsByOffsetWhileOwnerAndItemLive) {
    cItemHandle lid = Sub(0);
    EXPECT_EQ(lid.GetOwner(), m_pOwner);
    EXPECT_TRUE(lid.HasItem(0));
    EXPECT_EQ(lid.GetIndex(0), 0);
    EXPECT_EQ(lid.GetItem(0), m_items[0].get());
    EXPECT_EQ(lid.GetIndex(2), 2);
    EXPECT_EQ(lid.GetItem(2), m_items[2].get());
    // Offsets count from the handle's own item and may be negative, so going from 0 to 1 or from 2
    // back to 0 must give the same handle as building it directly.
    EXPECT_TRUE(lid.GetRelative(1) == Sub(1));
    EXPECT_TRUE(Sub(2).GetRelative(-2) == lid);

    // Past the end, onto the removed item, and from the removed item itself.
    for (int offset : {4, 5}) {
        EXPECT_FALSE(lid.HasItem(offset)) << offset;
        EXPECT_EQ(lid.GetIndex(offset), -1) << offset;
        EXPECT_EQ(lid.GetItem(offset), nullptr) << offset;
        EXPECT_TRUE(lid.GetRelative(offset) == cItemHandle()) << offset;
    }
    EXPECT_EQ(Sub(4).GetIndex(0), -1);

    // Equality needs both words.
    EXPECT_TRUE(lid == Sub(0));
    EXPECT_TRUE(lid != Sub(1));
    // The item pair is the same here and just the owner differs, which must already make the
    // handles unequal.
    EXPECT_TRUE(lid != cItemHandle(nullptr, m_pairs[0]));
    lid.Clear();
    EXPECT_TRUE(lid == cItemHandle());
    EXPECT_EQ(lid.GetItemPair().GetValue(), 0u);
}

TEST_F(SubHandle, ConvertsToABaseOwnerKeepingBothWords) {
    const cSubHandle<cObject, cNamed> lid = Sub(1);
    EXPECT_EQ(lid.GetOwner(), static_cast<cObject*>(m_pOwner));
    EXPECT_EQ(lid.GetItemPair().GetValue(), m_pairs[1].GetValue());
    // A stale owner keeps its handle value.
    const cItemHandle stale = Sub(0);
    // Converting after the deletion shows that the handle value is copied as it is. Going through
    // the resolved owner pointer would yield null and lose the value.
    m_table.Delete(m_pOwner);
    const cSubHandle<cObject, cNamed> gone = stale;
    EXPECT_EQ(gone.GetOwner(), nullptr);
    EXPECT_EQ(gone.GetOwnerHandle().GetValue(), stale.GetOwnerHandle().GetValue());
    EXPECT_NE(gone.GetOwnerHandle().GetValue(), 0u);
}

TEST_F(SubHandle, GoneOwnerResolvesNothing) {
    cItemHandle lid = Sub(0);
    m_table.Delete(m_pOwner);
    EXPECT_EQ(lid.GetOwner(), nullptr);
    EXPECT_FALSE(lid.HasItem(0));
    EXPECT_EQ(lid.GetIndex(0), -1);
    EXPECT_EQ(lid.GetItem(0), nullptr);
    EXPECT_TRUE(lid.GetRelative(1) == cItemHandle());
    // With the owner gone, the any flag has no effect and the item isn't mentioned.
    EXPECT_EQ(Describe(lid, true), "<none>");
}

TEST_F(SubHandle, DescribeNamesOwnerAndItem) {
    struct Case {
        cItemHandle sub;
        bool any;
        const char* text;
    } cases[] = {
        {cItemHandle(), false, "<none>"},
        {cItemHandle(m_pOwner, cItemPair()), false, "Crate.<none>"},
        {cItemHandle(m_pOwner, cItemPair()), true, "Crate.<any>"},
        {Sub(4), false, "Crate.???"},
        {Sub(1), false, "Crate.Hinge"},
        {Sub(1), true, "Crate.Hinge"},
        {Sub(3), false, "Crate.<3>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Describe(c.sub, c.any), c.text) << c.text;
}

// Each text cut at every size: terminated at size - 1, nothing written behind the size.
TEST_F(SubHandle, DescribeNeverWritesPastTheSizeGiven) {
    // The longer name gives more cut positions inside the item part; "Crate.HingeWithALongName"
    // has 24 characters and still fits the 64-byte buffer.
    m_items[1]->SetName("HingeWithALongName");
    const cItemHandle subs[] = {cItemHandle(), cItemHandle(m_pOwner, cItemPair()), Sub(4), Sub(1), Sub(3)};
    for (const cItemHandle& sub : subs) {
        std::string full = Describe(sub, false);
        for (int size = 1; size <= static_cast<int>(full.size()) + 2; ++size) {
            char buffer[64];
            std::memset(buffer, 'X', sizeof(buffer));
            EXPECT_EQ(sub.Describe(buffer, size, false), buffer);
            EXPECT_EQ(std::string(buffer), full.substr(0, size - 1)) << full << " size " << size;
            for (int i = size; i < static_cast<int>(sizeof(buffer)); ++i)
                ASSERT_EQ(buffer[i], 'X') << full << " size " << size << " at " << i;
        }
    }
    // Size 0 leaves no room even for a terminator, so the single character must stay as it was.
    char untouched = 'X';
    EXPECT_EQ(Sub(1).Describe(&untouched, 0, false), &untouched);
    EXPECT_EQ(untouched, 'X');
}

}  // namespace
