// List subscribers: the generic one's item store, the profile and save-game subscribers joining
// the game settings' lists, and their records.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "gcgamecore/gcgame/savesfixture.h"
#include "gcgamecore/gcui/gcuitextcontrol.h"
#include "gcgamecore/gcui/gcuiwidgetlist.h"
#include "gcgamecore/gcvalue/gcgenericsubscriber.h"
#include "gcgamecore/gcvalue/gcsettingssubscriber.h"
#include "support/testasserts.h"
#include "support/typetablecheck.h"

namespace {

// A profile subscriber that keeps the items its ring reports.
class tHeardProfiles : public gcProfileSubscriber {
public:
    explicit tHeardProfiles(cBase* owner = nullptr) : gcProfileSubscriber(owner) {}
    // Every report is kept in order, repeats included, before the base class handles it. The tests
    // can thus tell what was announced apart from what the list now counts.
    void OnItemAdded(float item) override {
        m_heard.push_back(item);
        gcProfileSubscriber::OnItemAdded(item);
    }
    std::vector<float> m_heard;
};

// Fixture over the saves fixture that owns what its tests create and gives them real files to
// write and read back.
class Subscribers : public SavesTest {
protected:
    template <class T>
    T* Make() {
        // Objects are made with no owner, so the fixture has to delete them. One that is handed to
        // an owner must be taken out of m_made first, or it would be deleted twice.
        T* object = static_cast<T*>(cNewObject<T>(&m_gamePool, nullptr));
        m_made.push_back(object);
        return object;
    }
    void TearDown() override {
        // Newest objects go first, and all of them before the base TearDown, while the game whose
        // pool and lists they use still stands.
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) delete *it;
        SavesTest::TearDown();
    }
    gcGenericSubscriber* Generic(int capacity) {
        auto* s = Make<gcGenericSubscriber>();
        // The capacity is set before Subscribe, so the store has its size by the time the first
        // item comes in. Zero is allowed and gives a list without a store.
        EXPECT_TRUE(s->SetCapacity(capacity));
        s->Subscribe();
        return s;
    }
    void StoreProfiles(std::initializer_list<const char*> names) {
        // One profile object is renamed and saved once per name, leaving one stored profile for
        // each. A failed ASSERT here leaves this helper but not the test that called it.
        for (const char* name : names) {
            Profile(0).SetName(name);
            ASSERT_EQ(Profile(0).Save(false, true, false), eMemCardPlatform::STATUS_OK) << name;
        }
        Settings()->ListStoredProfiles();
        ASSERT_EQ(Settings()->GetNumStoredProfiles(), int(names.size()));
    }
    std::string Path(const char* name) const { return m_dir / name; }
    template <class F>
    std::string Write(const char* name, F&& fields) {
        cFile file;
        EXPECT_TRUE(file.Create(Path(name).c_str()));
        fields(file);
        // The file is closed before its path is returned, so a reader opens a finished file.
        file.Close();
        return Path(name);
    }
    bool Read(cBase& object, const std::string& path) {
        cFile file;
        EXPECT_TRUE(file.Open(path.c_str()));
        // The result is held until the file is closed, so a refused read also releases the file
        // and the next case can write to the same path.
        const bool ok = object.Read(file, &m_gamePool);
        file.Close();
        return ok;
    }
    std::vector<cBase*> m_made;
};

TEST(SubscriberTypes, StartupRegistersTheRows) {
    for (int id : {437, 495, 515}) {
        SCOPED_TRACE(id);
        // Asserted first, so the comparison below is not run on a type that is not registered.
        ASSERT_NE(cType::Get(id), nullptr);
        EXPECT_EQ(cCompareTypeRecord(*cFindTypeRow(id), cType::Get(id)), "");
    }
}

