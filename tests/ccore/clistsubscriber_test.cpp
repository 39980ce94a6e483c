/*
 * Exercises the row bookkeeping of a list subscriber (selected row, first visible row, item count)
 * and the ring through which notifications travel. A small source owns the items and the ring
 * head, and a test subscriber links itself in and replays the items already present. Adding or
 * removing an item then walks the ring and updates the subscribers' own counts. Links must be null
 * when the base class subscribes or unsubscribes, which fixes the order of calls in the overrides.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ccore/clistsubscriber.h"
#include "common/logcapture.h"

namespace {

// A source with its ring and its items, in order.
struct TestSource {
    std::vector<float> items;
    cListSubscriber* ring = nullptr;

    // The ring is circular, so a lone member points to itself both ways. A newcomer goes between
    // the tail and the head, and the old tail must be reached through ring->pPrev before that link
    // is overwritten.
    void Link(cListSubscriber* s) {
        if (!ring) {
            ring = s->pNext = s->pPrev = s;
            return;
        }
        s->pNext = ring;
        s->pPrev = ring->pPrev;
        ring->pPrev->pNext = s;
        ring->pPrev = s;
    }
    // If the head leaves, the next member becomes head; if the last one leaves, the ring becomes
    // null. The links are cleared at the end because the base Unsubscribe asserts that they are
    // null.
    void Unlink(cListSubscriber* s) {
        if (s->pNext == s) {
            ring = nullptr;
        } else {
            if (ring == s) ring = s->pNext;
            s->pPrev->pNext = s->pNext;
            s->pNext->pPrev = s->pPrev;
        }
        s->pNext = s->pPrev = nullptr;
    }
    void Add(float item) {
        items.push_back(item);
        cListSubscriber::NotifyItemAdded(ring, item);
    }
    // The notification comes before the erase, and in Add after the append, so GetListIndex can
    // still find the item's row while subscribers handle the call.
    void Remove(float item) {
        cListSubscriber::NotifyItemRemoved(ring, item);
        items.erase(std::find(items.begin(), items.end(), item));
    }
};

class TestSubscriber : public cListSubscriber {
public:
    explicit TestSubscriber(TestSource& source) : m_source(source) {}
    // The base call comes first because it asserts null links. The replay then brings a late
    // subscriber up to the item count of the source.
    void Subscribe() override {
        cListSubscriber::Subscribe();
        m_source.Link(this);
        for (float item : m_source.items) OnItemAdded(item);
    }
    void Unsubscribe() override {
        m_source.Unlink(this);
        cListSubscriber::Unsubscribe();
    }
    // Searches by value, so equal items would give the first row. A missing item gives -1, which
    // the base class's removal guard relies on.
    int GetListIndex(float item) const override {
        auto it = std::find(m_source.items.begin(), m_source.items.end(), item);
        return it == m_source.items.end() ? -1 : static_cast<int>(it - m_source.items.begin());
    }
    float GetItem(int row) const override { return m_source.items[static_cast<size_t>(row)]; }
    void CopyFrom(const cBase*) override {}
    // Counts the call before forwarding it. Leaving from inside the notification clears this
    // subscriber's links, so the walk can't read the next member from it afterwards.
    void OnItemAdded(float item) override {
        ++m_nCalls;
        cListSubscriber::OnItemAdded(item);
        if (m_bLeaveOnCall) Unsubscribe();
    }

    TestSource& m_source;
    int m_nCalls = 0;
    bool m_bLeaveOnCall = false;
};

struct View {
    int selected, firstVisible, numItems;
};

void Expect(const cListSubscriber& s, View v) {
    EXPECT_EQ(s.GetSelected(), v.selected);
    EXPECT_EQ(s.GetFirstVisible(), v.firstVisible);
    EXPECT_EQ(s.GetNumItems(), v.numItems);
}

TEST(ListSubscriber, StartsEmptyAndTheFirstItemSelectsRowZero) {
    TestSource source;
    TestSubscriber s(source);
    Expect(s, {-1, -1, 0});
    EXPECT_FALSE(s.IsSubscribed());
    EXPECT_FALSE(s.IsGeneric());
    s.Subscribe();
    EXPECT_TRUE(s.IsSubscribed());
    source.Add(10);
    Expect(s, {0, 0, 1});
    source.Add(20);
    Expect(s, {0, 0, 2});
    // The source still holds both items here; the count drops to 0 because the subscriber keeps
    // its own and doesn't ask the source.
    source.ring->OnListCleared();
    Expect(s, {-1, -1, 0});
    s.Unsubscribe();
    EXPECT_FALSE(s.IsSubscribed());
    EXPECT_EQ(source.ring, nullptr);
}

// The selection stays inside the window: a table of lists, windows and moves.
TEST(ListSubscriber, SelectionScrollsTheWindow) {
    // Moving below the window makes the selection its last row: 7 - 5 + 1 = 3. Moving above it
    // makes the selection its first row. Rows out of range are clamped, so -5 becomes 0 and 99
    // becomes 2 of three. With no visible rows the same sum gives 6 - 0 + 1 = 7, one past the
    // selection.
    struct Case {
        const char* name;
        int items;
        int visible;             // 0: SetNumVisible is not called
        std::vector<int> moves;  // SetSelected arguments, in order
        View after;
    } cases[] = {
        {"down past the window", 10, 5, {7}, {7, 3, 10}},
        {"then up before it", 10, 5, {7, 2}, {2, 2, 10}},
        {"inside a full window", 10, 5, {4}, {4, 0, 10}},
        {"below zero", 3, 5, {-5}, {0, 0, 3}},
        {"past the end", 3, 5, {99}, {2, 0, 3}},
        {"no visible rows yet", 10, 0, {6}, {6, 7, 10}},
        {"no visible rows, below the window", 10, 0, {6, 2}, {2, 2, 10}},
        {"empty list", 0, 5, {3}, {-1, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSource source;
        TestSubscriber s(source);
        s.Subscribe();
        for (int i = 0; i < c.items; ++i) source.Add(static_cast<float>(i));
        // The visible count may be set just once, from zero, so a case with 0 leaves the call out.
        if (c.visible) s.SetNumVisible(c.visible);
        for (int row : c.moves) s.SetSelected(row);
        Expect(s, c.after);
        EXPECT_EQ(s.GetNumVisible(), c.visible);
    }
}

TEST(ListSubscriber, AWindowThatIsNotFullScrollsToEndAtTheSelection) {
    TestSource source;
    TestSubscriber s(source);
    s.Subscribe();
    for (int i = 0; i < 10; ++i) source.Add(static_cast<float>(i));
    s.SetSelected(6);  // no visible rows yet: the first visible row becomes 7
    ASSERT_EQ(s.GetFirstVisible(), 7);
    s.SetNumVisible(5);
    // Row 8 already lies in rows 7 to 11, but that window runs past the last row, 9. It is pulled
    // back to end at the selection: 8 - 5 + 1 = 4.
    s.SetSelected(8);
    Expect(s, {8, 4, 10});
}

TEST(ListSubscriber, RemovalsKeepTheSelectionOnTheRowsThatStay) {
    // With five visible rows, selecting 7 shows rows 3 to 7. Removing a row above shifts both
    // numbers down by one, to 6 and 2, so the same item stays selected. Removing the selected last
    // row moves to the new last row, 8, and removing the selected first row leaves row 0 on the
    // item that follows.
    struct Case {
        const char* name;
        int select;
        float removed;
        View after;
    } cases[] = {
        {"the selected last item", 9, 9, {8, 4, 9}},    {"an item before the selection", 7, 1, {6, 2, 9}},
        {"an item before the window", 7, 0, {6, 2, 9}}, {"an item after the selection", 2, 5, {2, 0, 9}},
        {"the selected first item", 0, 0, {0, 0, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSource source;
        TestSubscriber s(source);
        s.Subscribe();
        for (int i = 0; i < 10; ++i) source.Add(static_cast<float>(i));
        s.SetNumVisible(5);
        s.SetSelected(c.select);
        source.Remove(c.removed);
        Expect(s, c.after);
    }
    TestSource source;
    TestSubscriber s(source);
    s.Subscribe();
    source.Add(1);
    source.Remove(1);
    Expect(s, {-1, -1, 0});
}

TEST(ListSubscriber, GuardsAssertAndChangeNothing) {
    cLogCapture log;
    TestSource source;
    TestSubscriber s(source);
    s.Subscribe();
    s.OnItemRemoved(5);  // an empty list
    EXPECT_TRUE(log.Asserted("nIndex >= 0 && m_nNumItems > 0"));
    Expect(s, {-1, -1, 0});

    source.Add(1);
    source.Add(2);
    log.Clear();
    s.OnItemRemoved(7);  // not in the list
    EXPECT_TRUE(log.Asserted("nIndex >= 0 && m_nNumItems > 0"));
    Expect(s, {0, 0, 2});

    s.SetNumVisible(4);
    // The one assertion is from the removal above, so the first SetNumVisible added none.
    EXPECT_TRUE(log.Assertions().size() == 1);
    s.SetNumVisible(6);
    EXPECT_TRUE(log.Asserted("m_nNumVisible == 0"));

    // A second subscription is a no-op; a subscriber with a selection or links asserts.
    log.Clear();
    s.Subscribe();
    EXPECT_TRUE(log.Assertions().empty());
    TestSubscriber other(source);
    other.SetNumVisible(1);
    // Linked by hand and given an item without subscribing, which breaks both preconditions of
    // Subscribe at once. The qualified calls bypass the overrides, which would change the links
    // themselves.
    source.Link(&other);
    other.OnItemAdded(1);
    other.cListSubscriber::Subscribe();
    EXPECT_TRUE(log.Asserted("m_nSelected < 0"));
    EXPECT_TRUE(log.Asserted("pPrev == NULL && pNext == NULL"));
    other.cListSubscriber::Unsubscribe();  // still linked
    EXPECT_EQ(log.Count("pPrev == NULL && pNext == NULL"), 2);
    Expect(other, {-1, -1, 0});
    source.Unlink(&other);
    s.Unsubscribe();
}

TEST(ListSubscriber, NotificationsReachEveryoneOnceEvenWhenSomeoneLeaves) {
    // -1 means that nobody leaves; 0, 1 and 2 are the head, the middle and the tail. A leaving
    // head moves the ring's start during the walk, the hardest case for knowing when to stop.
    for (int leaver = -1; leaver < 3; ++leaver) {
        SCOPED_TRACE(leaver);
        TestSource source;
        TestSubscriber a(source), b(source), c(source);
        TestSubscriber* all[] = {&a, &b, &c};
        for (TestSubscriber* s : all) s->Subscribe();
        if (leaver >= 0) all[leaver]->m_bLeaveOnCall = true;
        source.Add(1);
        for (TestSubscriber* s : all) EXPECT_EQ(s->m_nCalls, 1);
        source.Add(2);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(all[i]->m_nCalls, i == leaver ? 1 : 2);
    }
    // Alone, and leaving: the ring becomes empty and the walk ends.
    TestSource source;
    TestSubscriber alone(source);
    alone.Subscribe();
    alone.m_bLeaveOnCall = true;
    source.Add(1);
    EXPECT_EQ(alone.m_nCalls, 1);
    EXPECT_EQ(source.ring, nullptr);
    cListSubscriber::NotifyItemAdded(nullptr, 1);
    cListSubscriber::NotifyListCleared(nullptr);
}

TEST(ListSubscriber, CopiesTheViewButNotTheRing) {
    TestSource source;
    TestSubscriber linked(source), copy(source);
    linked.Subscribe();
    for (int i = 0; i < 4; ++i) source.Add(static_cast<float>(i));
    linked.SetNumVisible(2);
    linked.SetSelected(3);
    // The cast selects the base class's assignment; the derived class has none, because it holds a
    // reference.
    static_cast<cListSubscriber&>(copy) = linked;
    Expect(copy, {3, 2, 4});
    EXPECT_EQ(copy.GetNumVisible(), 2);
    EXPECT_TRUE(copy.IsSubscribed());
    EXPECT_EQ(copy.pNext, nullptr);
    EXPECT_EQ(linked.pNext, &linked);
    // The copy is not unsubscribed, as Unlink would follow links that it doesn't have.
    linked.Unsubscribe();
}

}  // namespace
