/*
 * Checks the rule that lets a handle outlive its object: a value joins a slot index with a serial,
 * and a handle resolves while the slot still holds the object it was made for. The HandleT tests
 * delete objects and refill their slots to see what stale handles give for lookup, comparison,
 * names and searches by type. The HandlePair tests look at the bits of the value itself and at the
 * indices it refuses.
 */
#include <gtest/gtest.h>

#include <set>

#include "ccore/chandle.h"
#include "ccore/chandlepair.h"
#include "ccore/handletestobjects.h"
#include "common/logcapture.h"

namespace {

TEST(HandleT, StaleHandleNeverResolvesToTheSlotsNextObject) {
    cHandleTestTable table;
    cHandleTestObject* old = table.Add<cHandleTestObject>("Old");
    ASSERT_NE(old, nullptr);
    cHandleT<cHandleTestObject> handle(old), same(old);
    EXPECT_TRUE(handle == same);
    EXPECT_EQ(handle.Get(), old);
    // Taken before the object is deleted, so that the next object can be put into the very same
    // slot.
    int slot = handle.GetIndex();

    table.Delete(old);
    cHandleTestObject* next = table.AddInSlot<cHandleTestObject>(slot);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(handle.Get(), nullptr);
    // Get gives null for a stale handle, while GetObject goes by the index alone and returns
    // whatever sits in the slot now. Code that needs the original object must therefore use Get.
    EXPECT_EQ(handle.GetObject(), next);
    EXPECT_FALSE(handle == next);
    EXPECT_TRUE(handle != next);
    // A stale handle compares equal to null although its value is not zero.
    EXPECT_TRUE(handle == static_cast<const cHandleTestObject*>(nullptr));

    handle.Clear();
    EXPECT_TRUE(handle == cHandleT<cHandleTestObject>());
    EXPECT_EQ(handle.GetObject(), nullptr);
}

TEST(HandleT, GetNameGivesNoneUnnamedOrTheObjectsOwnName) {
    cHandleTestTable table;
    cHandleTestObject* unnamed = table.Add<cHandleTestObject>("");
    cHandleTestObject* named = table.Add<cHandleTestObject>("Crate");
    cHandleTestObject* gone = table.Add<cHandleTestObject>("Gone");
    cHandleT<cHandleTestObject> goneHandle(gone);
    table.Delete(gone);

    EXPECT_STREQ(cHandleT<cHandleTestObject>().GetName(), "<none>");
    EXPECT_STREQ(goneHandle.GetName(), "<none>");
    EXPECT_STREQ(cHandleT<cHandleTestObject>(unnamed).GetName(), "( Unnamed )");
    // This compares addresses: the handle passes on the object's own string and makes no copy.
    EXPECT_EQ(cHandleT<cHandleTestObject>(named).GetName(), named->GetNameRecord().GetString());
    EXPECT_STREQ(cHandleT<cHandleTestObject>(named).GetName(), "Crate");
}

// The handles name: an emptied slot, another class, a match that goes stale, a later match.
TEST(HandleT, FindFirstOfTypeStopsAtTheFirstTypeMatchEvenWhenStale) {
    cHandleTestTable table;
    cObject* emptied = table.Add<cHandleTestObject>("Emptied");
    cObject* other = table.Add<cHandleTestOther>("Other");
    cObject* stale = table.Add<cHandleTestObject>("Stale");
    cObject* later = table.Add<cHandleTestObject>("Later");
    // The handles are made while the four objects are alive; deleting one afterwards leaves its
    // handle in place with the old value.
    cHandleT<cObject> handles[4] = {emptied, other, stale, later};
    table.Delete(emptied);
    const cType* wanted = cHandleTestObject::Type();

    EXPECT_EQ(FindFirstOfType(4, handles, wanted), stale);
    EXPECT_EQ(FindFirstOfType(4, handles, cHandleTestOther::Type()), other);
    // Base classes count as a match, so a search for cObject stops at the first filled slot, which
    // is the one behind the emptied handle 0.
    EXPECT_EQ(FindFirstOfType(4, handles, cObject::Type()), other);
    EXPECT_EQ(FindFirstOfType(2, handles, wanted), nullptr);
    EXPECT_EQ(FindFirstOfType(0, handles, wanted), nullptr);
    EXPECT_EQ(FindFirstOfType<cObject>(4, nullptr, wanted), nullptr);

    // The stale handle's slot now holds another object of the type: still the first match, so the
    // search gives null rather than going on to the live one behind it. (The refill also fills the
    // emptied slot, so the rest of the search leaves handle 0 out.)
    int slot = handles[2].GetIndex();
    table.Delete(stale);
    ASSERT_NE(table.AddInSlot<cHandleTestObject>(slot), nullptr);
    EXPECT_EQ(FindFirstOfType(3, handles + 1, wanted), nullptr);
    EXPECT_EQ(FindFirstOfType(3, handles + 1, cHandleTestOther::Type()), other);
    EXPECT_EQ(FindFirstOfType(1, handles + 3, wanted), later);
}

TEST(HandlePair, SetGivesIndexAndAnOddSerialBelowBit31) {
    cHandlePair<cNamed> pair;
    EXPECT_EQ(pair.GetValue(), 0u);
    std::set<uint32_t> serials;
    for (int i = 0; i < 8; ++i) {
        uint32_t value = pair.Set(5);
        EXPECT_EQ(value, pair.GetValue());
        EXPECT_EQ(value & 0xFFFF, 5u);
        // Bit 16 is the lowest bit of the serial, so an odd serial keeps it set. Index 5 with
        // serial 3 gives 0x00030005, and even index 0 gives a value other than 0, which is left to
        // mean null.
        EXPECT_EQ(value & 0x10000, 0x10000u);
        EXPECT_EQ(value & 0x80000000, 0u);
        EXPECT_EQ(pair.GetIndex(), 5);
        serials.insert(value >> 16);
    }
    EXPECT_GT(serials.size(), 1u);
    EXPECT_EQ(pair.Set(0xFFFF) & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(pair.GetIndex(), 0xFFFF);
}

TEST(HandlePair, IndexBeyond16BitsIsRefusedAndZeroPairAsserts) {
    cLogCapture log;
    cHandlePair<cNamed> pair;
    uint32_t before = pair.Set(7);
    for (uint32_t index : {0x10000u, 0x12345u, 0xFFFFFFFFu}) {
        EXPECT_EQ(pair.Set(index), 0u) << index;
        // A refused index returns 0 but leaves the pair as it was, so the caller has to look at
        // the result.
        EXPECT_EQ(pair.GetValue(), before) << index;
    }
    EXPECT_TRUE(log.Asserted("index <= MAX_INDEX"));
    // Checked before the next step, which asks a zero pair for its index and so raises this
    // assertion.
    EXPECT_FALSE(log.Asserted("m_nValue != 0"));

    EXPECT_EQ(cHandlePair<cNamed>().GetIndex(), 0);
    EXPECT_TRUE(log.Asserted("m_nValue != 0"));
}

}  // namespace
