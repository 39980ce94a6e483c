/*
 * Tests the table that gives registered objects their handles, and the lookup from a network id to
 * an object. A handle keeps the slot number in its low 16 bits and a check value in the high 16,
 * so a handle to a former occupant can be told from the present one. Test objects are held by
 * owning pointers, and destroying one also takes it out of the table. Tests share the process-wide
 * table unless they run in their own process, and several fill it completely to control which slot
 * comes next.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ccore/cbitstream.h"
#include "ccore/ccoretypes.h"
#include "ccore/ccriticalsection.h"
#include "ccore/cmanager.h"
#include "ccore/cobjectid.h"
#include "ccore/cscopedlock.h"
#include "common/logcapture.h"
#include "common/ownprocess.h"
#include "objecttestclasses.h"

namespace {

using cThingPtr = std::unique_ptr<cTestThing>;

// The GUID is set before registration because the network id, and with it the bin, is derived from
// it. The id is the two halves combined by exclusive or.
cThingPtr NewThing(uint32_t first, uint32_t second) {
    cThingPtr thing(new cTestThing);
    thing->SetGUID(cGUID(first, second));
    return thing;
}

int SlotOf(const cObject* object) { return object->GetHandle().GetIndex(); }
uint32_t CheckOf(const cObject* object) { return object->GetHandle().GetValue() >> 16; }

// Registers things until the table is full.
std::vector<cThingPtr> FillTable() {
    std::vector<cThingPtr> all;
    // The second half is constant and the first counts up, so the ids differ. The object that is
    // refused is destroyed on leaving the loop; the caller must keep the returned vector, or the
    // slots become free again.
    for (uint32_t i = 1;; ++i) {
        cThingPtr thing = NewThing(i, 0x5EED0000);
        if (!cManager::Add(thing.get())) break;
        all.push_back(std::move(thing));
    }
    return all;
}

class Handles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cCoreRegisterTypes());
        RegisterObjectTestTypes();
    }
};

TEST_F(Handles, FirstRegistrationsTakeSlotsZeroAndOne) {
    // Slots 0 and 1 can be expected only in a table that nothing has used yet, hence the separate
    // process.
    cRunInOwnProcess([] {
        cThingPtr first = NewThing(1, 2);
        cThingPtr second = NewThing(3, 4);
        ASSERT_TRUE(cManager::Add(first.get()));
        ASSERT_TRUE(cManager::Add(second.get()));
        EXPECT_EQ(SlotOf(first.get()), 0);
        EXPECT_EQ(SlotOf(second.get()), 1);
        // The low bit of the check value is set, so even the handle for slot 0 is not zero and
        // can't be taken for the null handle.
        EXPECT_EQ(CheckOf(first.get()) & 1, 1u);
        EXPECT_EQ(CheckOf(second.get()) & 1, 1u);
        EXPECT_EQ(first->GetHandle().Get(), first.get());
        EXPECT_EQ(cManager::GetFirst(), first.get());
        EXPECT_EQ(cManager::GetNext(first.get()), second.get());
        EXPECT_EQ(cManager::GetNext(second.get()), nullptr);
    });
}

TEST_F(Handles, CorruptAndNullHandlesResolveToNothing) {
    cThingPtr thing = NewThing(5, 6);
    ASSERT_TRUE(cManager::Add(thing.get()));
    const uint32_t value = thing->GetHandle().GetValue();
    // The last two cases spoil a valid handle: one flips a single check bit, the other removes the
    // check value and leaves just the slot.
    const uint32_t cases[] = {0, 0x00012000, 0xFFFFFFFF, 0x0000FFFF, value ^ 0x00020000, value & 0xFFFF};
    for (uint32_t c : cases) EXPECT_EQ(cHandle(c).Get(), nullptr) << std::hex << c;
    // Index 0x2000 gives nothing even without a comparison of check values.
    EXPECT_EQ(cHandle(0x00012000).GetObject(), nullptr);
    EXPECT_EQ(cHandle().GetObject(), nullptr);
    // The unchecked lookup finds the slot's object whatever the check value.
    EXPECT_EQ(cHandle(value ^ 0x00020000).GetObject(), thing.get());

    cHandle handle;
    handle.Set(thing.get());
    EXPECT_EQ(handle->GetGUID(), cGUID(5, 6));
    EXPECT_TRUE(handle == thing->GetHandle());
    handle.Set(nullptr);
    EXPECT_TRUE(handle.IsNull());
    cLogCapture log;
    handle.GetIndex();
    EXPECT_TRUE(log.Asserted("m_nValue != 0"));
}

TEST_F(Handles, AFreedSlotIsReusedLastWithANewCheckValue) {
    // With the table full, destroying the object in slot 5 leaves that slot as the single free
    // one, so the next registration has to use it.
    std::vector<cThingPtr> all = FillTable();
    ASSERT_GE(all.size(), 6u);
    cObject* inFive = nullptr;
    for (const cThingPtr& thing : all)
        if (SlotOf(thing.get()) == 5) inFive = thing.get();
    ASSERT_NE(inFive, nullptr);
    const cHandle old = inFive->GetHandle();
    for (cThingPtr& thing : all)
        if (thing.get() == inFive) thing.reset();

    cThingPtr next = NewThing(0xAAAA, 0xBBBB);
    ASSERT_TRUE(cManager::Add(next.get()));
    EXPECT_EQ(SlotOf(next.get()), 5);
    EXPECT_NE(next->GetHandle(), old);
    EXPECT_EQ(old.Get(), nullptr);
    // The unchecked lookup follows the slot alone, so the old handle reaches the new occupant;
    // Get, which compares check values, returns null.
    EXPECT_EQ(old.GetObject(), next.get());
}

TEST_F(Handles, AReusedSlotNeverRepeatsItsLastHandle) {
    // 64 slots cycle through many owners; each new owner's handle must differ from the one before
    // it in that slot, or a handle kept from the old owner would name the new one.
    std::vector<cThingPtr> all = FillTable();
    std::vector<uint32_t> last(cManager::MAX_INSTANCES, 0);
    // Frees slots spread evenly over the table. The handle must be read before the reset, because
    // it goes with the object. A table of fewer than 64 entries would make the step zero.
    for (size_t i = 0; i < all.size(); i += all.size() / 64) {
        last[SlotOf(all[i].get())] = all[i]->GetHandle().GetValue();
        all[i].reset();
    }
    int repeats = 0;
    // Shared evenly, this is more than 2,300 owners per slot, enough to expose a check value that
    // repeats from one owner to the next.
    for (uint32_t cycle = 0; cycle < 150000; ++cycle) {
        cThingPtr thing = NewThing(0xC0, cycle);
        ASSERT_TRUE(cManager::Add(thing.get()));
        const uint32_t value = thing->GetHandle().GetValue();
        uint32_t& previous = last[value & 0xFFFF];
        repeats += value == previous;
        previous = value;
    }
    EXPECT_EQ(repeats, 0);
}

TEST_F(Handles, AFullTableRefusesAndChangesNothing) {
    std::vector<cThingPtr> all = FillTable();
    ASSERT_FALSE(all.empty());
    int before = 0;
    {
        // The lock is held for the whole walk, because the next object is found from the current
        // one and the list must not change in between.
        cScopedLock lock(&cManager::GetLock());
        for (cObject* o = cManager::GetFirst(); o; o = cManager::GetNext(o)) ++before;
    }
    // The walk also counts objects registered before this test, so it is compared with the
    // capacity and not with the size of the vector.
    EXPECT_EQ(before, cManager::MAX_INSTANCES);
    cThingPtr extra = NewThing(0x12345678, 0);
    EXPECT_FALSE(cManager::Add(extra.get()));
    EXPECT_TRUE(extra->GetHandle().IsNull());
    // The refused object must leave no entry in the id lookup either, as it would point to an
    // object that is about to be destroyed.
    EXPECT_EQ(cManager::Find(0x12345678), nullptr);
    for (const cThingPtr& thing : all) ASSERT_EQ(thing->GetHandle().Get(), thing.get());
}

TEST_F(Handles, NetworkIdBins) {
    // Ids 0x100, 0x200 and 0x300 share bin 0.
    cThingPtr a = NewThing(0x100, 0), b = NewThing(0x200, 0), c = NewThing(0x3FF, 0xFF);
    for (cTestThing* t : {a.get(), b.get(), c.get()}) ASSERT_TRUE(cManager::Add(t));
    // 0x3FF and 0xFF combine to 0x300. Ids with the same low byte share a bin, so these three end
    // up in one chain.
    EXPECT_EQ(cObjectId(c.get()).GetValue(), 0x300u);
    EXPECT_EQ(cManager::Find(0x100), a.get());
    EXPECT_EQ(cManager::Find(0x200), b.get());
    EXPECT_EQ(cManager::Find(0x300), c.get());
    EXPECT_EQ(cManager::Find(0x400), nullptr);
    EXPECT_EQ(cManager::Find(0), nullptr);

    a.reset();  // the bin's head
    EXPECT_EQ(cManager::Find(0x100), nullptr);
    EXPECT_EQ(cManager::Find(0x200), b.get());
    EXPECT_EQ(cManager::Find(0x300), c.get());
    // With the head gone, this removes the last one registered and then the one left over, so the
    // chain is cut at its start, at its end and down to empty.
    c.reset();
    EXPECT_EQ(cManager::Find(0x200), b.get());
    b.reset();
    EXPECT_EQ(cManager::Find(0x200), nullptr);
}

TEST_F(Handles, RegistrationAssertions) {
    cLogCapture log;
    EXPECT_FALSE(cManager::Add(nullptr));
    EXPECT_TRUE(log.Asserted("pObject != NULL"));
    cThingPtr twice = NewThing(7, 7);
    ASSERT_TRUE(cManager::Add(twice.get()));
    const cHandle handle = twice->GetHandle();
    EXPECT_FALSE(cManager::Add(twice.get()));  // refused: a second slot would outlive the object
    EXPECT_TRUE(log.Asserted("pObject->m_handle == cHandle( )"));
    // A refused second registration must leave the first handle in force.
    EXPECT_EQ(twice->GetHandle(), handle);
    cThingPtr nameless(new cTestThing);
    cManager::Add(nameless.get());
    EXPECT_TRUE(log.Asserted("pObject->GetGUID( ).IsValid( )"));

    // A GUID changed while registered points Remove at an empty bin; the bin it lies in keeps
    // its other object.
    cThingPtr stays = NewThing(0x1A7, 0), moved = NewThing(0x2A7, 0);
    ASSERT_TRUE(cManager::Add(stays.get()));
    ASSERT_TRUE(cManager::Add(moved.get()));
    // The new id 0x3A8 selects bin 0xA8, while the object is still chained in bin 0xA7.
    moved->SetGUID(cGUID(0x3A8, 0));
    cManager::Remove(moved.get());
    EXPECT_TRUE(log.Asserted("s_bins[ nBin ] != NULL"));
    EXPECT_EQ(cManager::Find(0x1A7), stays.get());
}

TEST_F(Handles, NetworkTransfer) {
    cThingPtr networked = NewThing(0x10, 0x01), local = NewThing(0x20, 0x02);
    ASSERT_TRUE(cManager::Add(networked.get()));
    ASSERT_TRUE(cManager::Add(local.get()));
    networked->AddFlags(cObject::OF_NETWORKED);
    cHandle handles[3];
    handles[0].Set(networked.get());
    handles[1].Set(local.get());

    uint8_t buffer[16] = {};
    cBitStreamWriter writer(buffer, sizeof(buffer));
    // A handle travels as a 32-bit network id, not as its own value: 0x10 and 0x01 give 0x11, and
    // null gives 0. Three of them take 12 of the 16 bytes.
    for (const cHandle& h : handles) EXPECT_TRUE(h.Transfer(writer));
    // Has to come before the buffer is read, so that bits still held by the writer are in it.
    writer.Flush();
    cBitStreamReader reader(buffer, sizeof(buffer));
    EXPECT_EQ(reader.ReadU(32), 0x11u);
    EXPECT_EQ(reader.ReadU(32), 0x22u);
    EXPECT_EQ(reader.ReadU(32), 0u);

    cBitStreamReader again(buffer, sizeof(buffer));
    cHandle read[3];
    // The id of the local object was written like the others; it is the reading side that turns an
    // object without the network flag into a null handle.
    for (cHandle& h : read) h.ReadBits(again);
    EXPECT_EQ(read[0].Get(), networked.get());
    EXPECT_TRUE(read[1].IsNull());  // found, but not networked
    EXPECT_TRUE(read[2].IsNull());

    cObjectId id(networked.get());
    EXPECT_EQ(id, cObjectId(0x11));
    EXPECT_EQ(cObjectId(nullptr).GetValue(), 0u);
    id.Clear();
    EXPECT_EQ(id.GetValue(), 0u);
}

TEST_F(Handles, FindByIdGivesTheFirstRegisteredOfEqualIds) {
    // Ids 0x500 twice and once more through other halves; 0x600 shares their bin.
    cThingPtr first = NewThing(0x500, 0), second = NewThing(0x1500, 0x1000), other = NewThing(0x600, 0);
    cThingPtr third = NewThing(0x501, 0x001);
    // First, second and third all have id 0x500: 0x1500 with 0x1000, and 0x501 with 0x001, combine
    // to it. Registration order decides between them.
    for (cTestThing* t : {first.get(), second.get(), other.get(), third.get()}) ASSERT_TRUE(cManager::Add(t));
    EXPECT_EQ(cManager::Find(0x500), first.get());
    second.reset();  // a later one leaves: the first stays the answer
    EXPECT_EQ(cManager::Find(0x500), first.get());
    cThingPtr fourth = NewThing(0x4500, 0x4000);
    ASSERT_TRUE(cManager::Add(fourth.get()));
    first.reset();  // the first leaves: the next registered takes over
    EXPECT_EQ(cManager::Find(0x500), third.get());
    third.reset();
    // The fourth object was registered last, so it becomes the answer after its three predecessors
    // are gone.
    EXPECT_EQ(cManager::Find(0x500), fourth.get());
    EXPECT_EQ(cManager::Find(0x600), other.get());
    fourth.reset();
    EXPECT_EQ(cManager::Find(0x500), nullptr);
    EXPECT_EQ(cManager::Find(0x600), other.get());
}

// Registrations and removals in random order, with ids drawn from a small set (duplicates, shared
// bins, long probe runs in the index), checked against the registration order itself.
TEST_F(Handles, FindByIdFollowsRandomChurn) {
    std::mt19937 rng(77);
    std::vector<uint32_t> ids;
    // Setting the low bit keeps an id from being zero, which stands for no object.
    for (int i = 0; i < 4000; ++i) ids.push_back(rng() | 1u);
    // The registered things in registration order, as plain pointers so that a removal from the
    // middle moves words; whatever is left is deleted however the test ends.
    struct cLive {
        std::vector<cTestThing*> things;
        void Clear() {
            for (cTestThing* t : things) delete t;
            things.clear();
        }
        ~cLive() { Clear(); }
    } live;
    // Rebuilds the expected answers from the live list. A failed ASSERT returns from this lambda
    // alone, so the churn goes on after it.
    auto check = [&] {
        std::unordered_map<uint32_t, const cTestThing*> first;
        // emplace keeps an existing entry, so the map ends up with the earliest registered object
        // of each id.
        for (const cTestThing* t : live.things) first.emplace(cObjectId(t).GetValue(), t);
        for (uint32_t id : ids) {
            auto found = first.find(id);
            ASSERT_EQ(cManager::Find(id), found == first.end() ? nullptr : found->second) << std::hex << id;
        }
    };
    for (int round = 0; round < 40000; ++round) {
        std::vector<cTestThing*>& things = live.things;
        // About 60 of 100 rounds add, so the population grows until the limit of 7000 forces
        // removals. With at most 4000 distinct ids, many objects then share one. The limit also
        // keeps Add from meeting a full table.
        if (things.size() < 7000 && (things.empty() || rng() % 100 < 60)) {
            // Ownership passes to the live list, which deletes whatever remains even if an
            // assertion ends the test early.
            things.push_back(NewThing(ids[rng() % ids.size()], 0).release());
            ASSERT_TRUE(cManager::Add(things.back()));
        } else {
            const auto at = things.begin() + static_cast<long>(rng() % things.size());
            delete *at;
            things.erase(at);
        }
        // A check looks up 4000 ids, so it is made every 4000 rounds and once more after the last.
        if (round % 4000 == 0) check();
    }
    check();
    live.Clear();
    for (uint32_t id : ids) ASSERT_EQ(cManager::Find(id), nullptr);
}

// Lookups on one thread while another registers and removes: the objects that stay registered
// are found every time (the thread sanitizer run checks the index's unlocked reads).
TEST_F(Handles, FindWhileAnotherThreadRegisters) {
    std::vector<cThingPtr> stable;
    for (uint32_t i = 1; i <= 64; ++i) {
        stable.push_back(NewThing(0xABC00000u + i, 0));
        ASSERT_TRUE(cManager::Add(stable.back().get()));
    }
    std::atomic<bool> done{false};
    std::thread writer([&done] {
        for (int round = 0; round < 20000; ++round) {
            // The object is destroyed at the end of each round, so a round is one registration and
            // one removal. Its ids overlap the stable ones in the low byte, which puts the changes
            // into the same bins.
            cThingPtr t = NewThing(0xDEF00000u + static_cast<uint32_t>(round % 512), 0);
            cManager::Add(t.get());
        }
        done = true;
    });
    // Misses are counted and compared after the join. An ASSERT inside the loop could return while
    // the thread is still joinable, and destroying it then ends the program.
    int misses = 0;
    while (!done) {
        for (uint32_t i = 1; i <= 64; ++i)
            if (cManager::Find(0xABC00000u + i) != stable[i - 1].get()) ++misses;
    }
    writer.join();
    EXPECT_EQ(misses, 0);
}

}  // namespace
