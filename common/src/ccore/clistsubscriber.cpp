/*
 * Keeps the item count, the selected row and the scroll window of a list whose items live
 * elsewhere, and links subscribers into rings for their sources. A source links a subscriber with
 * LinkToRing and reports changes through the Notify functions, which call OnItemAdded,
 * OnItemRemoved or OnListCleared round the ring. Subclasses map an item to its row with
 * GetListIndex. With no items, the selected and first visible rows are -1.
 */
#include "ccore/clistsubscriber.h"

#include <cstddef>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "ccore/cstrutil.h"

// Abstract: no creator; CopyFrom is the subclasses'.
cCLASS_NOCOPY(cListSubscriber, "List Subscriber", 391,
              cRecord<cListSubscriber, cBase, cListSubscriber::VERSION, cListSubscriber::VERSION,
                      cOnReadFailed<&cListSubscriber::ReadFailed>>);

cListSubscriber::~cListSubscriber() {}

#if !defined(KG_FINAL)
void cListSubscriber::GetName(char* out, int size) const {
    if (!out || size <= 0) return;
    const cType* type = GetType();
    const char* name = type ? type->GetDisplayName() : nullptr;
    cStrCopyN(out, name ? name : "", size);
}
#endif

void cListSubscriber::ReadFailed(cReadBlock& block, const cType* type, uint32_t oldest) {
    block.ReadFailed(type ? type->GetDisplayName() : nullptr, oldest);
}

// The ring links are not assigned here: they belong to this object's own place among its
// neighbours.
cListSubscriber& cListSubscriber::operator=(const cListSubscriber& other) {
    cBase::operator=(other);
    m_bSubscribed = other.m_bSubscribed;
    m_nSelected = other.m_nSelected;
    m_nFirstVisible = other.m_nFirstVisible;
    m_nNumItems = other.m_nNumItems;
    m_nNumVisible = other.m_nNumVisible;
    return *this;
}

void cListSubscriber::Subscribe() {
    if (m_bSubscribed) return;
    // A fresh subscription starts without a selection; the first item added then selects row 0.
    cASSERT(m_nSelected < 0);
    cASSERT(pPrev == NULL && pNext == NULL);
    m_bSubscribed = true;
}

// A subclass must leave its ring before calling this, as the assertion at the end shows. The
// number of visible rows is kept for the next subscription.
void cListSubscriber::Unsubscribe() {
    if (!m_bSubscribed) return;
    m_nSelected = -1;
    m_nFirstVisible = -1;
    m_nNumItems = 0;
    m_bSubscribed = false;
    cASSERT(pPrev == NULL && pNext == NULL);
}

void cListSubscriber::OnItemAdded(float) {
    ++m_nNumItems;
    if (m_nSelected < 0) {
        m_nSelected = 0;
        m_nFirstVisible = 0;
    }
}

void cListSubscriber::OnItemRemoved(float item) {
    // The row is looked up now, so the source must report a removal while the item still has its
    // old row.
    int nIndex = GetListIndex(item);
    cASSERT(nIndex >= 0 && m_nNumItems > 0);
    if (nIndex < 0 || m_nNumItems <= 0) return;
    // Removing a row above the window or the selection moves both up by one, so they stay on the
    // same items. With first row 2 and selected row 3, removing row 1 gives 1 and 2.
    if (nIndex < m_nFirstVisible) --m_nFirstVisible;
    --m_nNumItems;
    int selected = m_nSelected;
    if (nIndex < selected) --selected;
    // When the selected row itself goes, its number stays and the next item takes it; SetSelected
    // clamps it if that was the last row.
    SetSelected(selected);
}

void cListSubscriber::OnListCleared() {
    m_nSelected = -1;
    m_nFirstVisible = -1;
    m_nNumItems = 0;
}

void cListSubscriber::SetNumVisible(int numVisible) {
    // The window size is meant to be set once, while it is still 0.
    cASSERT(m_nNumVisible == 0);
    m_nNumVisible = numVisible;
}