TEST_F(Subscribers, AStoredGenericListKeepsItsWordsInRowOrder) {
    gcGenericSubscriber* s = Generic(3);
    for (float item : {10.0f, 20.0f, 30.0f}) s->OnItemAdded(item);
    EXPECT_EQ(s->GetNumItems(), 3);
    EXPECT_EQ(s->GetSelected(), 0);
    {
        cLogCapture log;
        // The store is full at 10, 20, 30. The fourth item is dropped with a warning, leaving the
        // count at 3 and 40 unknown to the search.
        s->OnItemAdded(40.0f);
        EXPECT_TRUE(log.Contains("Could not add item to subscriber. Max items [3]", LOG_WARNING));
    }
    EXPECT_EQ(s->GetNumItems(), 3);
    EXPECT_EQ(s->GetListIndex(40.0f), -1);
    // Removing 20 from place 1 moves 30 down from place 2. The words are then 10, 30, 30 with a
    // count of 2, and the search finds 30 at place 1.
    s->OnItemRemoved(20.0f);
    EXPECT_EQ(s->GetNumItems(), 2);
    EXPECT_EQ(s->GetItem(0), 10.0f);
    EXPECT_EQ(s->GetItem(1), 30.0f);
    EXPECT_EQ(s->GetItem(2), 30.0f) << "the last place keeps its word, uncounted";
    EXPECT_EQ(s->GetListIndex(30.0f), 1);
    // Places outside 0 to capacity - 1 give 0, here 3 and -1 with a capacity of 3.
    EXPECT_EQ(s->GetItem(3), 0.0f);
    EXPECT_EQ(s->GetItem(-1), 0.0f);

    // Removing the last row moves nothing; clearing keeps the words but counts none.
    s->OnItemRemoved(30.0f);
    // The words are still 10, 30, 30, but the count of 1 hides both 30s from the search.
    EXPECT_EQ(s->GetNumItems(), 1);
    EXPECT_EQ(s->GetItem(1), 30.0f);
    EXPECT_EQ(s->GetListIndex(30.0f), -1) << "only counted rows are searched";
    s->OnListCleared();
    EXPECT_EQ(s->GetNumItems(), 0);
    EXPECT_EQ(s->GetItem(0), 10.0f);
}

TEST_F(Subscribers, GenericRowsAgainstCapacity) {
    // With capacity 0 nothing is stored and an item is its place plus one: place 4 gives 5, and 5
    // gives back place 4. The added 77 leaves no trace in what GetItem returns.
    gcGenericSubscriber* positions = Generic(0);
    positions->OnItemAdded(77.0f);
    EXPECT_EQ(positions->GetItem(4), 5.0f);
    EXPECT_EQ(positions->GetListIndex(5.0f), 4);
    // By the same rule 0 would be place -1, which is also the answer for not found. NaN and -3.0e9
    // fit no 32-bit int, so they must be turned away before any conversion.
    EXPECT_EQ(positions->GetListIndex(0.0f), -1);
    EXPECT_EQ(positions->GetListIndex(NAN), -1);
    EXPECT_EQ(positions->GetListIndex(-3.0e9f), -1);
    EXPECT_TRUE(positions->IsGeneric());

    // The index is bounded by the capacity, not the count.
    gcGenericSubscriber* stored = Generic(3);
    stored->OnItemAdded(1.0f);
    // Place 2 is past the count of 1 but inside the capacity of 3, and it reads 0 because nothing
    // has been put there yet.
    EXPECT_EQ(stored->GetItem(2), 0.0f);
    stored->OnItemAdded(2.0f);
    stored->OnItemAdded(9.0f);
    // The store holds 1, 2, 9 when it is cleared. Adding 1 again rewrites place 0 alone, so 9
    // remains at place 2.
    stored->OnListCleared();
    stored->OnItemAdded(1.0f);
    EXPECT_EQ(stored->GetItem(2), 9.0f) << "the stale word of place 2";
}

TEST_F(Subscribers, RemovingAnAbsentItemAssertsAndKeepsTheStore) {
    gcGenericSubscriber* s = Generic(3);
    s->OnItemAdded(10.0f);
    s->OnItemAdded(20.0f);
    // The search for 99 gives -1, which trips the assert. The call must then return without
    // shifting words or lowering the count, as the next three checks show.
    EXPECT_ASSERTS(s->OnItemRemoved(99.0f), "nIndex >= 0 && m_nNumItems > 0");
    EXPECT_EQ(s->GetNumItems(), 2);
    EXPECT_EQ(s->GetItem(0), 10.0f);
    EXPECT_EQ(s->GetItem(1), 20.0f);
}