void cListSubscriber::SetSelected(int row) {
    if (m_nNumItems <= 0) {
        m_nSelected = -1;
        m_nFirstVisible = -1;
        return;
    }
    // A row out of range goes to the nearest end of the list.
    int selected = row < 0 ? 0 : row >= m_nNumItems ? m_nNumItems - 1 : row;
    m_nSelected = selected;
    int first = m_nFirstVisible;
    int visible = m_nNumVisible;
    if (selected < first) {
        m_nFirstVisible = selected;  // scroll up: the row heads the window
        return;
    }
    // False when the window reaches past the last item, as after a removal; it is then pulled back
    // even though the row is in view. With 5 items, 4 visible, first row 3 and selected row 4, the
    // first row becomes 1.
    bool full = m_nNumItems - first >= visible;
    if (selected < first + visible && full) return;
    // With 10 items, 4 visible and first row 0, selecting row 6 gives 6 + 1 - 4 = 3, so rows 3 to
    // 6 show. A list shorter than the window gives a negative value, raised to 0 below.
    int last = selected + 1 - visible;  // scroll down: the row ends the window
    m_nFirstVisible = last > 0 ? last : 0;
}

// The walk ends at the subscriber that was last when it began; that one is only ever unlinked by
// its own call, after which nothing is left to visit. Subscribers that join meanwhile come after
// it, and have had the current items from their source already.
template <class Call>
void cListSubscriber::Notify(cListSubscriber* ring, Call call) {
    if (!ring) return;
    cListSubscriber* last = ring->pPrev;
    for (cListSubscriber* subscriber = ring;;) {
        // The next link is taken first: the call may unlink the subscriber.
        cListSubscriber* next = subscriber->pNext;
        // Worked out before the call, which may clear the links or delete the subscriber.
        bool end = subscriber == last || !next;
        call(subscriber);
        if (end) return;
        subscriber = next;
    }
}

void cListSubscriber::NotifyItemAdded(cListSubscriber* ring, float item) {
    Notify(ring, [item](cListSubscriber* s) { s->OnItemAdded(item); });
}

void cListSubscriber::NotifyItemRemoved(cListSubscriber* ring, float item) {
    Notify(ring, [item](cListSubscriber* s) { s->OnItemRemoved(item); });
}

void cListSubscriber::NotifyListCleared(cListSubscriber* ring) {
    Notify(ring, [](cListSubscriber* s) { s->OnListCleared(); });
}

void cListSubscriber::LinkToRing(cListSubscriber*& head, cListSubscriber* subscriber) {
    if (!head) {
        head = subscriber;
        // A lone subscriber points to itself, so non-null links mean "linked" for a ring of one
        // too.
        subscriber->pNext = subscriber->pPrev = subscriber;
        return;
    }
    subscriber->pNext = head;
    subscriber->pPrev = head->pPrev;
    head->pPrev->pNext = subscriber;
    // This must come last: the two lines before it still need head->pPrev to reach the old tail.
    // The new subscriber becomes the tail and head stays.
    head->pPrev = subscriber;
}

void cListSubscriber::UnlinkFromRing(cListSubscriber*& head, cListSubscriber* subscriber) {
    // Membership is checked first, because unlinking from another ring would leave that ring's
    // head pointing at the removed subscriber.
    if (!subscriber || !IsInRing(head, subscriber)) return;
    if (subscriber->pNext == subscriber) {
        head = nullptr;
    } else {
        if (head == subscriber) head = subscriber->pNext;
        subscriber->pPrev->pNext = subscriber->pNext;
        subscriber->pNext->pPrev = subscriber->pPrev;
    }
    // Null links mark the subscriber as free to join a ring again.
    subscriber->pNext = subscriber->pPrev = nullptr;
}

bool cListSubscriber::IsInRing(const cListSubscriber* head, const cListSubscriber* subscriber) {
    for (const cListSubscriber* s = head; s;) {
        if (s == subscriber) return true;
        s = s->pNext;
        if (s == head) break;
    }
    return false;
}