TEST_F(Subscribers, AProfileSubscriberJoinsTheStoredProfilesOnce) {
    StoreProfiles({"Alpha", "Beta", "Gamma"});
    auto* s = Make<tHeardProfiles>();
    // The profiles were listed before this subscriber existed, so Subscribe itself has to report
    // the rows already there. Three profiles arrive as items 1, 2, 3.
    s->Subscribe();
    EXPECT_EQ(s->m_heard, (std::vector<float>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(s->GetNumItems(), 3);
    EXPECT_EQ(s->GetSelected(), 0);
    EXPECT_EQ(s->GetItem(s->GetSelected()), 1.0f);
    // Three items fill places 0 to 2, so place 3 is past the end and gives 0.
    EXPECT_EQ(s->GetItem(3), 0.0f);
    EXPECT_EQ(s->GetListIndex(3.0f), 2);
    s->Subscribe();
    EXPECT_EQ(s->m_heard.size(), 3u) << "a second Subscribe joins nothing";
    EXPECT_EQ(s->GetNumItems(), 3);

    // Unsubscribed, it is out of the ring: a new listing reports nothing to it.
    s->Unsubscribe();
    // Leaving empties the subscriber's own count, while m_heard keeps its three reports. That
    // makes a fourth report from the new listing easy to spot.
    EXPECT_EQ(s->GetNumItems(), 0);
    EXPECT_EQ(s->pNext, nullptr);
    Settings()->ListStoredProfiles();
    EXPECT_EQ(s->m_heard.size(), 3u);
}

TEST_F(Subscribers, ADeletedSubscriberLeavesItsRing) {
    StoreProfiles({"Alpha"});
    // Made without Make() because the test deletes it itself; in m_made it would be deleted again
    // at TearDown.
    auto* gone = static_cast<gcProfileSubscriber*>(cNewObject<gcProfileSubscriber>(&m_gamePool, nullptr));
    auto* stays = Make<tHeardProfiles>();
    gone->Subscribe();
    stays->Subscribe();
    // Deleted while still subscribed and ahead of the other in joining order. The destructor has
    // to unlink it, or the next listing would walk through freed memory.
    delete gone;
    Profile(0).SetName("Beta");
    ASSERT_EQ(Profile(0).Save(false, true, false), eMemCardPlatform::STATUS_OK);
    Settings()->ListStoredProfiles();
    // Item 1 was heard on Subscribe, so the new listing adds just 2 for Beta and does not repeat
    // Alpha.
    EXPECT_EQ(stays->m_heard, (std::vector<float>{1.0f, 2.0f})) << "the listing reaches the one left";
    EXPECT_EQ(stays->GetNumItems(), 2);
}

TEST_F(Subscribers, ASaveGameSubscriberListsTheSlots) {
    auto* s = Make<gcSaveGameSubscriber>();
    s->Subscribe();
    const int slots = Settings()->GetNumSlots();
    // Guards the checks below: with no slots, place 0 would not be a row.
    ASSERT_GT(slots, 0);
    EXPECT_EQ(s->GetNumItems(), slots);
    EXPECT_EQ(s->GetItem(-1), 0.0f);
    // Slots are 1-based items too: places 0 to slots - 1 give 1 to slots, and the places on either
    // side give 0.
    EXPECT_EQ(s->GetItem(0), 1.0f);
    EXPECT_EQ(s->GetItem(slots), 0.0f);
    EXPECT_FALSE(s->IsGeneric());
}

TEST_F(Subscribers, AListShownJoinsItsSubscribersListAndLeavesItWhenHidden) {
    StoreProfiles({"Alpha", "Beta", "Gamma"});
    const int slots = Settings()->GetNumSlots();
    struct {
        cListSubscriber* subscriber;
        int items;
    } const cases[] = {{Make<gcProfileSubscriber>(), 3}, {Make<gcSaveGameSubscriber>(), slots}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subscriber->GetType()->GetTypeName());
        // The pointer leaves m_made before SetSubscriber passes it on, so TearDown deletes it
        // once, through the list.
        m_made.erase(std::find(m_made.begin(), m_made.end(), c.subscriber));  // the list owns it
        auto* list = Make<gcUIWidgetList>();
        list->SetGridSize(2, 1);
        // Two rows of one column, each cell created with the list as its owner. They are in place
        // before the list is shown, because the visible window expected below is their number.
        for (int r = 0; r < 2; ++r) {
            auto* cell = static_cast<gcUITextControl*>(cNewObject<gcUITextControl>(&m_gamePool, list));
            list->AddWidget(gcUIWidgetGroup::Cell{r, 0}, cell);
        }
        list->UpdateFullCells();
        list->SetSubscriber(c.subscriber);
        list->SetListFlags(gcUIWidgetList::UILF_NAVIGATION);
        // Showing the list is what subscribes it; the test makes no Subscribe call of its own.
        list->UpdateVisible(false);  // shown: visible, no owner group
        EXPECT_TRUE(c.subscriber->IsSubscribed());
        EXPECT_EQ(c.subscriber->GetNumItems(), c.items);
        EXPECT_EQ(c.subscriber->GetNumVisible(), 2) << "the window is the cell count";
        // Row 1 is the second row, so the selected item is 2.
        EXPECT_TRUE(list->Select(1, false));
        EXPECT_EQ(list->GetSelectedItem(), 2.0f) << "items are 1-based rows";
        // Hiding undoes the subscription but keeps the subscriber, which can still be asked for
        // its state.
        list->SetVisible(false);
        EXPECT_FALSE(c.subscriber->IsSubscribed());
        EXPECT_EQ(c.subscriber->pNext, nullptr) << "out of the settings' ring";
    }
}

TEST(SettingsSubscribers, WithoutAGameOnlyTheBaseRuns) {
    // A plain test without the fixture, so there is no game whose settings it could join.
    // Subscribe still sets the subscribed state, and the list stays empty with 0 for place 0.
    gcSaveGameSubscriber s;
    s.Subscribe();
    EXPECT_TRUE(s.IsSubscribed());
    EXPECT_EQ(s.GetNumItems(), 0);
    EXPECT_EQ(s.GetItem(0), 0.0f);
    s.Unsubscribe();
    EXPECT_FALSE(s.IsSubscribed());
}

TEST_F(Subscribers, RecordsRoundTripAndRefuseOtherVersions) {
    gcGenericSubscriber* generic = Generic(3);
    generic->OnItemAdded(5.0f);
    const std::string first = Path("generic");
    Write("generic", [&](cFile& file) { generic->Write(file); });
    auto* read = Make<gcGenericSubscriber>();
    ASSERT_TRUE(Read(*read, first));
    EXPECT_EQ(read->GetCapacity(), 3);
    // The item 5 was in the store when the record was written, yet the object read back has three
    // empty places.
    EXPECT_EQ(read->GetItem(0), 0.0f) << "only the capacity is stored";
    auto* copy = Make<gcGenericSubscriber>();
    // A copy takes the live state as well: capacity, words and count, unlike the record.
    copy->CopyFrom(generic);
    EXPECT_EQ(copy->GetCapacity(), 3);
    EXPECT_EQ(copy->GetItem(0), 5.0f);
    EXPECT_EQ(copy->GetNumItems(), 1);

    for (cListSubscriber* s :
         std::initializer_list<cListSubscriber*>{Make<gcProfileSubscriber>(), Make<gcSaveGameSubscriber>()}) {
        SCOPED_TRACE(s->GetType()->GetDisplayName());
        // Each subscriber reads back its own record, and the empty log shows that the read was
        // accepted without a warning. The second pass overwrites the file of the first.
        Write("settings", [&](cFile& file) { s->Write(file); });
        cLogCapture log;
        EXPECT_TRUE(Read(*s, Path("settings")));
        EXPECT_TRUE(log.Lines().empty());
    }

    // Each case is one version away from its class: the generic record is at 2 and gets 1, the
    // other two are at 1 and get 2. The message gives the file's version first, then the expected
    // one.
    struct {
        cListSubscriber* object;
        uint32_t version;
        const char* text;
    } const wrong[] = {
        {Make<gcGenericSubscriber>(), 1,
         "Read failed for object of type: [Generic Subscriber]. FileVersion: [1/2]"},
        {Make<gcProfileSubscriber>(), 2,
         "Read failed for object of type: [Profiles Subscriber]. FileVersion: [2/1]"},
        {Make<gcSaveGameSubscriber>(), 2,
         "Read failed for object of type: [Save Game Subscriber]. FileVersion: [2/1]"},
    };
    for (const auto& c : wrong) {
        SCOPED_TRACE(c.text);
        const std::string path = Write("wrong", [&](cFile& file) {
            cWriteBlock block(file, c.version);
            // The qualified call writes the base class part alone, skipping the override that
            // would open a block with the right version. The word 3 after it stands where a
            // generic record has its capacity.
            c.object->cListSubscriber::Write(file);
            block.WriteU32(3);
            block.End();
        });
        cLogCapture log;
        EXPECT_FALSE(Read(*c.object, path));
        EXPECT_TRUE(log.Contains(c.text));
    }
}

TEST_F(Subscribers, AHostileCapacityFailsTheRead) {
    // 65536 is one above the limit. 0x40000000 floats of 4 bytes make 2^32 bytes, which wraps to 0
    // in a 32-bit size, and 0xFFFFFFFF becomes -1 as an int.
    for (uint32_t capacity : {65536u, 0x40000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(capacity);
        auto* s = Make<gcGenericSubscriber>();
        const std::string path = Write("hostile", [&](cFile& file) {
            // The block carries the current version, so the read gets past the version check and
            // it is the capacity that fails it.
            cWriteBlock block(file, gcGenericSubscriber::VERSION);
            s->cListSubscriber::Write(file);
            block.WriteU32(capacity);
            block.End();
        });
        cLogCapture log;
        EXPECT_FALSE(Read(*s, path));
        // A refused capacity leaves the new object at 0, with no store of a partial or wrapped
        // size.
        EXPECT_EQ(s->GetCapacity(), 0);
        EXPECT_TRUE(log.Contains("Read failed for object of type: [Generic Subscriber]"));
    }
    // The largest capacity that is accepted.
    auto* s = Make<gcGenericSubscriber>();
    // SetCapacity keeps the same limit as the read: 65535 is taken, and one more returns false.
    EXPECT_TRUE(s->SetCapacity(int(gcGenericSubscriber::MAX_CAPACITY)));
    EXPECT_EQ(s->GetCapacity(), 65535);
    EXPECT_FALSE(s->SetCapacity(65536));
}

}  // namespace
